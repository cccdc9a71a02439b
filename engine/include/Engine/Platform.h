// The narrow seam between the device layer and the system: message boxes, power and screensaver calls,
// hardware clocks and ending the process. The program uses the real system; tests install doubles.
#pragma once

#include <windows.h>

#include <cstdint>

class IPlatform {
 public:
  virtual ~IPlatform() = default;

  // --- time ---
  virtual bool QueryCounterFrequency(int64_t* frequency) = 0;
  virtual int64_t QueryCounter() = 0;
  virtual DWORD GetMilliseconds() = 0;  // timeGetTime
  virtual void SleepMs(DWORD ms) = 0;
  // Waits until a message arrives in the thread's queue, one of the `count` handles is signalled or `ms`
  // pass (INFINITE: no limit); the result of MsgWaitForMultipleObjects (any handle, QS_ALLINPUT).
  virtual DWORD WaitForMessageOrHandles(DWORD count, const HANDLE* handles, DWORD ms) = 0;

  // --- user interface ---
  virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;

  // --- screensaver and power ---
  virtual BOOL SystemParameters(UINT action, UINT param, void* value, UINT winIni) = 0;
  virtual bool GetLastInput(DWORD* tickCount) = 0;
  virtual BOOL BroadcastMonitorPower(LPARAM state) = 0;  // SC_MONITORPOWER to every top-level window
  virtual BOOL Suspend() = 0;  // system sleep: SetSuspendState(FALSE, FALSE, FALSE)
  // The older sleep call, tried when Suspend fails: SetSystemPowerState with these two flags.
  virtual BOOL SystemPowerState(BOOL suspend, BOOL force) = 0;
  virtual bool GetPowerStatus(SYSTEM_POWER_STATUS* status) = 0;
  // The AC and DC video and idle time-outs of the current power policy, in seconds, and the action,
  // flags and event code of its AC and DC idle policies; false when the system does not tell.
  struct PowerTimeouts {
    ULONG videoAc, videoDc, idleAc, idleDc;
    ULONG idleAcAction = 0, idleDcAction = 0, idleAcFlags = 0, idleDcFlags = 0, idleAcEventCode = 0,
          idleDcEventCode = 0;
  };
  virtual bool GetPowerTimeouts(PowerTimeouts* timeouts) = 0;

  // --- the process ---
  [[noreturn]] virtual void ExitProcessWith(UINT code) = 0;
};

// The platform in use: the real system unless a test installed another. SetPlatform(nullptr) restores
// the real one.
IPlatform* Platform();
void SetPlatform(IPlatform* platform);
