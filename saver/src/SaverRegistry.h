// The registry hives the module keeps its values in: the machine's (settings, playlist, install folder)
// and the user's (the autostart entry). Tests point them at keys of their own, so that the module's real
// key paths are used without touching the values the rest of the system reads.
#pragma once

#include <windows.h>

HKEY MachineHive();  // HKEY_LOCAL_MACHINE unless a test chose another key
HKEY UserHive();     // HKEY_CURRENT_USER unless a test chose another key

// Null for either gives back the system's own hive.
void UseRegistryHives(HKEY machine, HKEY user);
