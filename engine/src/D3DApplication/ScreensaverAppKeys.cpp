// The key table and the input rules of the screensaver: the bound commands, and the first key press or
// mouse move after the first frame ends the program.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>

#include "Engine/Camera.h"
#include "Engine/ControlledCamera.h"
#include "Engine/Log.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "Engine/ScreensaverApp.h"

// Bindings are kept in the order they are added, which is both the order OnKeyDown tries them in
// and the order of the help list. The second parameter is ignored.
void CScreensaverApp::AddKeyBinding(int key, int, UINT message, const std::string& keyName,
                                    const std::string& description, std::function<bool(void*)> command,
                                    void* argument) {
  KeyBinding binding;
  binding.key = key;
  binding.message = message;
  binding.command = std::move(command);
  binding.keyName = keyName;
  binding.description = description;
  binding.argument = argument;
  m_KeyBindings.push_back(std::move(binding));
}

void CScreensaverApp::RegisterKeyBindings() {
  // The key code travels as the binding's void* argument and is cast back through INT_PTR, so one
  // handler serves all these keys. The description is translated here, once, and the help list
  // shows that stored text.
  auto bind = [this](int key, const char* name, const char* description) {
    AddKeyBinding(key, 0, WM_KEYDOWN, name, Translate(description),
                  [this](void* argument) { return OnKeyCommand(int(reinterpret_cast<INT_PTR>(argument))); },
                  reinterpret_cast<void*>(INT_PTR(key)));
  };
  bind(VK_F1, "F1", "- Help");
  if (!m_bFpsKeyDisabled) bind('F', "F", "- Show FPS");
  bind('M', "M", "- Mute");
  bind('P', "P", "- Take a screenshot to My Pictures");
  if (!m_bWallpaper) bind('S', "S", "- Open settings");
  std::string recording;
  if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "EnableVideoRecording", recording)) &&
      recording == "1")
    bind(VK_F9, "F9", "- Start/stop video recording");
}

// True means the key is used up and OnKeyDown stops there. False lets it go on to the closing
// rules, as if it were not bound.
bool CScreensaverApp::OnKeyCommand(int key) {
  switch (key) {
    case 'F':
      if (m_bFpsKeyDisabled) return false;
      m_bFpsToggled = true;
      m_bShowFPS = !m_bShowFPS;
      return true;
    case 'M':
      SoundSystem()->ToggleMuteAllSounds();
      if (m_pMusicPlayer) SoundSystem()->ToggleMuteMusic(m_pMusicPlayer);
      return true;
    case 'P':
      TakeScreenshot();
      return true;
    case 'S':
      // Both flags are set before returning false, so the same key press that asks for the
      // settings also goes on to close the screensaver.
      m_bResetOnCleanup = true;
      m_bOpenSettingsOnExit = true;
      return false;
    case VK_F1:
      ShowHelp();
      return true;
    case VK_F9:
      return true;
    default:
      return false;
  }
}

// Gives an empty string when the pictures folder cannot be found; TakeScreenshot relies on that.
std::string CScreensaverApp::GetScreenshotPath() {
  char pictures[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, pictures)))
    return std::string();
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[MAX_PATH + 64];
  snprintf(name, sizeof name, "%s\\%s %04u-%02u-%02u %02u-%02u-%02u.jpg", pictures, m_strName.c_str(),
           unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay), unsigned(now.wHour), unsigned(now.wMinute),
           unsigned(now.wSecond));
  // Two screenshots within one second get a number after the time.
  std::string path = name;
  for (int n = 2; GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES && n < 100; ++n) {
    // The last four characters, ".jpg", are cut off before the number goes in: "Show 2024-05-01
    // 10-20-30.jpg" becomes "Show 2024-05-01 10-20-30 (2).jpg". Each round starts from the
    // original name, so numbers do not pile up.
    path = std::string(name, strlen(name) - 4) + " (" + std::to_string(n) + ").jpg";
  }
  return path;
}

void CScreensaverApp::TakeScreenshot() {
  const std::string path = GetScreenshotPath();
  if (path.empty()) {
    g_Log.Print("Screenshot: no pictures folder\n");
    return;
  }
  // The front buffer reads back black under Wine and on a composited desktop: the picture is taken from
  // the next frame before it is presented, which is what the user sees.
  m_strPendingScreenshot = path;
}

void CScreensaverApp::OnFrameFinished() {
  if (m_strPendingScreenshot.empty() || !m_pd3dDevice) return;
  // The request is copied and cleared before saving, so a picture that fails is not tried again on
  // each later frame.
  const std::string path = m_strPendingScreenshot;
  m_strPendingScreenshot.clear();
  // The clock stands still while the file is written, otherwise the animation would jump by the
  // time that takes. The catch below makes sure Resume is still reached after a standard
  // exception.
  if (!m_bKeepClockForScreenshot) m_pGlobalTimer->Pause();
  try {
    SaveRenderTargetPicture(m_pd3dDevice, path.c_str());
    g_Log.Print("Screenshot saved: %s\n", path.c_str());
  } catch (const std::exception& e) {
    g_Log.Print("Screenshot FAILED: %s\n", e.what());
  }
  if (!m_bKeepClockForScreenshot) m_pGlobalTimer->Resume();
}

void CScreensaverApp::ShowHelp() { m_nHelpState = m_nHelpState ? 0 : 1; }

bool CScreensaverApp::OnDebugKey(int) { return false; }

bool CScreensaverApp::OnKeyDown(HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
  // The top bit of GetKeyState means the key is down; the toggle state in the lowest bit is
  // outside the mask. With Ctrl held the bindings are skipped, so Ctrl+M does not mute.
  const bool ctrl = (GetKeyState(VK_LCONTROL) & 0xF000) || (GetKeyState(VK_RCONTROL) & 0xF000);
  if (!ctrl) {
    // Mouse buttons arrive here too, with button flags in wParam; comparing the message keeps them
    // from matching a key. A command that returns false does not end the search.
    for (KeyBinding& binding : m_KeyBindings)
      if (binding.key == int(wParam) && binding.message == msg && binding.command &&
          binding.command(binding.argument))
        return true;
  }
  // While the developers' free camera is the scene's camera it takes its own keys; any other key does
  // what it does in every view.
  Camera* camera = m_pMainScene ? m_pMainScene->GetDefaultCamera() : nullptr;
  if (camera && camera->GetName() == "ControlledCamera") {
    const CControlledCamera* free = dynamic_cast<const CControlledCamera*>(camera);
    if (free && free->HandleKey(int(wParam))) return true;
  }
  // Render sets this flag, so input that comes before the first frame is swallowed and cannot end
  // the program.
  if (!m_bCloseOnInput) return true;
  // Print Screen does not close the show, so the user can capture it.
  if (wParam == VK_SNAPSHOT) return false;
  if (!IsWallpaperAttached()) {
    m_bActive = FALSE;
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
  }
  return false;
}

bool CScreensaverApp::OnMouseMove(HWND hWnd, UINT, WPARAM, LPARAM lParam) {
  if (!m_bCloseOnInput) return true;
  if (GetIntSetting("DisableOnMouseActivate") != 0 || IsWallpaperAttached()) return false;
  // The casts to short keep the sign: a low word of 0xFFFB is -5, not 65531.
  const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
  // Windows can send a mouse move without real movement, for example when a window appears under
  // the pointer. The first position is therefore only recorded, with -1 standing for "none yet":
  // after a start at (640, 360), another message with the same point does nothing and (641, 360)
  // closes.
  if (m_InputStartX == -1) m_InputStartX = x;
  if (m_InputStartY == -1) m_InputStartY = y;
  if (x == m_InputStartX && y == m_InputStartY) return false;
  m_bActive = FALSE;
  PostMessageA(hWnd, WM_CLOSE, 0, 0);
  return false;
}
