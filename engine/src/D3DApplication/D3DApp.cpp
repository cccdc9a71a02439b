// The application frame: construction (testing switch, outside screensaver manager's events),
// destruction and the frame's shared helpers.
#include <regex>

#include "Engine/D3DApplication.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/RenderToTexture.h"
#include "Engine/VideoMemoryQuery.h"

CD3DApplication* g_pD3DApp = nullptr;
// Called by LogInternalError when set; CrashReport::InstallReportLauncher points it to
// ReportError.
void (*g_pErrorCallback)() = nullptr;

namespace {
const char kSourceName[] = "src\\D3DApplication\\d3dapp";
}

// Finds the switch anywhere in the command line, in capitals only: "/TESTINGMODE=3,10,5" gives
// shots 3, firstDelay 10 and interval 5. All three numbers are required. If one has more than nine
// digits, the whole switch is refused and a default result returned.
TestingModeSwitch ParseTestingMode(const std::string& commandLine) {
  TestingModeSwitch result;
  static const std::regex pattern("/TESTINGMODE=(\\d+),(\\d+),(\\d+)");
  std::smatch match;
  if (!std::regex_search(commandLine, match, pattern)) return result;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    // Values beyond 32 bits (or beyond any sensible run) are refused rather than wrapped.
    const std::string digits = match[i + 1].str();
    if (digits.size() > 9) return TestingModeSwitch();
    values[i] = std::stoi(digits);
  }
  result.on = true;
  result.shots = values[0];
  result.firstDelay = values[1];
  result.interval = values[2];
  return result;
}

// Registers the object as g_pD3DApp, applies the testing switch, then gets the timers and opens
// the manager's events.
CD3DApplication::CD3DApplication(const std::string& commandLine) {
  memset(&m_d3dpp, 0, sizeof m_d3dpp);
  memset(&m_d3dCaps, 0, sizeof m_d3dCaps);
  memset(&m_d3dsdBackBuffer, 0, sizeof m_d3dsdBackBuffer);
  memset(m_Adapters, 0, sizeof m_Adapters);
  memset(m_Monitors, 0, sizeof m_Monitors);
  memset(m_SwapChains, 0, sizeof m_SwapChains);
  memset(m_strDeviceStats, 0, sizeof m_strDeviceStats);
  g_pD3DApp = this;
  m_pVideoMemoryQuery.reset(new CVideoMemoryQuery());

  const TestingModeSwitch testing = ParseTestingMode(commandLine);
  if (testing.on) {
    m_bTestingMode = true;
    m_nTestShots = testing.shots;
    m_nTestFirstDelay = testing.firstDelay;
    m_nTestInterval = testing.interval;
    // Set before the timers below are requested, so the mode already holds when m_pAppTimer is
    // created.
    g_TimerMode = 1;
  }
  m_pGlobalTimer = GetGlobalTimer();
  m_pAppTimer = new CMultimediaTimer();

  // OpenEventA only opens events that exist, so these handles stay null when no manager has
  // created them. The three timer events are opened for signalling, the power-off event for
  // waiting.
  m_hMonitorPowerTimerStopEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, "Kelvatry screensaver manager event stop timer");
  m_hMonitorPowerTimerStartEvent =
      OpenEventA(EVENT_MODIFY_STATE, FALSE, "Kelvatry screensaver manager event start timer");
  m_hMonitorPowerTimerRestartEvent =
      OpenEventA(EVENT_MODIFY_STATE, FALSE, "Kelvatry screensaver manager event restart timer");
  m_hMonitorPowerOffEvent = OpenEventA(SYNCHRONIZE, FALSE, "Kelvatry screensaver manager event monitor power off");
}

// Frees what the application owns; handles and pointers that were never set are skipped or
// harmless to delete.
CD3DApplication::~CD3DApplication() {
  for (HANDLE* event : {&m_hMonitorPowerTimerStopEvent, &m_hMonitorPowerTimerStartEvent,
                        &m_hMonitorPowerTimerRestartEvent, &m_hMonitorPowerOffEvent}) {
    if (*event) CloseHandle(*event);
    *event = nullptr;
  }
  if (m_hPowerNotify) {
    UnregisterPowerSettingNotification(m_hPowerNotify);
    m_hPowerNotify = nullptr;
  }
  // Both null and INVALID_HANDLE_VALUE mean that there is no device to close.
  if (m_hLCD && m_hLCD != INVALID_HANDLE_VALUE) {
    CloseHandle(m_hLCD);
    m_hLCD = INVALID_HANDLE_VALUE;
  }
  // If this drops the last reference to a client that uses the WinINet transport, it waits here
  // until the worker has ended.
  m_pAnalytics.reset();
  delete m_pAppTimer;
  m_pAppTimer = nullptr;
  delete m_pFpsTimer;
  delete m_pSplash;
  delete m_pDesktopRenderer;
  m_pDesktopRenderer = nullptr;
  if (m_pWallpaperLockable) m_pWallpaperLockable->Release();
  if (m_pWallpaperTarget) m_pWallpaperTarget->Release();
  // The global is cleared only if it still points to this object, so a later application's
  // registration survives.
  if (g_pD3DApp == this) g_pD3DApp = nullptr;
}

void CD3DApplication::ExitFatal() {
  Platform()->ExitProcessWith(kFatalStartupExitCode);
  __builtin_unreachable();  // the call through the interface does not carry noreturn for the compiler
}

// `line` comes from the caller, while the source name is the fixed kSourceName. The message is
// logged before the callback runs, so it precedes whatever ReportError logs.
void CD3DApplication::LogInternalError(unsigned line) {
  g_Log.Print("Error in %s, line %u\n", kSourceName, line);
  if (g_pErrorCallback) g_pErrorCallback();
}

// Returns the figure already held in m_nVideoMemory; -1 and 0 both count as having none. Only then
// is the query asked, which may wait for its thread.
unsigned CD3DApplication::GetVideoMemoryDirectDraw() {
  if (m_nVideoMemory != -1 && m_nVideoMemory != 0) return unsigned(m_nVideoMemory);
  return m_pVideoMemoryQuery->DirectDrawMemory();
}
