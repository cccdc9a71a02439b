// Opening the program log where the maker's registry key says.
#include "Engine/ProgramLog.h"

#include <windows.h>

#include "Engine/Log.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"

bool IsLoggingDisabled() {
  std::string disable;
  ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "DisableLogging", disable);
  return disable == "1";
}

std::string GetProgramLogPath(const std::string& name) {
  std::string folder;
  ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "LogsRootDir", folder);
  if (folder.empty()) {
    char system[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryA(system, sizeof system);
    folder.assign(system, n > 0 && n < sizeof system ? n : 0);
  }
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + name + ".log";
}

bool OpenProgramLog(const std::string& name) {
  if (IsLoggingDisabled()) return false;
  return g_Log.Open(GetProgramLogPath(name));
}
