// Registry strings, the WOW64 check and the program log's registry-chosen place, under Wine's registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Engine/Log.h"
#include "Engine/Product.h"
#include "Engine/ProgramLog.h"
#include "Engine/Registry.h"
#include "RegistryTestKey.h"

namespace {

// WOW64 is the layer that runs 32-bit programs on 64-bit Windows, so the answer depends on this
// program's build and the system under it, not on a stored value.
TEST(Registry, ThisProgramIsNoWow64Process) { EXPECT_FALSE(IsWow64()); }

TEST(Registry, ReadsEveryKindOfStoredValue) {
  RegistryTestKey key;
  const std::string longText(5000, 'q');
  struct Case {
    const char* name;
    DWORD type;
    std::string data;  // stored bytes, exactly as given (no terminator unless listed)
    HRESULT result;
    const char* expected;  // what `out` holds afterwards; it starts as "before"
  } cases[] = {
      {"Plain", REG_SZ, std::string("Hello\0", 6), S_OK, "Hello"},
      {"NoTerminator", REG_SZ, "Hello", S_OK, "Hello"},
      {"InnerZero", REG_SZ, std::string("abc\0def", 7), S_OK, "abc"},
      {"Empty", REG_SZ, "", S_OK, "before"},
      {"OnlyZero", REG_SZ, std::string("\0", 1), S_OK, "before"},
      {"Dword", REG_DWORD, std::string("\x01\x00\x00\x00", 4), E_FAIL, "before"},
      {"Expand", REG_EXPAND_SZ, std::string("%TEMP%\0", 7), E_FAIL, "before"},
      {"Binary", REG_BINARY, "bytes", E_FAIL, "before"},
  };
  // The lengths given to std::string matter: "Hello\0" with 6 keeps its zero, while the bare
  // literal would stop before it and store the same five bytes as NoTerminator.
  for (const Case& c : cases) key.SetRaw(c.name, c.type, c.data);
  for (const Case& c : cases) {
    // Refilled for each case, so a text left alone shows: Empty and OnlyZero return S_OK yet keep
    // "before", so S_OK alone does not mean a text was read.
    std::string out = "before";
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path, c.name, out, true), c.result) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }

  // The reader has to cope with 5000 bytes and no terminator: a small fixed buffer would cut or
  // refuse them.
  key.SetRaw("Long", REG_SZ, longText);
  std::string out;
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path, "Long", out, false), S_OK);
  EXPECT_EQ(out, longText);

  out = "before";
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path, "Missing", out, true), E_FAIL);
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path + "\\NoSuchKey", "Plain", out, true), E_FAIL);
  EXPECT_EQ(out, "before");
}

TEST(Registry, WritesTextWithoutTerminatorAndReadsItBack) {
  RegistryTestKey key;
  // The long text goes first, so the one-byte texts must replace all 30 bytes of it. "1" goes last
  // because the raw read below expects a single byte and offers room for 16.
  const char* texts[] = {"C:\\Music\\a.mp3\nC:\\Music\\b.ogg\n", "x", "1"};
  for (const char* text : texts) {
    // Nothing in this test creates Created or Deeper, so the write has to make both levels of the
    // key.
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, key.path + "\\Created\\Deeper", "PlayList", text), S_OK);
    std::string out;
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path + "\\Created\\Deeper", "PlayList", out), S_OK);
    EXPECT_EQ(out, text);
  }

  // The stored data are the text's bytes alone: a raw read gives the text (Wine adds one zero on reading).
  HKEY raw;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (key.path + "\\Created\\Deeper").c_str(), 0, KEY_READ, &raw),
            ERROR_SUCCESS);
  char data[16] = {};
  DWORD size = sizeof data, type = 0;
  ASSERT_EQ(RegQueryValueExA(raw, "PlayList", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  RegCloseKey(raw);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_TRUE(size == 1 || (size == 2 && data[1] == '\0')) << size;

  // An empty text stores an empty value, which reads as "leave the text alone".
  ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, key.path, "Empty", ""), S_OK);
  std::string out = "kept";
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key.path, "Empty", out), S_OK);
  EXPECT_EQ(out, "kept");
}

// No zero follows "abc" in the first array, so the length 3 alone keeps X and Y out. In the second
// a zero comes before the length runs out, and the text ends there, at "a".
TEST(Registry, DataAreTakenByLengthNotByTerminator) {
  const char bytes[] = {'a', 'b', 'c', 'X', 'Y'};
  EXPECT_EQ(RegistryDataToString(bytes, 3), "abc");
  const char withZero[] = {'a', '\0', 'c'};
  EXPECT_EQ(RegistryDataToString(withZero, 3), "a");
  EXPECT_EQ(RegistryDataToString(bytes, 0), "");
}

// One test for every case, since they share the maker key's two values.
TEST(ProgramLog, FollowsTheMakerKeysLoggingValues) {
  const std::string maker = Product::GetMakerKey();
  EXPECT_EQ(maker, "Software\\Kelvatry");
  EXPECT_EQ(std::string(Product::GetProductKey()), "Software\\Kelvatry\\Quorvane 3D Screensaver");
  // A failed ASSERT_EQ returns from this lambda alone, so the test would go on with the old value
  // in place.
  auto setValue = [&](const char* name, const char* text) {
    ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, maker, name, text), S_OK);
  };
  auto removeValue = [&](const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, maker.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, name);
      RegCloseKey(key);
    }
  };

  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  removeValue("DisableLogging");
  removeValue("LogsRootDir");
  EXPECT_FALSE(IsLoggingDisabled());
  EXPECT_EQ(GetProgramLogPath("Quorvane"), std::string(system) + "\\Quorvane.log");

  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, cwd);
  CreateDirectoryA("logs", nullptr);
  const std::string folder = std::string(cwd) + "\\logs";
  // Logging is off at exactly "1"; "1 ", "0", "yes" and no value leave it on. A root that already
  // ends in a backslash gets no second one.
  struct Case {
    const char* disable;  // null: no value
    std::string root;
    bool opened;
    std::string path;
  } cases[] = {
      {"1", folder, false, ""},
      {"0", folder, true, folder + "\\Quorvane.log"},
      {"1 ", folder + "\\", true, folder + "\\Quorvane.log"},
      {"yes", folder, true, folder + "\\Quorvane.log"},
      {nullptr, folder, true, folder + "\\Quorvane.log"},
  };
  for (const Case& c : cases) {
    removeValue("DisableLogging");
    if (c.disable) setValue("DisableLogging", c.disable);
    setValue("LogsRootDir", c.root.c_str());
    // Windows does not normally delete a file that is still open, so the log is closed first. The
    // old file must go so that finding it later proves this case created it.
    g_Log.Close();
    remove((folder + "\\Quorvane.log").c_str());
    EXPECT_EQ(OpenProgramLog("Quorvane"), c.opened) << (c.disable ? c.disable : "(none)");
    if (c.opened) {
      EXPECT_EQ(g_Log.GetFileName(), c.path);
      g_Log.Print("opened\n");
      EXPECT_NE(GetFileAttributesA(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
  g_Log.Close();

  // An empty value leaves the reader's text untouched, so the path falls back to the system folder
  // as if the value were absent.
  setValue("LogsRootDir", "");
  EXPECT_EQ(GetProgramLogPath("Quorvane"), std::string(system) + "\\Quorvane.log");
  // These values sit in a machine-wide key rather than in a RegistryTestKey, so left behind they
  // would steer later runs.
  removeValue("DisableLogging");
  removeValue("LogsRootDir");
}

}  // namespace
