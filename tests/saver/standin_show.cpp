// A stand-in for the show program in the screensaver module's run test: writes its command line and
// working folder to "standin.txt" beside itself, stays until "release.txt" appears there (or 30 s pass),
// and exits with code 7.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  char path[MAX_PATH] = {}, cwd[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  GetCurrentDirectoryA(MAX_PATH, cwd);
  std::string folder(path);
  folder.resize(folder.rfind('\\') + 1);
  if (FILE* f = fopen((folder + "standin.txt").c_str(), "w")) {
    fprintf(f, "command=%s\ncwd=%s\n", GetCommandLineA(), cwd);
    fclose(f);
  }
  for (int i = 0; i < 300; ++i) {
    if (GetFileAttributesA((folder + "release.txt").c_str()) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(100);
  }
  return 7;
}
