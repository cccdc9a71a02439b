// Where the program log goes, as the maker's registry key decides, and opening it.
#pragma once

#include <string>

// True when the maker key's "DisableLogging" holds exactly the text "1".
bool IsLoggingDisabled();

// The log file of program `name`: the maker key's "LogsRootDir" (a backslash added when it lacks one)
// followed by `name` and ".log", or the system folder's when that value is missing or empty.
std::string GetProgramLogPath(const std::string& name);

// Opens g_Log on GetProgramLogPath(name) unless logging is disabled; when that file cannot be written, on
// the system folder's log file, whose first line then names the path that failed. False when no file was
// opened; everything logged is still kept in memory then.
bool OpenProgramLog(const std::string& name);
