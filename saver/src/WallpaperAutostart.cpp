// The wallpaper autostart entry under the user's Run key.
#include "WallpaperAutostart.h"

#include <windows.h>

#include "Engine/Registry.h"
#include "InstallFolder.h"
#include "SaverRegistry.h"

// Builds the quoted command that starts the show program at log-on, and reads, compares and writes
// it in the user's Run key.
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kAutostartValueName[] = "KelvatryAnimatedWallpaper";

std::string BuildAutostartCommand(const std::string& installFolder) {
  if (installFolder.empty()) return std::string();
  return "\"" + installFolder + "\\" + kShowProgramFileName + "\" /w";
}

std::string GetExpectedAutostartCommand() {
  std::string folder = ReadAppPath();
  // The uninstall key is asked only when the application path is empty; with both empty the
  // command is empty too.
  if (folder.empty()) folder = ReadInstallLocation(GetProductUninstallKey(), true);
  return BuildAutostartCommand(folder);
}

bool IsAutostartSet(const std::string& expected, const std::string& stored) {
  // The comparison is exact, so a path that differs only in letter case counts as not set.
  return !expected.empty() && stored == expected;
}

std::string ReadAutostartEntry() {
  std::string stored;
  ReadRegistryString(UserHive(), kRunKey, kAutostartValueName, stored, true);
  return stored;
}

bool WriteAutostartEntry(const std::string& text) {
  return SUCCEEDED(WriteRegistryString(UserHive(), kRunKey, kAutostartValueName, text, true));
}
