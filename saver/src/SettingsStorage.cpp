// Defaults, quality rule and registry writing of the module's settings.
#include "SettingsStorage.h"

#include "Engine/Product.h"
#include "SaverRegistry.h"

int DefaultGraphicsQuality(DWORD pixelShaderVersion, unsigned long long videoMemoryBytes) {
  const unsigned shaderModel = ((pixelShaderVersion >> 8) & 0xFF) * 10 + (pixelShaderVersion & 0xFF);
  const unsigned long long mebibytes = videoMemoryBytes >> 20;
  return (shaderModel < 30 || mebibytes <= 256) ? 0 : 4;
}

void DeclareDefaultSettings(Settings& s, DWORD pixelShaderVersion, unsigned long long videoMemoryBytes) {
  s["EnableMultiMonitorMode"] = 1;
  s["ShowBlackScreens"] = 1;
  s["ShowFPS"] = 0;
  s["GammaControl"] = 50;
  s["DisableOnMouseActivate"] = 1;
  s["SoundsVolumePercentage"] = 50;
  s["MusicVolumePercentage"] = 50;
  s["DisableSound"] = 0;
  s["DisableMusic"] = 0;
  s["MonitorAspectRatio"] = 4;
  s["WidescreenMode"] = 0;
  s["GraphicsQuality"] = 4;
  s["UseDesktopRes"] = 1;
  s["ModeFormat"] = 22;  // D3DFMT_X8R8G8B8
  s["CameraSpeed"] = 2;
  const int quality = DefaultGraphicsQuality(pixelShaderVersion, videoMemoryBytes);
  s["GraphicsQuality"] = quality;
  s["AntialisingLevel"] = quality == 4 ? 2 : 0;
  s["EnableHDR"] = 1;
  s["LookAround"] = 1;
  s["FollowCursor"] = 1;
}

bool SaveSettingsTreeToRegistry(const Settings& settings, HKEY root, const std::string& subkey) {
  return settings.SaveToRegistry(root, subkey);
}

namespace {

// The values the dialogs write that have no default. Registry names do not tell case apart, and a stored
// name is read into the tree's own spelling only when the tree already has that name: declared (unset)
// before reading, a stored "language" becomes the tree's "Language", and OK writes the user's new choice
// once rather than the stale value after it.
const char* const kWrittenWithoutDefault[] = {"Language", "CurMonitor", "UsePlaylist"};

}  // namespace

bool LoadProductSettings(Settings& settings) {
  for (const char* name : kWrittenWithoutDefault) settings[name];
  return settings.LoadFromRegistry(MachineHive(), Product::GetProductKey());
}

bool SaveProductSettings(const Settings& settings) {
  return SaveSettingsTreeToRegistry(settings, MachineHive(), Product::GetProductKey());
}
