// The module's registry hives.
#include "SaverRegistry.h"

#include <cstring>
#include <vector>

#include "Engine/Registry.h"

namespace {

// Reads and writes wide string values below a root key the caller passes, and holds the two
// replaceable roots. The roots are plain globals without a lock, and their handles are neither
// opened nor closed here, so a key given to UseRegistryHives must stay open while it is in use.
HKEY g_Machine = nullptr;
HKEY g_User = nullptr;

}  // namespace

HKEY MachineHive() { return g_Machine ? g_Machine : HKEY_LOCAL_MACHINE; }

HKEY UserHive() { return g_User ? g_User : HKEY_CURRENT_USER; }

void UseRegistryHives(HKEY machine, HKEY user) {
  g_Machine = machine;
  g_User = user;
}

namespace {

// Both functions add this flag, so a 32-bit process on 64-bit Windows writes and reads the same,
// unredirected key.
REGSAM View() { return IsWow64() ? KEY_WOW64_64KEY : 0; }

}  // namespace

HRESULT ReadRegistryWideString(HKEY root, const std::string& subkey, const char* name, std::wstring& out) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE | View(), &key) != ERROR_SUCCESS) return E_FAIL;
  const std::wstring wideName(name, name + strlen(name));  // the module's value names are plain ASCII
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size);
  // The extra unit covers an odd byte count: 5 bytes give 5 / 2 + 1 = 3 units, room for 6 bytes.
  // It also keeps data() usable for an empty value.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = size;
  if (rc == ERROR_SUCCESS && type == REG_SZ)
    rc = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return E_FAIL;
  // Taken by the size read, up to a terminator if there is one (stored data may lack it).
  if (got > size) got = size;
  const size_t units = got / sizeof(wchar_t);
  size_t length = 0;
  while (length < units && data[length]) ++length;
  out.assign(data.data(), length);
  return S_OK;
}

HRESULT WriteRegistryWideString(HKEY root, const std::string& subkey, const char* name, const std::wstring& text) {
  HKEY key;
  if (RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | View(), nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return E_FAIL;
  const std::wstring wideName(name, name + strlen(name));
  // The size is in bytes and includes the terminator: "abc" is stored as 8 bytes.
  const LONG rc = RegSetValueExW(key, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 DWORD((text.size() + 1) * sizeof(wchar_t)));
  if (rc == ERROR_SUCCESS) RegFlushKey(key);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}
