// The wallpaper's tray menu: its items, ids and order, which are greyed or ticked, and the menu as the
// user sees it: its texts in the user's language as UTF-16, and the autostart tick as the registry holds
// it when the menu opens.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../shell/ShellDoubles.h"
#include "Engine/ShellTranslation.h"
#include "Engine/TrayMenu.h"
#include "LanguageTableTranslator.h"

namespace {

// The show program's translator: its own localisation table, block "Screensaver".
// The show program's own translator, installed for the test's lifetime.
class TableTranslator : public LanguageTableTranslator {
 public:
  TableTranslator() { SetShellTranslator(this); }
  ~TableTranslator() override { SetShellTranslator(nullptr); }
};

// The machine and user keys of the process mapped onto fresh keys of the test's own.
class OwnRegistry {
 public:
  OwnRegistry() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Path = std::string("Software\\QuorvaneTests\\") + info->test_suite_name() + "." + info->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, m_Path.c_str());
    RegCreateKeyExA(HKEY_CURRENT_USER, (m_Path + "\\Machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &m_Machine, nullptr);
    RegCreateKeyExA(HKEY_CURRENT_USER, (m_Path + "\\User").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_User,
                    nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_Machine);
    RegOverridePredefKey(HKEY_CURRENT_USER, m_User);
  }
  ~OwnRegistry() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(m_Machine);
    RegCloseKey(m_User);
    RegDeleteTreeA(HKEY_CURRENT_USER, m_Path.c_str());
  }
  void Set(HKEY hive, const char* key, const char* name, const std::string& text) {
    RegSetKeyValueA(hive == HKEY_CURRENT_USER ? m_User : m_Machine, key, name, REG_SZ, text.c_str(),
                    DWORD(text.size() + 1));
  }
  void Delete(HKEY hive, const char* key, const char* name) {
    RegDeleteKeyValueA(hive == HKEY_CURRENT_USER ? m_User : m_Machine, key, name);
  }

 private:
  std::string m_Path;
  HKEY m_Machine = nullptr, m_User = nullptr;
};

const char kProductKey[] = "Software\\Kelvatry\\Quorvane 3D Screensaver";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The menu's text of an item, as the system gives it back in UTF-16.
std::wstring MenuText(HMENU menu, UINT id) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, id, text, 128, MF_BYCOMMAND);
  return text;
}

bool MenuTicked(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

TEST(TrayMenu, ItemsComeInTheirOrderWithSeparatorsBetweenTheGroups) {
  const std::vector<TrayMenuItem> menu = BuildTrayMenu(true, false, false, false);
  std::vector<UINT> ids;
  std::vector<std::string> texts;
  for (const TrayMenuItem& item : menu) {
    ids.push_back(item.id);
    texts.push_back(item.text);
  }
  EXPECT_EQ(ids, (std::vector<UINT>{1002, 1003, 0, 1007, 0, 1008, 1009, 0, 1004, 0, 1006, 0, 1001}));
  EXPECT_EQ(texts, (std::vector<std::string>{"Start", "Stop", "", "Restart", "", "Enable sounds", "Enable music", "",
                                             "Settings...", "", "Run at Windows startup", "", "Exit"}));
}

TEST(TrayMenu, StartAndStopAreGreyedByTheStateAndTheSwitchesTickedByTheirSettings) {
  struct Case {
    bool rendering, sounds, music, autostart;
  } cases[] = {{true, false, false, false}, {false, true, false, true}, {false, false, true, false},
               {true, true, true, true}};
  for (const Case& c : cases) {
    for (const TrayMenuItem& item : BuildTrayMenu(c.rendering, c.sounds, c.music, c.autostart)) {
      const bool grayed = (item.id == 1002 && c.rendering) || (item.id == 1003 && !c.rendering);
      const bool checked = (item.id == 1008 && c.sounds) || (item.id == 1009 && c.music) ||
                           (item.id == 1006 && c.autostart);
      EXPECT_EQ(item.grayed, grayed) << item.text;
      EXPECT_EQ(item.checked, checked) << item.text;
    }
  }
}

TEST(TrayMenuShown, TheTextsAreTheUsersLanguageInUtf16) {
  OwnRegistry registry;
  registry.Set(HKEY_LOCAL_MACHINE, kProductKey, "Language", "3: ru");
  TableTranslator translator;
  TestShell shell("/w");
  shell.SetProductNames("Quorvane", "quorvane", "1.2");
  HMENU menu = CreateTrayPopupMenu(shell.CurrentTrayMenu());
  ASSERT_NE(menu, nullptr);
  const struct {
    UINT id;
    const wchar_t* text;
  } expected[] = {{1002, L"\u0417\u0430\u043f\u0443\u0441\u0442\u0438\u0442\u044c"},  // Zapustit'
                  {1001, L"\u0412\u044b\u0445\u043e\u0434"},                                // Vykhod
                  {1006, L"\u0417\u0430\u043f\u0443\u0441\u043a\u0430\u0442\u044c \u0432\u043c\u0435\u0441\u0442\u0435 "
                         L"\u0441 Windows"}};
  for (const auto& item : expected) EXPECT_EQ(MenuText(menu, item.id), item.text) << item.id;
  EXPECT_EQ(GetMenuItemCount(menu), 13);
  DestroyMenu(menu);
}

// The settings dialog opened from the tray writes the autostart entry itself: the next menu shows it.
TEST(TrayMenuShown, TheAutostartTickIsTheEntryAsTheMenuOpens) {
  OwnRegistry registry;
  TestShell shell("/w");
  shell.SetProductNames("Quorvane", "quorvane", "1.2");
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  for (bool set : {false, true, false}) {
    if (set)
      registry.Set(HKEY_CURRENT_USER, kRunKey, "KelvatryAnimatedWallpaper", "\"" + std::string(module) + "\" /w");
    else
      registry.Delete(HKEY_CURRENT_USER, kRunKey, "KelvatryAnimatedWallpaper");
    HMENU menu = CreateTrayPopupMenu(shell.CurrentTrayMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTicked(menu, 1006), set);
    EXPECT_EQ(MenuText(menu, 1006), L"Run at Windows startup");
    DestroyMenu(menu);
  }
}

}  // namespace
