// The shell's window procedure: the wallpaper's own messages first, then the rules of both modes (user
// input ends the screensaver, losing the foreground ends it, the mute message), then the frame's.
#include <windows.h>

#include "Engine/Log.h"
#include "Engine/ScreensaverApp.h"

LRESULT CScreensaverApp::MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!m_pd3dDevice) return DefWindowProcA(hWnd, msg, wParam, lParam);

  if (IsWallpaperAttached()) {
    LRESULT result = 0;
    if (HandleWallpaperMessage(hWnd, msg, wParam, lParam, &result)) return result;
  }

  const bool screensaver = !m_bWallpaper;
  switch (msg) {
    case WM_DESTROY:
      m_bActive = FALSE;
      if (m_bWallpaper && m_bDesktopChild && hWnd == m_hWnd) {
        // The desktop that held the window went away (the desktop shell ended): the wallpaper waits for
        // it to come back (CheckDesktopWindows).
        return 0;
      }
      // Destroyed by someone else (the device is still there): the posted close finds no window, so
      // the frame's clean-up and the end of the loop happen here.
      Cleanup3DEnvironment();
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam == 0 && !IsWallpaperAttached()) {
        // Another application's window title may name its document: only its class is logged.
        char className[256] = "";
        if (HWND foreground = GetForegroundWindow()) GetClassNameA(foreground, className, sizeof className);
        g_Log.Print("WM_ACTIVATE received. New foreground window: %s\n", className);
        m_bActive = FALSE;
        PostMessageA(hWnd, WM_CLOSE, 0, 0);
      }
      break;
    case WM_SETCURSOR:
      if (screensaver && !m_bWindowed && !m_bShowCursor) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
      PassKeyToTuningEditor(hWnd, wParam);
      if (screensaver && OnKeyDown(hWnd, msg, wParam, lParam)) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (screensaver && OnKeyDown(hWnd, msg, wParam, lParam)) return 0;
      break;
    case WM_MOUSEMOVE:
      if (screensaver && OnMouseMove(hWnd, msg, wParam, lParam)) return 0;
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE || (wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      break;
    case WM_USER:
      SetMusicVolume(wParam);
      return 0;
    default:
      break;
  }
  return CD3DApplication::MsgProc(hWnd, msg, wParam, lParam);
}

void CScreensaverApp::PassKeyToTuningEditor(HWND hWnd, WPARAM key) {
  if (*m_Tuning.GetValuePtr("EnableControl") <= 0) return;
  if (key == VK_ESCAPE) {
    if (m_Tuning.IsModified()) m_Tuning.SaveToFile("values.txt");
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
  }
  m_Tuning.OnChar(int(key));
}
