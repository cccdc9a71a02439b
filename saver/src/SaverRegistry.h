// The registry hives the module keeps its values in: the machine's (settings, playlist, install folder)
// and the user's (the autostart entry). Tests point them at keys of their own, so that the module's real
// key paths are used without touching the values the rest of the system reads.
#pragma once

#include <windows.h>

#include <string>

HKEY MachineHive();  // HKEY_LOCAL_MACHINE unless a test chose another key
HKEY UserHive();     // HKEY_CURRENT_USER unless a test chose another key

// Null for either gives back the system's own hive.
void UseRegistryHives(HKEY machine, HKEY user);

// A REG_SZ value as UTF-16, in the 64-bit view on 64-bit Windows: names the ANSI code page cannot express
// arrive whole (the ANSI functions give "?" for them). S_OK and an empty text for an empty value; E_FAIL
// when the key or the value is missing or not REG_SZ.
HRESULT ReadRegistryWideString(HKEY root, const std::string& subkey, const char* name, std::wstring& out);
// Writes the text as REG_SZ (creating the key); ANSI readers get it in their code page as before.
HRESULT WriteRegistryWideString(HKEY root, const std::string& subkey, const char* name, const std::wstring& text);
