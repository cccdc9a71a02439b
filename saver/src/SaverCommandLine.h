// The screensaver module's command line: which action the control panel (or the user) asks for.
#pragma once

#include <windows.h>

enum SaverMode {
  kSaverSettings = 0,
  kSaverPreview = 1,
  kSaverRun = 2,
  kSaverExit = 3,
  kSaverPasswordChange = 4,
};

struct SaverCommandLine {
  SaverMode mode;
  HWND window;  // the window a number after the switch names; null when none
};

// Skips the program token, then the first "/" or "-" introduces a one-letter switch in either case:
// none or "c" settings, "p" preview, "a" password change (each with the number that may follow, in any
// of the forms "/p 1234", "/p:1234", "/p1234"), "t" exit, anything else run.
SaverCommandLine ParseSaverCommandLine(const char* commandLine);
