// CQuorvaneApp's lights and the load-time texture rules of the bungalows and palms.
#include "Director/QuorvaneApp.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/TextureMap.h"

namespace {

// While a bungalow or a palm loads, its textures keep their whole mip chain (their thatch and fronds are
// alpha-tested, and short chains make them shimmer at a distance), whatever "MipMapNumber" says.
struct MipLevelHook {
  int saved[3] = {0, 0, 0};
  void operator()(int loading) {
    if (loading) {
      saved[0] = TextureMipLevels::s_nDiffuse;
      saved[1] = TextureMipLevels::s_nAlpha;
      saved[2] = TextureMipLevels::s_nDiffuseAlpha;
      TextureMipLevels::s_nDiffuse = TextureMipLevels::s_nAlpha = TextureMipLevels::s_nDiffuseAlpha = 0;
    } else {
      TextureMipLevels::s_nDiffuse = saved[0];
      TextureMipLevels::s_nAlpha = saved[1];
      TextureMipLevels::s_nDiffuseAlpha = saved[2];
    }
  }
};

}  // namespace

void CQuorvaneApp::InitBungalowsAndPalms() {
  if (!m_pMainScene) return;
  auto hook = std::make_shared<MipLevelHook>();
  for (const char* pattern : {"Bungalow.*", "Palm.*"})
    m_pMainScene->SetObjectLoadHook(pattern, [hook](int loading) { (*hook)(loading); });
}

void CQuorvaneApp::InitLights() {
  if (!m_pMainScene) return;
  for (Light* light : m_pMainScene->GetLights()) {
    const std::string key = "Lights." + light->GetName();
    m_Tuning.GetValuePtrWithDefault(key + ".Attenuation", 1.0f);
    m_SceneTuningHandlers.AddChangeHandler(m_Tuning, key + ".Attenuation", [light](float attenuation) {
      light->SetAttenuation(attenuation, 0, 0);
      light->SetRange(1000000);
    });
    m_Tuning.GetValuePtrWithDefault(key + ".Color.r", light->m_Light.Diffuse.r);
    m_Tuning.GetValuePtrWithDefault(key + ".Color.g", light->m_Light.Diffuse.g);
    m_Tuning.GetValuePtrWithDefault(key + ".Color.b", light->m_Light.Diffuse.b);
    m_SceneTuningHandlers.AddChangeHandler(m_Tuning, key + ".Color.r", key + ".Color.g", key + ".Color.b",
                                           [light](float r, float g, float b) {
                                             light->SetDiffuse(r, g, b);
                                             light->SetSpecular(r, g, b);
                                           });
  }
  g_Log.Print("Scene lights: %u\n", unsigned(m_pMainScene->GetLights().size()));
}

void CQuorvaneApp::ModifySize(const std::string& entryName, int& width, int& height) {
  // The bungalows' wall texture and its alpha are always loaded at their full size.
  if (entryName == "Bungalows02.jpg" || entryName == "Bungalows02alpha.jpg") return;
  CScreensaverApp::ModifySize(entryName, width, height);
}
