// A window handle with the few operations the module's windows and dialogs use on themselves.
#pragma once

#include <windows.h>

#include <string>

class CWindow {
 public:
  CWindow() = default;
  explicit CWindow(HWND window) : m_hWnd(window) {}

  operator HWND() const { return m_hWnd; }
  bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
  }
  bool IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
  void CheckDlgButton(int id, bool checked) const { ::CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED); }
  void EnableDlgItem(int id, bool enabled) const { ::EnableWindow(GetDlgItem(id), enabled ? TRUE : FALSE); }
  void SetDlgItemText(int id, const std::wstring& text) const { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }
  std::wstring GetDlgItemText(int id) const;
  // A message box owned by this window (or by none), with UTF-16 texts.
  int MessageBox(const std::wstring& text, const std::wstring& caption, UINT type) const {
    return ::MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), type);
  }

  HWND m_hWnd = nullptr;
};
