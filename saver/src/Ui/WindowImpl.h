// Windows of the module's own classes: the class is registered under a generated name on first use and
// every message goes through the object's message map before the default window processing.
#pragma once

#include <windows.h>

#include <string>

#include "MessageMap.h"
#include "Window.h"

class CWindowImplBase : public CWindow, public CMessageMap {
 public:
  ~CWindowImplBase() override;
  CWindowImplBase(const CWindowImplBase&) = delete;
  CWindowImplBase& operator=(const CWindowImplBase&) = delete;

  // Creates the window of this object; null when the class or the window cannot be created (for
  // instance when `parent` is not a window).
  HWND Create(HWND parent, const RECT& rect, const wchar_t* title, DWORD style, DWORD exStyle, UINT id);

 protected:
  CWindowImplBase() = default;
  // Called after the window's last message (WM_NCDESTROY); the handle is already cleared.
  virtual void OnFinalMessage(HWND) {}

 private:
  static ATOM RegisterClassOnce();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The window class family of one kind of window, as the framework's template spells it.
template <class T>
class CWindowImpl : public CWindowImplBase {};
