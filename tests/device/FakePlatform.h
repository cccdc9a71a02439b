// A test double of the platform seam: a hand-set clock, answered message boxes, recorded power and
// screensaver calls (none of which reaches the system), recorded sleeps and waits (each may run a hook
// of the test's), and an exit that throws instead of ending.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Platform.h"

// Stands in for the system so that time, power and exit code can be tested without waiting or side
// effects. Constructing a FakePlatform installs it through SetPlatform, so it must exist before
// the code under test runs and outlive it. Tests set the public fields as answers and read the
// recorded calls back from the vectors and counters. A request to exit travels to the test as a
// thrown ProcessExit.
struct ProcessExit {
  UINT code;
};

class FakePlatform : public IPlatform {
 public:
  FakePlatform() { SetPlatform(this); }
  // Instances do not nest: the destructor passes nullptr and does not put back an earlier
  // platform.
  ~FakePlatform() override { SetPlatform(nullptr); }

  bool QueryCounterFrequency(int64_t* frequency) override {
    *frequency = m_nFrequency;
    return m_bHasCounter;
  }
  int64_t QueryCounter() override { return m_nCounter; }
  DWORD GetMilliseconds() override { return m_nMilliseconds; }
  void SleepMs(DWORD ms) override {
    m_nSlept += ms;
    m_nMilliseconds += ms;
    // The hook runs after the clock has moved, so it sees the time at the end of the sleep.
    // QueryCounter does not move with it; a test advances that counter itself.
    if (m_OnSleep) m_OnSleep();
  }
  // A wait with a limit lasts that limit on the clock unless the test's hook answers it.
  DWORD WaitForMessageOrHandles(DWORD count, const HANDLE* handles, DWORD ms) override {
    m_Waits.push_back(Wait{std::vector<HANDLE>(handles, handles + count), ms});
    // A hook takes over the whole answer, including any clock movement. Without one, even an
    // INFINITE wait returns WAIT_TIMEOUT at once, so a test does not hang here.
    if (m_OnWait) return m_OnWait();
    if (ms != INFINITE) m_nMilliseconds += ms;
    return WAIT_TIMEOUT;
  }
  int ShowMessageBox(HWND, const char* text, const char* caption, UINT) override {
    m_Messages.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
    return IDOK;
  }
  BOOL SystemParameters(UINT action, UINT param, void* value, UINT) override {
    // Recorded before the switch, so actions answered with FALSE are listed as well.
    m_SystemParameters.push_back(action);
    switch (action) {
      case SPI_GETPOWEROFFTIMEOUT:
        *static_cast<UINT*>(value) = m_nPowerOffTimeout;
        return m_bPowerOffTimeoutKnown;
      case SPI_GETSCREENSAVERRUNNING:
        *static_cast<BOOL*>(value) = m_bScreensaverRunning;
        return TRUE;
      case SPI_GETSCREENSAVEACTIVE:
        *static_cast<BOOL*>(value) = TRUE;
        return TRUE;
      case SPI_GETSCREENSAVETIMEOUT:
        *static_cast<UINT*>(value) = 600;
        return TRUE;
      case SPI_SETSCREENSAVERRUNNING:
        // The value is read back by SPI_GETSCREENSAVERRUNNING, so a set by the code under test
        // changes later answers.
        m_bScreensaverRunning = param != 0;
        return TRUE;
      default:
        return FALSE;
    }
  }
  bool GetLastInput(DWORD* tick) override {
    *tick = m_nLastInput;
    return true;
  }
  BOOL BroadcastMonitorPower(LPARAM state) override {
    m_MonitorPower.push_back(state);
    return TRUE;
  }
  BOOL Suspend() override {
    ++m_nSuspends;
    return m_bSuspendWorks;
  }
  BOOL SystemPowerState(BOOL suspend, BOOL force) override {
    ++m_nSystemPowerStates;
    m_SystemPowerStateFlags.push_back({suspend, force});
    return TRUE;
  }
  bool GetPowerStatus(SYSTEM_POWER_STATUS* status) override {
    memset(status, 0, sizeof *status);
    status->ACLineStatus = m_bOnBattery ? 0 : 1;
    return true;
  }
  bool GetPowerTimeouts(PowerTimeouts* timeouts) override {
    *timeouts = m_Timeouts;
    return m_bHasTimeouts;
  }
  [[noreturn]] void ExitProcessWith(UINT code) override { throw ProcessExit{code}; }

  bool m_bHasCounter = true;
  // At 1000 counts a second, one count is one millisecond.
  int64_t m_nFrequency = 1000;
  int64_t m_nCounter = 0;
  DWORD m_nMilliseconds = 0;
  DWORD m_nSlept = 0;
  DWORD m_nLastInput = 0;
  UINT m_nPowerOffTimeout = 0;
  bool m_bPowerOffTimeoutKnown = true;
  BOOL m_bScreensaverRunning = FALSE;
  bool m_bOnBattery = false;
  bool m_bHasTimeouts = false;
  bool m_bSuspendWorks = true;
  PowerTimeouts m_Timeouts = {0, 0, 0, 0};
  struct Wait {
    std::vector<HANDLE> handles;
    DWORD ms;
  };
  std::vector<Wait> m_Waits;
  std::function<void()> m_OnSleep;
  std::function<DWORD()> m_OnWait;
  std::vector<std::string> m_Messages;
  std::vector<UINT> m_SystemParameters;
  std::vector<LPARAM> m_MonitorPower;
  int m_nSuspends = 0;
  int m_nSystemPowerStates = 0;
  std::vector<std::pair<BOOL, BOOL>> m_SystemPowerStateFlags;  // (suspend, force) of each call
};
