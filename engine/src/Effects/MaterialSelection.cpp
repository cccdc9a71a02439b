// Choosing a material's effect and technique: maps and name pattern, colour-mix metadata, meta effect
// instances, the "OmniPass" ambient technique and the pass count.
#include <map>
#include <string>

#include "Engine/DeviceStateCache.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/Storage.h"

namespace {

EffectManager* Manager() { return EffectManager::GetInstance(Storage::GetMainStorage()); }

// Codes handed to the effect as MatDiffMixType. Names must match exactly, capitals included.
const std::map<std::string, int>& MixModes() {
  static const std::map<std::string, int> modes = {
      {"MULTIPLY", 1}, {"OVERLAY", 2}, {"ADD", 3}, {"COLOR", 4}, {"SCREEN", 5}};
  return modes;
}

int EnabledDeviceLights(const DeviceStateCache* cache) {
  int count = 0;
  for (int i = 0; i < DeviceStateCache::kLights; ++i)
    if (cache->m_Lights[i].m_bEnabled) ++count;
  return count;
}

}  // namespace

// Searches by the names of the present maps and the name pattern, then copies the found effect
// into this object's Effect part, so generating techniques later does not alter the manager's
// template. When nothing is found, the previous effect and m_bHasEffect stay as they were, and a
// material that already had an effect goes on with it.
void MaterialEffect::SelectEffect() {
  m_bOmni = false;
  std::vector<std::string> request;
  for (const MapBinding& binding : m_MapBindings)
    if (binding.m_bPresent) request.push_back(binding.m_strName);
  const Effect* found = Manager()->FindEffectByMaps(request, m_strEffectNamePattern);
  if (found) {
    m_bHasEffect = true;
    m_bResetParameters = true;
    Effect::operator=(*found);
    // The old pointer led into the technique list that the assignment has just replaced.
    m_pTechnique = nullptr;
    if (m_bIsMeta) m_MetaText.Parse();
  } else {
    std::string line = m_pOwner->GetName() + ": FAILED to find suitable effect \"" + m_strEffectNamePattern +
                       "\" with maps:";
    for (const std::string& name : request) line += " " + name;
    g_Log.Print("%s\n", line.c_str());
  }
  m_bReady = false;
}

void Material::ReadMixModeMetadata() {
  if (!m_Metadata.is_object() || !m_Metadata.contains("diffuseMixMode")) return;
  // Switches to a colour-mix effect unless one is already chosen. The pattern stays stored, so the
  // next Update searches with it from the start and this second search can be skipped.
  if (m_Effect.GetName().find("MatDiffMix") == std::string::npos) {
    m_Effect.m_strEffectNamePattern = "MatDiffMix.*";
    if (!m_Effect.m_pDevice) m_Effect.m_pDevice = m_Effect.m_pStateCache->m_pDevice;
    m_Effect.SelectEffect();
  }
  // Flagged before the SetIntParameter calls below, which mark the material dirty only for meta
  // parameters.
  m_Parameters["MatDiffMixType"].m_bMeta = true;
  m_Parameters["MatDiffMixIndex"].m_bMeta = true;
  // The kinds were checked when the metadata was read; a value of another kind counts as absent here.
  const nlohmann::json& modeValue = m_Metadata["diffuseMixMode"];
  std::string mode = modeValue.is_string() ? modeValue.get<std::string>() : std::string();
  auto code = MixModes().find(mode);
  // An unknown mode is reported and drawn as MULTIPLY, code 1.
  int type = 1;
  if (code != MixModes().end()) {
    type = code->second;
  } else {
    g_Log.Print("Error: Unknown color mix mode: %s in material %s.\n", mode.c_str(), m_strName.c_str());
  }
  SetIntParameter("MatDiffMixType", type);
  // A missing index means 0. Fractions are cut towards zero, so 2.7 gives 2.
  int index = 0;
  auto indexValue = m_Metadata.find("diffuseMixIndex");
  if (indexValue != m_Metadata.end()) {
    if (indexValue->is_boolean())
      index = indexValue->get<bool>() ? 1 : 0;
    else if (indexValue->is_number_integer())
      index = int(indexValue->get<int64_t>());
    else if (indexValue->is_number_float())
      index = int(indexValue->get<double>());
  }
  SetIntParameter("MatDiffMixIndex", index);
}

// Runs the effect's meta text with this material's values and takes the matching generated effect
// from the manager, or generates it and registers it there. File name and values together identify
// an instance, so materials with equal values share the generation work.
void Material::InstantiateMetaEffect() {
  MaterialEffect& effect = m_Effect;
  if (!effect.IsMeta()) {
    m_Parameters.clear();
    return;
  }
  if (effect.m_bResetParameters) {
    m_MetaValues.clear();
    for (auto& parameter : m_Parameters) parameter.second.m_bMeta = false;
    effect.m_bResetParameters = false;
  }
  if (!effect.m_MetaText.m_bUpdated) {
    effect.m_bMetaGenerated = false;
    CLuaMetaText::SetCurrentSourceName(effect.m_strFileName);
    // Called with the names the text asked for and did not find. A name such as
    // "LightTexCoordIndex" is tied to the coordinate index of that map if it is present; another
    // name gets the material's own integer. The table holds pointers and not copies, so it follows
    // later changes of the values.
    effect.m_MetaText.UpdateUntilComplete(&m_MetaValues, [this](const std::set<std::string>& missing) {
      for (const std::string& name : missing) {
        MaterialParameter& parameter = m_Parameters[name];
        parameter.m_bMeta = true;
        auto entry = m_MetaValues.emplace(name, nullptr).first;
        if (!m_Effect.BindTexCoordIndexParameter(*entry)) {
          entry->second = &parameter.m_nValue;
          if (parameter.m_pVariable && parameter.m_pVariable->m_Type == EffectVariableType::Undefined)
            parameter.m_pVariable->SetInt(3);
        }
      }
    });
  }
  if (effect.m_bMetaGenerated) return;
  std::map<std::string, int> values;
  for (const auto& entry : m_MetaValues)
    if (entry.second) values[entry.first] = *entry.second;
  if (const Effect* instance = Manager()->FindEffectInstance(effect.m_strFileName, values)) {
    // The cast limits the copy to the Effect part; maps, bindings and parameters of the material
    // stay. The technique pointer has to be reset afterwards, as its list was replaced.
    static_cast<Effect&>(effect) = *instance;
  } else {
    effect.UpdateMetaEffect();
    Manager()->InstantiateEffect(effect.m_strFileName, values, effect);
  }
  effect.m_pTechnique = nullptr;
  effect.m_bReady = false;
}

bool MaterialEffect::BindTexCoordIndexParameter(std::pair<const std::string, int*>& entry) {
  bool bound = false;
  for (int i = 0; i < int(m_MapBindings.size()); ++i) {
    const MapBinding& binding = m_MapBindings[i];
    if (!binding.m_bPresent || entry.first != binding.m_strName + "TexCoordIndex") continue;
    // The index is stored in m_TexCoordParameters so that ApplyPass can compare it with the map's
    // current one and notice a change.
    m_TexCoordParameters[i] = int(binding.m_pMap->GetTexCoordIndex());
    entry.second = &m_TexCoordParameters[i];
    bound = true;
  }
  return bound;
}

void MaterialEffect::SelectTechnique() {
  if (!m_bHasEffect) return;
  // The passes are applied once below, which changes device states; pushing and popping keeps
  // those changes from leaking into the caller's drawing.
  m_pStateCache->PushStates();
  if (m_Techniques.empty()) {
    g_Log.Print("Can't find valid technique in selected effect %s\n%s", GetName().c_str(), "");
    m_bReady = false;
  } else {
    m_pTechnique = &m_Techniques.front();
    BindMapVariables();
    // BindStandardVariables appends, and the ambient technique adds its variables to the same list
    // later, so the list is emptied once here.
    m_StandardVariables.clear();
    BindStandardVariables(*m_pTechnique, m_StandardVariables);
    if (m_pTechnique->GetName() == "OmniPass") {
      m_bOmni = true;
      BindLightVariables();
      SetupAmbientTechnique();
      LightList* lights = m_pStateCache->m_pLightOwner;
      if (lights && !lights->GetActiveLights().empty()) SetLightVariables(0);
    } else {
      m_AmbientTechnique.Clear();
    }
    UpdateStandardVariables(0);
    m_nPassCount = GetPassCount();
    UpdateMapVariables(0);
    // The pass count of an "OmniPass" technique includes ambient and per-light passes, hence the
    // second test: with 1 technique pass, 2 ambient passes and 3 lights the count is 5, but only
    // pass 0 exists in this list.
    for (int i = 0; i < m_nPassCount; ++i)
      if (i < int(m_pTechnique->m_Passes.size())) m_pTechnique->m_Passes[i].Apply();
    m_bReady = true;
  }
  m_pStateCache->PopStates();
}

void MaterialEffect::SetupAmbientTechnique() {
  std::vector<std::string> request;
  auto present = [this](int slot) { return m_MapBindings[slot].m_bPresent; };
  if (present(MaterialMapID_Diffuse) || present(MaterialMapID_DiffuseAlpha)) request.push_back("Diffuse");
  if (present(MaterialMapID_Light)) request.push_back("Light");
  if (present(MaterialMapID_Environment)) {
    request.push_back("Environment");
    // Bump and EnvironmentAlpha are requested only together with Environment. BindAmbientVariables
    // and ApplyAmbientPass follow the same nesting and have to change with it.
    if (present(MaterialMapID_Bump)) request.push_back("Bump");
    if (present(MaterialMapID_EnvironmentAlpha)) request.push_back("EnvironmentAlpha");
  }
  const Effect* found = Manager()->FindEffectByMaps(request, m_strAmbientEffectNamePattern);
  if (!found) {
    std::string line = m_pOwner->GetName() + ": FAILED to find suitable ambient effect \"" +
                       m_strAmbientEffectNamePattern + "\" with maps:";
    for (const std::string& name : request) line += " " + name;
    g_Log.Print("%s\n", line.c_str());
    return;
  }
  // The template is shared by every material: generate into a copy of its own.
  m_pAmbientEffect = std::make_shared<Effect>(*found);
  Effect& ambient = *m_pAmbientEffect;
  if (ambient.IsMeta()) {
    ambient.m_MetaText.Parse();
    int bump = int(m_BumpMap.GetTexCoordIndex()), light = int(m_LightMap.GetTexCoordIndex()),
        environmentAlpha = int(m_EnvironmentAlphaMap.GetTexCoordIndex());
    LuaVariableMap values = {{"BumpTexCoordIndex", &bump},
                             {"LightTexCoordIndex", &light},
                             {"EnvironmentAlphaTexCoordIndex", &environmentAlpha}};
    CLuaMetaText::SetCurrentSourceName(ambient.m_strFileName);
    ambient.m_MetaText.Update(&values);
    ambient.UpdateMetaEffect();
  }
  if (ambient.m_Techniques.empty()) return;
  m_AmbientTechnique = ambient.m_Techniques.front();
  BindAmbientVariables();
}

int MaterialEffect::GetPassCount() {
  if (!m_pTechnique) {
    m_nPassCount = 1;
    return m_nPassCount;
  }
  int n = int(m_pTechnique->m_Passes.size());
  // The technique's passes repeat for each enabled light, after the ambient ones: 2 passes, 3
  // lights and 1 ambient pass make 7. LightIndexForPass and LightPassIndex undo this layout.
  if (m_bOmni) n = n * EnabledDeviceLights(m_pStateCache) + int(m_AmbientTechnique.m_Passes.size());
  m_nPassCount = n;
  return n;
}
