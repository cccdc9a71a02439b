// The screensaver password change through MPR.DLL, loaded from the system folder.
#include "PasswordChange.h"

#include <windows.h>

#include "Engine/Log.h"
#include "SystemLibrary.h"

// Looks the function up by name at run time, so the program does not depend on MPR.DLL exporting
// it; the library must stay loaded until the call has returned.
void RunPasswordChange() {
  HMODULE mpr = LoadSystemLibrary("MPR.DLL");
  if (!mpr) return;
  typedef DWORD(WINAPI * PwdChangePasswordFn)(LPCSTR, HWND, DWORD, DWORD);
  auto change = reinterpret_cast<PwdChangePasswordFn>(reinterpret_cast<void*>(GetProcAddress(mpr, "PwdChangePasswordA")));
  if (change)
    change("SCRSAVE", nullptr, 0, 0);
  else
    g_Log.Print("MPR.DLL has no PwdChangePasswordA: no password to change\n");
  FreeLibrary(mpr);
}
