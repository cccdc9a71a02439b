// Points this process's HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER at fresh keys of the test's own, so the
// module's code reads and writes its real key paths without touching the shared Wine prefix's values.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

class RedirectedRegistry {
 public:
  RedirectedRegistry() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Path = std::string("Software\\QuorvaneTests\\Saver.") + info->test_suite_name() + "." + info->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, m_Path.c_str());
    m_Machine = Create(m_Path + "\\Machine");
    m_User = Create(m_Path + "\\User");
    EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_Machine), ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, m_User), ERROR_SUCCESS);
  }
  ~RedirectedRegistry() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(m_Machine);
    RegCloseKey(m_User);
    RegDeleteTreeA(HKEY_CURRENT_USER, m_Path.c_str());
  }

  // REG_SZ text of a value under the redirected hive (`user` for HKEY_CURRENT_USER), or "<none>".
  std::string Get(const std::string& key, const std::string& name, bool user = false) const {
    char data[8192];
    DWORD type = 0, size = sizeof data;
    if (RegGetValueA(user ? m_User : m_Machine, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data,
                     &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return "<none>";
    std::string text(data, size);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }
  void Set(const std::string& key, const std::string& name, const std::string& text, bool user = false) const {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(user ? m_User : m_Machine, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), DWORD(text.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // Makes a key volatile (it must not exist yet): non-volatile keys cannot be created below it, which is
  // how a test makes the module's registry writes fail.
  void MakeVolatile(const std::string& key, bool user = false) const {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(user ? m_User : m_Machine, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }

 private:
  static HKEY Create(const std::string& path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  std::string m_Path;
  HKEY m_Machine = nullptr;
  HKEY m_User = nullptr;
};
