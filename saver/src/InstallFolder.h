// Where the product is installed, as the installer recorded it: the product key's "AppPath" and the
// "InstallLocation" of the installer's uninstall keys.
#pragma once

#include <string>

// The show program's file name.
extern const char kShowProgramFileName[];  // "quorshow.exe"

// "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane 3D Screensaver_is1" and the bundle's
// "...\Quorvane 3D Screensaver and Animated Wallpaper_is1".
std::string GetProductUninstallKey();
std::string GetBundleUninstallKey();

// The text of "AppPath" under the product key (64-bit view), empty when missing.
std::string ReadAppPath();
// The text of "InstallLocation" under an uninstall key, empty when missing.
std::string ReadInstallLocation(const std::string& uninstallKey, bool use64BitView);

// The path up to and including its last backslash; empty when it has none.
std::string GetDirectoryOfPath(const std::string& path);
