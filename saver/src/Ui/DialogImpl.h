// Modal dialogs on a dialog resource of the module: the object receives the dialog's messages through
// its message map; what it does not handle gets the default dialog processing.
#pragma once

#include <windows.h>

#include "MessageMap.h"
#include "Window.h"

class CDialogImplBase : public CWindow, public CMessageMap {
 public:
  CDialogImplBase(const CDialogImplBase&) = delete;
  CDialogImplBase& operator=(const CDialogImplBase&) = delete;

  // Runs the dialog modally, owned by `owner` (null: no owner); the value given to EndDialog, or -1
  // when the dialog could not be created.
  INT_PTR DoModal(HWND owner = nullptr);
  bool EndDialog(int result) { return ::EndDialog(m_hWnd, result) != FALSE; }

 protected:
  explicit CDialogImplBase(UINT templateId) : m_nTemplateId(templateId) {}

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  UINT m_nTemplateId;
};

// A dialog class on the resource T::IDD, as the framework's template spells it.
template <class T>
class CDialogImpl : public CDialogImplBase {
 protected:
  CDialogImpl() : CDialogImplBase(T::IDD) {}
};
