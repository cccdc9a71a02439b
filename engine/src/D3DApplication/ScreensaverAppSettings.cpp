// The show program's settings: the declared values and their defaults, reading them from the product
// key, and the start-up operations that read single values (graphics quality, display modes, texture
// settings, the installation folder, the external scene pack, the overlay font).
#include <windows.h>

#include <cstdio>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/Registry.h"
#include "Engine/ScenePackFile.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/ShellRules.h"
#include "Engine/Storage.h"
#include "Engine/TextureFormat.h"
#include "Engine/TextureMap.h"

namespace {

const char* const kDeclaredSettings[][2] = {
    {"EnableMultiMonitorMode", "1"}, {"ShowBlackScreens", "1"},        {"ShowFPS", "0"},
    {"GammaControl", "50"},          {"DisableOnMouseActivate", "1"}, {"SoundsVolumePercentage", "100"},
    {"MusicVolumePercentage", "100"}, {"DisableSound", "0"},           {"DisableMusic", "0"},
    {"MonitorAspectRatio", "4"},     {"WidescreenMode", "0"},          {"HighQualityTextures", "1"},
};

}  // namespace

void CScreensaverApp::DeclareSettings() {
  for (const auto& entry : kDeclaredSettings) m_Settings[entry[0]] = Settings::Value(atoi(entry[1]));
}

void CScreensaverApp::ReadSettings() {
  g_Log.Print("Reading m_Settings\n");
  DeclareSettings();
  if (!m_Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, GetProductKey()))
    g_Log.Print("Warning: Can't load m_Settings!\n");

  // A quality the user never stored is the device's own: the scene's declared default where it knows
  // the device, else the shell's rule once the device capabilities are known.
  std::string stored;
  Settings::Value storedValue;
  const bool userChose =
      SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, GetProductKey(), "GraphicsQuality", stored,
                                   m_Settings.Uses64BitView())) &&
      Settings::ParseRegistryText(stored, storedValue) && storedValue.GetKind() == Settings::kInteger;
  if (userChose || !m_pD3D) return;
  if (!m_Settings.Exists("GraphicsQuality", Settings::kInteger)) {
    const int shader = int(D3DSHADER_VERSION_MAJOR(m_d3dCaps.PixelShaderVersion) * 10 +
                           D3DSHADER_VERSION_MINOR(m_d3dCaps.PixelShaderVersion));
    const unsigned memory = GetVideoMemoryDirectDraw();
    m_Settings["GraphicsQuality"] = Settings::Value(shader < 30 || memory <= 256u * 1024 * 1024 ? 0 : 4);
  }
  g_Log.Print("Autodetected graphics quality: %i\n", m_Settings["GraphicsQuality"].GetInt());
}

HRESULT CScreensaverApp::OneTimeSceneInit() {
  ReadSettings();
  if (m_Settings.Exists("GraphicsQuality", Settings::kInteger))
    g_Log.Print("Setting graphics quality: %i\n", m_Settings["GraphicsQuality"].GetInt());
  m_bWindowed = FALSE;
  if (m_bWallpaper) {
    g_Log.Print("Switching to windowed mode\n");
    m_bWindowed = TRUE;
  } else if (m_bForcedWindow) {
    // The developer's window switch: the show in a window of the size it gives.
    g_Log.Print("Switching to windowed mode\n");
    m_bWindowed = TRUE;
  }
  SelectAdapterMode(m_nSelectedMonitor);
  return S_OK;
}

void CScreensaverApp::SelectAdapterMode(UINT adapter) {
  if (adapter >= m_nAdapterCount) return;
  D3DAdapterInfo& info = m_Adapters[adapter];
  g_Log.Print("Monitor %s:\n", info.d3dAdapterIdentifier.Description);
  char name[32];
  auto setting = [&](const char* format, const char* fallback) -> Settings::Value& {
    snprintf(name, sizeof name, format, int(adapter));
    return m_Settings.Get(name, fallback);
  };
  const Settings::Value& useDesktop = setting("UseDesktopRes%i", "UseDesktopRes");
  D3DDISPLAYMODE mode = info.d3ddmDesktop;
  if (useDesktop.GetKind() != Settings::kInteger || useDesktop.GetInt() != 0) {
    g_Log.Print("Setting desktop resolution: %ux%ux%s\n", mode.Width, mode.Height, GetFormatName(mode.Format));
  } else {
    mode.Width = UINT(setting("ModeWidth%i", "ModeWidth").GetInt());
    mode.Height = UINT(setting("ModeHeight%i", "ModeHeight").GetInt());
    const Settings::Value& format = setting("ModeFormat%i", "ModeFormat");
    if (format.GetKind() == Settings::kInteger && format.GetInt() != 0) mode.Format = D3DFORMAT(format.GetInt());
    g_Log.Print("Setting video mode: %ux%ux%s\n", mode.Width, mode.Height, GetFormatName(mode.Format));
  }
  if (info.dwNumDevices > 0) info.devices[0].dwCurrentMode = FindModeIndex(adapter, mode);
  const char* description = info.d3dAdapterIdentifier.Description;
  g_Log.Print("Supported texture formats for %s:\n", description);
  LogTextureFormats(0, info.d3ddmDesktop.Format);
  g_Log.Print("Supported depth/stencil buffer formats for %s:\n", description);
  LogDepthFormats(info.d3ddmDesktop.Format);
  g_Log.Print("Supported render target texture formats for %s:\n", description);
  LogTextureFormats(D3DUSAGE_RENDERTARGET, info.d3ddmDesktop.Format);
}

void CScreensaverApp::ApplyTextureSettings() {
  m_bDisableAnisotropicFiltering = GetIntSetting("DisableAnisotropicFiltering") != 0;
  DeviceStateCache::Instance()->SetAnisotropicFilteringAllowed(!m_bDisableAnisotropicFiltering);
  // The mip levels of the tuning text, unless the user's settings hold a count of their own; without
  // either the texture loading keeps its own.
  int levels = -1;
  if (m_Tuning.Exists("MipMapNumber")) levels = int(*m_Tuning.GetValuePtr("MipMapNumber"));
  if (m_Settings.Exists("MipMapNumber", Settings::kInteger)) levels = m_Settings["MipMapNumber"].GetInt();
  if (levels < 0) return;
  TextureMipLevels::s_nDiffuse = TextureMipLevels::s_nAlpha = levels;
  TextureMipLevels::s_nDiffuseAlpha = TextureMipLevels::s_nLight = levels;
}

std::string CScreensaverApp::ReadAppPath() {
  std::string path;
  if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, GetProductKey(), "AppPath", path, m_Settings.Uses64BitView())) &&
      !path.empty())
    return path;
  const std::string uninstall =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + m_strTitle + " and Animated Wallpaper_is1";
  if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, uninstall, "InstallLocation", path, m_Settings.Uses64BitView())) &&
      !path.empty())
    return path;
  char module[MAX_PATH * 2] = {};
  const DWORD n = GetModuleFileNameA(nullptr, module, sizeof module - 1);
  path.assign(module, n < sizeof module ? n : 0);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool CScreensaverApp::LoadExternalScenePack() {
  std::string folder = ReadAppPath();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.sss").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    m_strExternalScenePack = folder + found.cFileName;
    m_pExternalScenePack = std::make_shared<ScenePack::Scene>();
    // Read from its own folder, not through the main storage: the installation folder is none of its
    // storages.
    FILE* file = fopen(m_strExternalScenePack.c_str(), "rb");
    bool parsed = false;
    if (file) {
      Storage::CDiskFile disk(file);  // closes the file
      parsed = ParseScenePackFile(&disk, m_pExternalScenePack.get());
    }
    if (!parsed) g_Log.Print("FAILED to parse scene file: %s\n", m_strExternalScenePack.c_str());
    return parsed;
  }
  g_Log.Print("ERROR: Can't find external SSS file\n");
  char module[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, module, sizeof module - 1);
  // The program's own path is the application name; the quoted path and the switch its command line.
  std::string commandLine = std::string("\"") + module + "\" /SHOWNORES";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(module, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return false;
}

void CScreensaverApp::LoadOverlayFont() {
  const std::string language = GetLanguageCode();
  const char* name = ShellRules::OverlayFontFor(language);
  // The Western font may be replaced by a file of that name in the working folder.
  bool loaded = language != "ru" && m_Font.LoadFromFile(name);
  if (!loaded) loaded = m_Font.LoadFromResource(name);
  if (!loaded) g_Log.Print("Failed to load overlay font %s\n", name);
  m_Text.m_pFont = &m_Font;
  m_fTextScale = ShellRules::TextScaleFor(m_d3dpp.BackBufferWidth, m_TextSizeFactors);
}
