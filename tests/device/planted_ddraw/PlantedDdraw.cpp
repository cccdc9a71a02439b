// A stand-in DDRAW.DLL planted beside a test program: loading it sets a named event the test looks for,
// so the test sees whether the program took this copy instead of the system's.
#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // The event stays for the process's life (its handle is never closed): the test finds it afterwards.
  if (reason == DLL_PROCESS_ATTACH) CreateEventA(nullptr, TRUE, TRUE, "QvPlantedDdrawLoaded");
  return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DirectDrawCreateEx(GUID*, LPVOID*, REFIID, IUnknown*) { return E_FAIL; }
__declspec(dllexport) HRESULT WINAPI DirectDrawEnumerateExA(void*, LPVOID, DWORD) { return E_FAIL; }

}  // extern "C"
