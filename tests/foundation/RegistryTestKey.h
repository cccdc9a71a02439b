// A registry key of the tests' own under HKEY_CURRENT_USER, named per test and deleted afterwards, so
// tests running in parallel in one Wine environment never share a key.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

class RegistryTestKey {
 public:
  RegistryTestKey() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::string("Software\\QuorvaneTests\\") + info->test_suite_name() + "." + info->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  }
  ~RegistryTestKey() { RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()); }

  // Stores raw data of any type under `name` in the key (or in its subkey `sub`).
  void SetRaw(const std::string& name, DWORD type, const std::string& data, const std::string& sub = "") const {
    HKEY key;
    std::string where = sub.empty() ? path : path + "\\" + sub;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, where.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             DWORD(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // The REG_SZ text stored under `name` (of the subkey `sub`), or "<none>".
  std::string GetText(const std::string& name, const std::string& sub = "") const {
    HKEY key;
    std::string where = sub.empty() ? path : path + "\\" + sub;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, where.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
    char data[8192];
    DWORD type = 0, size = sizeof data;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return "<none>";
    std::string text(data, size);
    if (!text.empty() && text.back() == '\0') text.pop_back();  // Wine appends a zero to REG_SZ data
    return text;
  }

  std::string path;
};
