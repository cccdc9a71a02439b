// The wallpaper's notification-area menu: its commands and the items as the menu shows them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum TrayCommand : UINT {
  kTrayExit = 1001,
  kTrayStart = 1002,
  kTrayStop = 1003,
  kTraySettings = 1004,
  kTrayAutostart = 1006,
  kTrayRestart = 1007,
  kTraySounds = 1008,
  kTrayMusic = 1009,
};

// The notification icon's callback message.
constexpr UINT kTrayCallbackMessage = WM_USER + 1000;

struct TrayMenuItem {
  UINT id;  // 0: a separator
  std::string text;
  bool grayed;
  bool checked;
  std::wstring label = std::wstring();  // what the menu shows (the translated text); empty: the text
};

// The menu's items in order, texts untranslated: Start (greyed while rendering), Stop (greyed while
// not), Restart, Enable sounds, Enable music (ticked by their settings), Settings..., Run at Windows
// startup (ticked with the autostart entry), Exit, with separators between the groups.
std::vector<TrayMenuItem> BuildTrayMenu(bool rendering, bool soundsOn, bool musicOn, bool autostart);

// The popup menu of the items, built from their UTF-16 labels (null when no menu can be made).
HMENU CreateTrayPopupMenu(const std::vector<TrayMenuItem>& items);
