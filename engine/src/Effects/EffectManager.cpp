// The effect manager: catalogue of effect file headers, lookups by name and by maps, meta-effect
// instances and observers.
#include "Engine/EffectManager.h"

#include <algorithm>
#include <pugixml.hpp>
#include <regex>

#include "Engine/EffectFileLoader.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"

namespace {

EffectManager* g_pEffectManager = nullptr;

// The text of an element: its first child that is character data.
std::string ElementText(const pugi::xml_node& element) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return child.value();
  return std::string();
}

}  // namespace

// ---- observers ----

EffectUpdateObserver::EffectUpdateObserver() { EffectManager::GetInstance()->AddObserver(this); }

// An observer that outlives the manager (a material or scene released after the shell's shutdown
// destroyed it) has nothing to leave: making a new manager here would leave it and its Lua state behind.
EffectUpdateObserver::~EffectUpdateObserver() {
  if (EffectManager* manager = EffectManager::GetExistingInstance()) manager->RemoveObserver(this);
}

void EffectUpdateManager::AddObserver(EffectUpdateObserver* observer) { m_Observers.push_back(observer); }

void EffectUpdateManager::RemoveObserver(EffectUpdateObserver* observer) {
  m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

void EffectUpdateManager::NotifyObservers(std::weak_ptr<Effect> effect) {
  // A copy: an observer may unregister itself (or another) while it is told.
  std::vector<EffectUpdateObserver*> observers = m_Observers;
  for (EffectUpdateObserver* o : observers) o->OnEffectsUpdated(effect);
}

// ---- catalogue records ----

void EffectFileInfo::CloseFile() {
  if (m_pFile) m_pStorage->CloseFile(m_pFile);
  m_pFile = nullptr;
}

bool EffectFileInfo::ReadHeader() {
  CloseFile();
  m_pEffect.reset();
  m_strEffectName.clear();
  m_ConditionTextures.clear();
  m_pFile = m_pStorage->OpenFile(m_strFileName);
  if (!m_pFile) {
    g_Log.Print("FAILED to open effect file %s\n", m_strFileName.c_str());
    return false;
  }
  int size = m_pFile->GetSize();
  const char* data = size > 0 ? static_cast<const char*>(m_pFile->GetData(size)) : nullptr;
  std::string text(data ? data : "", data ? size_t(size) : 0);

  // A meta effect is XML only once its Lua blocks have run; its header is read from the text around them.
  CLuaMetaText meta;
  meta.m_strText = text;
  meta.Parse();
  if (meta.GetBlockCount() > 0) {
    text.clear();
    for (const std::string& segment : meta.m_StaticSegments) text += segment;
  }

  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
  if (!result) {
    g_Log.Print("FAILED to read effect file %s: not well-formed XML (%s at offset %u)\n", m_strFileName.c_str(),
                result.description(), unsigned(result.offset));
    return false;
  }
  pugi::xml_node root = document.first_child();
  while (root && root.type() != pugi::node_element) root = root.next_sibling();
  m_strEffectName = ElementText(root.child("Name"));
  for (pugi::xml_node texture : root.child("Condition").children("Texture"))
    m_ConditionTextures.push_back(ElementText(texture));
  return true;
}

std::weak_ptr<Effect> EffectFileInfo::Load() {
  if (!m_pEffect && m_pFile) {
    m_pEffect = std::make_shared<Effect>();
    m_pEffect->m_MetaText.m_pLuaState = m_pLuaState;
    m_pEffect->m_strFileName = m_strFileName;
    int size = m_pFile->GetSize();
    const char* data = size > 0 ? static_cast<const char*>(m_pFile->GetData(size)) : nullptr;
    size_t length = data ? size_t(size) : 0;
    if (!m_pEffect->ParseMetaEffect(data ? data : "", length)) {
      EffectFileLoader loader;
      loader.Load(data, length, m_pEffect.get());
      if (!loader.GetMessages().empty()) {
        g_Log.Print("Messages on load effect file %s:\n", m_strFileName.c_str());
        for (const std::string& message : loader.GetMessages()) g_Log.Print("%s\n", message.c_str());
      }
    }
  }
  return m_pEffect;
}

// ---- the manager ----

EffectManager* EffectManager::GetInstance(Storage::IStorage* storage) {
  if (!g_pEffectManager) {
    // Effect files carry code (shaders, Lua) and come only from the program itself: the main storage
    // also answers from the disk folders mounted for a scene's textures, so it is not read here.
    if (!storage || storage == Storage::GetMainStorage()) {
      static Storage::CResourceStorage programResources;
      storage = &programResources;
    }
    g_pEffectManager = new EffectManager(storage);
  }
  return g_pEffectManager;
}

EffectManager* EffectManager::GetExistingInstance() { return g_pEffectManager; }

void EffectManager::DestroyInstance() {
  EffectManager* manager = g_pEffectManager;
  g_pEffectManager = nullptr;
  delete manager;
}

EffectManager::EffectManager(Storage::IStorage* storage) : m_pStorage(storage) { m_LuaState.Setup(storage); }

EffectManager::~EffectManager() {
  m_Instances.clear();
  m_LuaState.Close();
  for (EffectFileInfo& info : m_Catalogue) info.CloseFile();
  m_Catalogue.clear();
}

void EffectManager::SetMaterialSetName(const std::string& name) {
  if (!m_strMaterialSetName.empty())
    g_Log.Print(
        "EffectManager::SetMaterialSetName(): Material set name is already set. Loaded materials won't be "
        "changed.\n");
  m_strMaterialSetName = name;
}

void EffectManager::ScanEffectFiles() {
  m_bScanned = true;
  std::vector<std::string> names;
  if (!m_pStorage->FindFiles(".*\\.xml", &names)) return;
  for (const std::string& name : names) {
    EffectFileInfo info;
    info.m_pStorage = m_pStorage;
    info.m_pLuaState = &m_LuaState;
    info.m_strFileName = name;
    if (info.ReadHeader()) {
      m_Catalogue.push_back(std::move(info));
    } else {
      info.CloseFile();  // a file that is not an effect takes no place in the catalogue
    }
  }
}

const Effect* EffectManager::GetEffect(const std::string& name) {
  if (!m_bScanned) ScanEffectFiles();
  const std::string keys[2] = {m_strMaterialSetName + "." + name, name};
  for (const std::string& key : keys)
    for (EffectFileInfo& info : m_Catalogue)
      if (info.m_strEffectName == key) return info.Load().lock().get();
  return nullptr;
}

const Effect* EffectManager::FindEffectByMaps(const std::vector<std::string>& maps, const std::string& pattern) {
  if (!m_bScanned) ScanEffectFiles();
  std::vector<std::string> requested = maps;
  std::sort(requested.begin(), requested.end());
  std::vector<std::string> patterns;
  if (!m_strMaterialSetName.empty()) patterns.push_back(m_strMaterialSetName + "\\." + pattern);
  patterns.push_back(pattern);
  for (const std::string& text : patterns) {
    std::regex expression;
    try {
      expression.assign(text, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      g_Log.Print("Error: bad effect name pattern \"%s\": %s\n", text.c_str(), e.what());
      return nullptr;
    }
    for (EffectFileInfo& info : m_Catalogue) {
      if (!std::regex_match(info.m_strEffectName, expression)) continue;
      // The condition must be the requested maps exactly: the same names, each as often.
      std::vector<std::string> condition = info.m_ConditionTextures;
      std::sort(condition.begin(), condition.end());
      if (condition != requested) continue;
      return info.Load().lock().get();
    }
  }
  return nullptr;
}

const Effect* EffectManager::FindEffectInstance(const std::string& fileName,
                                                const std::map<std::string, int>& values) const {
  auto it = m_Instances.find(EffectInstanceKey(fileName, values));
  return it == m_Instances.end() ? nullptr : it->second.get();
}

const Effect* EffectManager::InstantiateEffect(const std::string& fileName, const std::map<std::string, int>& values,
                                               const Effect& effect) {
  std::unique_ptr<Effect>& slot = m_Instances[EffectInstanceKey(fileName, values)];
  if (!slot) slot.reset(new Effect(effect));
  return slot.get();
}
