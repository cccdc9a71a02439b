// The one-time initialisation once the device exists: debug tuning handlers, gamma, quality and
// texture settings, the key table, the frame-rate limit, the wallpaper's tray and watch, the capture
// target, the scene and the sounds; and the device reset.
#include <windows.h>

#include "Engine/DXUtil.h"
#include "Engine/DebugInfo.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/Mesh.h"
#include "Engine/ObjectInformation.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "Engine/RenderToTexture.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/ShellRules.h"

HRESULT CScreensaverApp::InitDeviceObjects() {
  RegisterDebugTuning();

  SoundSystem()->SetLoadingProgressHandler(this);
  m_pd3dDevice->GetViewport(&m_Viewport);
  m_fMonitorAspectRatio = GetMonitorAspectRatio();
  LoadOverlayFont();
  if (!ObjectInformationManager::Instance()->LoadFont()) g_Log.Print("Failed to load the object information font\n");
  m_pStateCache = DeviceStateCache::Instance();

  ApplyGamma();

  // An integer "GraphicsQuality" takes precedence: 2 and above means high-quality textures, 0 or 1
  // does not. "HighQualityTextures" is consulted only when that setting does not exist.
  if (m_Settings.Exists("GraphicsQuality", Settings::kInteger))
    m_bHighQualityTextures = m_Settings["GraphicsQuality"].GetInt() >= 2;
  else
    m_bHighQualityTextures = GetIntSetting("HighQualityTextures") != 0;
  // A raw static pointer to this object, set before InitScene so that the scene's textures can
  // find it.
  Map::s_pTextureSizeModifier = this;

  if (!m_bWallpaper && !m_bWindowed && !m_bShowCursor) SetCursor(nullptr);
  ApplyTextureSettings();
  RegisterKeyBindings();
  if (!m_bWallpaper) ReadCustomFrameRateLimit();

  if (IsWallpaperAttached()) StartWallpaperServices();

  // A failed Init puts the pointer back to null, so a non-null m_pScreenTarget is one that
  // initialised.
  if (m_bMakeScreenTarget) {
    m_pScreenTarget = new CRenderToTexture();
    if (FAILED(m_pScreenTarget->Init(m_pd3dDevice, true, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight))) {
      delete m_pScreenTarget;
      m_pScreenTarget = nullptr;
    }
  }

  InitScene();

  if (m_bSoundsWanted || m_bMusicWanted) {
    g_Log.Print("Sound initialization...\n");
    InitSounds();
    g_Log.Print("Sound initialization completed\n");
  }
  // These calls toggle instead of setting a state, so they rely on the sound being audible at this
  // point and must run once; a second run would undo the muting.
  if (m_bWallpaper) {
    if (m_bSoundsReady && !AreSoundsInWallpaper()) SoundSystem()->ToggleMuteAllSounds();
    if (m_bMusicReady && m_pMusicPlayer && !IsMusicInWallpaper()) SoundSystem()->ToggleMuteMusic(m_pMusicPlayer);
  }
  if (!m_bFpsKeyDisabled) m_bShowFPS = GetIntSetting("ShowFPS") != 0;
  // Has to come before the final DrawLoadingScreen call, which sets the loaded count equal to the
  // expected one and would hide the difference.
  if (m_LoadedObjects != m_ExpectedObjects)
    g_Log.Print("Loading index: %u of %u (diff. %i)\n", unsigned(m_LoadedObjects), unsigned(m_ExpectedObjects),
                m_LoadedObjects - m_ExpectedObjects);
  // 100000 is the mark for "finished": the bar is drawn full and the 40 ms redraw limit does not
  // apply.
  DrawLoadingScreen(100000);
  return S_OK;
}

void CScreensaverApp::RegisterDebugTuning() {
  CDebugInfo* debug = CDebugInfo::Instance();
  // One handler serves all three values, and the console gets them cut to whole numbers.
  m_Tuning.AddChangeHandler("Debug.Console.x", "Debug.Console.y", "Debug.Console.LineHeight",
                            [debug](float x, float y, float lineHeight) {
                              debug->SetConsole(int(x), int(y), int(lineHeight));
                            });
  m_Tuning.AddChangeHandler("Debug.VectorsLength", [](float length) { SetDebugVectorsLength(length); });
  // The debug clock speed is shown in the editor but leaves the application clock as it is.
  m_Tuning.AddChangeHandler("Debug.TimerSpeed", [](float) {});
  m_Tuning.GetValuePtrWithDefault("MultipassDepthBias", -0.00001f);
  m_Tuning.AddChangeHandler("MultipassDepthBias", [](float bias) { SetMultipassDepthBias(bias); });
}

void CScreensaverApp::ApplyGamma() {
  const ShellRules::GammaChoice choice = ShellRules::ChooseGamma(GetIntSetting("GammaControl"));
  // Stored even when no curve is applied, so m_fGamma holds the choice in either case.
  m_fGamma = choice.gamma;
  if (!choice.apply) return;
  DXUtil::ApplyGammaCurve(m_pd3dDevice, choice.power ? DXUtil::GammaPower : DXUtil::GammaScale, choice.gamma);
}

void CScreensaverApp::ReadCustomFrameRateLimit() {
  std::string limit;
  // When the value cannot be read, m_fFPSLimit keeps what it had.
  if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "CustomFPSLimit", limit))) return;
  m_fFPSLimit = ShellRules::FrameLimitFromText(limit, 30.0f);
}

// The global timer resumes and OnDeviceRestored runs only after ResetDevice reports success; S_OK
// comes back in both cases.
HRESULT CScreensaverApp::RestoreDeviceObjects() {
  if (DeviceStateCache::Instance()->ResetDevice(&m_d3dpp)) {
    m_pGlobalTimer->Resume();
    OnDeviceRestored();
  }
  return S_OK;
}
