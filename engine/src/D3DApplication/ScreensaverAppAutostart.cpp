// The wallpaper's autostart entry: the per-user Run value that starts the program with "/w" at log-on.
#include <windows.h>

#include "Engine/Registry.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/ShellRules.h"

namespace {

const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunValue[] = "KelvatryAnimatedWallpaper";

// The buffer starts zeroed and one byte less than its size is offered, so the path ends in a zero
// even when it is cut short.
std::string OwnAutostartCommand() {
  char path[1024] = {};
  GetModuleFileNameA(nullptr, path, 1023);
  return ShellRules::BuildAutostartCommand(path);
}

}  // namespace

void CScreensaverApp::ReadAutostartState() {
  std::string stored;
  ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, stored);
  // The flag is on only if the stored text matches, ignoring case, the command built from this
  // executable's own path; an entry for a copy in another folder reads as off.
  m_bAutostart = lstrcmpiA(stored.c_str(), OwnAutostartCommand().c_str()) == 0;
}

void CScreensaverApp::WriteAutostartValue() {
  if (!m_bAutostartChanged) return;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  if (m_bAutostart) {
    const std::string command = OwnAutostartCommand();
    RegSetValueExA(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   DWORD(command.size() + 1));
    RegFlushKey(key);
  } else {
    RegDeleteValueA(key, kRunValue);
  }
  RegCloseKey(key);
}
