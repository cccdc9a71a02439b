// System DLLs by name, from the system folder.
#include "SystemLibrary.h"

#include <string>

HMODULE LoadSystemLibrary(const char* name) {
  HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // Systems without the search flags refuse them: the full path in the system folder does the same.
  char folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryA((std::string(folder) + "\\" + name).c_str());
}

bool RestrictDllSearchWith(SetDefaultDllDirectoriesFunction setDefaultDllDirectories) {
  if (setDefaultDllDirectories &&
      setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
    return true;
  return SetDllDirectoryA("") != FALSE;
}

bool RestrictDllSearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  FARPROC found = kernel ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
  return RestrictDllSearchWith(reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(found)));
}
