// quorshow entry point: builds the one application object, creates and runs it, and gives the desktop
// its own wallpaper back after a wallpaper run.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "Director/QuorvaneApp.h"
#include "Engine/Log.h"
#include "Engine/ShellTranslation.h"
#include "LanguageTableTranslator.h"
#include "Sound/DirectSoundSystem.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  int result = 0;
  static LanguageTableTranslator translator;
  SetShellTranslator(&translator);
  // The shell reaches the sound device, the sounds and the music through this system.
  static CDirectSoundSystem soundSystem;
  SetSoundSystem(&soundSystem);
  try {
    std::unique_ptr<CQuorvaneApp> app(new CQuorvaneApp(commandLine ? commandLine : ""));
    const HRESULT hr = app->Create(instance);
    // Every start-up that ends without running ends with a failure code.
    result = SUCCEEDED(hr) ? app->Run() : int(kFatalStartupExitCode);
    if (app->m_pd3dDevice && app->m_bResetOnCleanup) app->m_pd3dDevice->Reset(&app->m_d3dpp);
    if (app->m_hWnd) {
      ShowWindow(app->m_hWnd, SW_HIDE);
      UpdateWindow(app->m_hWnd);
    }
    // The desktop draws its own wallpaper again once the wallpaper window is gone.
    if (app->m_bDesktopChild) {
      if (HWND progman = FindWindowA("Progman", "Program Manager")) SendMessageA(progman, 0x052C, 13, 1);
    }
    if (app->m_pd3dDevice) {
      g_Log.Print("Release m_pd3dDevice\n");
      app->m_pd3dDevice->Release();
      app->m_pd3dDevice = nullptr;
    }
    if (app->m_pD3D) {
      g_Log.Print("Release m_pD3D\n");
      app->m_pD3D->Release();
      app->m_pD3D = nullptr;
    }
    if (app->m_hWnd && IsWindow(app->m_hWnd)) DestroyWindow(app->m_hWnd);
  } catch (const std::exception& e) {
    g_Log.Print("EXCEPTION: %s\n", e.what());
    result = int(kFatalStartupExitCode);
  }
  return result;
}
