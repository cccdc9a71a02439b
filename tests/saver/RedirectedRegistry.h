// Points the module's machine and user hives (SaverRegistry.h) at fresh keys of the test's own, so the
// module's code reads and writes its real key paths without touching the shared Wine prefix's values.
// (Overriding the process's predefined keys would do it too, but Wine's own display and Direct3D set-up
// read the machine hive, and Direct3D could then not be created.)
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "SaverRegistry.h"

class RedirectedRegistry {
 public:
  RedirectedRegistry() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Path = std::string("Software\\QuorvaneTests\\Saver.") + info->test_suite_name() + "." + info->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, m_Path.c_str());
    m_Machine = Create(m_Path + "\\Machine");
    m_User = Create(m_Path + "\\User");
    UseRegistryHives(m_Machine, m_User);
  }
  ~RedirectedRegistry() {
    UseRegistryHives(nullptr, nullptr);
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
    LONG rc = RegCreateKeyExA(user ? m_User : m_Machine, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (rc == ERROR_CHILD_MUST_BE_VOLATILE)  // below a key MakeVolatile made
      rc = RegCreateKeyExA(user ? m_User : m_Machine, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &k, nullptr);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), DWORD(text.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // The same as UTF-16, for names the ANSI code page cannot express.
  std::wstring GetWide(const std::string& key, const std::string& name) const {
    wchar_t data[4096] = {};
    DWORD type = 0, size = sizeof data - sizeof(wchar_t);
    if (RegGetValueW(m_Machine, std::wstring(key.begin(), key.end()).c_str(), std::wstring(name.begin(), name.end()).c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return L"<none>";
    return data;
  }
  void SetWide(const std::string& key, const std::string& name, const std::wstring& text) const {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(m_Machine, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, std::wstring(name.begin(), name.end()).c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // Lets everyone only read the key (it must exist) or, with `readOnly` false, do everything again, as
  // an administrator's permissions would.
  void SetReadOnly(const std::string& key, bool readOnly) const {
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(m_Machine, key.c_str(), 0, WRITE_DAC | READ_CONTROL, &k), ERROR_SUCCESS);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    BYTE aclBuffer[256];
    PACL acl = reinterpret_cast<PACL>(aclBuffer);
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, readOnly ? KEY_READ : KEY_ALL_ACCESS, everyone));
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
    FreeSid(everyone);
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
