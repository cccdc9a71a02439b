// CQuorvaneApp: names, the scene's settings, input while the view looks around, tuning changes, release.
#include "Director/QuorvaneApp.h"

#include "Director/DirectorRules.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/RotationModifier.h"
#include "Engine/ShellRules.h"

// Supplies what the shell leaves to the application: product names, defaults for settings, the
// mouse during look-around, tuning dispatch and scene teardown. Defaults arrive in two steps,
// since DeclareSettings writes the ones that need the device's capabilities and ReadSettings then
// fills only keys that are still absent. Both run the shell's version first and add to its result.
// ReleaseScene takes the scene's users apart before their pointers are dropped.
CQuorvaneApp::CQuorvaneApp(const std::string& commandLine) : CScreensaverApp(commandLine) {
  SetProductNames("Quorvane", "quorvane", "1.2");
  m_fFieldOfView = 90.0f;
  for (int i = 0; i < 8; ++i)
    m_RefractionFogColors[i] = m_RefractionDeepFogColors[i] = m_AmbientColors[i] = D3DXCOLOR(0, 0, 0, 1);
}

CQuorvaneApp::~CQuorvaneApp() = default;

void CQuorvaneApp::DeclareSettings() {
  CScreensaverApp::DeclareSettings();
  if (!m_pD3D) return;  // the device's capabilities are not known yet
  // Packs major and minor into one number: pixel shader 2.0 gives 2 * 10 + 0 = 20, and 1.4 gives
  // 14.
  const int shader = int(D3DSHADER_VERSION_MAJOR(m_d3dCaps.PixelShaderVersion) * 10 +
                         D3DSHADER_VERSION_MINOR(m_d3dCaps.PixelShaderVersion));
  m_Settings["GraphicsQuality"] = Settings::Value(DirectorRules::DeclaredGraphicsQuality(shader, GetVideoMemoryDirectDraw()));
  m_Settings["UseDesktopRes"] = Settings::Value(1);
  m_Settings["ModeFormat"] = Settings::Value(22);
  m_Settings["MusicVolumePercentage"] = Settings::Value(50);
  m_Settings["SoundsVolumePercentage"] = Settings::Value(50);
  m_Settings["EnableWatercrafts"] = Settings::Value(1);
  m_Settings["CameraRockingPercentage"] = Settings::Value(50);
}

void CQuorvaneApp::ReadSettings() {
  CScreensaverApp::ReadSettings();
  if (!m_Settings.Exists("AntialisingLevel", Settings::kInteger)) {
    // The default follows the quality, which a fresh installation only knows once Direct3D tells the
    // device's: the reading before it declares nothing, so that the first run gets what the settings
    // dialog would show.
    if (m_Settings.Exists("GraphicsQuality", Settings::kInteger)) {
      // Only quality 4 starts with level 2; every other quality starts with 0.
      const int level = GetIntSetting("GraphicsQuality") == 4 ? 2 : 0;
      m_Settings["AntialisingLevel"] = Settings::Value(level);
      g_Log.Print("Setting antialiasing level :%i\n", level);
    }
  } else {
    g_Log.Print("Antialiasing level :%i\n", GetIntSetting("AntialisingLevel"));
  }
  ShellRules::ChooseAntialiasing(m_Settings, &m_nAntialiasingMode, &m_nAntialiasingLevel);
  const struct {
    const char* name;
    int value;
  } defaults[] = {{"CameraSpeed", 2}, {"LookAround", 1}, {"FollowCursor", 1}};
  // Only absent keys are filled, so a stored 0 (look-around switched off, say) survives.
  for (const auto& d : defaults)
    if (!m_Settings.Exists(d.name, Settings::kInteger)) m_Settings[d.name] = Settings::Value(d.value);
}

bool CQuorvaneApp::OnKeyDown(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CScreensaverApp::OnKeyDown(hWnd, msg, wParam, lParam);
}

bool CQuorvaneApp::OnMouseMove(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_InteractiveCamera.m_bEnabled) return true;
  return CScreensaverApp::OnMouseMove(hWnd, msg, wParam, lParam);
}

void CQuorvaneApp::OnTuningChanged(const std::string& name, float value) {
  CScreensaverApp::OnTuningChanged(name, value);
  // The prefix includes the dot, whereas "Grass" below also accepts longer first words. A name
  // shorter than the prefix simply compares unequal.
  if (name.compare(0, 7, "Fishes.") == 0) OnFishesTuningChanged(name);
  if (name.compare(0, 5, "Grass") == 0) OnGrassTuningChanged(name);
}

void CQuorvaneApp::ReleaseScene() {
  m_FrameCost.Log();
  ReportTuningKeysMissingFromText();
  // Goes before the components: these handlers hold raw pointers to cameras and noise modifiers,
  // which a later tuning change would write through.
  m_SceneTuningHandlers.Clear();
  // Also releases the birds, plankton and sun rays, so they have no call of their own here.
  ReleaseFishes();
  ReleaseWater();
  ReleaseGrass();
  ReleaseLeaves();
  ReleaseCorals();
  ReleasePalmBends();
  m_UnderwaterObjects.clear();
  m_SurfaceObjects.clear();
  m_UnderwaterList.m_Entries.clear();
  m_SurfaceList.m_Entries.clear();
  m_pWaterObject = nullptr;
  m_pSkybox = nullptr;
}
