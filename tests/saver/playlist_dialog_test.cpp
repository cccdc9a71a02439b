// The playlist dialog run for real: the stored list, adding files and list files through the system's
// file dialog as a user would, removing, and what OK leaves in the registry.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "Engine/Log.h"
#include "PlaylistDlg.h"
#include "PlaylistFiles.h"
#include "RedirectedRegistry.h"
#include "SaverResources.h"

using namespace dialog_driver;

namespace {

const std::string kProduct = "Software\\Kelvatry\\Quorvane 3D Screensaver";

std::string Folder() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, path);
  return path;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> ListItems(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_PLAYLIST_LIST);
  std::vector<std::string> items;
  const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[1024] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    items.push_back(WideToUtf8(text));
  }
  return items;
}

// Types a name into the open file dialog's file name box and confirms it, as the user would; a folder's
// name opens that folder.
void TypeIntoFileDialog(HWND fileDialog, const std::wstring& name) {
  HWND box = GetDlgItem(fileDialog, 0x47C);  // the file name combo box
  if (!box) box = GetDlgItem(fileDialog, 0x480);
  ASSERT_NE(box, nullptr);
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SendMessageW(fileDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(fileDialog, IDOK)));
}

void Select(HWND dialog, int index, bool selected) {
  LVITEMW item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendDlgItemMessageW(dialog, IDC_PLAYLIST_LIST, LVM_SETITEMSTATE, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

TEST(PlaylistDialog, AddsFilesAndListsThroughTheFileDialogAndSavesOnOK) {
  RedirectedRegistry registry;
  CreateDirectoryA("tracks", nullptr);
  const std::string tracks = Folder() + "\\tracks\\";
  for (const char* name : {"one.ogg", "two.mp3", "three.wav", "listed.ogg"}) WriteFile("tracks\\" + std::string(name), "x");
  WriteFile("tracks\\mix.M3U", "#EXTM3U\r\nlisted.ogg\r\nnot-here.ogg\r\n");
  // Stored with CR LF by some other tool; one entry's drive is away just now.
  registry.Set(kProduct, "PlayList", "#mine\r\nX:\\away\\song.ogg\r\n\r\n" + tracks + "one.ogg\r\n");

  CPlaylistDlg dialog("Quorvane 3D Screensaver");
  RunDriven(dialog, L"Playlist", [&](HWND d) {
    EXPECT_EQ(ListItems(d), (std::vector<std::string>{"X:\\away\\song.ogg", tracks + "one.ogg"}));
    ClickLater(d, IDC_PLAYLIST_ADD);
    HWND open = WaitForDialog(L"", d);
    ASSERT_NE(open, nullptr);
    // The file dialog runs on a thread of its own, in the single-threaded apartment the Shell needs.
    EXPECT_NE(GetWindowThreadProcessId(open, nullptr), GetWindowThreadProcessId(d, nullptr));
    TypeIntoFileDialog(open, Utf8ToWide(tracks));
    Sleep(300);
    TypeIntoFileDialog(open, L"\"two.mp3\" \"three.wav\"");
    for (int i = 0; i < 100 && IsWindow(open); ++i) Sleep(50);
    ClickLater(d, IDC_PLAYLIST_ADD);
    open = WaitForDialog(L"", d);
    ASSERT_NE(open, nullptr);
    TypeIntoFileDialog(open, Utf8ToWide(tracks + "mix.M3U"));
    for (int i = 0; i < 100 && IsWindow(open); ++i) Sleep(50);
    Sleep(200);
    std::vector<std::string> items = ListItems(d);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[4], tracks + "listed.ogg");  // the list's existing entry, resolved against its folder
    // Removing the two added tracks (items 2 and 3), then nothing selected removes nothing.
    for (int i = 0; i < 5; ++i) Select(d, i, i == 2 || i == 3);
    Click(d, IDC_PLAYLIST_REMOVE);
    for (int i = 0; i < 3; ++i) Select(d, i, false);
    Click(d, IDC_PLAYLIST_REMOVE);
    EXPECT_EQ(ListItems(d), (std::vector<std::string>{"X:\\away\\song.ogg", tracks + "one.ogg", tracks + "listed.ogg"}));
    ClickLater(d, IDOK);
  });
  EXPECT_EQ(registry.Get(kProduct, "PlayList"),
            "X:\\away\\song.ogg\n" + tracks + "one.ogg\n" + tracks + "listed.ogg\n");
}

TEST(PlaylistDialog, RefusesNamesTheCodePageCannotStoreAndKeepsAFailedSaveOnScreen) {
  RedirectedRegistry registry;
  registry.MakeVolatile("Software");  // the product key cannot be created
  CPlaylistDlg dialog("Quorvane 3D Screensaver");
  RunDriven(dialog, L"Playlist", [&](HWND d) {
    EXPECT_TRUE(ListItems(d).empty());
    std::thread add([&] { EXPECT_FALSE(dialog.AddChosenFile(L"C:\\Music\\\x4E2D\x6587.ogg")); });
    EXPECT_NE(AnswerMessageBox(L"Error!", d).find("cannot store"), std::string::npos);
    add.join();
    EXPECT_TRUE(ListItems(d).empty());
    ClickLater(d, IDOK);
    EXPECT_NE(AnswerMessageBox(L"Error!", d).find("could not be saved"), std::string::npos);
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(d));
    ClickLater(d, IDCANCEL);
  });
}

TEST(PlaylistDialog, KeepsStoredNamesTheCodePageCannotExpressAndNeverStoresAZeroByte) {
  RedirectedRegistry registry;
  CreateDirectoryA("zeros", nullptr);
  const std::string folder = Folder() + "\\zeros\\";
  for (const char* name : {"local.ogg", "later.ogg", "last.ogg"}) WriteFile("zeros\\" + std::string(name), "x");
  WriteFile("zeros\\cut.m3u", std::string("local.ogg\0junk\r\nlater.ogg\r\nlast.ogg\r\n", 37));
  // Stored in UTF-16 by a system whose code page had the characters: this one's cannot express them.
  const std::wstring foreign = L"C:\\Music\\\x4E2D\x6587.ogg";
  registry.SetWide(kProduct, "PlayList", foreign + L"\n");
  CPlaylistDlg dialog("Quorvane 3D Screensaver");
  RunDriven(dialog, L"Playlist", [&](HWND d) {
    EXPECT_EQ(ListItems(d), std::vector<std::string>{WideToUtf8(foreign)});
    std::thread add([&] { EXPECT_TRUE(dialog.AddChosenFile(Utf8ToWide(folder + "cut.m3u"))); });
    add.join();
    EXPECT_EQ(ListItems(d), (std::vector<std::string>{WideToUtf8(foreign), folder + "later.ogg", folder + "last.ogg"}));
    ClickLater(d, IDOK);
  });
  EXPECT_EQ(registry.GetWide(kProduct, "PlayList"),
            foreign + L"\n" + Utf8ToWide(folder + "later.ogg\n" + folder + "last.ogg\n"));
  // What the show reads through the ANSI functions: every entry, none cut short by a zero.
  EXPECT_EQ(ParseStoredPlaylist(registry.Get(kProduct, "PlayList")).size(), 3u);
}

TEST(PlaylistDialog, TellsOnceWhenTheProductKeyIsReadOnlyAtOKAndKeepsTheStoredList) {
  RedirectedRegistry registry;
  registry.Set(kProduct, "PlayList", "C:\\kept.ogg\n");
  registry.SetReadOnly(kProduct, true);
  CPlaylistDlg dialog("Quorvane 3D Screensaver");
  const size_t from = g_Log.GetText().size();
  RunDriven(dialog, L"Playlist", [&](HWND d) {
    EXPECT_EQ(ListItems(d), std::vector<std::string>{"C:\\kept.ogg"});
    Select(d, 0, true);
    Click(d, IDC_PLAYLIST_REMOVE);
    ClickLater(d, IDOK);
    EXPECT_NE(AnswerMessageBox(L"Error!", d).find("could not be saved"), std::string::npos);
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(d));
    ClickLater(d, IDCANCEL);
  });
  const std::string log = g_Log.GetText().substr(from);
  EXPECT_NE(log.find("FAILED to write the playlist to the registry\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("FAILED to write the playlist"), log.rfind("FAILED to write the playlist")) << log;
  registry.SetReadOnly(kProduct, false);
  EXPECT_EQ(registry.Get(kProduct, "PlayList"), "C:\\kept.ogg\n");
}
