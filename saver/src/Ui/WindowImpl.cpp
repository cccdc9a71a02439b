// Class registration and the window procedure of the module's own windows.
#include "WindowImpl.h"

#include "AppModule.h"

namespace {

const wchar_t kClassName[] = L"Quorvane:Window";

}  // namespace

CWindowImplBase::~CWindowImplBase() {
  if (IsWindow()) {
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
  }
}

ATOM CWindowImplBase::RegisterClassOnce() {
  static ATOM atom = 0;
  if (atom) return atom;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = g_AppModule.GetModuleInstance();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  atom = RegisterClassExW(&wc);
  return atom;
}

HWND CWindowImplBase::Create(HWND parent, const RECT& rect, const wchar_t* title, DWORD style, DWORD exStyle, UINT id) {
  if (!RegisterClassOnce()) return nullptr;
  return CreateWindowExW(exStyle, kClassName, title ? title : L"", style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(UINT_PTR(id)),
                         g_AppModule.GetModuleInstance(), this);
}

LRESULT CALLBACK CWindowImplBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindowImplBase* self = reinterpret_cast<CWindowImplBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self && message == WM_NCCREATE) {
    self = static_cast<CWindowImplBase*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hWnd = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  if (!self->ProcessWindowMessage(window, message, wParam, lParam, result, 0))
    result = DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->m_hWnd = nullptr;
    self->OnFinalMessage(window);
  }
  return result;
}
