// Loading the system's own DLLs by name from the system folder only, never from the current folder or
// the search path, where a planted copy could be picked up; and the process's search for DLLs by name.
#pragma once

#include <windows.h>

HMODULE LoadSystemLibrary(const char* name);

// The signature of kernel32's SetDefaultDllDirectories.
typedef BOOL(WINAPI* SetDefaultDllDirectoriesFunction)(DWORD);
// Makes DLLs loaded by name come from the module's own folder or the system folder only. The function is
// looked up at run time: Windows 7 without update KB2533623 lacks it, and a module importing it would
// not load there at all; such a system still gets the current folder taken out of the search.
bool RestrictDllSearch();
// The same with the function given (null: the system lacks it).
bool RestrictDllSearchWith(SetDefaultDllDirectoriesFunction setDefaultDllDirectories);
