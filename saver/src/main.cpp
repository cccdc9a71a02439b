// quorsaver entry point: for now a placeholder dialog in place of the settings.
#include <windows.h>

#include "SaverResources.h"

namespace {

INT_PTR CALLBACK PlaceholderProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(hDlg, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  INT_PTR result = DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_PLACEHOLDER), nullptr, PlaceholderProc, 0);
  return result == -1 ? 1 : 0;
}
