// The module's logic without windows: command line, program search, settings defaults and storage,
// labels, playlist and list files, monitor combo and names, autostart state, analytics properties.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Product.h"
#include "FakeDirect3D.h"
#include "Engine/Settings.h"
#include "InstallFolder.h"
#include "MonitorList.h"
#include "PlaylistFiles.h"
#include "RedirectedRegistry.h"
#include "SaverCommandLine.h"
#include "SettingsAnalytics.h"
#include "SettingsLabels.h"
#include "SettingsStorage.h"
#include "ShowLauncher.h"
#include "SystemLibrary.h"
#include "Ui/ApartmentThread.h"
#include "WallpaperAutostart.h"
#include "WebSite.h"

namespace {

// Settings storage, the program search and the autostart command are all checked through this one
// key, so it has to match the path the module itself uses. Subkeys are formed by appending, as in
// kProduct + "\\Video".
const std::string kProduct = "Software\\Kelvatry\\Quorvane 3D Screensaver";

// Gives the folder without a closing backslash unless it is the root of a drive, which is why the
// callers put "\\" in front of what they append.
std::string CurrentFolder() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, path);
  return path;
}

// Binary mode keeps CR LF and zero bytes as given, which the playlist tests depend on. The
// temporary stream closes at the end of the statement, so the file is complete before the next
// line reads it. The folder must exist already; a failed write goes unreported here and shows up
// in the later expectations.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// The table fixes the grammar: "/" or "-", a letter in either case, then an optional number that
// follows directly, after a colon or after a blank. No switch at all means the settings dialog,
// while a switch with an unknown or missing letter runs the show. For "/p:1234" the result is the
// preview mode with window 1234.
TEST(SaverCommandLine, ReadsEverySwitchFormTheControlPanelAndUsersUse) {
  struct Case {
    const char* line;
    SaverMode mode;
    // Kept as an unsigned number as wide as a pointer, so that 4294967295 can be compared without
    // a sign getting in the way.
    uintptr_t window;
  } cases[] = {
      {"", kSaverSettings, 0},
      {"quorsaver.scr", kSaverSettings, 0},
      {"quorsaver.scr ", kSaverSettings, 0},
      {"\"C:\\Windows\\System32\\Quorvane 3D Screensaver.scr\"", kSaverSettings, 0},
      {"quorsaver.scr /c", kSaverSettings, 0},
      {"quorsaver.scr /c:0", kSaverSettings, 0},
      {"quorsaver.scr /c 525", kSaverSettings, 525},
      {"quorsaver.scr /C:1234", kSaverSettings, 1234},
      {"quorsaver.scr -c1234", kSaverSettings, 1234},
      {"quorsaver.scr /p 1234", kSaverPreview, 1234},
      {"quorsaver.scr /p:1234", kSaverPreview, 1234},
      {"quorsaver.scr /p1234", kSaverPreview, 1234},
      {"quorsaver.scr -P 77", kSaverPreview, 77},
      {"quorsaver.scr /p", kSaverPreview, 0},
      {"quorsaver.scr /p 4294967295", kSaverPreview, 4294967295u},  // beyond the largest signed number
      {"quorsaver.scr /p 2147483648", kSaverPreview, 2147483648u},
      {"quorsaver.scr /a", kSaverPasswordChange, 0},
      {"quorsaver.scr /a:12", kSaverPasswordChange, 12},
      {"quorsaver.scr /A 12", kSaverPasswordChange, 12},
      {"quorsaver.scr /t", kSaverExit, 0},
      {"quorsaver.scr /T", kSaverExit, 0},
      {"quorsaver.scr /s", kSaverRun, 0},
      {"quorsaver.scr /S", kSaverRun, 0},
      {"quorsaver.scr /x", kSaverRun, 0},
      {"quorsaver.scr /", kSaverRun, 0},
      {"quorsaver.scr -", kSaverRun, 0},
      {"quorsaver.scr x-y /p 5", kSaverRun, 0},  // the first "/" or "-" decides
      {"\"C:\\my-saver\\q/s.scr\" /p 9", kSaverPreview, 9},  // switches inside the quoted path do not count
      {"C:\\a-b\\q.scr /c 3", kSaverSettings, 3},  // unquoted: the search starts after the first blank
      {"C:\\Program Files\\x-y\\q.scr /c", kSaverRun, 0},  // ... which may lie inside the path
  };
  for (const Case& c : cases) {
    const SaverCommandLine parsed = ParseSaverCommandLine(c.line);
    EXPECT_EQ(parsed.mode, c.mode) << "\"" << c.line << "\"";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(parsed.window), c.window) << "\"" << c.line << "\"";
  }
  // A null line counts as an empty one and leads to the settings.
  EXPECT_EQ(ParseSaverCommandLine(nullptr).mode, kSaverSettings);
}

// Five folders go in and four candidates come out, because the empty bundle location is skipped
// and does not become "\\quorshow.exe". The module folder's own closing backslash is not doubled,
// and the other folders get one added.
TEST(ProgramSearch, TriesTheInstallFoldersInOrderAndNeverTheCurrentFolder) {
  ProgramFolders folders;
  folders.moduleFolder = "C:\\Windows\\System32\\";
  folders.appPath = "D:\\Apps\\Quorvane";
  folders.productInstallLocation = "E:\\Product";
  folders.bundleInstallLocation = "";
  folders.programFilesFolder = "C:\\Program Files";
  const std::vector<std::string> expected = {
      "C:\\Windows\\System32\\quorshow.exe", "D:\\Apps\\Quorvane\\quorshow.exe", "E:\\Product\\quorshow.exe",
      "C:\\Program Files\\Quorvane 3D Screensaver\\quorshow.exe"};
  EXPECT_EQ(GetProgramFileCandidates(folders, "quorshow.exe"), expected);
  // This half uses the folders the machine really reports, so it holds as long as the tests are
  // not started from one of those folders.
  const std::string cwd = CurrentFolder() + "\\quorshow.exe";
  for (const std::string& candidate : GetProgramFileCandidates(ReadProgramFolders(), "quorshow.exe"))
    EXPECT_NE(candidate, cwd);
}

// The steps build on each other: first a search with nothing registered, then one with two
// registered folders of which just the second holds the program. The results of CreateDirectoryA
// are ignored, so folders left by an earlier run do no harm.
TEST(ProgramSearch, FindsTheInstalledShowProgramAndChoosesItsWorkingFolder) {
  RedirectedRegistry registry;
  const std::string here = CurrentFolder();
  CreateDirectoryA("empty", nullptr);
  CreateDirectoryA("installed", nullptr);
  WriteFile("quorshow.exe", "planted in the current folder");
  // Has to run before the registry entries are set, since an empty result proves something only
  // while the copy in the current folder is the one candidate around.
  EXPECT_EQ(FindProgramFile("quorshow.exe"), "");  // the current folder's copy is not taken
  // This folder exists but holds no program, so the search must check for the file itself and move
  // on to the install location.
  registry.Set(kProduct, "AppPath", here + "\\empty");
  registry.Set("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane 3D Screensaver and Animated "
               "Wallpaper_is1",
               "InstallLocation", here + "\\installed");
  WriteFile("installed\\quorshow.exe", "x");
  EXPECT_EQ(FindProgramFile("quorshow.exe"), here + "\\installed\\quorshow.exe");
  // The stored path comes back as it is, although the program was found elsewhere.
  EXPECT_EQ(ReadAppPath(), here + "\\empty");
  // The order of choice is the application path, then the install location, then the program's own
  // folder. The first two are returned unchanged, while the last is cut from the program path and
  // keeps its backslash: "F:\\x\\quorshow.exe" gives "F:\\x\\".
  struct Case {
    const char *appPath, *installLocation, *program, *folder;
  } cases[] = {
      {"D:\\App", "E:\\Loc", "F:\\x\\quorshow.exe", "D:\\App"},
      {"", "E:\\Loc", "F:\\x\\quorshow.exe", "E:\\Loc"},
      {"", "", "F:\\x\\quorshow.exe", "F:\\x\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseWorkingDirectory(c.appPath, c.installLocation, c.program), c.folder);
  // A bare file name has no folder part, and the result is empty rather than the current folder.
  EXPECT_EQ(GetDirectoryOfPath("quorshow.exe"), "");
}

// High quality needs pixel shader 3.0 and more than 256 MiB, counted in whole MiB. 257 MiB gives
// quality 4 and antialiasing 2; 256 MiB plus one byte still counts as 256 and gives 0 and 0.
// Shader 2.0 gets 0 even with 2048 MiB.
TEST(SettingsDefaults, ChooseTheQualityFromShadersAndVideoMemory) {
  struct Case {
    DWORD shaders;
    unsigned long long bytes;
    int quality, antialiasing;
  } cases[] = {
      {D3DPS_VERSION(3, 0), 257ull << 20, 4, 2},
      {D3DPS_VERSION(3, 0), 256ull << 20, 0, 0},
      {D3DPS_VERSION(3, 0), (256ull << 20) + 1, 0, 0},  // whole MiB
      {D3DPS_VERSION(2, 0), 2048ull << 20, 0, 0},
      {0, 2048ull << 20, 0, 0},                     // no Direct3D: no shaders
      {D3DPS_VERSION(3, 0), 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new tree for each row, so that no value from the row before can stand in for one that was
    // not declared.
    Settings s;
    DeclareDefaultSettings(s, c.shaders, c.bytes);
    EXPECT_EQ(s["GraphicsQuality"].GetInt(), c.quality) << c.shaders << " " << c.bytes;
    EXPECT_EQ(s["AntialisingLevel"].GetInt(), c.antialiasing) << c.shaders << " " << c.bytes;
  }
  Settings s;
  DeclareDefaultSettings(s, D3DPS_VERSION(3, 0), 1ull << 30);
  // Names and defaults are two arrays paired by position, so a new setting goes into both at the
  // same place. With 1 GiB and shader 3.0 the quality rule applies, hence 4 for "GraphicsQuality"
  // and 2 for "AntialisingLevel".
  const char* names[] = {"EnableMultiMonitorMode", "ShowBlackScreens", "ShowFPS", "GammaControl", "DisableOnMouseActivate",
                         "SoundsVolumePercentage", "MusicVolumePercentage", "DisableSound", "DisableMusic",
                         "MonitorAspectRatio", "WidescreenMode", "GraphicsQuality", "UseDesktopRes", "ModeFormat",
                         "CameraSpeed", "AntialisingLevel", "EnableHDR", "LookAround", "FollowCursor"};
  const int defaults[] = {1, 1, 0, 50, 1, 50, 50, 0, 0, 4, 0, 4, 1, 22, 2, 2, 1, 1, 1};
  // The exact count catches a setting that was added without a row here, which the loop by name
  // would not notice.
  ASSERT_EQ(s.GetValues().size(), 19u);
  for (size_t i = 0; i < 19; ++i) {
    EXPECT_EQ(s[names[i]].GetKind(), Settings::kInteger) << names[i];
    EXPECT_EQ(s[names[i]].GetInt(), defaults[i]) << names[i];
  }
}

// A stored text is a digit for the kind, a colon, a blank and the value: 1 for a float, 2 for an
// integer, 3 for a string. A slash in a name becomes a registry subkey, so "Video/Width" is the
// value "Width" under "Video".
TEST(SettingsStorage, WritesTheKindDigitFormAndReadsItBackIdentically) {
  RedirectedRegistry registry;
  Settings written;
  DeclareDefaultSettings(written, D3DPS_VERSION(3, 0), 1ull << 30);
  written["Language"] = std::string("de");
  written["CurMonitor"] = 1;
  written["Gamma"] = 0.5f;
  written["Video/Width"] = 800;
  written["Empty"] = std::string();
  written["Unset"];
  ASSERT_TRUE(SaveProductSettings(written));
  EXPECT_EQ(registry.Get(kProduct, "CameraSpeed"), "2: 2");
  EXPECT_EQ(registry.Get(kProduct, "Language"), "3: de");
  EXPECT_EQ(registry.Get(kProduct, "Gamma"), "1: 0.500000");
  EXPECT_EQ(registry.Get(kProduct + "\\Video", "Width"), "2: 800");
  EXPECT_EQ(registry.Get(kProduct, "Empty"), "<none>");
  EXPECT_EQ(registry.Get(kProduct, "Unset"), "<none>");

  Settings read;
  ASSERT_TRUE(LoadProductSettings(read));
  // Comparing the text forms checks kind and value together. Entries that were not written are
  // passed over, and so is "Video", which is the parent of a nested value and is checked on its
  // own after the loop.
  for (const auto& entry : written.GetValues()) {
    if (entry.second.GetKind() == Settings::kNone || entry.first == "Empty" || entry.first == "Video") continue;
    EXPECT_EQ(Settings::FormatRegistryText(read[entry.first]), Settings::FormatRegistryText(entry.second)) << entry.first;
  }
  EXPECT_EQ(read["Video/Width"].GetInt(), 800);
}

// Numbers are read with C prefixes, so "0x10" is 16 and "010" is octal 8. A text that does not
// match the form, such as "2:5" without the blank, leaves the default of 50 in place. A float
// replaces the integer default together with its kind, and 0.5 read as an integer is 0.
TEST(SettingsStorage, LoadsStoredValuesOverTheDefaultsAsTheShowProgramWroteThem) {
  RedirectedRegistry registry;
  struct Case {
    const char *name, *stored;
    int kind;
    int integer;
  } cases[] = {
      {"GraphicsQuality", "2: 3", Settings::kInteger, 3},   // stored values win over the quality rule
      {"CameraSpeed", "2: 0x10", Settings::kInteger, 16},
      {"SoundsVolumePercentage", "2: 010", Settings::kInteger, 8},
      {"MusicVolumePercentage", "1: 0.5", Settings::kFloat, 0},  // another kind replaces the integer
      {"ShowFPS", "4: 1", Settings::kInteger, 0},                // not the text form: ignored
      {"GammaControl", "2:5", Settings::kInteger, 50},
      {"lookaround", "2: 0", Settings::kInteger, 0},             // another spelling of the same name
  };
  // The stored texts go in first and the defaults are declared next, so the load afterwards has
  // both a default to override and one to keep.
  for (const Case& c : cases) registry.Set(kProduct, c.name, c.stored);
  Settings s;
  DeclareDefaultSettings(s, D3DPS_VERSION(3, 0), 1ull << 30);
  ASSERT_TRUE(LoadProductSettings(s));
  for (const Case& c : cases) {
    // Registry value names ignore case, so the value stored as "lookaround" must land in the
    // tree's "LookAround".
    const std::string name = c.name == std::string("lookaround") ? "LookAround" : c.name;
    EXPECT_EQ(s[name].GetKind(), c.kind) << c.name;
    EXPECT_EQ(s[name].GetInt(), c.integer) << c.name;
  }
  // A second entry under the stored spelling would be saved as well and could overwrite the user's
  // choice, as both names mean the same registry value.
  EXPECT_FALSE(s.Exists("lookaround", Settings::kInteger));
  // The user's new choice is the one saved, not the differently spelt stored one.
  s["LookAround"] = 1;
  ASSERT_TRUE(SaveProductSettings(s));
  EXPECT_EQ(registry.Get(kProduct, "LookAround"), "2: 1");
  // The malformed "4: 1" was ignored on loading, so the default 0 is what replaces it.
  EXPECT_EQ(registry.Get(kProduct, "ShowFPS"), "2: 0");  // written from the tree; nothing is deleted
}

// Values outside the tables must still give a label: antialiasing falls back to "Off", camera
// speed to "1x", which is the label of its default index 2, and a volume of zero or below reads
// "Off".
TEST(SettingsLabels, FollowTheValuesInTheTree) {
  EXPECT_EQ(AntialiasingLabel(0), "Off");
  EXPECT_EQ(AntialiasingLabel(1), "2x");
  EXPECT_EQ(AntialiasingLabel(2), "4x");
  EXPECT_EQ(AntialiasingLabel(3), "8x");
  EXPECT_EQ(AntialiasingLabel(5), "Off");
  const char* speeds[] = {"0.5x", "0.75x", "1x", "1.5x", "2x"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CameraSpeedLabel(i), speeds[i]);
  EXPECT_EQ(CameraSpeedLabel(-1), "1x");
  EXPECT_EQ(CameraSpeedLabel(9), "1x");
  EXPECT_EQ(VolumeLabel(0), "Off");
  EXPECT_EQ(VolumeLabel(-3), "Off");
  EXPECT_EQ(VolumeLabel(50), "50%");
  EXPECT_EQ(VolumeLabel(100), "100%");
}

// Two rules differ here. The stored playlist keeps entries whose files are missing, while
// expanding a list file drops them. Names inside a list file are resolved against that file's
// folder, so "a.ogg" in music\\list.M3U becomes music\\a.ogg and not a file in the current folder.
TEST(PlaylistFiles, KeepStoredEntriesAndReadListFilesOfEveryForm) {
  CreateDirectoryA("music", nullptr);
  const std::string music = CurrentFolder() + "\\music\\";
  WriteFile("music\\a.ogg", "a");
  WriteFile("music\\b.mp3", "b");
  // Missing files stay in the stored list; CR LF leaves no CR in the names.
  EXPECT_EQ(ParseStoredPlaylist("#comment\r\n\r\nX:\\gone.ogg\r\n" + music + "a.ogg\r\n"),
            (std::vector<std::string>{"X:\\gone.ogg", music + "a.ogg"}));
  EXPECT_EQ(ParseStoredPlaylist(""), std::vector<std::string>{});

  WriteFile("music\\list.M3U", "#EXTM3U\r\na.ogg\r\nmissing.ogg\r\nb.mp3\r\n");
  // The keys mix "File1" and "file2" because their case must not matter, and the second entry is
  // an absolute path, which is kept as it stands. Title and count lines add no entries.
  WriteFile("music\\list.pls", "[playlist]\nFile1=a.ogg\nTitle1=A\nfile2=" + music + "b.mp3\nFile3=missing.ogg\nNumberOfEntries=3\n");
  struct Case {
    std::string path;
    std::vector<std::string> entries;
  } cases[] = {
      {music + "list.M3U", {music + "a.ogg", music + "b.mp3"}},  // upper-case extension expanded too
      {music + "list.pls", {music + "a.ogg", music + "b.mp3"}},  // a ".pls" is a list, not a track
      {music + "a.ogg", {music + "a.ogg"}},
      {music + "unreadable.m3u", {}},
      // A zero byte inside a line: the line is left out, the lines after it are read.
      {music + "zero.m3u", {music + "b.mp3"}},
      {music + "zero.pls", {music + "b.mp3"}},
  };
  // The lengths 19 and 40 are given because a string built from a plain literal would end at the
  // zero byte, and the lines after it would not reach the file.
  WriteFile("music\\zero.m3u", std::string("a.ogg\0junk\r\nb.mp3\r\n", 19));
  WriteFile("music\\zero.pls", std::string("[playlist]\nFile1=a.ogg\0junk\nFile2=b.mp3\n", 40));
  // The log is shared by the whole process, so the text from this position on is what the
  // expansions below have added.
  const size_t from = g_Log.GetText().size();
  for (const Case& c : cases) EXPECT_EQ(ExpandPlaylistFile(c.path), c.entries) << c.path;
  const std::string log = g_Log.GetText().substr(from);
  for (const char* list : {"zero.m3u", "zero.pls"})
    EXPECT_NE(log.find("The playlist file \"" + music + list + "\" has a line with a zero byte"), std::string::npos)
        << log;
  // The wide form must keep characters outside the ANSI code page. The last line ends in LF alone,
  // so both line endings are covered in one text.
  EXPECT_EQ(ParseStoredPlaylist(std::wstring(L"#c\r\nC:\\\x4E2D.ogg\r\n\r\nb.mp3\n")),
            (std::vector<std::wstring>{L"C:\\\x4E2D.ogg", L"b.mp3"}));
}

// The last argument is the position of the first file name in the buffer. "C:\\Music" takes 8
// characters and its zero one more, so the names start at 9. For a single file the same 9 points
// into one whole path, with a backslash before it instead of a zero. The root case checks that
// "C:\\" does not get a second backslash.
TEST(PlaylistFiles, SplitTheFileDialogsChoice) {
  const wchar_t several[] = L"C:\\Music\0one.ogg\0two.mp3\0three.wav\0";
  EXPECT_EQ(SplitChosenFiles(several, sizeof several / sizeof several[0], 9),
            (std::vector<std::wstring>{L"C:\\Music\\one.ogg", L"C:\\Music\\two.mp3", L"C:\\Music\\three.wav"}));
  const wchar_t root[] = L"C:\\\0one.ogg\0two.ogg\0";
  EXPECT_EQ(SplitChosenFiles(root, sizeof root / sizeof root[0], 4),
            (std::vector<std::wstring>{L"C:\\one.ogg", L"C:\\two.ogg"}));
  const wchar_t one[] = L"C:\\Music\\one.ogg\0";
  EXPECT_EQ(SplitChosenFiles(one, sizeof one / sizeof one[0], 9), std::vector<std::wstring>{L"C:\\Music\\one.ogg"});
}

// Runs of backslashes count as one separator, so leading or doubled ones do not shift the segment.
// A path with a single segment gives an empty text.
TEST(MonitorList, NamesAndChoices) {
  EXPECT_EQ(GetSecondPathSegment(L"MONITOR\\DEL4074\\{4d36e96e}\\0001"), L"DEL4074");
  EXPECT_EQ(GetSecondPathSegment(L"\\\\DISPLAY\\\\GSM5B7F\\5&1"), L"GSM5B7F");
  EXPECT_EQ(GetSecondPathSegment(L"DISPLAY"), L"");
  std::vector<unsigned> codes;
  // 'M' with bit 0x100 set must still read as 'M'. The 70 codes also run past the limit of 64
  // characters.
  for (char c : std::string(70, 'M')) codes.push_back(unsigned(c) | 0x100);  // only the low byte counts
  EXPECT_EQ(FriendlyNameFromCodes(codes, 70), std::string(64, 'M'));
  // The name ends at the first zero code even when the stated length is larger; in the next line
  // the length of 2 ends it first.
  EXPECT_EQ(FriendlyNameFromCodes({'D', 'E', 'L', 0, 'X'}, 13), "DEL");
  EXPECT_EQ(FriendlyNameFromCodes({'D', 'E', 'L'}, 2), "DE");

  // The stored text has the settings' own "2: n" form. An index outside 0 to count - 1, or a text
  // not in that form, falls back to monitor 0: "2: 3" with two monitors gives 0, while "2: 2" with
  // three gives 2.
  struct Case {
    const char* stored;
    size_t count;
    UINT index;
  } cases[] = {{"2: 1", 2, 1}, {"2: 3", 2, 0}, {"2: -1", 2, 0}, {"2", 2, 0}, {"", 3, 0}, {"2: 2", 3, 2}};
  for (const Case& c : cases) EXPECT_EQ(ChosenMonitorIndex(c.stored, c.count), c.index) << c.stored;
}

// A WMI result enumeration that answers as a provider would: stuck (nothing until the time-out the
// caller gives, an infinite one held at 20 s so that the test ends), failing, or at its end.
class FakeWmiObjects : public IEnumWbemClassObject {
 public:
  explicit FakeWmiObjects(HRESULT answer) : m_Answer(answer) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the reference count is a fixed number and a release
  // must not delete anything.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG, IWbemClassObject** objects, ULONG* returned) override {
    // Recorded before the wait, so the test can check what time-out the caller asked for on each
    // call.
    timeouts.push_back(timeout);
    *objects = nullptr;
    *returned = 0;
    // WBEM_INFINITE is -1, which Sleep would take as INFINITE and so hang the test; hence the
    // separate 20 s.
    if (m_Answer == WBEM_S_TIMEDOUT) Sleep(timeout == LONG(WBEM_INFINITE) ? 20000 : DWORD(timeout));
    return m_Answer;
  }
  HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return E_NOTIMPL; }
  std::vector<LONG> timeouts;

 private:
  HRESULT m_Answer;
};

// The three rows are a provider that does not answer, one that fails and one with nothing to list.
// All three give an empty name, but just the time-out is logged.
TEST(MonitorList, WaitsForWmiABoundedTimeAndThenLeavesTheNameToTheAdapter) {
  struct Case {
    HRESULT answer;
    bool logged;
  } cases[] = {{HRESULT(WBEM_S_TIMEDOUT), true}, {HRESULT(WBEM_E_FAILED), false}, {HRESULT(WBEM_S_FALSE), false}};
  for (const Case& c : cases) {
    FakeWmiObjects objects(c.answer);
    const size_t from = g_Log.GetText().size();
    const DWORD start = GetTickCount();
    EXPECT_EQ(FriendlyNameFromWmiObjects(&objects, L"DEL4071", 500), "") << std::hex << c.answer;
    // The bound lies between the 500 ms allowed and the 20 s of an infinite wait, with room for a
    // slow machine. Unsigned subtraction stays right when the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 5000u) << std::hex << c.answer;
    ASSERT_FALSE(objects.timeouts.empty());
    for (LONG timeout : objects.timeouts) {
      // Rules out WBEM_INFINITE, which is negative. With the upper bound, no single call may wait
      // longer than the whole allowance.
      EXPECT_GE(timeout, 0);
      EXPECT_LE(timeout, 500);
    }
    EXPECT_EQ(g_Log.GetText().substr(from).find("WMI did not list the monitors within 500 ms") != std::string::npos,
              c.logged)
        << std::hex << c.answer;
  }
}

// A single monitor's item carries its index as data, and a multi-monitor item carries 1000 plus
// the index of the master. With master 1 the chosen item is therefore 1001. The multi-monitor
// items are left out when the second argument is 1 or when just one monitor is listed.
TEST(MonitorList, FillsTheComboWithSingleAndMultiMonitorEntries) {
  const std::vector<MonitorEntry> two = {{"Left", {0, 0, 1920, 1080}}, {"Right", {1920, 0, 3840, 1080}}};
  // Puts an item into one text, with "*" for the selected one, so a single comparison covers
  // order, text, selection and data.
  auto texts = [](const std::vector<MonitorComboItem>& items) {
    std::vector<std::wstring> t;
    for (const MonitorComboItem& i : items) t.push_back(i.text + (i.selected ? L"*" : L"") + L"=" + std::to_wstring(i.data));
    return t;
  };
  EXPECT_EQ(texts(BuildMonitorComboItems(two, 2, 1, 1, L"Multi-monitor: %s master")),
            (std::vector<std::wstring>{L"Left=0", L"Right=1", L"Multi-monitor: Left master=1000",
                                       L"Multi-monitor: Right master*=1001"}));
  EXPECT_EQ(texts(BuildMonitorComboItems(two, 1, 1, 1, L"M %s")), (std::vector<std::wstring>{L"Left=0", L"Right*=1"}));
  EXPECT_EQ(texts(BuildMonitorComboItems({two[0]}, 2, 0, 1, L"M %s")), (std::vector<std::wstring>{L"Left*=0"}));
}

// The comparison is exact, including case and quotes, so the same path in other letters counts as
// not set. The builder adds its backslash without looking at the end of the folder, so a folder
// that ends in one yields two.
TEST(WallpaperAutostart, IsSetOnlyForTheInstalledCommand) {
  EXPECT_EQ(BuildAutostartCommand("C:\\Quorvane"), "\"C:\\Quorvane\\quorshow.exe\" /w");
  EXPECT_EQ(BuildAutostartCommand("C:\\Quorvane\\"), "\"C:\\Quorvane\\\\quorshow.exe\" /w");
  EXPECT_EQ(BuildAutostartCommand(""), "");
  const std::string command = "\"C:\\Quorvane\\quorshow.exe\" /w";
  EXPECT_TRUE(IsAutostartSet(command, command));
  EXPECT_FALSE(IsAutostartSet(command, "\"c:\\quorvane\\quorshow.exe\" /w"));
  EXPECT_FALSE(IsAutostartSet(command, ""));
  EXPECT_FALSE(IsAutostartSet("", ""));  // no install folder and no entry: no autostart

  // Must be in place before the entry is written below, so that the write and registry.Get meet in
  // the same redirected keys.
  RedirectedRegistry registry;
  EXPECT_EQ(GetExpectedAutostartCommand(), "");
  registry.Set("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane 3D Screensaver_is1",
               "InstallLocation", "E:\\Loc");
  EXPECT_EQ(GetExpectedAutostartCommand(), "\"E:\\Loc\\quorshow.exe\" /w");
  // The install location is still registered at this point, so the changed result shows that the
  // application path comes first.
  registry.Set(kProduct, "AppPath", "D:\\App");
  EXPECT_EQ(GetExpectedAutostartCommand(), "\"D:\\App\\quorshow.exe\" /w");
  ASSERT_TRUE(WriteAutostartEntry(GetExpectedAutostartCommand()));
  EXPECT_EQ(registry.Get(kRunKey, kAutostartValueName, true), "\"D:\\App\\quorshow.exe\" /w");
  EXPECT_EQ(ReadAutostartEntry(), "\"D:\\App\\quorshow.exe\" /w");
  ASSERT_TRUE(WriteAutostartEntry(""));
  EXPECT_EQ(registry.Get(kRunKey, kAutostartValueName, true), "");  // the value stays, empty
}

// Properties without a value are left out rather than sent empty, and their order is part of the
// comparison. The first screen is "screen_size" without a number and the next is "screen_size2".
// Sizes are right minus left and bottom minus top, so a screen from -1280 to 0 is 1280 wide and
// one from 1920 to 4480 is 2560.
TEST(SettingsAnalytics, DescribesTheScreensAndTheSystem) {
  SettingsAnalyticsFacts facts;
  facts.language = "de";
  facts.hasOsVersion = true;
  facts.osMajor = 10;
  facts.osMinor = 0;
  facts.osBuild = 19045;
  facts.monitors = {{"A", {0, 0, 1920, 1080}}};
  facts.country = "DE";
  typedef std::vector<std::pair<std::string, std::string>> Properties;
  EXPECT_EQ(BuildSettingsAnalyticsProperties(facts),
            (Properties{{"language", "de"}, {"os_version", "10.0.19045"}, {"screen_count", "1"},
                        {"screen_size", "1920x1080"}, {"country", "DE"}}));
  facts.hasOsVersion = false;
  facts.country.clear();
  facts.osLanguage = "ru";
  facts.monitors = {{"A", {0, 0, 1920, 1080}}, {"B", {-1280, 0, 0, 1024}}, {"C", {1920, 0, 4480, 1440}}};
  EXPECT_EQ(BuildSettingsAnalyticsProperties(facts),
            (Properties{{"language", "de"}, {"screen_count", "3"}, {"screen_size", "1920x1080"},
                        {"screen_size2", "1280x1024"}, {"screen_size3", "2560x1440"}, {"os_language", "ru"}}));
}

// English and an unknown, empty language share the address without a language folder; the other
// languages tested get their code as a folder.
TEST(WebSite, OpensTheLanguagesOwnPage) {
  EXPECT_EQ(GetWebsiteAddress("en"), "https://www.kelvatry.example/?source=quorvane&url=settings_more");
  EXPECT_EQ(GetWebsiteAddress("de"), "https://www.kelvatry.example/de/?source=quorvane&url=settings_more");
  EXPECT_EQ(GetWebsiteAddress("ru"), "https://www.kelvatry.example/ru/?source=quorvane&url=settings_more");
  EXPECT_EQ(GetWebsiteAddress(""), "https://www.kelvatry.example/?source=quorvane&url=settings_more");
}

// Each rejected adapter fails for one reason: modes too small, no display format accepted for full
// screen, or no depth format. The ordinal is the Direct3D adapter number and the position in the
// list is the monitor index, and the two drift apart once an adapter is skipped.
TEST(MonitorList, ListsOnlyAdaptersThatCanRunTheShowFullScreen) {
  FakeDirect3D d3d;
  FakeAdapter small, good, r565, picky, noDepth;
  small.modes = {{640, 400, 60, D3DFMT_X8R8G8B8}, {320, 240, 60, D3DFMT_X8R8G8B8}};  // all below 640 x 480
  good.modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}};
  r565.modes = {{800, 600, 60, D3DFMT_R5G6B5}};
  // The desktop format is changed along with the mode, so this adapter is 16-bit throughout and
  // should be listed with that format.
  r565.desktop.Format = D3DFMT_R5G6B5;
  picky.modes = {{1280, 1024, 60, D3DFMT_X8R8G8B8}};
  picky.displayFormats = {};  // accepts no display format for full screen
  noDepth.modes = {{1280, 1024, 60, D3DFMT_X8R8G8B8}};
  noDepth.depthFormats = {};
  d3d.m_Adapters = {small, good, r565, picky, noDepth};
  int asked = 0;
  // Stands in for the show's own device check and accepts hardware vertex processing alone. The
  // counter proves that the listing consults it.
  const std::vector<AdapterEntry> listed = ListUsableAdapters(&d3d, [&](const D3DCAPS9&, DWORD processing, D3DFORMAT) {
    ++asked;
    return processing == D3DCREATE_HARDWARE_VERTEXPROCESSING;
  });
  // Asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].ordinal, 1u);  // the adapter without a big enough mode takes no index
  ASSERT_EQ(listed[0].modes.size(), 2u);  // one entry per size, whatever the refresh rates
  EXPECT_EQ(listed[0].modes[0].depthStencil, D3DFMT_D24S8);
  EXPECT_EQ(listed[1].ordinal, 2u);
  EXPECT_EQ(listed[1].modes[0].format, D3DFMT_R5G6B5);
  EXPECT_GT(asked, 0);
  // The user's stored "CurMonitor" counts listed monitors: the second listed one is adapter 2.
  EXPECT_EQ(listed[ChosenMonitorIndex("2: 1", listed.size())].ordinal, 2u);

  FakeDirect3D many;
  // Twelve usable adapters must be cut to the limit, which tests something only while
  // kMaxListedMonitors is below 12.
  many.m_Adapters.assign(12, good);
  EXPECT_EQ(ListUsableAdapters(&many, [](const D3DCAPS9&, DWORD, D3DFORMAT) { return true; }).size(), kMaxListedMonitors);
  EXPECT_TRUE(ListUsableAdapters(nullptr, [](const D3DCAPS9&, DWORD, D3DFORMAT) { return true; }).empty());
}

// The caller has to keep serving its windows while it waits for the other thread, and must still
// have its own quit message afterwards.
TEST(Apartments, RunsWorkInASingleThreadedApartmentWhileTheCallersWindowsAnswer) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));  // as the module's dialog thread
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Put in the queue before the call, so that the wait inside meets it and has to hand it back.
  PostQuitMessage(7);  // meant for the caller's own loop
  HRESULT joined = E_FAIL;
  DWORD workThread = 0;
  // The work captures locals by reference, which relies on the call returning after the work has
  // finished.
  const bool ran = RunInSingleThreadedApartment([&] {
    workThread = GetCurrentThreadId();
    joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // S_FALSE: this thread is in one already
    // A successful CoInitializeEx needs its own CoUninitialize, also when it returned S_FALSE.
    if (SUCCEEDED(joined)) CoUninitialize();
    // The window belongs to the calling thread, so this call blocks until that thread handles the
    // message. A caller that merely waited for the work would deadlock here.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"answered"));  // only if the caller dispatches
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(joined, S_FALSE);
  EXPECT_NE(workThread, GetCurrentThreadId());
  wchar_t text[32] = {};
  GetWindowTextW(window, text, 32);
  EXPECT_EQ(std::wstring(text), L"answered");
  MSG quit;
  // The filter takes nothing but the quit message, and the exit code 7 shows that it is the one
  // posted above.
  ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7u);
  DestroyWindow(window);
  CoUninitialize();
}

TEST(SystemLibrary, RestrictsTheDllSearchWithOrWithoutSetDefaultDllDirectories) {
  // Static because the lambda must convert to a plain function pointer and so cannot capture. It
  // is set again on the next line since a static is initialised once, even when the test is
  // repeated in one process.
  static DWORD given = 0;
  given = 0;
  EXPECT_TRUE(RestrictDllSearchWith([](DWORD flags) -> BOOL {
    given = flags;
    return TRUE;
  }));
  EXPECT_EQ(given, DWORD(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  EXPECT_TRUE(RestrictDllSearchWith(nullptr));  // Windows 7 without the update: SetDllDirectory("")
  // A failing call must lead to the same fallback as a missing function, and still report success.
  EXPECT_TRUE(RestrictDllSearchWith([](DWORD) -> BOOL { return FALSE; }));
  // The real call changes the DLL search of the whole test process and stays in force after this
  // test.
  EXPECT_TRUE(RestrictDllSearch());
}
