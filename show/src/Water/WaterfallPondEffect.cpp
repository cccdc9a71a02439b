// CWaterfallPond::CreateWaterEffect: the meta variables of what the device and the textures allow, the
// generated water effect and the choice of its first technique whose passes all validate.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "Water/WaterfallPond.h"

namespace {

// Pixel shader 3.0 or later: the pixel-shader water's main pass is written for vs_3_0 and ps_3_0, so a
// device of shader model 2 draws the water without pixel shaders.
bool HasPixelShaders30(IDirect3DDevice9* device) {
  if (!device) return false;
  D3DCAPS9 caps;
  if (FAILED(device->GetDeviceCaps(&caps))) return false;
  return D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion) >= 3;
}

}  // namespace

void CWaterfallPond::CreateWaterEffect() {
  IDirect3DDevice9* device = m_pCache->m_pDevice;
  if (!m_bPixelShadersEnabled) m_bMixedBumpEnabled = false;
  if (!HasPixelShaders30(device)) m_bPixelShadersEnabled = false;
  if (!m_MixedBumpTarget.m_bInitialized || !m_pBump) {
    m_bPixelShadersEnabled = false;
    m_bRefractionEnabled = false;
  } else if (!m_bPixelShadersEnabled) {
    m_bRefractionEnabled = false;
  }

  const Effect* source = EffectManager::GetInstance(Storage::GetMainStorage())->GetEffect(m_strWaterEffectName);
  m_WaterEffect = source ? *source : Effect();
  if (!source) g_Log.Print("FAILED to find effect %s\n", m_strWaterEffectName.c_str());

  std::map<std::string, int> variables = {
      {"EnablePlanarReflection", m_pPlanarReflection ? 1 : 0},
      {"EnableRefract", m_bRefractionEnabled && m_pProjection ? 1 : 0},
      {"EnableFroth", m_pFroth ? 1 : 0},
      {"EnablePixelShaders", m_bPixelShadersEnabled ? 1 : 0},
      {"EnableEnvironmentCubeTexture", m_pEnvironmentCubeMap ? 1 : 0},
      {"Fresnel", m_nFresnel},
  };
  g_Log.Print("Creating water effect: \n");
  for (const auto& v : variables) g_Log.Print("%s(%i) \n", v.first.c_str(), v.second);

  if (m_WaterEffect.IsMeta()) {
    LuaVariableMap values;
    for (auto& v : variables) values[v.first] = &v.second;
    CLuaMetaText::SetCurrentSourceName(m_WaterEffect.m_strFileName);
    const std::set<std::string> unknown = m_WaterEffect.m_MetaText.Update(&values);
    if (!unknown.empty()) g_Log.Print("Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist \n");
    if (!m_WaterEffect.m_bMetaGenerated) m_WaterEffect.UpdateMetaEffect();
  }

  bool accepted = false;
  for (const Technique& technique : m_WaterEffect.m_Techniques) {
    m_WaterTechnique = technique;
    BindWaterVariables();
    UpdateWaterVariables();
    bool valid = true;
    for (const EffectPass& pass : m_WaterTechnique.m_Passes) {
      // Each test in a state level of its own, so that no pass's states stay behind for the render.
      m_pCache->PushStates();
      if (m_WaterTechnique.m_Callback) m_WaterTechnique.m_Callback(m_WaterTechnique);
      pass.Apply();
      DWORD passes = 0;
      const HRESULT hr = device ? device->ValidateDevice(&passes) : E_FAIL;
      m_pCache->PopStates();
      if (FAILED(hr)) {
        valid = false;
        break;
      }
    }
    if (valid) {
      accepted = true;
      break;
    }
  }
  // An effect without techniques selects nothing: that is a failure, not an empty selection.
  if (accepted) {
    g_Log.Print("Selected water pond technique: %s\n", m_WaterTechnique.GetName().c_str());
  } else if (m_bPixelShadersEnabled) {
    // The device refuses the pixel-shader water: it gets the water drawn without pixel shaders.
    g_Log.Print("No valid water pond technique with pixel shaders: the water is drawn without them\n");
    m_bPixelShadersEnabled = false;
    m_bMixedBumpEnabled = false;
    CreateWaterEffect();
    return;
  } else {
    g_Log.Print("FAILED to find valid water pond technique!\n");
  }
  // Which passes the next one draws over completely: fixed by the technique, so found once here.
  const std::vector<EffectPass>& chosen = m_WaterTechnique.m_Passes;
  m_PassHiddenByNext.assign(chosen.size(), false);
  for (size_t p = 0; accepted && p + 1 < chosen.size(); ++p) m_PassHiddenByNext[p] = chosen[p].IsHiddenBy(chosen[p + 1]);
  m_bRebuildEffect = false;
}
