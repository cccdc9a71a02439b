// Run and shutdown: the frame loop, the wallpaper's clean-up after it, the settings window the user
// asked for, and the release of the scene, the sounds and the managers in their order.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "Engine/DeviceRelease.h"
#include "Engine/Log.h"
#include "Engine/Registry.h"
#include "Engine/RenderToTexture.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/ShellRules.h"

namespace {

std::string SystemFolder() {
  char folder[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  // On success the call returns the length without the terminator; with too small a buffer it
  // returns the size needed, which is above MAX_PATH, and on failure 0. Both of the latter give an
  // empty string.
  return std::string(folder, n <= MAX_PATH ? n : 0);
}

// Whether the drive the system lives on has an NTFS file system.
bool IsSystemDriveNtfs() {
  const std::string system = SystemFolder();
  if (system.size() < 3) return false;
  // GetVolumeInformation wants a root with its trailing backslash: "C:\Windows\system32" gives
  // "C:\".
  const std::string root = system.substr(0, 3);
  char name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, sizeof name)) return false;
  CharUpperA(name);
  return lstrcmpA(name, "NTFS") == 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string CScreensaverApp::FindSettingsModule() {
  return ShellRules::ChooseSettingsModule(SystemFolder(), m_strTitle, IsSystemDriveNtfs(), FileExists);
}

// Returns the process handle, which the caller must close, or null when the start failed. With the
// arguments "/c" the command line is the quoted path, a blank and /c.
HANDLE CScreensaverApp::StartSettingsModule(const std::string& arguments) {
  const std::string path = FindSettingsModule();
  g_Log.Print("Opening settings window: %s ... ", path.c_str());
  // The module is named as the application, so a path with blanks is never searched piece by piece.
  std::string commandLine = "\"" + path + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    g_Log.Print("failed (%u)\n", unsigned(GetLastError()));
    return nullptr;
  }
  g_Log.Print("succeeded\n");
  // Closing the thread handle does not end the thread; only the process handle is needed for
  // waiting.
  CloseHandle(process.hThread);
  return process.hProcess;
}

int CScreensaverApp::Run() {
  const int result = CD3DApplication::Run();
  // The desktop is given back before the settings window opens, since OpenSettingsAfterRun can
  // block for up to a minute. The exit code is taken beforehand and passed through unchanged.
  if (m_bWallpaper && m_bWallpaperActive) ShutDownWallpaper();
  if (m_bOpenSettingsOnExit) OpenSettingsAfterRun();
  return result;
}

void CScreensaverApp::OpenSettingsAfterRun() {
  HANDLE process = StartSettingsModule(std::string());
  if (!process) {
    char windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string page = std::string(windows) + "\\" + m_strTitle + ".html";
    // Only the product's own page is opened, and only when it is there.
    if (FileExists(page)) ShellExecuteA(nullptr, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  // The wait ends after 60 seconds at the latest; a settings window still open then simply runs on
  // without this process.
  WaitForSingleObject(process, 60000);
  CloseHandle(process);
}

// Music stops first, while its player still exists. The scene goes before the sounds, and the
// sounds before the sound device they play on. Pointers are set to null after release, so a later
// call passes over what is already gone.
HRESULT CScreensaverApp::DeleteDeviceObjects() {
  if (m_pMusicPlayer) SoundSystem()->StopMusic(m_pMusicPlayer);
  LogFrameStatistics();
  // The switch is stored only if it was toggled during the run, so an untouched setting keeps its
  // registry value. The text is "2: 1" for on and "2: 0" for off.
  if (m_bFpsToggled) {
    char text[16];
    snprintf(text, sizeof text, "2: %u", m_bShowFPS ? 1u : 0u);
    WriteRegistryString(HKEY_LOCAL_MACHINE, GetProductKey(), "ShowFPS", text, m_Settings.Uses64BitView());
  }
  g_Log.Print("Deleting resources...\n");
  ReleaseScene();
  g_Log.Print("Delete m_pMainScene\n");
  delete m_pMainScene;
  m_pMainScene = nullptr;
  g_Log.Print("Delete sounds\n");
  ReleaseSounds();
  SoundSystem()->ReleaseDevice();

  g_Log.Print("Releasing managers\n");
  delete m_pScreenTarget;
  m_pScreenTarget = nullptr;
  if (m_pConversionTarget) m_pConversionTarget->Release();
  m_pConversionTarget = nullptr;
  if (m_pOverlayShader) m_pOverlayShader->Release();
  m_pOverlayShader = nullptr;
  m_Text = CachedText();
  if (m_Font.m_pTexture) m_Font.m_pTexture->Release();
  m_Font.m_pTexture = nullptr;
  ReleaseEngineDeviceObjects();
  g_Log.Print("Deleting resources completed\n");
  CloseHandles();
  return S_OK;
}

// Writes the average as frames over seconds: 600 frames in 10 seconds give 60.0. Without frames or
// elapsed time it writes nothing, which also keeps the division from meeting zero.
void CScreensaverApp::LogFrameStatistics() {
  if (m_nStatFrames <= 0) return;
  const float elapsed = float(m_Clock.GetTime()) - m_fStatStart;
  if (elapsed <= 0) return;
  g_Log.Print("--------------------------------------------\n");
  g_Log.Print("Average FPS: %.1f (lowest: %.1f, highest: %.1f)\n", float(m_nStatFrames) / elapsed, m_fLowestFPS,
              m_fHighestFPS);
  g_Log.Print("--------------------------------------------\n");
}
