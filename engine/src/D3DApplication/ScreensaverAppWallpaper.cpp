// Wallpaper mode: the host window behind the icons, start, stop and restart, the screensaver's pause,
// the watch on the user's desktop wallpaper, the desktop's loss and return, and giving the desktop back.
#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>

#include <algorithm>

#include "Engine/DesktopWindows.h"
#include "Engine/Log.h"
#include "Engine/OverlayWallpaper.h"
#include "Engine/Platform.h"
#include "Engine/Registry.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/ShellRules.h"

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";

bool IsCompositionEnabled() {
  BOOL enabled = FALSE;
  return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}

std::string ReadDesktopWallpaper() {
  std::string value;
  ReadRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", value);
  return value;
}

std::string OwnModulePath() {
  char path[1024] = {};
  GetModuleFileNameA(nullptr, path, 1023);
  return path;
}

}  // namespace

// Quit and pause are handled first, and the quit request applies outside wallpaper mode too.
void CScreensaverApp::OnIdle() {
  CheckQuitAndPause();
  if (m_bWallpaper) CheckDesktopWindows();
}

bool CScreensaverApp::IsWallpaperAttached() const { return m_bWallpaper && m_bWallpaperActive; }

void CScreensaverApp::CloseApplication() {
  m_bActive = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) {
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return;
  }
  // The window went with the desktop that held it: nothing would receive a close message.
  Cleanup3DEnvironment();
  // With no window left to take WM_CLOSE, the quit message is what ends the message loop.
  PostQuitMessage(0);
}

// The base class fills the first places and this adds its events behind them. Null events are
// skipped and the capacity is kept, so the result is the number of valid handles.
DWORD CScreensaverApp::GetIdleWaitHandles(HANDLE* handles, DWORD capacity) {
  DWORD count = CD3DApplication::GetIdleWaitHandles(handles, capacity);
  for (HANDLE event : {m_hQuitEvent, m_bWallpaper ? m_hPauseEvent : nullptr})
    if (event && count < capacity) handles[count++] = event;
  return count;
}

DWORD CScreensaverApp::GetIdleWaitTimeout() {
  DWORD timeout = CD3DApplication::GetIdleWaitTimeout();
  // A paused wallpaper looks for the screensaver's end at every poll of the pause protocol.
  if (m_bWallpaper && m_bPaused) {
    // Unsigned subtraction stays right when the millisecond counter wraps. If 400 ms have passed
    // since the last poll, the wait is at most 601 ms; after 1001 ms or more it is 0. The limit
    // must match the one in CheckQuitAndPause, or the loop wakes too early or too late.
    const DWORD since = Platform()->GetMilliseconds() - m_nLastPausePoll;
    timeout = std::min<DWORD>(timeout, since >= 1001 ? 0 : 1001 - since);
  }
  if (m_bDesktopLost) {
    // Uses GetTickCount because CheckDesktopWindows stamps m_nLastDesktopCheck with that clock;
    // the pause poll above has its own.
    const DWORD since = GetTickCount() - m_nLastDesktopCheck;
    timeout = std::min<DWORD>(timeout, since >= 1000 ? 0 : 1000 - since);
  }
  return timeout;
}

// The wait that reported an auto-reset event has already reset it, so a second wait would miss the
// signal. The flags carry the request over to CheckQuitAndPause.
void CScreensaverApp::OnIdleHandleSignalled(HANDLE handle) {
  if (handle == m_hQuitEvent) m_bQuitSignalled = true;
  if (handle == m_hPauseEvent) m_bPauseSignalled = true;
}

void CScreensaverApp::OnRenderingHeld(bool held) {
  // A wallpaper whose monitor was switched off plays its sounds on, as it always did.
  if (held && m_bWallpaper && !m_bMonitorOn) return;
  SoundSystem()->SetPaused(held);
}

// The quit request is looked at on every call, the pause protocol at most once in 1001 ms. Within
// a poll the end of a screensaver is handled before a new pause request, so a wallpaper resumed
// here can be paused again in the same pass.
void CScreensaverApp::CheckQuitAndPause() {
  const bool quit = m_bQuitSignalled || (m_hQuitEvent && WaitForSingleObject(m_hQuitEvent, 0) == WAIT_OBJECT_0);
  m_bQuitSignalled = false;
  if (quit) {
    g_Log.Print("Quit requested by another instance\n");
    CloseApplication();
  }
  if (!m_bWallpaper) return;
  const DWORD now = Platform()->GetMilliseconds();
  // The first call only sets the starting time, so the first poll comes 1001 ms later.
  if (m_nLastPausePoll == 0) m_nLastPausePoll = now;
  if (now - m_nLastPausePoll < 1001) return;
  // m_bPaused tells a pause from the user's stop, which also leaves m_bActive FALSE. Only a paused
  // wallpaper resumes by itself.
  if (m_bPaused && !m_bActive) {
    if (!IsScreensaverInstanceAlive()) {
      g_Log.Print("Screensaver ended: resuming the wallpaper\n");
      ClearStaleScreensaverFlag();
      // The paused interval is not counted as time that passed.
      m_pGlobalTimer->SetTime(float(m_pGlobalTimer->GetTime()));
      m_bActive = TRUE;
      UnmuteAfterWallpaperPause();
      m_bPaused = false;
    }
  }
  const bool pause = m_bPauseSignalled || (m_hPauseEvent && WaitForSingleObject(m_hPauseEvent, 0) == WAIT_OBJECT_0);
  // Cleared whether or not the wallpaper is active: a remembered request that finds it stopped is
  // dropped and does not pause it after a later start.
  m_bPauseSignalled = false;
  if (pause && m_bActive) {
    g_Log.Print("Screensaver started: pausing the wallpaper\n");
    m_bActive = FALSE;
    MuteForWallpaperPause();
    m_bPaused = true;
  }
  m_nLastPausePoll = now;
}

bool CScreensaverApp::IsScreensaverInstanceAlive() {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Kelvatry Screensaver mutex");
  if (!mutex) return false;
  // An instance holds its mutex for its whole run: a mutex that can be taken at once has no live owner.
  const DWORD result = WaitForSingleObject(mutex, 0);
  // Both results make this thread the owner, an abandoned mutex included. Without the release,
  // this process would hold the mutex and look like a running screensaver to others.
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(mutex);
  CloseHandle(mutex);
  return result == WAIT_TIMEOUT;
}

// Returns true only when the state was set and no instance holds the mutex; in the other cases the
// system's state is left as it is.
bool CScreensaverApp::ClearStaleScreensaverFlag() {
  BOOL running = FALSE;
  if (!Platform()->SystemParameters(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) || !running) return false;
  if (IsScreensaverInstanceAlive()) return false;
  g_Log.Print("The system's \"screensaver running\" state was left by a screensaver that has ended: cleared\n");
  Platform()->SystemParameters(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  return true;
}

// Sounds and music each have their own flag, set when the toggle is made here. If a stop follows a
// pause, the second call finds the flags set and does not toggle the sound back on.
void CScreensaverApp::MuteForWallpaperPause() {
  // What a pause or a stop muted already stays muted: the mute is a toggle.
  if (m_bSoundsReady && AreSoundsInWallpaper() && !m_bSoundsMutedByPause) {
    SoundSystem()->ToggleMuteAllSounds();
    m_bSoundsMutedByPause = true;
  }
  if (m_pMusicPlayer && IsMusicInWallpaper() && !m_bMusicMutedByPause) {
    SoundSystem()->ToggleMuteMusic(m_pMusicPlayer);
    m_bMusicMutedByPause = true;
  }
}

// Undoes only a mute whose flag is set, and only if the user still wants that sound in wallpaper
// mode.
void CScreensaverApp::UnmuteAfterWallpaperPause() {
  if (m_bSoundsReady && AreSoundsInWallpaper() && m_bSoundsMutedByPause) {
    SoundSystem()->ToggleMuteAllSounds();
    m_bSoundsMutedByPause = false;
  }
  if (m_pMusicPlayer && IsMusicInWallpaper() && m_bMusicMutedByPause) {
    SoundSystem()->ToggleMuteMusic(m_pMusicPlayer);
    m_bMusicMutedByPause = false;
  }
}

void CScreensaverApp::FindWallpaperParent(bool useProgramManager) {
  bool layered = m_bLayeredWindow;
  m_hWallpaperParent = FindDesktopWorkerW(SystemDesktopWindows(m_nTimerResolution), useProgramManager, &layered);
  m_bLayeredWindow = layered;
  // Kept so that CheckDesktopWindows can tell a newly created desktop from the one the wallpaper
  // was attached to.
  m_hAttachedProgramManager = SystemDesktopWindows(m_nTimerResolution).FindProgramManager();
  if (!m_hWallpaperParent) {
    g_Log.Print("No desktop window can host the wallpaper\n");
    return;
  }
  char className[64] = "";
  GetClassNameA(m_hWallpaperParent, className, sizeof className);
  g_Log.Print("Wallpaper window host: %s%s\n", className, m_bLayeredWindow ? " (layered child)" : "");
}

void CScreensaverApp::StartWallpaperServices() {
  ReadAutostartState();
  AddTrayIcon();
  // Explorer broadcasts this registered message when it creates the taskbar, at which point the
  // notification icons have to be added anew.
  m_uTaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
  // The starting value that WatchDesktopWallpaperKey compares with.
  m_DesktopWallpaper = ReadDesktopWallpaper();
  // An auto-reset event, unsignalled at first: one successful wait consumes one notification.
  m_hWallpaperWatchEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_NOTIFY, &m_hWallpaperWatchKey) != ERROR_SUCCESS)
    m_hWallpaperWatchKey = nullptr;
  // The TRUE makes the call return at once and signal the event later. One registration reports
  // one change, so it has to be renewed after each signal.
  if (m_hWallpaperWatchKey && m_hWallpaperWatchEvent)
    RegNotifyChangeKeyValue(m_hWallpaperWatchKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hWallpaperWatchEvent, TRUE);
}

// True when the stored wallpaper path differs from the last one seen. Without a signal it returns
// at once and does not read the registry.
bool CScreensaverApp::WatchDesktopWallpaperKey() {
  if (!m_hWallpaperWatchEvent || WaitForSingleObject(m_hWallpaperWatchEvent, 0) != WAIT_OBJECT_0) return false;
  // Renewed before the value is read, so a change made during the read signals the event again and
  // is not lost.
  if (m_hWallpaperWatchKey)
    RegNotifyChangeKeyValue(m_hWallpaperWatchKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hWallpaperWatchEvent, TRUE);
  const std::string current = ReadDesktopWallpaper();
  // Other values under this key signal the event too, so the text decides. The new text is then
  // remembered, which makes one change count once.
  const bool changed = current != m_DesktopWallpaper;
  m_DesktopWallpaper = current;
  return changed;
}

void CScreensaverApp::PollDesktopWallpaper() {
  // The watch is asked first on purpose: a change made while the wallpaper is stopped is taken in
  // as the new comparison value and does not stop the wallpaper after its next start.
  if (WatchDesktopWallpaperKey() && m_bActive) {
    g_Log.Print("The desktop wallpaper was changed: stopping the wallpaper\n");
    StopWallpaper();
    ShowTrayBalloon("Wallpaper has been stopped.", 3.0f);
  }
}

void CScreensaverApp::CheckDesktopWindows() {
  if (!m_bDesktopChild || !m_bReady) return;
  // Either window may go with the desktop: the host, or the wallpaper window inside it. The state
  // is then kept in m_bDesktopLost, so the loss is logged once and the search goes on in later
  // calls.
  const bool lost = (m_hWallpaperParent && !IsWindow(m_hWallpaperParent)) || (m_hWnd && !IsWindow(m_hWnd));
  if (lost && !m_bDesktopLost) {
    g_Log.Print("The desktop window behind the icons is gone: waiting for the desktop to come back\n");
    m_bDesktopLost = true;
    m_bActive = FALSE;
  }
  if (!m_bDesktopLost) return;
  const DWORD now = GetTickCount();
  // One search a second, the same interval that GetIdleWaitTimeout uses to wake the loop.
  if (now - m_nLastDesktopCheck < 1000) return;
  m_nLastDesktopCheck = now;
  // A new desktop, not the old one on its way out.
  HWND programManager = SystemDesktopWindows(m_nTimerResolution).FindProgramManager();
  if (programManager && programManager != m_hAttachedProgramManager) {
    g_Log.Print("The desktop is back: restarting the wallpaper\n");
    m_bDesktopLost = false;
    RestartWallpaper();
  }
}

// There are two ways to be on the desktop: through m_pRenderToDesktop, where the user's wallpaper
// and composition are put back, or as a child window, which is hidden. Muting comes last and does
// nothing if a pause has already muted.
void CScreensaverApp::StopWallpaper() {
  m_bActive = FALSE;
  // The user's stop holds: the screensaver's end does not start the wallpaper again.
  m_bPaused = false;
  if (m_pRenderToDesktop && m_pRenderToDesktop->IsReady()) {
    m_pRenderToDesktop->RestoreUserWallpaper();
    if (m_bCompositionWasOn && !IsCompositionEnabled()) DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
  } else if (m_bDesktopChild) {
    if (m_hWnd && IsWindow(m_hWnd)) ShowWindow(m_hWnd, SW_HIDE);
    RestoreDesktop(SystemDesktopWindows(m_nTimerResolution));
  }
  MuteForWallpaperPause();
}

void CScreensaverApp::StartWallpaper() {
  const bool composition = IsCompositionEnabled();
  g_Log.Print("Start wallpaper: composition %s\n", composition ? "Enabled" : "Disabled");
  // A selected monitor that no longer has an adapter falls back to the first one.
  const UINT adapter = m_nSelectedMonitor < m_nAdapterCount ? m_nSelectedMonitor : 0;
  D3DDISPLAYMODE mode = {};
  const bool modeKnown = m_pD3D && SUCCEEDED(m_pD3D->GetAdapterDisplayMode(adapter, &mode));
  const D3DDISPLAYMODE& desktop = m_Adapters[adapter].d3ddmDesktop;
  // A display mode different from the recorded one needs a new process: recorded at 1920x1080 and
  // now 1280x1024, it restarts. So does a child window without composition. If the mode cannot be
  // read, it does not count as changed.
  if ((modeKnown && (mode.Width != desktop.Width || mode.Height != desktop.Height)) ||
      (m_bDesktopChild && !composition)) {
    RestartWallpaper();
  } else {
    // The stopped interval is not counted as time that passed.
    m_pGlobalTimer->SetTime(float(m_pGlobalTimer->GetTime()));
    m_bActive = TRUE;
    m_bPaused = false;
    if (m_pRenderToDesktop && m_pRenderToDesktop->IsReady()) {
      m_pRenderToDesktop->ApplyKeyWallpaper();
      m_pRenderToDesktop->ShowOverlay();
      // Composition is switched off only on this path; the child window below depends on it being
      // on.
      if (IsCompositionEnabled()) DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    } else if (m_bDesktopChild) {
      // SW_SHOWNA shows the window without activating it, so the user's current window keeps the
      // focus.
      ShowWindow(m_hWnd, SW_SHOWNA);
      RestoreDesktop(SystemDesktopWindows(m_nTimerResolution));
    }
  }
  UnmuteAfterWallpaperPause();
}

// Starts a second process and then closes this one, without waiting for the new one to be ready.
// This process closes even if both ways of starting failed.
void CScreensaverApp::RestartWallpaper() {
  const std::string module = OwnModulePath();
  std::string commandLine = ShellRules::BuildAutostartCommand(module);
  g_Log.Print("Restarting %s ... ", commandLine.c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  // The program's own path is the application; nothing of the command line is read as a file name.
  if (CreateProcessA(module.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    g_Log.Print("succeeded\n");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    g_Log.Print("failed (%u)\n", unsigned(GetLastError()));
    ShellExecuteA(GetDesktopWindow(), "open", module.c_str(), "/w", nullptr, SW_SHOWNORMAL);
  }
  g_Log.Close();
  CloseApplication();
}

// The choice is stored even when sound is not ready, for later runs. While stopped, only the pause
// flag changes: switching off clears it, so StartWallpaper leaves the sounds muted; switching on
// sets it, so StartWallpaper unmutes them.
void CScreensaverApp::ToggleSoundsInWallpaper() {
  const bool on = !AreSoundsInWallpaper();
  StoreSoundsInWallpaper(on);
  if (!m_bSoundsReady) return;
  // Running, the change is heard at once; stopped or paused, it is heard when the wallpaper goes on.
  if (m_bActive)
    SoundSystem()->ToggleMuteAllSounds();
  else
    m_bSoundsMutedByPause = on;
}

void CScreensaverApp::ToggleMusicInWallpaper() {
  const bool on = !IsMusicInWallpaper();
  StoreMusicInWallpaper(on);
  // The player pointer alone is not enough: InitSounds creates a player even when music is
  // disabled.
  if (!m_pMusicPlayer || !m_bMusicReady) return;
  if (m_bActive)
    SoundSystem()->ToggleMuteMusic(m_pMusicPlayer);
  else
    m_bMusicMutedByPause = on;
}

// Returns true when the message is dealt with, with *result as 0; false lets the caller carry on
// with it.
bool CScreensaverApp::HandleWallpaperMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  if (msg == WM_DWMCOMPOSITIONCHANGED) {
    g_Log.Print("WM_DWMCOMPOSITIONCHANGED\n");
    ShowTrayBalloon("Wallpaper has been stopped.", 3.0f);
    m_bActive = FALSE;
    ShowWindow(m_hWnd, SW_HIDE);
    RestoreDesktop(SystemDesktopWindows(m_nTimerResolution));
    // Not claimed, so the message still goes through the caller's further handling.
    return false;
  }
  // A menu command has 0 in the high word and its id in the low word, which is how the tray menu's
  // thread posts the choice.
  if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
    switch (LOWORD(wParam)) {
      case kTrayExit:
        CloseApplication();
        break;
      case kTrayStart:
        StartWallpaper();
        break;
      case kTrayStop:
        StopWallpaper();
        break;
      case kTrayRestart:
        RestartWallpaper();
        break;
      case kTraySounds:
        ToggleSoundsInWallpaper();
        break;
      case kTrayMusic:
        ToggleMusicInWallpaper();
        break;
      case kTraySettings:
        // The dialog runs beside the wallpaper: its handle is closed at once and nothing waits for
        // it.
        if (HANDLE process = StartSettingsModule("/c")) CloseHandle(process);
        break;
      case kTrayAutostart:
        m_bAutostart = !m_bAutostart;
        m_bAutostartChanged = true;
        WriteAutostartValue();
        break;
      default:
        break;
    }
    return true;
  }
  // OnTrayMessage answers 0 for a message it has used up and -1 for one that must go on.
  return OnTrayMessage(hWnd, msg, wParam, lParam) == 0;
}

int CScreensaverApp::OnTrayMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETTINGCHANGE) {
    if (wParam != SPI_SETDESKWALLPAPER) return -1;
    // m_bActive is tested first here, so a stopped wallpaper leaves the signal for
    // PollDesktopWallpaper.
    if (m_bActive && WatchDesktopWallpaperKey()) {
      StopWallpaper();
      ShowTrayBalloon("Wallpaper has been stopped.", 3.0f);
    }
    return 0;
  }
  if (msg == WM_DISPLAYCHANGE) return -1;
  if (msg == kTrayCallbackMessage) {
    // The shell puts the mouse message into lParam; only the release of the right button opens the
    // menu.
    if (LOWORD(lParam) == WM_RBUTTONUP) {
      // Must be set before ShowTrayMenu, which copies it into the request as the window that
      // receives the chosen command.
      m_hTrayCommandWindow = hWnd;
      ShowTrayMenu();
    }
    return 0;
  }
  if (m_uTaskbarCreatedMessage && msg == m_uTaskbarCreatedMessage) {
    g_Log.Print("The taskbar was created again: the tray icon comes back\n");
    // An icon that is still there is only refreshed; adding happens when that fails, which avoids
    // a second icon.
    if (!Shell_NotifyIconW(NIM_MODIFY, &m_TrayIcon)) Shell_NotifyIconW(NIM_ADD, &m_TrayIcon);
    return -1;
  }
  return -1;
}

void CScreensaverApp::ShutDownWallpaper() {
  WriteAutostartValue();
  RemoveTrayIcon();
  // The user's wallpaper is restored before the renderer is deleted. Only m_pDesktopRenderer is
  // deleted; m_pRenderToDesktop is just cleared, so later tests of it fail cleanly.
  if (m_pRenderToDesktop && m_pRenderToDesktop->IsReady()) m_pRenderToDesktop->RestoreUserWallpaper();
  delete m_pDesktopRenderer;
  m_pDesktopRenderer = nullptr;
  m_pRenderToDesktop = nullptr;
  // Composition comes back only when the program switched it off.
  if (m_bCompositionWasOn && !IsCompositionEnabled()) DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
}

// Gives the desktop back but, unlike ShutDownWallpaper, deletes no renderer and writes no
// autostart value. The icon's removal can be repeated, because RemoveTrayIcon returns at once when
// the record's size is 0.
void CScreensaverApp::RestoreUserWallpaperState() {
  if (!m_bWallpaper) return;
  RemoveTrayIcon();
  if (m_pRenderToDesktop && m_pRenderToDesktop->IsReady()) m_pRenderToDesktop->RestoreUserWallpaper();
  if (m_bCompositionWasOn && !IsCompositionEnabled()) DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
  if (m_bDesktopChild) RestoreDesktop(SystemDesktopWindows(m_nTimerResolution));
}
