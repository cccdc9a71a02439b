// The real system behind the platform seam.
#include "Engine/Platform.h"

#include <windows.h>
#include <mmsystem.h>
#include <powrprof.h>

#include <cstdlib>

namespace {

// Forwards each call to Windows and keeps no state of its own. Callers reach it through
// Platform(), so another IPlatform can take its place.
class SystemPlatform : public IPlatform {
 public:
  // A zero frequency counts as failure, because a caller turning ticks into seconds would divide
  // by it.
  bool QueryCounterFrequency(int64_t* frequency) override {
    LARGE_INTEGER f;
    if (!QueryPerformanceFrequency(&f) || f.QuadPart == 0) return false;
    *frequency = f.QuadPart;
    return true;
  }
  int64_t QueryCounter() override {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
  }
  // The value wraps to zero after about 49.7 days, so elapsed time must be taken as an unsigned
  // DWORD difference.
  DWORD GetMilliseconds() override { return timeGetTime(); }
  void SleepMs(DWORD ms) override { Sleep(ms); }
  // FALSE means any one handle is enough. A waiting message is reported as WAIT_OBJECT_0 + count,
  // just past the handles.
  DWORD WaitForMessageOrHandles(DWORD count, const HANDLE* handles, DWORD ms) override {
    return MsgWaitForMultipleObjects(count, handles, FALSE, ms, QS_ALLINPUT);
  }
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
    return MessageBoxA(owner, text, caption, type);
  }
  BOOL SystemParameters(UINT action, UINT param, void* value, UINT winIni) override {
    return SystemParametersInfoA(action, param, value, winIni);
  }
  bool GetLastInput(DWORD* tickCount) override {
    LASTINPUTINFO info = {sizeof info, 0};
    if (!GetLastInputInfo(&info)) return false;
    *tickCount = info.dwTime;
    return true;
  }
  // Notify messages to other threads' windows do not wait for an answer, so a hung program cannot
  // block the caller.
  BOOL BroadcastMonitorPower(LPARAM state) override {
    return SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, state);
  }
  // The first FALSE asks for sleep, not hibernation; the last leaves wake events enabled.
  BOOL Suspend() override { return SetSuspendState(FALSE, FALSE, FALSE); }
  BOOL SystemPowerState(BOOL suspend, BOOL force) override { return SetSystemPowerState(suspend, force); }
  bool GetPowerStatus(SYSTEM_POWER_STATUS* status) override { return GetSystemPowerStatus(status) != FALSE; }
  // Fills the structure only on success. The timeouts are in seconds.
  bool GetPowerTimeouts(PowerTimeouts* timeouts) override {
    GLOBAL_POWER_POLICY global;
    POWER_POLICY policy;
    if (!GetCurrentPowerPolicies(&global, &policy)) return false;
    timeouts->videoAc = policy.user.VideoTimeoutAc;
    timeouts->videoDc = policy.user.VideoTimeoutDc;
    timeouts->idleAc = policy.user.IdleTimeoutAc;
    timeouts->idleDc = policy.user.IdleTimeoutDc;
    timeouts->idleAcAction = ULONG(policy.user.IdleAc.Action);
    timeouts->idleDcAction = ULONG(policy.user.IdleDc.Action);
    timeouts->idleAcFlags = policy.user.IdleAc.Flags;
    timeouts->idleDcFlags = policy.user.IdleDc.Flags;
    timeouts->idleAcEventCode = policy.user.IdleAc.EventCode;
    timeouts->idleDcEventCode = policy.user.IdleDc.EventCode;
    return true;
  }
  // exit runs the program's exit handlers (the log is closed there).
  [[noreturn]] void ExitProcessWith(UINT code) override { exit(int(code)); }
};

IPlatform* g_pInstalled = nullptr;

}  // namespace

// An installed platform takes precedence over the system one.
IPlatform* Platform() {
  static SystemPlatform system;
  return g_pInstalled ? g_pInstalled : &system;
}

// Null brings the system platform back. The pointer is not owned, so the object must outlive its
// use here.
void SetPlatform(IPlatform* platform) { g_pInstalled = platform; }
