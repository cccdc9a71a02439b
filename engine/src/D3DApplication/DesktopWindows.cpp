// The wallpaper's host window behind the desktop icons, found through the desktop shell's windows.
#include "Engine/DesktopWindows.h"

#include <mmsystem.h>

namespace {

// Finds the window that can host the wallpaper behind the desktop icons. FindDesktopWorkerW sends
// the program manager two messages and then searches the top-level windows for up to five seconds,
// while RestoreDesktop sends one of them again. Both reach the system only through
// IDesktopWindows, for which this class makes the real calls.
class SystemDesktop : public IDesktopWindows {
 public:
  HWND FindProgramManager() override { return FindWindowA("Progman", "Program Manager"); }
  void SendDesktopMessage(HWND programManager, WPARAM wParam, LPARAM lParam) override {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(programManager, 0x052C, wParam, lParam, SMTO_NORMAL, 1000, &result);
  }
  HWND NextTopLevel(HWND after, const char* className) override {
    return FindWindowExA(nullptr, after, className, nullptr);
  }
  HWND FindChild(HWND parent, const char* className) override {
    return FindWindowExA(parent, nullptr, className, nullptr);
  }
  void Hide(HWND window) override { ShowWindow(window, SW_HIDE); }
  bool IsWindows8OrLater() override {
    OSVERSIONINFOEXA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // Major version decides before minor, so 10.0 passes against 6.2 and 6.1 fails.
    version.dwMajorVersion = 6;
    version.dwMinorVersion = 2;
    version.wServicePackMajor = 0;
    DWORDLONG mask = 0;
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoA(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
  }
  DWORD GetTickCount() override { return ::GetTickCount(); }
  void Sleep(DWORD milliseconds) override {
    if (m_nResolution) timeBeginPeriod(m_nResolution);
    ::Sleep(milliseconds);
    if (m_nResolution) timeEndPeriod(m_nResolution);
  }
  UINT m_nResolution = 0;
};

}  // namespace

IDesktopWindows& SystemDesktopWindows(UINT timerResolution) {
  static SystemDesktop desktop;
  // All callers share one object, so the latest resolution applies to each of them.
  desktop.m_nResolution = timerResolution;
  return desktop;
}

// In layered mode the program manager itself is the host and no search is made. The result is null
// when there is no program manager.
HWND FindDesktopWorkerW(IDesktopWindows& desktop, bool forceLayered, bool* layered) {
  *layered = *layered || forceLayered;
  HWND programManager = desktop.FindProgramManager();
  if (!programManager) return nullptr;
  desktop.SendDesktopMessage(programManager, 13, 0);
  desktop.SendDesktopMessage(programManager, 13, 1);
  if (*layered) return programManager;

  HWND examined = nullptr, found = nullptr;
  bool sawIcons = false;
  const DWORD start = desktop.GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
  // ms.
  while (desktop.GetTickCount() - start < 5000) {
    desktop.Sleep(10);
    HWND worker = desktop.NextTopLevel(examined, "WorkerW");
    if (!worker) {
      // Past the last worker window: the next pass starts again from the first.
      examined = nullptr;
      sawIcons = false;
      continue;
    }
    examined = worker;
    if (desktop.FindChild(worker, "SHELLDLL_DefView")) {
      sawIcons = true;
      // The host is the next WorkerW after the one holding the icons. If it does not exist yet,
      // the search goes on.
      found = desktop.NextTopLevel(worker, "WorkerW");
      if (found) break;
    }
  }
  HWND parent = nullptr;
  if (sawIcons && found) {
    if (desktop.IsWindows8OrLater()) {
      parent = found;
    } else {
      desktop.Hide(found);
      parent = programManager;
    }
  }
  // Recurses once at most, because forcing sets *layered and the second call returns before the
  // search.
  if (!parent && !*layered) return FindDesktopWorkerW(desktop, true, layered);
  return parent;
}

void RestoreDesktop(IDesktopWindows& desktop) {
  // Without a program manager the message goes nowhere, as the desktop's own message would.
  if (HWND programManager = desktop.FindProgramManager()) desktop.SendDesktopMessage(programManager, 13, 1);
}
