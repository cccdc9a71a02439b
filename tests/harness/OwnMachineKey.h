// OwnMachineKey: the process's machine key mapped, for one googletest case, onto a fresh key of its own.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

// While it lives, HKEY_LOCAL_MACHINE of this process is a new key under HKEY_CURRENT_USER named after the
// running test, so the settings a case stores never meet another case's or the machine's.
class OwnMachineKey {
 public:
  OwnMachineKey() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Path = std::string("Software\\QuorvaneTests\\") + info->test_suite_name() + "." + info->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, m_Path.c_str());
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m_Path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_Machine,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_Machine), ERROR_SUCCESS);
  }
  ~OwnMachineKey() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(m_Machine);
    RegDeleteTreeA(HKEY_CURRENT_USER, m_Path.c_str());
  }
  OwnMachineKey(const OwnMachineKey&) = delete;
  OwnMachineKey& operator=(const OwnMachineKey&) = delete;

  HKEY Machine() const { return m_Machine; }
  // A value of the product key, stored as the screensaver module writes it (REG_SZ).
  void StoreProductValue(const std::string& name, const std::string& text) {
    EXPECT_EQ(RegSetKeyValueA(m_Machine, "Software\\Kelvatry\\Quorvane 3D Screensaver", name.c_str(), REG_SZ,
                              text.c_str(), DWORD(text.size() + 1)),
              ERROR_SUCCESS);
  }

 private:
  std::string m_Path;
  HKEY m_Machine = nullptr;
};
