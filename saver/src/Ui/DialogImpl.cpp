// The dialog procedure of the module's dialogs: it binds the object at initialisation and passes every
// message to its message map.
#include "DialogImpl.h"

#include "AppModule.h"

INT_PTR CDialogImplBase::DoModal(HWND owner) {
  return DialogBoxParamW(g_AppModule.GetModuleInstance(), MAKEINTRESOURCEW(m_nTemplateId), owner, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialogImplBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialogImplBase* self = reinterpret_cast<CDialogImplBase*>(GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialogImplBase*>(lParam);
    self->m_hWnd = window;
    SetWindowLongPtrW(window, DWLP_USER, lParam);
  }
  if (!self) return FALSE;
  LRESULT result = 0;
  BOOL handled = self->ProcessWindowMessage(window, message, wParam, lParam, result, 0);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    self->m_hWnd = nullptr;
  }
  if (!handled) return FALSE;
  // The initialisation's result goes back directly (whether the system places the focus); other
  // messages give theirs through the dialog's message result.
  if (message == WM_INITDIALOG) return INT_PTR(result);
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}
