// The settings the module stores for the show program: their defaults, the default graphics quality the
// hardware allows, and writing the settings tree to the product key.
#pragma once

#include <windows.h>

#include <string>

#include "Engine/Settings.h"

// 4 (high quality) when the pixel shaders are 3.0 or newer and the video memory is over 256 MiB, else 0.
int DefaultGraphicsQuality(DWORD pixelShaderVersion, unsigned long long videoMemoryBytes);

// Puts every setting of the module with its default into the tree, in the order the show program
// documents them; the quality defaults follow from the device's pixel shader version and the video memory.
void DeclareDefaultSettings(Settings& settings, DWORD pixelShaderVersion, unsigned long long videoMemoryBytes);

// Writes the tree under `root`\`subkey` (subtrees as subkeys, "<kind>: <value>" texts); true when every
// value was written.
bool SaveSettingsTreeToRegistry(const Settings& settings, HKEY root, const std::string& subkey);

// The settings' place: HKEY_LOCAL_MACHINE and the product key. Loading reads a stored name that differs
// only in letter case from one the module writes into the module's spelling.
bool LoadProductSettings(Settings& settings);
bool SaveProductSettings(const Settings& settings);
