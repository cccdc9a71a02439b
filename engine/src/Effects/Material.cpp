// Materials: construction from scene records and by cloning, map loading, update and pass application.
#include "Engine/Material.h"

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "Engine/TuningControl.h"
#include "Scene.pb.h"

namespace {

// Indexed by MaterialMapID, in the same order as the pointers in InitMapBindings. Slot 7, the
// combined diffuse and alpha map, is also called "Diffuse", so effects are searched and variables
// bound under one name whichever of the two slots is present.
const char* const kBindingNames[kMaterialMapCount] = {"Diffuse", "Diffuse2", "Diffuse3", "Bump",
                                                      "Environment", "Alpha", "Light", "Diffuse",
                                                      "EnvironmentAlpha", "Projection", "Specular"};

D3DCOLORVALUE Colour(const ScenePack::Color& c) { return D3DCOLORVALUE{c.r(), c.g(), c.b(), c.a()}; }

void EnsureManager() { EffectManager::GetInstance(Storage::GetMainStorage()); }

}  // namespace

// --- MaterialEffect: slots and loading ---

MaterialEffect::MaterialEffect(Material* owner) : m_pStateCache(DeviceStateCache::Instance()), m_pOwner(owner) {
  InitMapBindings();
}

// Points each slot at the map member of this very object. The pointers are raw, so after a copy
// they have to be set again, as the cloning constructor does. Resizing to an unchanged count keeps
// the entries and with them the m_bPresent flags.
void MaterialEffect::InitMapBindings() {
  m_MapBindings.resize(kMaterialMapCount);
  Map* maps[kMaterialMapCount] = {&m_DiffuseMaps[0],    &m_DiffuseMaps[1], &m_DiffuseMaps[2],      &m_BumpMap,
                                  &m_EnvironmentMap,    &m_AlphaMap,       &m_LightMap,            &m_DiffuseAlphaMap,
                                  &m_EnvironmentAlphaMap, &m_ProjectionMap, &m_SpecularMap};
  for (int i = 0; i < kMaterialMapCount; ++i) {
    m_MapBindings[i].m_strName = kBindingNames[i];
    m_MapBindings[i].m_pMap = maps[i];
  }
}

// Loads the record's maps in their listed order. A slot counts as present only when its load
// produced a texture, and SelectEffect requests an effect by the names of the present slots, so a
// map that failed to load stays out of that request.
void MaterialEffect::LoadMaps(const ScenePack::Material& record, const TextureImageTable& images, TextureCache& cache) {
  for (const ScenePack::TextureMap& map : record.texturemap()) {
    MaterialMapID id = MapIdFromTypeName(map.typename_());
    switch (id) {
      case MaterialMapID_Diffuse:
      case MaterialMapID_Diffuse2:
      case MaterialMapID_Diffuse3:
      case MaterialMapID_Bump:
      case MaterialMapID_Environment:
      case MaterialMapID_Light:
      case MaterialMapID_EnvironmentAlpha: {
        MapBinding& binding = m_MapBindings[id];
        binding.m_pMap->LoadTexture(map, images, cache, std::string());
        binding.m_bPresent = !binding.m_pMap->m_Textures.empty() ||
                             (id == MaterialMapID_Environment && binding.m_pMap->GetTexture() != nullptr);
        break;
      }
      case MaterialMapID_Alpha: {
        MapBinding& diffuse = m_MapBindings[MaterialMapID_Diffuse];
        // The two maps are merged when Diffuse is already loaded and has bit 2 in its address
        // modes. Only entries read earlier count here: an Alpha entry listed before Diffuse goes
        // to its own slot.
        if (diffuse.m_bPresent && (diffuse.m_pMap->m_nAddressModes & 2)) {
          m_DiffuseAlphaMap.LoadTextureForMaterial(map, images, cache, diffuse.m_pMap);
          diffuse.m_bPresent = false;
          m_MapBindings[MaterialMapID_DiffuseAlpha].m_bPresent = !m_DiffuseAlphaMap.m_Textures.empty();
        } else {
          m_AlphaMap.LoadTexture(map, images, cache, std::string());
          m_MapBindings[MaterialMapID_Alpha].m_bPresent = !m_AlphaMap.m_Textures.empty();
        }
        break;
      }
      case MaterialMapID_DiffuseAlpha:
        m_DiffuseAlphaMap.LoadTextureForMaterial(map, images, cache, nullptr);
        m_MapBindings[MaterialMapID_DiffuseAlpha].m_bPresent = !m_DiffuseAlphaMap.m_Textures.empty();
        break;
      default:
        g_Log.Print("ERROR: material %s, unknown map id %s\n", record.name().c_str(), map.typename_().c_str());
        break;
    }
  }
}

// --- Material ---

Material::Material() : m_Effect(this) {
  EnsureManager();
  m_Material = D3DMATERIAL9{};
  m_Material.Diffuse = m_Material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
}

Material::Material(const ScenePack::Material& record, const TextureImageTable& images, TextureCache& cache)
    : m_Effect(this) {
  EnsureManager();
  m_strName = record.name();
  m_Material = D3DMATERIAL9{};
  m_Material.Diffuse = Colour(record.diffuse());
  m_Material.Ambient = Colour(record.ambient());
  m_Material.Specular = Colour(record.specular());
  m_Material.Emissive = Colour(record.emissive());
  m_Material.Power = record.power();
  if (record.has_metadata()) {
    // parse throws on malformed text and nothing here catches it, so construction then ends with
    // the exception. The name is set earlier because CheckMetadataKinds prints it.
    m_Metadata = nlohmann::json::parse(record.metadata());
    CheckMetadataKinds();
  }
  m_nAlphaRef = record.has_alpharef() ? record.alpharef() : 0;
  m_bTwoSided = record.has_twosided() && record.twosided();
  m_Effect.LoadMaps(record, images, cache);
  m_bDirty = true;
}

// Copies the effect with its maps, then replaces what would still refer to the source: parameter
// variables, owner and map pointers. The owner has to be set before SelectEffect, whose failure
// message prints the owner's name.
Material::Material(const Material& source, const std::string& name) : m_Effect(source.m_Effect) {
  EnsureManager();
  m_Material = source.m_Material;
  m_bTwoSided = source.m_bTwoSided;
  m_nAlphaRef = source.m_nAlphaRef;
  m_Parameters = source.m_Parameters;
  m_MetaValues.clear();  // rebuilt from the clone's own parameters when its meta text runs
  m_Metadata = source.m_Metadata;
  m_strName = name;
  if (!m_Effect.m_pDevice) m_Effect.m_pDevice = DeviceStateCache::Instance()->m_pDevice;
  // Variables of the source's technique must not be shared: the clone binds its own.
  for (auto& parameter : m_Parameters) parameter.second.m_pVariable.reset();
  m_Effect.m_pOwner = this;
  m_Effect.InitMapBindings();
  m_Effect.SelectEffect();
  m_bDirty = true;
}

Material::~Material() = default;

// Metadata values of the wrong kind are reported once, here, and dropped, so that drawing never meets them.
void Material::CheckMetadataKinds() {
  if (!m_Metadata.is_object()) return;
  auto mode = m_Metadata.find("diffuseMixMode");
  if (mode != m_Metadata.end() && !mode->is_string()) {
    g_Log.Print("Error: material %s: metadata \"diffuseMixMode\" must be a string, but is %s\n", m_strName.c_str(),
                mode->type_name());
    m_Metadata.erase(mode);
  }
  auto index = m_Metadata.find("diffuseMixIndex");
  // Booleans pass as well, because ReadMixModeMetadata turns true into 1 and false into 0.
  if (index != m_Metadata.end() && !index->is_number() && !index->is_boolean()) {
    g_Log.Print("Error: material %s: metadata \"diffuseMixIndex\" must be a number, but is %s\n", m_strName.c_str(),
                index->type_name());
    m_Metadata.erase(index);
  }
}

// Compares names, since SelectEffect keeps a copy and not the manager's object. The rebuild waits
// for the next Update; the variables are dropped so that PushIntParameters looks them up in the
// new technique.
void Material::OnEffectsUpdated(std::weak_ptr<Effect> effect) {
  std::shared_ptr<Effect> updated = effect.lock();
  if (!updated) return;
  bool ours = updated->GetName() == m_Effect.GetName() ||
              (m_Effect.m_pAmbientEffect && updated->GetName() == m_Effect.m_pAmbientEffect->GetName());
  if (!ours) return;
  m_bDirty = true;
  for (auto& parameter : m_Parameters) parameter.second.m_pVariable.reset();
}

// The order matters: ReadMixModeMetadata may pick another effect and sets parameter values,
// InstantiateMetaEffect generates techniques from those values, and SelectTechnique binds to the
// result. The flag is cleared last because SetIntParameter can set it on the way. It is cleared
// after a failed selection too, so the search and its message are not repeated until something
// changes.
void Material::Update() {
  if (!m_Effect.m_pDevice) m_Effect.m_pDevice = DeviceStateCache::Instance()->m_pDevice;
  m_Effect.SelectEffect();
  ReadMixModeMetadata();
  InstantiateMetaEffect();
  if (!m_Effect.m_bReady) m_Effect.SelectTechnique();
  m_bDirty = false;
}

int Material::GetPassCount() {
  if (m_bDirty) Update();
  return m_Effect.m_bReady ? m_Effect.GetPassCount() : 0;
}

HRESULT Material::Apply(IDirect3DDevice9* device, int pass) {
  if (m_bDirty) Update();
  if (!m_Effect.m_bReady) return E_FAIL;
  // Has to precede ApplyPass, because the material and light variables read the material back from
  // the device through DeviceMaterial.
  if (device) device->SetMaterial(&m_Material);
  DeviceStateCache* cache = m_Effect.m_pStateCache;
  cache->SetRenderState(D3DRS_ALPHAREF, DWORD(m_nAlphaRef));
  cache->SetRenderState(D3DRS_CULLMODE, m_bTwoSided ? D3DCULL_NONE : D3DCULL_CCW);
  PushIntParameters();
  bool drawable = m_Effect.ApplyPass(pass);
  // Generated text has the coordinate index of a map built in, so a changed index asks for new
  // text. This pass was already applied with the old effect; the dirty flag brings the new one at
  // the next call.
  if (m_Effect.m_bTexCoordsChanged) {
    m_Effect.m_MetaText.m_strResult.clear();
    m_Effect.m_MetaText.m_bUpdated = false;
    m_Effect.m_bTexCoordsChanged = false;
    m_bDirty = true;
  }
  return drawable ? S_OK : E_FAIL;
}

Technique* Material::GetTechnique() {
  if (m_bDirty) Update();
  return m_Effect.m_bReady ? m_Effect.m_pTechnique : nullptr;
}

// Tells whether a pass of the current technique takes a tangent as vertex input. It does not call
// Update, so it answers for the technique chosen last.
bool Material::AnyPassHasFlag() {
  if (!m_Effect.m_pTechnique) return false;
  for (const EffectPass& pass : m_Effect.m_pTechnique->m_Passes)
    if (pass.HasVertexSemantic(kSemanticTangent)) return true;
  return false;
}

void Material::SetEffectNamePattern(const char* pattern) {
  m_Effect.m_strEffectNamePattern = pattern ? pattern : "";
  m_bDirty = true;
}

void Material::SetMapBindingPresent(int binding, bool present) {
  if (binding < 0 || binding >= kMaterialMapCount) return;
  MapBinding& entry = m_Effect.m_MapBindings[binding];
  if (entry.m_bPresent == present) return;
  m_bDirty = true;
  entry.m_bPresent = present;
}

void Material::SetMapFrameRate(unsigned framesPerSecond, MaterialMapID slot) {
  if (int(slot) < 0 || int(slot) >= kMaterialMapCount) return;
  m_Effect.GetMap(slot)->SetFrameRate(float(framesPerSecond));
}

// A meta parameter is built into the generated effect, so a new value needs an Update; a plain one
// only has to reach its variable in PushIntParameters. The placeholder variable keeps that method
// from looking the name up in the technique.
void Material::SetIntParameter(const char* name, int value) {
  MaterialParameter& parameter = m_Parameters[name];
  int old = parameter.m_nValue;
  parameter.m_nValue = value;
  if (parameter.m_bMeta && value != old) {
    m_bDirty = true;
    if (!parameter.m_pVariable) parameter.m_pVariable = std::make_shared<EffectVariable>("", "");
  }
}

void Material::PushIntParameters() {
  for (auto& entry : m_Parameters) {
    MaterialParameter& parameter = entry.second;
    if (!parameter.m_pVariable) {
      if (m_bDirty) Update();
      if (m_Effect.m_bReady && m_Effect.m_pTechnique)
        parameter.m_pVariable = m_Effect.m_pTechnique->GetVariable(entry.first).m_pVariable;
    }
    if (parameter.m_pVariable) parameter.m_pVariable->SetInt(parameter.m_nValue);
  }
}

// --- tuning ---

void BindTuningParameters(Technique& technique, Material* material, TuningControl* tuning, const std::string& prefix) {
  if (!tuning) return;
  for (auto& entry : technique.m_Variables) {
    for (int component = 0; component < 4; ++component) {
      const std::string& componentName = entry.second.m_ComponentNames[component];
      if (componentName.empty()) continue;
      std::string variableName = entry.first;
      // The handler keeps the variable's name and finds the variable anew at each change, because
      // Update may have replaced the technique since. It also holds the bare material pointer, so
      // the material must outlive the handler.
      tuning->AddChangeHandler(prefix + componentName, [material, variableName, component](float value) {
        Technique* current = material->GetTechnique();
        if (!current || !current->HasVariable(variableName)) return;
        EffectVariable* variable = current->GetVariable(variableName).m_pVariable.get();
        // One component changes and the others stay: (0.1, 0.2, 0.3, 1) with component 2 and value
        // 0.5 becomes (0.1, 0.2, 0.5, 1). A variable of another type starts from zeros.
        D3DXVECTOR4 v = variable->m_Type == EffectVariableType::Float4 ? variable->m_vValue : D3DXVECTOR4(0, 0, 0, 0);
        v[component] = value;
        variable->SetFloat4(v);
      });
    }
  }
}
