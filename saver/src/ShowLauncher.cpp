// Finding, starting and waiting for the show program.
#include "ShowLauncher.h"

#include <windows.h>
#include <shlobj.h>

#include "Engine/Log.h"
#include "Engine/Product.h"
#include "Engine/TextUtils.h"
#include "InstallFolder.h"
#include "LanguageTable.h"

namespace {

bool Exists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ShowError(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), g_LanguageTable.TranslateToWide("Error!").c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

ProgramFolders ReadProgramFolders() {
  ProgramFolders folders;
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) folders.moduleFolder = GetDirectoryOfPath(std::string(path, n));
  folders.appPath = ReadAppPath();
  folders.productInstallLocation = ReadInstallLocation(GetProductUninstallKey(), false);
  folders.bundleInstallLocation = ReadInstallLocation(GetBundleUninstallKey(), false);
  char programFiles[MAX_PATH + 1] = {};
  if (SHGetSpecialFolderPathA(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE)) folders.programFilesFolder = programFiles;
  return folders;
}

std::vector<std::string> GetProgramFileCandidates(const ProgramFolders& folders, const std::string& fileName) {
  std::vector<std::string> candidates;
  if (!folders.moduleFolder.empty()) candidates.push_back(folders.moduleFolder + fileName);
  for (const std::string* folder :
       {&folders.appPath, &folders.productInstallLocation, &folders.bundleInstallLocation})
    if (!folder->empty()) candidates.push_back(*folder + "\\" + fileName);
  if (!folders.programFilesFolder.empty())
    candidates.push_back(folders.programFilesFolder + "\\" + Product::GetAppName() + "\\" + fileName);
  return candidates;
}

std::string FindProgramFile(const std::string& fileName) {
  for (const std::string& candidate : GetProgramFileCandidates(ReadProgramFolders(), fileName))
    if (Exists(candidate)) return candidate;
  return std::string();
}

std::string ChooseWorkingDirectory(const std::string& appPath, const std::string& installLocation,
                                   const std::string& programPath) {
  if (!appPath.empty()) return appPath;
  if (!installLocation.empty()) return installLocation;
  return GetDirectoryOfPath(programPath);
}

void RunShowProgram() {
  const std::string path = FindProgramFile(kShowProgramFileName);
  if (!Exists(path)) {
    g_Log.Print("The show program \"%s\" was not found where the product is installed\n", kShowProgramFileName);
    ShowError(g_LanguageTable.TranslateToWide("Can't find the main file! Please reinstall screensaver."));
    return;
  }
  const std::string folder =
      ChooseWorkingDirectory(ReadAppPath(), ReadInstallLocation(GetProductUninstallKey(), true), path);
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    const DWORD error = GetLastError();
    g_Log.Print("FAILED to start \"%s\": %lu\n", path.c_str(), error);
    const std::wstring format = g_LanguageTable.TranslateToWide(
        "Can't start the screensaver! Error code: %u. Please try to restart your computer.");
    wchar_t text[1024] = {};
    _snwprintf(text, 1023, format.c_str(), unsigned(error));
    ShowError(text);
    return;
  }
  g_Log.Print("Started \"%s\" in \"%s\"\n", path.c_str(), folder.c_str());
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
