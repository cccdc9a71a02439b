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

namespace {

std::string LogPathIn(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + name + ".log";
}

std::string SystemFolder() {
  char system[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryA(system, sizeof system);
  return std::string(system, n > 0 && n < sizeof system ? n : 0);
}

}  // namespace

std::string GetProgramLogPath(const std::string& name) {
  std::string folder;
  ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "LogsRootDir", folder);
  return LogPathIn(folder.empty() ? SystemFolder() : folder, name);
}

bool OpenProgramLog(const std::string& name) {
  if (IsLoggingDisabled()) return false;
  const std::string path = GetProgramLogPath(name);
  if (g_Log.Open(path)) return true;
  // The chosen folder cannot be written (missing, read-only, a file of that name): the log goes where it
  // goes by default and says so, rather than the program running without a word anywhere.
  const std::string fallback = LogPathIn(SystemFolder(), name);
  if (fallback == path || !g_Log.Open(fallback)) return false;
  g_Log.Print("The log cannot be written to \"%s\": it is written here instead\n", path.c_str());
  return true;
}
