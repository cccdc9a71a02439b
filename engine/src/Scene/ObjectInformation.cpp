// Registration of drawable objects with the object-information display.
#include "Engine/ObjectInformation.h"

#include <algorithm>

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

void ObjectInformationManager::Unregister(CObjectInformation* object) {
  auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
  if (it != m_Objects.end()) m_Objects.erase(it);
}
