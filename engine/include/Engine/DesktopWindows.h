// The desktop shell's windows as the wallpaper sees them: the program-manager window, the worker windows
// behind the desktop icons, and the search for the one that hosts the wallpaper window. A seam of its
// own, so that the search is tested against scripted desktops.
#pragma once

#include <windows.h>

class IDesktopWindows {
 public:
  virtual ~IDesktopWindows() = default;
  // The window of class "Progman" titled "Program Manager", or null.
  virtual HWND FindProgramManager() = 0;
  // Sends the desktop's message 0x052C (wParam, lParam) with a time-out of 1000 ms.
  virtual void SendDesktopMessage(HWND programManager, WPARAM wParam, LPARAM lParam) = 0;
  // The next top-level window of the class after `after` in z-order (the first one for null), or null.
  virtual HWND NextTopLevel(HWND after, const char* className) = 0;
  // A child window of the class, or null.
  virtual HWND FindChild(HWND parent, const char* className) = 0;
  virtual void Hide(HWND window) = 0;
  // Windows 8 (6.2, service pack 0) or later.
  virtual bool IsWindows8OrLater() = 0;
  virtual DWORD GetTickCount() = 0;
  virtual void Sleep(DWORD milliseconds) = 0;
};

// The system's desktop windows; `timerResolution` brackets the search's sleeps (0: none).
IDesktopWindows& SystemDesktopWindows(UINT timerResolution);

// The window that hosts the wallpaper window behind the desktop icons, or null. It asks the desktop to
// make its worker windows (0x052C), then looks for at most 5000 ms for the worker window after the one
// that holds "SHELLDLL_DefView"; before Windows 8 that worker window is hidden and the program manager
// is the host. Without a worker window it falls back to the program manager with a layered child
// (`layered` is set then, or when `forceLayered` asks for it).
HWND FindDesktopWorkerW(IDesktopWindows& desktop, bool forceLayered, bool* layered);

// Asks the desktop to draw its own wallpaper again (0x052C, wParam 13, lParam 1).
void RestoreDesktop(IDesktopWindows& desktop);
