// The settings dialog run for real, driven as a user would: what it shows for stored settings, how its
// controls act on each other, what OK and Cancel leave in the registry, and failed registry writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>

#include "DialogDriver.h"
#include "Engine/Log.h"
#include "LanguageTable.h"
#include "RedirectedRegistry.h"
#include "SaverResources.h"
#include "SettingsDlg.h"

using namespace dialog_driver;

namespace {

const std::string kProduct = "Software\\Kelvatry\\Quorvane 3D Screensaver";
const std::string kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kEnglishCaption = L"Quorvane 3D Screensaver 1.2 Settings";

// A settings dialog whose analytics event is only counted: the real one writes the shared machine's
// client id and session count (its hits are tested end to end in an environment of their own).
class TestSettingsDlg : public CSettingsDlg {
 public:
  TestSettingsDlg() {
    SetAnalyticsEvent([this](const std::vector<MonitorEntry>& monitors) {
      ++events;
      listed = monitors.size();
    });
  }
  int events = 0;
  size_t listed = 0;
};

}  // namespace

TEST(SettingsDialog, ShowsStoredSettingsInTheStoredLanguageAndSavesTheUsersChanges) {
  RedirectedRegistry registry;
  const struct {
    const char *name, *text;
  } stored[] = {{"GraphicsQuality", "2: 0"}, {"AntialisingLevel", "2: 3"}, {"MusicVolumePercentage", "2: 0"},
                {"SoundsVolumePercentage", "2: 100"}, {"CameraSpeed", "2: 7"}, {"DisableMusic", "2: 1"},
                {"UsePlaylist", "2: 1"}, {"LookAround", "2: 0"}, {"DisableOnMouseActivate", "2: 0"},
                {"Language", "3: de"}, {"CurMonitor", "2: 5"}, {"PlayList", "kept as it is\n"}};
  for (const auto& s : stored) registry.Set(kProduct, s.name, s.text);
  TestSettingsDlg dialog;
  const INT_PTR result = RunDriven(dialog, L"Quorvane 3D Screensaver 1.2 \x2013 Einstellungen", [&](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_HIGH_QUALITY), "Hohe Grafikqualität");
    EXPECT_FALSE(Checked(d, IDC_HIGH_QUALITY));
    // High quality off: the antialiasing level is held back and its controls are off.
    EXPECT_EQ(TrackbarPosition(d, IDC_ANTIALIASING), 0);
    EXPECT_EQ(ItemText(d, IDC_ANTIALIASING_LABEL), "Aus");
    EXPECT_FALSE(Enabled(d, IDC_ANTIALIASING));
    EXPECT_EQ(TrackbarPosition(d, IDC_CAMERA_SPEED), 4);  // a stored 7 puts the thumb at the end ...
    EXPECT_EQ(ItemText(d, IDC_CAMERA_SPEED_LABEL), "1x");  // ... and the label follows the value
    EXPECT_EQ(ItemText(d, IDC_MUSIC_LABEL), "Aus");
    EXPECT_EQ(ItemText(d, IDC_SOUNDS_LABEL), "100%");
    EXPECT_FALSE(Checked(d, IDC_MUSIC));
    for (int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_PLAY_MY_MUSIC, IDC_EDIT_PLAYLIST}) EXPECT_FALSE(Enabled(d, id));
    EXPECT_TRUE(Checked(d, IDC_EXIT_ON_MOUSE_MOVE));
    EXPECT_EQ(ComboSelection(d, IDC_LANGUAGE_COMBO), 1);
    EXPECT_EQ(ComboSelection(d, IDC_MONITOR_COMBO), 0);  // a stored monitor beyond the list becomes the first
    EXPECT_FALSE(Enabled(d, IDC_MONITOR_COMBO));          // one monitor: nothing to choose

    Click(d, IDC_HIGH_QUALITY);  // restores the stored level
    EXPECT_EQ(TrackbarPosition(d, IDC_ANTIALIASING), 3);
    EXPECT_EQ(ItemText(d, IDC_ANTIALIASING_LABEL), "8x");
    EXPECT_TRUE(Enabled(d, IDC_ANTIALIASING));
    Click(d, IDC_MUSIC);
    for (int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_PLAY_MY_MUSIC, IDC_EDIT_PLAYLIST}) EXPECT_TRUE(Enabled(d, id));
    Click(d, IDC_PLAY_MY_MUSIC);
    EXPECT_FALSE(Enabled(d, IDC_EDIT_PLAYLIST));
    Click(d, IDC_LOOK_AROUND);  // looking around: the mouse must not end the show
    EXPECT_FALSE(Checked(d, IDC_EXIT_ON_MOUSE_MOVE));
    EXPECT_FALSE(Enabled(d, IDC_EXIT_ON_MOUSE_MOVE));
    Slide(d, IDC_SOUNDS_VOLUME, 30);
    EXPECT_EQ(ItemText(d, IDC_SOUNDS_LABEL), "30%");
    Slide(d, IDC_CAMERA_SPEED, 0);
    EXPECT_EQ(ItemText(d, IDC_CAMERA_SPEED_LABEL), "0.5x");
    Click(d, IDC_SOUNDS);
    EXPECT_FALSE(Enabled(d, IDC_SOUNDS_VOLUME));
    Choose(d, IDC_LANGUAGE_COMBO, 2);
    EXPECT_EQ(ItemText(d, IDC_HIGH_QUALITY), "Hohe Grafikqualität");  // the new language shows next time
    ClickLater(d, IDOK);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dialog.events, 1);  // once, with the one monitor Wine has
  EXPECT_EQ(dialog.listed, 1u);
  std::string log = g_Log.GetText();
  EXPECT_EQ(log.find("No adapter"), std::string::npos) << log;
  const struct {
    const char *name, *text;
  } saved[] = {{"GraphicsQuality", "2: 4"}, {"AntialisingLevel", "2: 3"}, {"DisableMusic", "2: 0"},
               {"UsePlaylist", "2: 0"}, {"LookAround", "2: 1"}, {"DisableOnMouseActivate", "2: 1"},
               {"SoundsVolumePercentage", "2: 30"}, {"DisableSound", "2: 1"}, {"CameraSpeed", "2: 0"},
               {"Language", "3: fr"}, {"CurMonitor", "2: 0"}, {"ShowBlackScreens", "2: 1"},
               {"PlayList", "kept as it is\n"}};
  for (const auto& s : saved) EXPECT_EQ(registry.Get(kProduct, s.name), s.text) << s.name;
}

TEST(SettingsDialog, SavesTheUsersChoiceOverAStoredNameInAnotherLetterCase) {
  RedirectedRegistry registry;
  // Written by hand or by another tool: the registry keeps these spellings, and reads them for any case.
  registry.Set(kProduct, "language", "3: de");
  registry.Set(kProduct, "curmonitor", "2: 5");
  registry.Set(kProduct, "USEPLAYLIST", "2: 1");
  registry.Set(kProduct, "cameraspeed", "2: 1");
  TestSettingsDlg dialog;
  RunDriven(dialog, L"Quorvane 3D Screensaver 1.2 \x2013 Einstellungen", [&](HWND d) {
    EXPECT_TRUE(Checked(d, IDC_PLAY_MY_MUSIC));
    EXPECT_EQ(TrackbarPosition(d, IDC_CAMERA_SPEED), 1);
    Choose(d, IDC_LANGUAGE_COMBO, 2);
    Click(d, IDC_PLAY_MY_MUSIC);
    Slide(d, IDC_CAMERA_SPEED, 3);
    ClickLater(d, IDOK);
  });
  EXPECT_EQ(registry.Get(kProduct, "Language"), "3: fr");
  EXPECT_EQ(registry.Get(kProduct, "CurMonitor"), "2: 0");
  EXPECT_EQ(registry.Get(kProduct, "UsePlaylist"), "2: 0");
  EXPECT_EQ(registry.Get(kProduct, "CameraSpeed"), "2: 3");
  // Whatever the module writes, its tree holds each name once: two spellings would be written one after
  // the other into the same registry value.
  const auto& values = dialog.GetSettings().GetValues();
  for (auto a = values.begin(); a != values.end(); ++a)
    for (auto b = std::next(a); b != values.end(); ++b)
      EXPECT_NE(_stricmp(a->first.c_str(), b->first.c_str()), 0) << a->first << " and " << b->first;
}

TEST(SettingsDialog, CancelKeepsTheStoredSettingsButNotTheAutostartChange) {
  RedirectedRegistry registry;
  registry.Set(kProduct, "AppPath", "C:\\Quorvane");
  registry.Set(kProduct, "Language", "3: DE");  // not a language the dialog knows: English, saved as such
  registry.Set(kProduct, "CameraSpeed", "2: 1");
  TestSettingsDlg dialog;
  RunDriven(dialog, kEnglishCaption, [&](HWND d) {
    EXPECT_EQ(ComboSelection(d, IDC_LANGUAGE_COMBO), 0);
    EXPECT_FALSE(Checked(d, IDC_AUTOSTART_WALLPAPER));
    Click(d, IDC_AUTOSTART_WALLPAPER);
    EXPECT_TRUE(Checked(d, IDC_AUTOSTART_WALLPAPER));
    Slide(d, IDC_CAMERA_SPEED, 3);
    ClickLater(d, IDCANCEL);
  });
  EXPECT_EQ(registry.Get(kRun, "KelvatryAnimatedWallpaper", true), "\"C:\\Quorvane\\quorshow.exe\" /w");
  EXPECT_EQ(registry.Get(kProduct, "CameraSpeed"), "2: 1");
  EXPECT_EQ(registry.Get(kProduct, "Language"), "3: DE");

  TestSettingsDlg again;
  RunDriven(again, kEnglishCaption, [&](HWND d) {
    EXPECT_TRUE(Checked(d, IDC_AUTOSTART_WALLPAPER));
    Click(d, IDC_AUTOSTART_WALLPAPER);
    ClickLater(d, IDOK);
  });
  EXPECT_EQ(registry.Get(kRun, "KelvatryAnimatedWallpaper", true), "");  // switched off: the value stays, empty
  EXPECT_EQ(registry.Get(kProduct, "Language"), "3: en");                // what the dialog showed
}

TEST(SettingsDialog, TellsOfFailedRegistryWritesAndKeepsTheRealState) {
  RedirectedRegistry registry;
  // Non-volatile keys cannot be made below volatile ones: the product key and the Run key cannot be
  // created, as when the user lacks the rights.
  registry.MakeVolatile("Software");
  registry.MakeVolatile("Software", true);
  registry.Set("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane 3D Screensaver_is1", "InstallLocation",
               "C:\\Quorvane");
  TestSettingsDlg dialog;
  RunDriven(dialog, kEnglishCaption, [&](HWND d) {
    ClickLater(d, IDC_AUTOSTART_WALLPAPER);
    EXPECT_NE(AnswerMessageBox(L"Error!", d).find("could not be set to start with Windows"), std::string::npos);
    Sleep(200);
    EXPECT_FALSE(Checked(d, IDC_AUTOSTART_WALLPAPER));  // nothing was stored

    ClickLater(d, IDOK);
    EXPECT_NE(AnswerMessageBox(L"Error!", d).find("Error writing to the system registry"), std::string::npos);
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(d));  // the choices are still there to retry or cancel
    ClickLater(d, IDCANCEL);
  });
  EXPECT_EQ(registry.Get(kProduct, "GraphicsQuality"), "<none>");
}

TEST(SettingsDialog, TellsOnceWhenTheProductKeyIsReadOnlyAtOKAndKeepsTheChoices) {
  RedirectedRegistry registry;
  registry.Set(kProduct, "CameraSpeed", "2: 1");
  registry.SetReadOnly(kProduct, true);  // the user may read the settings but not change them
  TestSettingsDlg dialog;
  const size_t from = g_Log.GetText().size();
  RunDriven(dialog, kEnglishCaption, [&](HWND d) {
    EXPECT_EQ(TrackbarPosition(d, IDC_CAMERA_SPEED), 1);  // read as stored
    Slide(d, IDC_CAMERA_SPEED, 3);
    ClickLater(d, IDOK);
    EXPECT_NE(AnswerMessageBox(L"Error!", d).find("Error writing to the system registry"), std::string::npos);
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(TrackbarPosition(d, IDC_CAMERA_SPEED), 3);  // the choice is still there to retry
    ClickLater(d, IDCANCEL);
  });
  const std::string log = g_Log.GetText().substr(from);
  size_t lines = 0;
  for (size_t at = log.find("FAILED to save the settings"); at != std::string::npos;
       at = log.find("FAILED to save the settings", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;
  registry.SetReadOnly(kProduct, false);
  EXPECT_EQ(registry.Get(kProduct, "CameraSpeed"), "2: 1");
}

TEST(SettingsDialog, HasNoAutostartToShowWithoutAnInstalledShowProgram) {
  RedirectedRegistry registry;
  TestSettingsDlg dialog;
  RunDriven(dialog, kEnglishCaption, [&](HWND d) {
    EXPECT_FALSE(Checked(d, IDC_AUTOSTART_WALLPAPER));
    Click(d, IDC_AUTOSTART_WALLPAPER);  // nothing to start: the box shows what is stored
    EXPECT_FALSE(Checked(d, IDC_AUTOSTART_WALLPAPER));
    ClickLater(d, IDCANCEL);
  });
}
