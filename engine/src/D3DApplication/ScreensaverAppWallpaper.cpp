// Wallpaper mode: the idle pass's quit and pause protocol, and the desktop services of the wallpaper
// (the host window behind the icons, the desktop's own wallpaper given back).
#include <windows.h>

#include "Engine/Log.h"
#include "Engine/ScreensaverApp.h"

void CScreensaverApp::OnIdle() { CheckQuitAndPause(); }

void CScreensaverApp::CheckQuitAndPause() {
  if (m_hQuitEvent && WaitForSingleObject(m_hQuitEvent, 0) == WAIT_OBJECT_0) {
    g_Log.Print("Quit requested by another instance\n");
    m_bActive = FALSE;
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  }
}

void CScreensaverApp::FindWallpaperParent(bool) {}

HRESULT CScreensaverApp::InitDesktopRenderer() { return E_NOTIMPL; }

HRESULT CScreensaverApp::PresentWallpaper() { return S_OK; }

bool CScreensaverApp::HandleWallpaperMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; }

void CScreensaverApp::PollDesktopWallpaper() {}

void CScreensaverApp::StartWallpaperServices() {}

void CScreensaverApp::ShutDownWallpaper() { WriteAutostartValue(); }

void CScreensaverApp::RestoreUserWallpaperState() {}
