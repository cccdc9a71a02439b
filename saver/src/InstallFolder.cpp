// Reading the install folder the installer recorded.
#include "InstallFolder.h"

#include <windows.h>

#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "SaverRegistry.h"

const char kShowProgramFileName[] = "quorshow.exe";

namespace {

// The trailing backslash lets a key name be appended directly.
const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

}  // namespace

std::string GetProductUninstallKey() { return std::string(kUninstallRoot) + Product::GetAppName() + "_is1"; }

std::string GetBundleUninstallKey() {
  return std::string(kUninstallRoot) + Product::GetAppName() + " and Animated Wallpaper_is1";
}

std::string ReadAppPath() {
  std::string folder;
  // The call's result is dropped, so a caller can tell a missing value only by the empty text.
  ReadRegistryString(MachineHive(), Product::GetProductKey(), "AppPath", folder, true);
  return folder;
}

std::string ReadInstallLocation(const std::string& uninstallKey, bool use64BitView) {
  std::string folder;
  ReadRegistryString(MachineHive(), uninstallKey, "InstallLocation", folder, use64BitView);
  return folder;
}

std::string GetDirectoryOfPath(const std::string& path) {
  size_t slash = path.rfind('\\');
  // The backslash is kept so that a file name can follow directly: "C:\A\b.exe" gives "C:\A\".
  // Forward slashes do not count as separators.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
