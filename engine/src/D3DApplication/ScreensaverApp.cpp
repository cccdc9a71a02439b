// The shell's construction and destruction, its names and language, and the small services the scene
// and the engine call back into (texture sizes, tuning changes, settings lookups).
#include "Engine/ScreensaverApp.h"

#include <windows.h>

#include <cstdio>

#include "Engine/Analytics.h"
#include "Engine/DXUtil.h"
#include "Engine/Log.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "Engine/RenderToTexture.h"
#include "Engine/ShellRules.h"
#include "Engine/ShellTranslation.h"

namespace {

// "%u.%u" of the program file's major and minor file version; empty without a version resource.
std::string ReadFileVersion() {
  // At most 259 characters are requested from a zeroed buffer of 260, so even a truncated path
  // ends in a null.
  char path[260] = {};
  if (!GetModuleFileNameA(nullptr, path, 259)) return std::string();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return std::string();
  std::string data(size, '\0');
  if (!GetFileVersionInfoA(path, 0, size, &data[0])) return std::string();
  // VerQueryValue returns a pointer into data, so the buffer must live until the numbers have been
  // formatted.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info) return std::string();
  char text[32];
  // The high word is the major number and the low word the minor: 0x00030002 becomes "3.2".
  snprintf(text, sizeof text, "%u.%u", unsigned(HIWORD(info->dwFileVersionMS)), unsigned(LOWORD(info->dwFileVersionMS)));
  return text;
}

}  // namespace

// Sets defaults first, then lets the command line, the registry and the program file's version
// override them.
CScreensaverApp::CScreensaverApp(const std::string& commandLine)
    : CD3DApplication(commandLine), m_Clock(1.0f, 0.0f, GetGlobalTimer()), m_strCommandLine(commandLine) {
  m_bWallpaper = ShellRules::IsWallpaperCommandLine(commandLine);
  m_bAutostartSwitch = ShellRules::HasAutostartSwitch(commandLine);

  m_strName = "Simple";
  m_strTitle = m_strName + " 3D Screensaver";
  m_strShortName = "simple";
  m_strVersion = "0.0";
  m_strBuildHash = Product::GetBuildHash();

  // The creation size is the primary screen's unless a valid window switch supplies its own.
  m_nCreationWidth = unsigned(GetSystemMetrics(SM_CXSCREEN));
  m_nCreationHeight = unsigned(GetSystemMetrics(SM_CYSCREEN));
  unsigned width = 0, height = 0;
  if (ShellRules::ParseWindowSwitch(commandLine, &width, &height)) {
    m_bForcedWindow = true;
    m_nCreationWidth = width;
    m_nCreationHeight = height;
  }
  m_bCrashTest = commandLine.find("/CRASHTEST") != std::string::npos;
  // The wallpaper runs behind the user's work, so it is held to 25 frames a second, 40 ms each.
  if (m_bWallpaper) m_fFPSLimit = 25.0f;

  if (!m_bWallpaper) {
    std::string showFps;
    // A missing value leaves the member's default; one that is present disables the key unless it
    // is "1".
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "EnableShowFPS", showFps)))
      m_bFpsKeyDisabled = showFps != "1";
  }
  std::string vsync;
  if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "EnableVSync", vsync)))
    m_bVSync = vsync == "1";

  // Without a version resource the "0.0" set above stays.
  const std::string version = ReadFileVersion();
  if (!version.empty()) m_strVersion = version;

  // The two flags are raised just for WriteAutostartValue and lowered again, so later code does
  // not find a change still pending.
  if (m_bWallpaper && m_bAutostartSwitch) {
    m_bAutostart = m_bAutostartChanged = true;
    WriteAutostartValue();
    m_bAutostart = m_bAutostartChanged = false;
  }
}

CScreensaverApp::~CScreensaverApp() {
  delete m_pScreenTarget;
  m_pScreenTarget = nullptr;
  // This object hands itself out as a callback, so it withdraws before it is gone. The comparison
  // leaves a modifier that someone else has installed meanwhile in place.
  if (Map::s_pTextureSizeModifier == this) Map::s_pTextureSizeModifier = nullptr;
  SoundSystem()->SetLoadingProgressHandler(nullptr);
  CloseHandles();
}

// The title is also part of GetProductKey, so the names should be set before the first
// translation: Translate reads the language from that key once and does not look again.
void CScreensaverApp::SetProductNames(const std::string& name, const std::string& shortName,
                                      const std::string& version) {
  m_strName = name;
  m_strTitle = name + " 3D Screensaver";
  m_strWallpaperTitle = name + " 3D Animated Wallpaper";
  m_strShortName = shortName;
  m_strVersion = version;
}

// The language is chosen on the first call, not in the constructor, which leaves time for
// SetProductNames. TranslateToWide shares the flag, so whichever runs first makes the choice for
// both.
std::string CScreensaverApp::Translate(std::string text) {
  if (!m_bTranslateReady) {
    m_bTranslateReady = true;
    SelectShellLanguage(GetLanguageCode());
  }
  return TranslateShellText(text);
}

std::wstring CScreensaverApp::TranslateToWide(const std::string& text) {
  if (!m_bTranslateReady) {
    m_bTranslateReady = true;
    SelectShellLanguage(GetLanguageCode());
  }
  return TranslateShellTextToWide(text);
}

std::string CScreensaverApp::GetProductKey() const { return std::string("Software\\Kelvatry\\") + m_strTitle; }

std::string CScreensaverApp::GetLanguageCode() {
  std::string stored;
  // The read's result is not checked; LanguageFromStoredText has to cope with a language that was
  // never stored.
  ReadRegistryString(HKEY_LOCAL_MACHINE, GetProductKey(), "Language", stored, m_Settings.Uses64BitView());
  return ShellRules::LanguageFromStoredText(stored);
}

// A missing setting reads as 0, so callers cannot tell it from a stored 0.
int CScreensaverApp::GetIntSetting(const std::string& name) {
  return m_Settings.Exists(name, Settings::kInteger) ? m_Settings[name].GetInt() : 0;
}

float CScreensaverApp::GetMonitorAspectRatio() {
  // An adapter index of 10 or more falls back to the first adapter.
  const D3DDISPLAYMODE& desktop = m_Adapters[m_nCurrentAdapter < 10 ? m_nCurrentAdapter : 0].d3ddmDesktop;
  // A desktop height of zero would divide by zero, so the stored ratio stands in. A 1920 by 1080
  // desktop gives about 1.78.
  const float desktopRatio = desktop.Height ? float(desktop.Width) / float(desktop.Height) : m_fMonitorAspectRatio;
  return ShellRules::AspectRatioFor(GetIntSetting("MonitorAspectRatio"), desktopRatio, m_fMonitorAspectRatio);
}

// Without high quality textures each side is halved, which needs a quarter of the memory: 1024 by
// 512 becomes 512 by 256.
void CScreensaverApp::ModifySize(const std::string&, int& width, int& height) {
  if (m_bHighQualityTextures) return;
  width >>= 1;
  height >>= 1;
}

void CScreensaverApp::OnTuningChanged(const std::string&, float) {}

// Gamma can only be reset through a live device, whereas the wallpaper is restored with or without
// one.
void CScreensaverApp::RestoreUserState() {
  if (m_pd3dDevice) DXUtil::RestoreGamma(m_pd3dDevice);
  RestoreUserWallpaperState();
}

// Every handle is nulled once closed, so a second call does nothing. The registry key is kept out
// of the loop because it needs RegCloseKey, not CloseHandle.
void CScreensaverApp::CloseHandles() {
  for (HANDLE* handle : {&m_hInstanceMutex, &m_hQuitEvent, &m_hPauseEvent, &m_hWallpaperWatchEvent}) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
  }
  if (m_hWallpaperWatchKey) RegCloseKey(m_hWallpaperWatchKey);
  m_hWallpaperWatchKey = nullptr;
}

// Without an analytics client nothing is sent. Otherwise the flag decides between repeating the
// current screen and a plain session event.
void CScreensaverApp::OnAnalyticsKeepAlive(bool screenView) {
  GoogleAnalytics4* client = GetAnalyticsClient(this);
  if (!client) return;
  if (screenView)
    client->SendScreenView(m_strAnalyticsScreen);
  else
    client->SendEventByName("supportSession");
}
