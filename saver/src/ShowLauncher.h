// Running the screensaver: finding the show program where the product is installed, starting it and
// waiting until it ends.
#pragma once

#include <string>
#include <vector>

// The places the show program may be, in the order they are tried: the screensaver module's own folder,
// "AppPath", the product's and the bundle's "InstallLocation", and the product's folder under the
// program files folder. Folders that are unknown are left out. The current folder is never one of them:
// a program of that name planted there must not run as the screensaver.
struct ProgramFolders {
  std::string moduleFolder;           // with its trailing backslash
  std::string appPath;                // as stored
  std::string productInstallLocation;
  std::string bundleInstallLocation;
  std::string programFilesFolder;     // the system's program files folder, as stored
};
ProgramFolders ReadProgramFolders();
std::vector<std::string> GetProgramFileCandidates(const ProgramFolders& folders, const std::string& fileName);

// The first candidate of the file name that exists (file or folder), or an empty string.
std::string FindProgramFile(const std::string& fileName);

// The show program's working folder: "AppPath", else the product's "InstallLocation", else the folder of
// the program found.
std::string ChooseWorkingDirectory(const std::string& appPath, const std::string& installLocation,
                                   const std::string& programPath);

// The run mode: starts the show program with no arguments and waits without a time-out until it ends;
// tells the user when it is missing or cannot start.
void RunShowProgram();
