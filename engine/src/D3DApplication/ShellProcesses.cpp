// The processes the shell looks at: who started it (the desktop shell at log-on), and a hung instance of
// this very program in the same mode, which a new start may end.
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <string>
#include <vector>

#include "Engine/ScreensaverApp.h"
#include "Engine/ShellRules.h"

namespace {

std::string OwnImagePath() {
  char path[MAX_PATH * 2] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path - 1);
  return std::string(path, n < sizeof path ? n : 0);
}

std::string ProcessImagePath(HANDLE process) {
  char path[MAX_PATH * 2] = {};
  DWORD size = sizeof path - 1;
  if (!QueryFullProcessImageNameA(process, 0, path, &size)) return std::string();
  return std::string(path, size);
}

// The command line another process was started with, read from its process parameters; empty when it
// cannot be read.
std::string ProcessCommandLine(HANDLE process) {
  typedef LONG(WINAPI * QueryInformation)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  // ntdll is mapped into every process: its handle is taken, never loaded by name.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto query = ntdll ? reinterpret_cast<QueryInformation>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationProcess")))
                     : nullptr;
  if (!query) return std::string();
  PROCESS_BASIC_INFORMATION basic = {};
  if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 || !basic.PebBaseAddress)
    return std::string();
  PEB peb;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &read) || !peb.ProcessParameters)
    return std::string();
  RTL_USER_PROCESS_PARAMETERS parameters;
  if (!ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, &read)) return std::string();
  const USHORT bytes = parameters.CommandLine.Length;
  if (bytes == 0 || !parameters.CommandLine.Buffer) return std::string();
  std::wstring wide(bytes / sizeof(wchar_t), L'\0');
  if (!ReadProcessMemory(process, parameters.CommandLine.Buffer, &wide[0], bytes, &read)) return std::string();
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &text[0], length, nullptr, nullptr);
  return text;
}

}  // namespace

bool IsStartedByExplorer() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  const DWORD own = GetCurrentProcessId();
  DWORD parent = 0, explorer = 0;
  bool parentKnown = false, explorerKnown = false, result = false;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == own) {
      parent = entry.th32ParentProcessID;
      parentKnown = true;
    }
    if (lstrcmpiA(entry.szExeFile, "explorer.exe") == 0) {
      explorer = entry.th32ProcessID;
      explorerKnown = true;
    }
    if (parentKnown && explorerKnown) {
      result = parent == explorer;
      break;
    }
  }
  CloseHandle(snapshot);
  return result;
}

std::vector<unsigned> KillOtherInstances(bool wallpaper) {
  std::vector<unsigned> ended;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ended;
  const DWORD own = GetCurrentProcessId();
  const std::string ownImage = OwnImagePath();
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == own) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE,
                                 entry.th32ProcessID);
    if (!process) continue;
    if (ShellRules::IsSameProgramAndMode(entry.th32ProcessID, ProcessImagePath(process), ProcessCommandLine(process),
                                         own, ownImage, wallpaper)) {
      if (TerminateProcess(process, 9)) ended.push_back(unsigned(entry.th32ProcessID));
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return ended;
}
