// Registry strings and the process's bitness: the calls both programs use for their settings.
#pragma once

#include <windows.h>

#include <string>

// True when this program runs as a 32-bit process on 64-bit Windows.
bool IsWow64();

// Reads the REG_SZ value `valueName` of `root`\`subkey` into `out`: S_OK, or E_FAIL when the key or value
// is missing, the value is not REG_SZ or a call fails. The text is taken by the stored length, up to its
// first zero character, whether or not the data carry a terminator. An empty value and every failure
// leave `out` as it was. With `use64BitView` a 32-bit process on 64-bit Windows reads the 64-bit view.
HRESULT ReadRegistryString(HKEY root, const std::string& subkey, const std::string& valueName, std::string& out,
                           bool use64BitView = true);

// Creates `root`\`subkey` when missing and stores `text` as a REG_SZ value without a terminating zero
// character (the data size is the text's length). S_OK, or E_FAIL.
HRESULT WriteRegistryString(HKEY root, const std::string& subkey, const std::string& valueName,
                            const std::string& text, bool use64BitView = true);

// The text of raw registry data: the bytes up to the first zero character or the end of `size` bytes.
std::string RegistryDataToString(const void* data, size_t size);
