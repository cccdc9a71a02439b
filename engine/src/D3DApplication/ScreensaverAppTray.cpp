// The wallpaper's notification-area icon: adding and removing it, the balloon notice, and the menu,
// which runs on a short thread of its own and posts the chosen command to the window. Their texts are
// UTF-16 (the W calls): translated code-page text reads right only on a system of its own code page.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <memory>

#include "Engine/Log.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/TrayMenu.h"

namespace {

// The product's title (ASCII) as UTF-16.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

struct MenuRequest {
  std::vector<TrayMenuItem> items;
  HWND target;
};

DWORD WINAPI TrayMenuThread(void* parameter) {
  std::unique_ptr<MenuRequest> request(static_cast<MenuRequest*>(parameter));
  HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
  HMENU menu = CreateTrayPopupMenu(request->items);
  if (!menu) {
    if (owner) DestroyWindow(owner);
    return 0;
  }
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  SetForegroundWindow(owner);
  const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_NONOTIFY | TPM_RETURNCMD, cursor.x, cursor.y, 0,
                                          owner, nullptr));
  PostMessageA(owner, WM_NULL, 0, 0);
  // A dismissed menu posts 0, which does nothing.
  PostMessageA(request->target, WM_COMMAND, chosen, 0);
  DestroyMenu(menu);
  DestroyWindow(owner);
  return 0;
}

}  // namespace

std::vector<TrayMenuItem> BuildTrayMenu(bool rendering, bool soundsOn, bool musicOn, bool autostart) {
  return {
      {kTrayStart, "Start", rendering, false},
      {kTrayStop, "Stop", !rendering, false},
      {0, "", false, false},
      {kTrayRestart, "Restart", false, false},
      {0, "", false, false},
      {kTraySounds, "Enable sounds", false, soundsOn},
      {kTrayMusic, "Enable music", false, musicOn},
      {0, "", false, false},
      {kTraySettings, "Settings...", false, false},
      {0, "", false, false},
      {kTrayAutostart, "Run at Windows startup", false, autostart},
      {0, "", false, false},
      {kTrayExit, "Exit", false, false},
  };
}

HMENU CreateTrayPopupMenu(const std::vector<TrayMenuItem>& items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (const TrayMenuItem& item : items) {
    if (item.id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const UINT flags = MF_STRING | (item.grayed ? MF_GRAYED : 0) | (item.checked ? MF_CHECKED : 0);
    const std::wstring label = item.label.empty() ? std::wstring(item.text.begin(), item.text.end()) : item.label;
    AppendMenuW(menu, flags, item.id, label.c_str());
  }
  return menu;
}

void CScreensaverApp::AddTrayIcon() {
  memset(&m_TrayIcon, 0, sizeof m_TrayIcon);
  // The record's size is this build's own (the 64-bit layout), not a fixed count of bytes.
  m_TrayIcon.cbSize = sizeof m_TrayIcon;
  m_TrayIcon.hWnd = m_hWnd;
  m_TrayIcon.uID = 15;
  m_TrayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_TrayIcon.uCallbackMessage = kTrayCallbackMessage;
  m_TrayIcon.hIcon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                   LR_DEFAULTCOLOR));
  lstrcpynW(m_TrayIcon.szTip, Wide(m_strWallpaperTitle).c_str(), 128);
  m_TrayIcon.uVersion = NOTIFYICON_VERSION;
  m_bTrayIconAdded = Shell_NotifyIconW(NIM_ADD, &m_TrayIcon) != FALSE;
  if (!m_bTrayIconAdded) g_Log.Print("The notification area took no icon\n");
}

void CScreensaverApp::RemoveTrayIcon() {
  if (m_TrayIcon.cbSize == 0) return;
  Shell_NotifyIconW(NIM_DELETE, &m_TrayIcon);
  m_bTrayIconAdded = false;
  m_TrayIcon.cbSize = 0;
}

void CScreensaverApp::ShowTrayBalloon(const std::string& text, float seconds) {
  if (m_TrayIcon.cbSize == 0) return;
  NOTIFYICONDATAW balloon = m_TrayIcon;
  balloon.uFlags |= NIF_INFO;
  balloon.uTimeout = UINT(seconds * 1000.0f);
  lstrcpynW(balloon.szInfoTitle, Wide(m_strWallpaperTitle).c_str(), 64);
  lstrcpynW(balloon.szInfo, TranslateToWide(text).c_str(), 256);
  Shell_NotifyIconW(NIM_MODIFY, &balloon);
}

std::vector<TrayMenuItem> CScreensaverApp::CurrentTrayMenu() {
  // The settings dialog opened from this menu writes the autostart entry itself.
  ReadAutostartState();
  std::vector<TrayMenuItem> items =
      BuildTrayMenu(m_bActive != FALSE, AreSoundsInWallpaper(), IsMusicInWallpaper(), m_bAutostart);
  for (TrayMenuItem& item : items)
    if (item.id) item.label = TranslateToWide(item.text);
  return items;
}

void CScreensaverApp::ShowTrayMenu() {
  std::unique_ptr<MenuRequest> request(new MenuRequest);
  request->items = CurrentTrayMenu();
  request->target = m_hTrayCommandWindow;
  HANDLE thread = CreateThread(nullptr, 0, TrayMenuThread, request.get(), 0, nullptr);
  if (!thread) return;
  request.release();
  CloseHandle(thread);
}
