// The effect manager: the process-wide catalogue of effect files, lookups by name and by texture maps
// under the material set name, the cache of meta-effect instances, the shared Lua state and the
// observers told of changed effects.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Effect.h"
#include "Engine/LuaMetaText.h"

namespace Storage {
class IStorage;
class IStorageFile;
}  // namespace Storage

// Everything that wants to hear of changed effects. Constructing one registers it with the manager,
// destroying it unregisters it.
class EffectUpdateObserver {
 public:
  EffectUpdateObserver();
  virtual ~EffectUpdateObserver();
  virtual void OnEffectsUpdated(std::weak_ptr<Effect> effect) = 0;
};

class EffectUpdateManager {
 public:
  virtual ~EffectUpdateManager() = default;
  virtual void AddObserver(EffectUpdateObserver* observer);
  // Removes every entry of the observer.
  virtual void RemoveObserver(EffectUpdateObserver* observer);
  virtual void NotifyObservers(std::weak_ptr<Effect> effect);

 protected:
  std::vector<EffectUpdateObserver*> m_Observers;
};

// A meta effect instance's key: the effect file name and the meta-variable values it was generated for.
typedef std::pair<std::string, std::map<std::string, int>> EffectInstanceKey;

// One catalogued effect file: its header (effect name and condition textures) and, once a lookup has
// returned it, the loaded template effect.
struct EffectFileInfo {
  Storage::IStorage* m_pStorage = nullptr;
  Storage::IStorageFile* m_pFile = nullptr;
  LuaMetaState* m_pLuaState = nullptr;
  std::string m_strFileName;
  std::string m_strEffectName;
  std::vector<std::string> m_ConditionTextures;
  std::shared_ptr<Effect> m_pEffect;

  // Opens the file and reads its header; false (with a log line) when the file cannot be opened or is
  // not well-formed.
  bool ReadHeader();
  // The template effect, loaded on the first call.
  std::weak_ptr<Effect> Load();
  void CloseFile();
};

class EffectManager : public EffectUpdateManager {
 public:
  // The process's manager, created on the first call. Effect files and the scripts they require are read
  // from the program's own resources, never from folders mounted for textures: no storage or the main
  // storage means those; another storage (a test's) is read instead. Later calls' storages are ignored.
  static EffectManager* GetInstance(Storage::IStorage* storage = nullptr);
  // Destroys the manager (at shutdown, before the device goes); a later GetInstance makes a new one.
  static void DestroyInstance();
  // The manager when one exists, else null; never makes one.
  static EffectManager* GetExistingInstance();

  explicit EffectManager(Storage::IStorage* storage);
  ~EffectManager() override;
  EffectManager(const EffectManager&) = delete;
  EffectManager& operator=(const EffectManager&) = delete;

  // The prefix ("QV") under which the product's own effects are preferred to the general ones.
  void SetMaterialSetName(const std::string& name);
  const std::string& GetMaterialSetName() const { return m_strMaterialSetName; }

  // The template effect named <material set name>.<name>, else <name>; null when there is none.
  // Templates are never changed: users copy them.
  const Effect* GetEffect(const std::string& name);
  // The first template whose whole name matches <material set name>\.<pattern>, else <pattern>
  // (ECMAScript, case-sensitive), and whose condition textures are exactly the requested maps (in any
  // order, each as often as requested); null when none fits.
  const Effect* FindEffectByMaps(const std::vector<std::string>& maps, const std::string& pattern);

  // Meta effects generated for a set of meta-variable values, shared by materials with equal values.
  const Effect* FindEffectInstance(const std::string& fileName, const std::map<std::string, int>& values) const;
  // Stores a copy of `effect` under the key; an instance already stored under it stays.
  const Effect* InstantiateEffect(const std::string& fileName, const std::map<std::string, int>& values,
                                  const Effect& effect);

  // Catalogues the effect files of the storage (done by the first lookup).
  void ScanEffectFiles();
  const std::vector<EffectFileInfo>& GetCatalogue() const { return m_Catalogue; }
  LuaMetaState* GetLuaState() { return &m_LuaState; }

 private:
  std::vector<EffectFileInfo> m_Catalogue;
  bool m_bScanned = false;
  Storage::IStorage* m_pStorage;
  LuaMetaState m_LuaState;
  std::map<EffectInstanceKey, std::unique_ptr<Effect>> m_Instances;
  std::string m_strMaterialSetName;
};
