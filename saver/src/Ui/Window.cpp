// The window handle wrapper's text access.
#include "Window.h"

#include <vector>

std::wstring CWindow::GetDlgItemText(int id) const {
  HWND item = GetDlgItem(id);
  int length = item ? GetWindowTextLengthW(item) : 0;
  if (length <= 0) return std::wstring();
  std::vector<wchar_t> text(size_t(length) + 1, L'\0');
  GetWindowTextW(item, text.data(), length + 1);
  return std::wstring(text.data());
}
