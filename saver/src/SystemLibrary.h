// Loading the system's own DLLs by name from the system folder only, never from the current folder or
// the search path, where a planted copy could be picked up.
#pragma once

#include <windows.h>

HMODULE LoadSystemLibrary(const char* name);
