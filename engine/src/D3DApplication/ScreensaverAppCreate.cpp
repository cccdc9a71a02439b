// Start-up of the show program: the command line's early switches, one instance per mode, the log and
// its header, the crash handler, the tuning text, the settings, and the hand-over to the frame.
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Engine/CrashReport.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/ProgramLog.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/ShellRules.h"

namespace {

struct InstanceNames {
  const char* mutex;
  const char* event;
};

InstanceNames NamesOfMode(bool wallpaper) {
  if (wallpaper) return {"Kelvatry Animated Wallpaper mutex", "Kelvatry Animated Wallpaper event"};
  return {"Kelvatry Screensaver mutex", "Kelvatry Screensaver event"};
}

// A new handle of the mode's mutex, owned; `existed` tells whether another instance had made it.
HANDLE CreateInstanceMutex(const char* name, bool* existed) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
  *existed = GetLastError() == ERROR_ALREADY_EXISTS;
  return mutex;
}

}  // namespace

HRESULT CScreensaverApp::Create(HINSTANCE instance) {
  CrashReport::SetProgramName(m_strTitle);
  CrashReport::InstallReportDateRecorder();

  const std::string commandLine = GetCommandLineA();
  if (commandLine.find("/SHOWNORES") != std::string::npos) {
    Platform()->ShowMessageBox(nullptr,
                               Translate("Can't find the resource file! Please reinstall screensaver.").c_str(),
                               Translate("Error!").c_str(), MB_ICONERROR);
    Platform()->ExitProcessWith(0);
  }
  if (commandLine.find("/SHOWEXCEPTION") != std::string::npos) {
    // The log of the crashed run is where that run wrote it, "LogsRootDir" included.
    const std::string logPath = GetProgramLogPath(GetLogName());
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string dumpPath = std::string(temp) + "minidump.dmp";
    DeclareSettings();
    ReadSettings();
    Platform()->ExitProcessWith(CrashReport::RunReportDialog(this, logPath, dumpPath));
  }

  HRESULT hr = SettleSingleInstance();
  if (FAILED(hr)) return hr;

  if (!m_bTestingMode) srand(unsigned(time(nullptr)));

  OpenLogWithHeader();
  for (unsigned process : m_EndedInstances) g_Log.Print("Ended a hung instance (process %u)\n", process);

  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  CrashReport::InstallCrashFilter(this);
  CrashReport::InstallReportLauncher();

  m_Tuning.LoadControlFile();

  std::string appPath;
  ReadRegistryString(HKEY_LOCAL_MACHINE, GetProductKey(), "AppPath", appPath, m_Settings.Uses64BitView());
  g_Log.Print("Installation directory: %s\n", appPath.c_str());

  m_Tuning.SetChangeListener(this);
  ReadSettings();
  CopySettingsToFrame();

  if (m_bWallpaper && IsStartedByExplorer()) {
    g_Log.Print("Autorun\n");
    SleepPrecise(5000);
  }

  m_strWindowTitleText = m_bWallpaper ? m_strWallpaperTitle : m_strTitle;
  m_strWindowTitle = m_strWindowTitleText.c_str();
  hr = CD3DApplication::Create(instance);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CScreensaverApp::SettleSingleInstance() {
  const InstanceNames names = NamesOfMode(m_bWallpaper);
  bool existed = false;
  m_hInstanceMutex = CreateInstanceMutex(names.mutex, &existed);
  if (existed) {
    // Tell the running instance to quit and give it a second to let the mutex go.
    if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, names.event)) {
      SetEvent(event);
      CloseHandle(event);
    }
    if (m_hInstanceMutex) WaitForSingleObject(m_hInstanceMutex, 1000);
    if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = CreateInstanceMutex(names.mutex, &existed);
  }
  if (existed) {
    if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
    m_EndedInstances = KillOtherInstances(m_bWallpaper);
    if (m_nTimerResolution) timeBeginPeriod(m_nTimerResolution);
    for (int attempt = 0; attempt < 10; ++attempt) {
      m_hInstanceMutex = CreateInstanceMutex(names.mutex, &existed);
      if (m_hInstanceMutex && !existed) break;
      if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
      m_hInstanceMutex = nullptr;
      Platform()->SleepMs(500);
    }
    if (m_nTimerResolution) timeEndPeriod(m_nTimerResolution);
    if (existed || !m_hInstanceMutex) {
      if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
      m_hInstanceMutex = nullptr;
      return E_FAIL;
    }
  }

  m_hQuitEvent = CreateEventA(nullptr, FALSE, FALSE, names.event);
  const char kPauseEvent[] = "Kelvatry Animated Wallpaper pause event";
  if (m_bWallpaper) {
    m_hPauseEvent = CreateEventA(nullptr, FALSE, FALSE, kPauseEvent);
    // A screensaver that was killed left the system's flag set: the wallpaper would never draw.
    ClearStaleScreensaverFlag();
  } else if (HANDLE pause = OpenEventA(EVENT_MODIFY_STATE, FALSE, kPauseEvent)) {
    // A running wallpaper pauses while the screensaver runs.
    SetEvent(pause);
    CloseHandle(pause);
  }
  return S_OK;
}

void CScreensaverApp::OpenLogWithHeader() {
  OpenProgramLog(GetLogName());
  g_Log.Print("%s %s (%s %s)\n", (m_bWallpaper ? m_strWallpaperTitle : m_strTitle).c_str(), m_strVersion.c_str(),
              __DATE__, __TIME__);
#if defined(_WIN64)
  g_Log.Print("Architecture: x64\n");
#else
  g_Log.Print("Architecture: x86\n");
#endif
  g_Log.Print("Build Hash: %s\n", GetBuildHash().c_str());
}

std::string CScreensaverApp::GetLogName() const {
  // The wallpaper runs beside the screensaver: each mode keeps a log of its own, so that neither
  // empties the other's file while it is written.
  return m_bWallpaper ? m_strName + " Wallpaper" : m_strName;
}

void CScreensaverApp::CopySettingsToFrame() {
  m_nSelectedMonitor = DWORD(GetIntSetting("CurMonitor"));
  m_bMultiMonitor = GetIntSetting("EnableMultiMonitorMode");
  m_bShowBlackScreens = GetIntSetting("ShowBlackScreens");
  ShellRules::ChooseAntialiasing(m_Settings, &m_nAntialiasingMode, &m_nAntialiasingLevel);
  if (GetIntSetting("DisableMonitorSleep") != 0) m_bDisableMonitorSleep = TRUE;
}

void CScreensaverApp::SleepPrecise(unsigned milliseconds) {
  if (m_nTimerResolution) timeBeginPeriod(m_nTimerResolution);
  Platform()->SleepMs(milliseconds);
  if (m_nTimerResolution) timeEndPeriod(m_nTimerResolution);
}
