// Registry strings and the WOW64 check.
#include "Engine/Registry.h"

#include <cstring>
#include <vector>

namespace {

// The extra access right that selects the 64-bit registry view for a 32-bit process on 64-bit Windows.
REGSAM ViewFlag(bool use64BitView) { return (use64BitView && IsWow64()) ? KEY_WOW64_64KEY : 0; }

}  // namespace

bool IsWow64() {
  HMODULE kernel = GetModuleHandleA("kernel32");
  if (!kernel) return false;
  if (!GetProcAddress(kernel, "GetNativeSystemInfo")) return false;
  typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
  auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  if (!isWow64Process) return false;
  BOOL wow64 = FALSE;
  if (!isWow64Process(GetCurrentProcess(), &wow64)) return false;
  return wow64 != FALSE;
}

std::string RegistryDataToString(const void* data, size_t size) {
  const char* text = static_cast<const char*>(data);
  const void* zero = memchr(text, 0, size);
  return std::string(text, zero ? static_cast<const char*>(zero) - text : size);
}

HRESULT ReadRegistryString(HKEY root, const std::string& subkey, const std::string& valueName, std::string& out,
                           bool use64BitView) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | ViewFlag(use64BitView), &key) != ERROR_SUCCESS)
    return E_FAIL;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    RegCloseKey(key);
    return E_FAIL;
  }
  // Stored data may lack the terminator: the text is taken by the size the second query reports,
  // never by looking for a zero beyond it.
  std::vector<BYTE> data(size_t(size) + 1, 0);
  DWORD got = size;
  LONG rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, data.data(), &got);
  if (rc != ERROR_SUCCESS || type != REG_SZ) {
    RegCloseKey(key);
    return E_FAIL;
  }
  if (RegCloseKey(key) != ERROR_SUCCESS) return E_FAIL;
  if (got > size) got = size;
  // An empty value leaves `out` alone. Wine hands an empty REG_SZ out as one zero byte, so the test is on
  // the text, not on the size.
  std::string text = RegistryDataToString(data.data(), got);
  if (!text.empty()) out = text;
  return S_OK;
}

HRESULT WriteRegistryString(HKEY root, const std::string& subkey, const std::string& valueName,
                            const std::string& text, bool use64BitView) {
  HKEY key;
  char emptyClass[] = "";
  if (RegCreateKeyExA(root, subkey.c_str(), 0, emptyClass, 0, KEY_SET_VALUE | ViewFlag(use64BitView), nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return E_FAIL;
  LONG rc = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           DWORD(text.size()));
  if (rc != ERROR_SUCCESS) {
    RegCloseKey(key);
    return E_FAIL;
  }
  RegFlushKey(key);
  RegCloseKey(key);
  return S_OK;
}
