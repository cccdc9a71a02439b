// The wallpaper's tray menu: its items, ids and order, and which are greyed or ticked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TrayMenu.h"

namespace {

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

}  // namespace
