// Materials: the fixed-function material, map slots filled from the scene file, the effect chosen for the
// present maps, and per pass the variables fed and the pass applied.
#pragma once

#include <d3d9.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Engine/Effect.h"
#include "Engine/EffectManager.h"
#include "Engine/MaterialMapID.h"
#include "Engine/TextureMap.h"
#include "Engine/Timer.h"

namespace ScenePack {
class Material;
}

class DeviceStateCache;
class Material;
class TextureCache;
class TuningControl;

// One map slot as effect selection and variable naming see it.
struct MapBinding {
  std::string m_strName;
  Map* m_pMap = nullptr;
  bool m_bPresent = false;
};

struct MaterialParameter {
  EffectVariablePtr m_pVariable;
  bool m_bMeta = false;
  int m_nValue = 0;
};

// The six variables of one map binding N: N, N+"TexCoordIndex", N+"TransformMatrix", N+"TransformFlags",
// N+"AddressU", N+"AddressV"; a bit per variable the technique uses.
struct MapVariableSet {
  uint8_t m_nFlags = 0;
  EffectVariable* m_pVariables[6] = {};

  void Bind(Technique& technique, const std::string& bindingName);
  // Writes the map's values; a map that is not frame-animated is written only when it changed or forced.
  void Apply(Map* map, bool force);
};

struct StandardVariableBinding {
  EffectVariablePtr m_pVariable;
  int m_nCode = 0;
};

// The rows a material writes into its array light variables: one block for each variable, as many rows as
// the variable's capacity, made at its first write and neither moved nor freed while the material lives,
// since a pass reads them whenever it is applied. A copy of a material starts with none: its techniques
// have variables of their own.
class LightArrayRows {
 public:
  LightArrayRows() = default;
  LightArrayRows(const LightArrayRows&) {}
  LightArrayRows& operator=(const LightArrayRows&) { return *this; }

  // The block of `variable` (the loader fixes a variable's capacity before any write).
  std::vector<D3DXVECTOR4>& RowsOf(const EffectVariablePtr& variable);

 private:
  std::map<EffectVariablePtr, std::vector<D3DXVECTOR4>> m_Blocks;
};

class MaterialEffect : public Effect {
 public:
  explicit MaterialEffect(Material* owner);
  MaterialEffect(const MaterialEffect& other) = default;
  MaterialEffect& operator=(const MaterialEffect& other) = default;

  void InitMapBindings();
  void LoadMaps(const ScenePack::Material& record, const TextureImageTable& images, TextureCache& cache);

  // Selection.
  void SelectEffect();
  bool BindTexCoordIndexParameter(std::pair<const std::string, int*>& entry);
  void SelectTechnique();
  void SetupAmbientTechnique();
  int GetPassCount();

  // Variables and passes.
  void BindMapVariables();
  void BindStandardVariables(Technique& technique, std::vector<StandardVariableBinding>& list);
  void BindLightVariables();
  void BindAmbientVariables();
  void UpdateMapVariables(int lightSlot);
  void UpdateStandardVariables(int lightSlot);
  void SetLightVariables(int slot);
  // False when the pass has nothing to draw (a light pass without a light).
  bool ApplyPass(int pass);
  bool ApplyOmniPass(int pass);
  void ApplyAmbientPass(DeviceStateCache* cache, int pass);
  int LightIndexForPass(int pass) const;
  int LightPassIndex(int pass) const;

  Map* GetMap(int slot) { return m_MapBindings[slot].m_pMap; }

  bool m_bHasEffect = false;
  bool m_bResetParameters = false;
  std::string m_strEffectNamePattern = "Basic.*";
  Technique* m_pTechnique = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
  DeviceStateCache* m_pStateCache;
  Material* m_pOwner;
  CLocalTimer m_Clock;
  std::vector<MapBinding> m_MapBindings;
  DiffuseMap m_DiffuseMaps[3];
  AlphaMap m_AlphaMap;
  LightMap m_LightMap;
  EnvironmentMap m_EnvironmentMap;
  DiffuseAlphaMap m_DiffuseAlphaMap;
  AlphaMap m_EnvironmentAlphaMap;
  ProjectionMap m_ProjectionMap;
  DiffuseMap m_BumpMap;
  EnvironmentMap m_SpecularMap;
  std::vector<MapVariableSet> m_MapVariables;
  std::vector<StandardVariableBinding> m_StandardVariables;
  std::map<std::string, int> m_StandardVariableNames;
  bool m_bOmni = false;
  // The material's own copy of the ambient effect: templates are never changed.
  std::shared_ptr<Effect> m_pAmbientEffect;
  Technique m_AmbientTechnique;
  EffectVariablePtr m_LightVariables[8];
  MapVariableSet m_AmbientDiffuse, m_AmbientLight;
  EffectVariablePtr m_pAmbientTextureFactor;
  MapVariableSet m_AmbientEnvironment, m_AmbientBump, m_AmbientEnvironmentAlpha;
  std::string m_strAmbientEffectNamePattern = "Basic.*";
  LightArrayRows m_LightArrayRows;
  int m_nPassCount = 0;
  bool m_bReady = false;
  bool m_bTexCoordsChanged = false;
  std::map<int, int> m_TexCoordParameters;

 private:
  void WriteStandardValue(const StandardVariableBinding& binding, int lightSlot);
  void WriteLightValue(const EffectVariablePtr& variable, int code, int lightSlot);
};

class Material : public EffectUpdateObserver {
 public:
  // The default material: white, two-sided, no maps.
  Material();
  // From a scene file's record; textures go through the scene's cache. Metadata that is not JSON throws
  // nlohmann::json::parse_error; metadata values of the wrong kind are logged and ignored.
  Material(const ScenePack::Material& record, const TextureImageTable& images, TextureCache& cache);
  // A clone under a new name.
  Material(const Material& source, const std::string& name);
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;
  ~Material() override;

  void OnEffectsUpdated(std::weak_ptr<Effect> effect) override;

  void Update();
  int GetPassCount();
  // S_OK when the pass is set; E_FAIL when the material cannot draw (no effect) or the pass has nothing
  // to draw (a light pass without a light): the caller then skips the draw.
  HRESULT Apply(IDirect3DDevice9* device, int pass);
  Technique* GetTechnique();
  int GetAlphaRef() const { return m_nAlphaRef; }
  bool AnyPassHasFlag();

  void SetEffectNamePattern(const char* pattern);
  void SetMapBindingPresent(int binding, bool present);
  void SetMapFrameRate(unsigned framesPerSecond, MaterialMapID slot);
  void SetIntParameter(const char* name, int value);
  void PushIntParameters();
  void ReadMixModeMetadata();
  void InstantiateMetaEffect();

  const std::string& GetName() const { return m_strName; }
  void SetName(const std::string& name) { m_strName = name; }
  bool IsDirty() const { return m_bDirty; }
  bool IsReady() const { return m_Effect.m_bReady; }

  D3DMATERIAL9 m_Material;
  std::string m_strName;
  BOOL m_bTwoSided = TRUE;
  MaterialEffect m_Effect;
  int m_nAlphaRef = 0;
  std::map<std::string, MaterialParameter> m_Parameters;
  std::map<std::string, int*> m_MetaValues;
  bool m_bDirty = true;
  nlohmann::json m_Metadata;

 private:
  void CheckMetadataKinds();
};

// Binds every tunable component of the technique's variables to tuning values "<prefix><component name>".
void BindTuningParameters(Technique& technique, Material* material, TuningControl* tuning, const std::string& prefix);

// The depth bias of the later passes of multi-pass materials (0.001 until the tuning value is applied).
void SetMultipassDepthBias(float bias);
float GetMultipassDepthBias();

// The program-wide normalization cube map (256 texels a face, made on first use); null when it failed.
IDirect3DCubeTexture9* GetNormalizationCubeMap(IDirect3DDevice9* device);
// Lets go of the cube map (it holds its device): call it before the device goes. The next device gets
// a cube map of its own.
void ReleaseNormalizationCubeMap();
bool FillNormalizationCubeMap();
// Copies the record of the lowest enabled device light slot; false when none is enabled.
bool FirstEnabledDeviceLight(DeviceStateCache* cache, D3DLIGHT9* light);
