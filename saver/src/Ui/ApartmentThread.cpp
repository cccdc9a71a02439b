// A single-threaded apartment on a thread of its own, waited for with the caller's messages dispatched.
#include "Ui/ApartmentThread.h"

#include <windows.h>
#include <objbase.h>

namespace {

DWORD WINAPI ApartmentMain(void* parameter) {
  const std::function<void()>& work = *static_cast<const std::function<void()>*>(parameter);
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  work();
  if (SUCCEEDED(hr)) CoUninitialize();
  return 0;
}

}  // namespace

bool RunInSingleThreadedApartment(const std::function<void()>& work) {
  HANDLE thread = CreateThread(nullptr, 0, ApartmentMain, const_cast<std::function<void()>*>(&work), 0, nullptr);
  if (!thread) return false;
  bool quit = false;
  int quitCode = 0;
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Kept for the caller's own loop, which it is meant for.
        quit = true;
        quitCode = int(message.wParam);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  CloseHandle(thread);
  if (quit) PostQuitMessage(quitCode);
  return true;
}
