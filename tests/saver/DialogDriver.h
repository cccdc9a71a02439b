// Drives a modal dialog of the module from a second thread, as a user's clicks would: the dialog runs on
// the test's thread, the driver finds its windows and sends them the messages the controls would.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <thread>

#include "TextConversion.h"

namespace dialog_driver {

// A visible top-level dialog window of this process whose caption is `caption` (any when empty), other
// than `except`; null after `seconds`.
inline HWND WaitForDialog(const std::wstring& caption, HWND except = nullptr, double seconds = 20) {
  struct Search {
    std::wstring caption;
    HWND except, found;
  } search = {caption, except, nullptr};
  const DWORD deadline = GetTickCount() + DWORD(seconds * 1000);
  while (!search.found && GetTickCount() < deadline) {
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          Search* s = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          wchar_t cls[64] = {}, text[512] = {};
          GetClassNameW(w, cls, 64);
          GetWindowTextW(w, text, 512);
          if (pid == GetCurrentProcessId() && w != s->except && IsWindowVisible(w) && std::wstring(cls) == L"#32770" &&
              (s->caption.empty() || s->caption == text)) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(20);
  }
  return search.found;
}

inline std::wstring Text(HWND w) {
  wchar_t text[2048] = {};
  GetWindowTextW(w, text, 2048);
  return text;
}
inline std::string Utf8Text(HWND w) { return WideToUtf8(Text(w)); }
inline std::string ItemText(HWND dialog, int id) { return Utf8Text(GetDlgItem(dialog, id)); }
inline bool Checked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
inline int TrackbarPosition(HWND dialog, int id) { return int(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0)); }
inline int ComboSelection(HWND dialog, int id) { return int(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

// A click on a button or check box (the control toggles itself and tells its dialog).
inline void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
// The same without waiting: for buttons that open a modal window of their own.
inline void ClickLater(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// Moving a trackbar's thumb to a position, as dragging it would.
inline void Slide(HWND dialog, int id, int position) {
  HWND bar = GetDlgItem(dialog, id);
  SendMessageW(bar, TBM_SETPOS, TRUE, position);
  SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(bar));
}
// Choosing a combo box item.
inline void Choose(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
}

// Runs `dialog` modally (its DoModal) on this thread while `drive` runs on a second thread with the
// dialog's window; returns DoModal's result. The quit message the settings dialog posts when it is
// destroyed is taken off the queue, so the next dialog of the test can run.
template <class Dialog>
INT_PTR RunDriven(Dialog& dialog, const std::wstring& caption, const std::function<void(HWND)>& drive) {
  std::thread driver([&] {
    HWND window = WaitForDialog(caption);
    EXPECT_NE(window, nullptr) << "the dialog did not open: " << WideToUtf8(caption);
    if (window) drive(window);
  });
  INT_PTR result = dialog.DoModal(nullptr);
  driver.join();
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  return result;
}

// Waits for a message box with that caption over `owner`'s thread, returns its text and closes it.
inline std::string AnswerMessageBox(const std::wstring& caption, HWND except) {
  HWND box = WaitForDialog(caption, except, 10);
  if (!box) return "<no message box>";
  std::string text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (std::wstring(cls) == L"Static" && !Text(child).empty()) text += Utf8Text(child);
  }
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return text;
}

}  // namespace dialog_driver
