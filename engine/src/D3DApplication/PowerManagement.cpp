// Monitor power and system sleep: the screensaver's own countdowns, the outside screensaver manager's
// events, the wallpaper's monitor-power tracking and the power messages.
#include <windows.h>
#include <mmsystem.h>

#include "Engine/D3DApplication.h"
#include "Engine/DXUtil.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"

namespace {
// GUID_MONITOR_POWER_ON {02731015-4510-4526-99E6-E5A17EBD1AEA}
const GUID kMonitorPowerOn = {0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};

// A zero timeout means "never" and gives 0. Otherwise the time already idle is taken off: 600 with
// 45 seconds idle leaves 555, and 300 with 400 idle gives -100, which is due at once.
float CountdownFrom(int timeout, float idleSeconds) { return timeout ? float(timeout) - idleSeconds : 0.0f; }
}  // namespace

// The wallpaper only follows the monitor's state and returns early. The screensaver sets up its
// own countdowns for turning the monitor off and for sleep.
void CD3DApplication::SetUpPowerManagement() {
  if (m_bWallpaper) {
    m_hPowerNotify = RegisterPowerSettingNotification(m_hWnd, &kMonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE);
    g_Log.Print(m_hPowerNotify ? "Register power setting notifications SUCCESSFUL\n"
                               : "Register power setting notifications FAILED\n");
    // Without notifications the state has to be polled, so the LCD device is opened for
    // CheckMonitorPower to query.
    if (!m_hPowerNotify) {
      m_hLCD = CreateFileA("\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      g_Log.Print(m_hLCD == INVALID_HANDLE_VALUE ? "Get monitor device handle FAILED\n"
                                                 : "Get monitor device handle SUCCESSFUL\n");
    }
    return;
  }
  IPlatform* platform = Platform();
  platform->SystemParameters(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
  UINT timeout = 0;
  // This is a first value for the monitor timeout; the power policy below replaces it when it can
  // be read.
  if (!platform->SystemParameters(SPI_GETPOWEROFFTIMEOUT, 0, &timeout, 0)) timeout = 0;
  m_nMonitorOffTimeout = int(timeout);
  m_fMonitorOffCountdown = CountdownFrom(m_nMonitorOffTimeout, m_fIdleSeconds);
  g_Log.Print("PM: current idle timeout: %f\n", double(m_fIdleSeconds));
  g_Log.Print("PM: MonitorPowerOffTimeOut: %i\n", m_nMonitorOffTimeout);
  if (m_hMonitorPowerTimerStopEvent) g_Log.Print("PM: Found m_hMonitorPowerTimerStopEvent\n");
  if (m_hMonitorPowerTimerStartEvent) g_Log.Print("PM: Found m_hMonitorPowerTimerStartEvent\n");
  if (m_hMonitorPowerTimerRestartEvent) g_Log.Print("PM: Found m_hMonitorPowerTimerRestartEvent\n");
  if (m_hMonitorPowerOffEvent) g_Log.Print("PM: Found m_hMonitorPowerOffEvent\n");

  IPlatform::PowerTimeouts timeouts;
  if (platform->GetPowerTimeouts(&timeouts)) {
    g_Log.Print("PM: IdleAc.Action: %u\n", unsigned(timeouts.idleAcAction));
    g_Log.Print("PM: IdleDc.Action: %u\n", unsigned(timeouts.idleDcAction));
    g_Log.Print("PM: IdleAc.Flags: %u\n", unsigned(timeouts.idleAcFlags));
    g_Log.Print("PM: IdleDc.Flags: %u\n", unsigned(timeouts.idleDcFlags));
    g_Log.Print("PM: IdleAc.EventCode: %u\n", unsigned(timeouts.idleAcEventCode));
    g_Log.Print("PM: IdleDc.EventCode: %u\n", unsigned(timeouts.idleDcEventCode));
    g_Log.Print("PM: IdleTimeoutAc: %u\n", unsigned(timeouts.idleAc));
    g_Log.Print("PM: IdleTimeoutDc: %u\n", unsigned(timeouts.idleDc));
    g_Log.Print("PM: VideoTimeoutAc: %u\n", unsigned(timeouts.videoAc));
    g_Log.Print("PM: VideoTimeoutDc: %u\n", unsigned(timeouts.videoDc));
    // The mains values are the default. Battery values are taken only for a line status of 0, so
    // an unknown status, or a failed query, stays with mains.
    m_nMonitorOffTimeout = int(timeouts.videoAc);
    m_nSleepTimeout = int(timeouts.idleAc);
    SYSTEM_POWER_STATUS status;
    if (platform->GetPowerStatus(&status)) {
      g_Log.Print("PM: ACLineStatus: %u\n", unsigned(status.ACLineStatus));
      if (status.ACLineStatus == 0) {
        m_nMonitorOffTimeout = int(timeouts.videoDc);
        m_nSleepTimeout = int(timeouts.idleDc);
      }
    } else {
      g_Log.Print("PM: GetSystemPowerStatus call failed! Error code: %u\n", unsigned(GetLastError()));
    }
    // Both countdowns are worked out again because the timeouts may just have changed.
    m_fMonitorOffCountdown = CountdownFrom(m_nMonitorOffTimeout, m_fIdleSeconds);
    m_fSleepCountdown = CountdownFrom(m_nSleepTimeout, m_fIdleSeconds);
  } else {
    g_Log.Print("PM: GetCurrentPowerPolicies call failed! Error code: %u\n", unsigned(GetLastError()));
  }
  // Comes last so that it overrides both sources of the monitor timeout. The sleep countdown is
  // untouched.
  if (m_bDisableMonitorSleep) {
    m_nMonitorOffTimeout = 0;
    m_fMonitorOffCountdown = 0;
    g_Log.Print("PM: Disabling monitor sleep mode\n");
  }
}

// Advances the monitor countdown and, once it falls below zero, blanks the screen, stops the
// timers and asks for power-off. It does not look at m_nMonitorOffTimeout, so a timeout of zero,
// meaning never, is the caller's to honour.
void CD3DApplication::MonitorPowerOffStep() {
  const float now = DXUtil::Timer(DXUtil::TIMER_GETAPPTIME);
  // The first call sets the starting point, so the time before it is not charged to the countdown.
  if (!m_bMonitorStepStarted) {
    m_bMonitorStepStarted = true;
    m_fLastMonitorStep = now;
  }
  // When an outside manager supplies this event, the event alone decides: each call overwrites the
  // countdown with -1 if it is signalled and 1 if not, without waiting.
  if (m_hMonitorPowerOffEvent) {
    const DWORD wait = WaitForSingleObject(m_hMonitorPowerOffEvent, 0);
    if (wait == WAIT_OBJECT_0) {
      g_Log.Print("PM: m_hMonitorPowerOffEvent is signaling\n");
      m_fMonitorOffCountdown = -1;
    } else if (wait == WAIT_TIMEOUT) {
      m_fMonitorOffCountdown = 1;
    }
  } else {
    m_fMonitorOffCountdown -= now - m_fLastMonitorStep;
  }
  m_fLastMonitorStep = now;
  // m_bMonitorOff makes the power-off happen once; user activity in HandlePowerMessage clears it.
  // A countdown of exactly 0 is not yet due.
  if (m_bMonitorOff || m_fMonitorOffCountdown >= 0) return;

  g_Log.Print("PM: sending SC_MONITORPOWER\n");
  m_bMonitorOff = TRUE;
  if (m_pd3dDevice) {
    // Black is drawn and presented first, so that the last frame does not stay on the screen.
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (m_bMultiMonitor) CopyToSecondaryMonitors();
    IDirect3DSwapChain9* chain = nullptr;
    if (SUCCEEDED(m_pd3dDevice->GetSwapChain(0, &chain))) {
      // DONOTWAIT reports a busy GPU instead of blocking, so the loop yields and tries again; any
      // other result, including an error, ends it. The timer resolution is raised around the sleep
      // because 1 ms could otherwise stretch to a whole system tick, and each begin needs its
      // matching end.
      while (chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT) == D3DERR_WASSTILLDRAWING) {
        if (m_nTimerResolution) timeBeginPeriod(m_nTimerResolution);
        Platform()->SleepMs(1);
        if (m_nTimerResolution) timeEndPeriod(m_nTimerResolution);
      }
      chain->Release();
    }
  }
  // SendMessage returns only after the window has dealt with this, so that work is done before the
  // timers stop. The matching call with 0 is made when activity brings the monitor back.
  SendMessageA(m_hWnd, WM_USER, 1, 0);
  DXUtil::Timer(DXUtil::TIMER_STOP);
  m_pGlobalTimer->Pause();
  Platform()->BroadcastMonitorPower(2);
  m_bActive = FALSE;
  if (m_hMonitorPowerTimerStopEvent) SetEvent(m_hMonitorPowerTimerStopEvent);
  OnMonitorPower(false);
}

// Counts down in real milliseconds, not application time, because MonitorPowerOffStep stops the
// application timer while sleep must still come due.
void CD3DApplication::SystemSleepStep() {
  if (m_bMonitorOff) {
    if (m_nTimerResolution) timeBeginPeriod(m_nTimerResolution);
    // With the monitor off there is no frame to hurry for, so each call rests half a second.
    Platform()->SleepMs(500);
    if (m_nTimerResolution) timeEndPeriod(m_nTimerResolution);
  }
  const DWORD now = Platform()->GetMilliseconds();
  if (!m_bSleepStepStarted) {
    m_bSleepStepStarted = true;
    m_nLastSleepTick = now;
  }
  // The unsigned difference survives the wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10
  // is 32 ms, or 0.032 seconds.
  m_fSleepCountdown -= float(DWORD(now - m_nLastSleepTick)) * 0.001f;
  m_nLastSleepTick = now;
  if (m_fSleepCountdown >= 0) return;
  m_bActive = FALSE;
  // The close request is only queued here, so the suspend call below is made before the window
  // handles it.
  PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  g_Log.Print("PM: executing SetSuspendState\n");
  if (!Platform()->Suspend()) {
    g_Log.Print("PM: SetSuspendState call failed! Error code: %u\n", unsigned(GetLastError()));
    if (!Platform()->SystemPowerState(FALSE, FALSE)) {
      g_Log.Print("PM: SetSystemPowerState call failed! Error code: %u\n", unsigned(GetLastError()));
    }
  }
  // One request only: the window is closing either way.
  m_nSleepTimeout = 0;
}

// The polling substitute for power notifications; it does nothing when those are registered or the
// device could not be opened. It acts on changes only, so each pause of the timers is matched by
// one resume.
void CD3DApplication::CheckMonitorPower() {
  if (m_hPowerNotify || !m_hLCD || m_hLCD == INVALID_HANDLE_VALUE) return;
  BOOL on = TRUE;
  // A failed query leaves the last known state standing.
  if (!GetDevicePowerState(m_hLCD, &on)) return;
  if (!on && m_bMonitorOn) {
    m_bMonitorOn = false;
    DXUtil::Timer(DXUtil::TIMER_STOP);
    m_pGlobalTimer->Pause();
    m_bActive = FALSE;
    g_Log.Print("GetDevicePowerState: Monitor Off\n");
  } else if (on && !m_bMonitorOn) {
    m_bMonitorOn = true;
    DXUtil::Timer(DXUtil::TIMER_START);
    m_pGlobalTimer->Resume();
    m_bActive = TRUE;
    g_Log.Print("GetDevicePowerState: Monitor On\n");
  }
}

// Returns true only when the message is fully answered and result is set. False lets normal
// handling go on, even where the message was acted on here.
bool CD3DApplication::HandlePowerMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (m_bDesktopChild) return false;
  bool activity = false;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      activity = true;
      break;
    case WM_MOUSEMOVE: {
      // The casts keep the sign: 0xFFF6 is -10, not 65526, for a pointer left of or above the
      // client area.
      const short x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
      // Windows can send mouse moves without any movement. The first one only records the
      // position, and later ones count as activity only if the position differs.
      if (m_bMouseSeen && (x != m_nLastMouseX || y != m_nLastMouseY)) activity = true;
      m_bMouseSeen = true;
      m_nLastMouseX = x;
      m_nLastMouseY = y;
      break;
    }
    case WM_SYSCOMMAND:
      // Only a request to turn the monitor off (2) or to low power (1) starts the frame's own power-off;
      // "monitor on" (-1) must not.
      if ((wParam & 0xFFF0) == SC_MONITORPOWER && lParam != LPARAM(-1)) {
        g_Log.Print("SC_MONITORPOWER received.\n");
        // The next MonitorPowerOffStep then does the actual work, unless m_hMonitorPowerOffEvent
        // exists, in which case that event overwrites the value.
        m_fMonitorOffCountdown = -1;
      }
      return false;
    case WM_POWERBROADCAST:
      // TRUE agrees to the suspend.
      if (wParam == PBT_APMQUERYSUSPEND) {
        *result = TRUE;
        return true;
      }
      if (wParam == PBT_APMRESUMESUSPEND) {
        OnResumeFromSuspend();
        *result = TRUE;
        return true;
      }
      if (wParam == PBT_POWERSETTINGCHANGE && lParam) {
        const POWERBROADCAST_SETTING* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        // The setting must be the registered one and hold at least the four bytes copied below.
        if (memcmp(&setting->PowerSetting, &kMonitorPowerOn, sizeof(GUID)) == 0 && setting->DataLength >= 4) {
          DWORD d;
          memcpy(&d, setting->Data, 4);
          // A report of the state already known is ignored, so the timers are not stopped or
          // started twice.
          if (d == 0 && m_bMonitorOn) {
            g_Log.Print("PBT_POWERSETTINGCHANGE received: Monitor Off\n");
            m_bMonitorOn = false;
            DXUtil::Timer(DXUtil::TIMER_STOP);
            m_pGlobalTimer->Pause();
            m_bActive = FALSE;
            OnMonitorPower(false);
          } else if (d == 1 && !m_bMonitorOn) {
            g_Log.Print("PBT_POWERSETTINGCHANGE received: Monitor On\n");
            m_bMonitorOn = true;
            DXUtil::Timer(DXUtil::TIMER_START);
            m_pGlobalTimer->Resume();
            m_bActive = TRUE;
            OnMonitorPower(true);
          }
        }
      }
      return false;
    default:
      return false;
  }
  if (activity) {
    // Activity restarts both countdowns at their full length, with no idle time taken off.
    m_fSleepCountdown = float(m_nSleepTimeout);
    m_fMonitorOffCountdown = float(m_nMonitorOffTimeout);
    // Undoes MonitorPowerOffStep and signals the start event. If the monitor was never turned off,
    // the outside manager is only told to restart its count.
    if (m_bMonitorOff) {
      g_Log.Print("PM: monitor power on\n");
      m_bActive = TRUE;
      m_bMonitorOff = FALSE;
      SendMessageA(hWnd, WM_USER, 0, 0);
      DXUtil::Timer(DXUtil::TIMER_START);
      m_pGlobalTimer->Resume();
      if (m_hMonitorPowerTimerStartEvent) SetEvent(m_hMonitorPowerTimerStartEvent);
    } else if (m_hMonitorPowerTimerRestartEvent) {
      SetEvent(m_hMonitorPowerTimerRestartEvent);
    }
  }
  return false;
}
