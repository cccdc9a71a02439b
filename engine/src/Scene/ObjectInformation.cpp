// Registration of drawable objects with the object-information display.
#include "Engine/ObjectInformation.h"

#include <algorithm>

// Registration lasts exactly as long as the object: the destructor takes it out again, so the
// manager keeps no pointer to a dead one.
CObjectInformation::CObjectInformation() {
  ObjectInformationManager::Instance()->Register(this);
  m_bRegistered = true;
}

CObjectInformation::~CObjectInformation() { ObjectInformationManager::Instance()->Unregister(this); }

// Never destroyed: scene objects that outlive the statics at exit still unregister safely.
ObjectInformationManager* ObjectInformationManager::Instance() {
  static ObjectInformationManager* manager = new ObjectInformationManager();
  return manager;
}

void ObjectInformationManager::Register(CObjectInformation* object) { m_Objects.push_back(object); }

// An object that is not listed is ignored.
void ObjectInformationManager::Unregister(CObjectInformation* object) {
  auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
  if (it != m_Objects.end()) m_Objects.erase(it);
}

bool ObjectInformationManager::LoadFont() {
  // The resource is tried only when the file cannot be loaded.
  const bool loaded = m_Font.LoadFromFile("NewFont.fnt") || m_Font.LoadFromResource("NewFont.fnt");
  m_Text.m_pFont = &m_Font;
  return loaded;
}

void ObjectInformationManager::ReleaseFont() {
  // Assigning a fresh CachedText also drops its font pointer, so that is set again. Clearing the
  // texture pointer below makes a second call harmless.
  m_Text = CachedText();
  m_Text.m_pFont = &m_Font;
  if (m_Font.m_pTexture) m_Font.m_pTexture->Release();
  m_Font.m_pTexture = nullptr;
}
