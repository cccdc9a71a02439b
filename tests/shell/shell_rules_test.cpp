// The shell's decisions: mode switches, antialiasing precedence, language and font, text scale, the
// frame-rate limit text, gamma, aspect ratio codes, which process may be ended, the settings module.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Engine/Settings.h"
#include "Engine/ShellRules.h"

namespace {

// Feeds tables of inputs to the ShellRules functions and compares each answer with the expected
// one. The inputs are plain strings and numbers, a Settings map filled in memory and, for the
// question whether a file exists, a callback, so the rules are tested apart from window, registry
// and disk. Where a rule answers through output parameters, these are filled beforehand, which
// shows whether the rule wrote to them or left them alone. The tests share no state and can run in
// any order.
TEST(ShellModes, WallpaperAndAutostartSwitchesAreCaseSensitiveSubstrings) {
  struct Case {
    const char* line;
    bool wallpaper, autostart;
  } cases[] = {
      {"", false, false},
      {"/w", true, false},
      {"quorshow.exe /w /a", true, true},
      {"/W /A", false, false},
      {"/show", false, false},           // "/s" then "how": no "/w"
      {"x/wallpaper", true, false},      // inside another word
      {"/a /w", true, true},
      {"/TESTINGMODE=1,0,0", false, false},
      {"/WINDOW=320x240", false, false},
  };
  // Both switches are looked up in the same line independently, so one line may turn on both. The
  // lower-case match also keeps "/WINDOW=" from counting as "/w".
  for (const Case& c : cases) {
    EXPECT_EQ(ShellRules::IsWallpaperCommandLine(c.line), c.wallpaper) << c.line;
    EXPECT_EQ(ShellRules::HasAutostartSwitch(c.line), c.autostart) << c.line;
  }
}

// A line is refused when one of the two sizes is missing, when a size is too small (10) or too
// large (99999), and when the switch is in lower case. The exact limits are not pinned down here.
TEST(ShellModes, WindowSwitchNeedsTwoSensibleSizes) {
  struct Case {
    const char* line;
    bool ok;
    unsigned width, height;
  } cases[] = {
      {"/WINDOW=320x240", true, 320, 240},        {"a /WINDOW=1024x768 b", true, 1024, 768},
      {"/WINDOW=320", false, 0, 0},               {"/WINDOW=x240", false, 0, 0},
      {"/WINDOW=10x10", false, 0, 0},             {"/WINDOW=99999x240", false, 0, 0},
      {"/window=320x240", false, 0, 0},           {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    unsigned w = 0, h = 0;
    EXPECT_EQ(ShellRules::ParseWindowSwitch(c.line, &w, &h), c.ok) << c.line;
    // The sizes are compared only for an accepted line. What a refused one leaves in w and h is
    // left open, and the zeros in those rows are filler.
    if (c.ok) {
      EXPECT_EQ(w, c.width) << c.line;
      EXPECT_EQ(h, c.height) << c.line;
    }
  }
}

// The resulting mode tells which setting decided: 2 for the explicit level, 1 for the enable flag.
// With level absent, flag 1 and quality 3 the answer is mode 1, level 3.
TEST(ShellSettings, AntialisingLevelTakesPrecedenceOverTheOtherTwo) {
  struct Case {
    int level;  // -1: absent
    int enable;
    int quality;  // -1: absent
    int mode, expectedLevel;
  } cases[] = {
      {2, 1, 3, 2, 2},    // the level wins
      {0, 1, 3, 2, 0},    // even a level of 0
      {-1, 1, 3, 1, 3},   // the flag with its quality level
      {-1, 1, -1, 1, 0},  // quality level absent: 0
      {-1, 0, 3, 7, 9},   // nothing set: the frame's values stay
  };
  for (const Case& c : cases) {
    Settings settings;
    // For -1 the key is never put into the map, which is not the same as storing 0: a stored level
    // of 0 still wins and gives mode 2.
    if (c.level >= 0) settings["AntialisingLevel"] = Settings::Value(c.level);
    settings["EnableAntialiasing"] = Settings::Value(c.enable);
    if (c.quality >= 0) settings["AntialiasingQualityLevel"] = Settings::Value(c.quality);
    // No row that sets something expects 7 or 9, so finding them again in the last row proves that
    // neither output was written.
    int mode = 7, level = 9;
    ShellRules::ChooseAntialiasing(settings, &mode, &level);
    EXPECT_EQ(mode, c.mode) << c.level << " " << c.enable << " " << c.quality;
    EXPECT_EQ(level, c.expectedLevel) << c.level << " " << c.enable << " " << c.quality;
  }
}

// If the kinds were converted, the string "2" would give mode 2 and the float 1.0 would give mode
// 1. Both outputs must keep their starting 0 instead.
TEST(ShellSettings, AValueOfAnotherKindCountsAsAbsent) {
  Settings settings;
  settings["AntialisingLevel"] = Settings::Value("2");  // a string, not an integer
  settings["EnableAntialiasing"] = Settings::Value(1.0f);
  int mode = 0, level = 0;
  ShellRules::ChooseAntialiasing(settings, &mode, &level);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(level, 0);
}

// The text counts only as "3", colon, one blank and a known code in lower case. A bare "de",
// "3:ru" without the blank, the unlisted "es" and the upper-case "RU" all fall back to English.
// Russian is the one language here with a font of its own.
TEST(ShellLanguage, StoredTextGivesLanguageAndFont) {
  struct Case {
    const char* stored;
    const char* language;
    const char* font;
  } cases[] = {
      {"3: de", "de", "newfont.fnt"}, {"3: fr", "fr", "newfont.fnt"}, {"3: ru", "ru", "rusfont.fnt"},
      {"3: en", "en", "newfont.fnt"}, {"3: es", "en", "newfont.fnt"}, {"de", "en", "newfont.fnt"},
      {"3:ru", "en", "newfont.fnt"},  {"", "en", "newfont.fnt"},      {"3: RU", "en", "newfont.fnt"},
  };
  for (const Case& c : cases) {
    const std::string language = ShellRules::LanguageFromStoredText(c.stored);
    EXPECT_EQ(language, c.language) << c.stored;
    EXPECT_STREQ(ShellRules::OverlayFontFor(language), c.font) << c.stored;
  }
}

// Each threshold belongs to the narrower band: 640 still takes the first factor and 641 the
// second. Above 1280 the scale is 1.0, which is not among the factors passed in.
TEST(ShellText, ScaleByRenderWidthThresholds) {
  const float factors[4] = {1.5f, 1.35f, 1.2f, 1.1f};
  struct Case {
    unsigned width;
    float scale;
  } cases[] = {{320, 1.5f},  {640, 1.5f},  {641, 1.35f}, {800, 1.35f}, {801, 1.2f},
               {1024, 1.2f}, {1025, 1.1f}, {1280, 1.1f}, {1281, 1.0f}, {1920, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ShellRules::TextScaleFor(c.width, factors), c.scale) << c.width;
}

// Leading blanks and trailing text do no harm (" 45" gives 45, "12x" gives 12), and "08" is read
// as decimal. Zero, negative, non-numeric, empty and oversized texts give the fallback passed as
// second argument.
TEST(ShellFrameRate, CustomLimitTextGivesItsValueOrThirty) {
  struct Case {
    const char* text;
    float limit;
  } cases[] = {{"60", 60}, {" 45", 45}, {"0", 30},  {"-5", 30},   {"abc", 30},
               {"", 30},   {"08", 8},   {"12x", 12}, {"999999999", 30}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ShellRules::FrameLimitFromText(c.text, 30.0f), c.limit) << c.text;
}

// The expected gamma is 0.5 + setting / 100, so 0 gives 0.5, 49 gives 0.99 and 100 gives 1.5. At
// 50 it is exactly 1.0 and apply is false; power is true only in the rows above 1.0.
TEST(ShellGamma, NeutralSettingLeavesTheRampAlone) {
  struct Case {
    int setting;
    float gamma;
    bool apply, power;
  } cases[] = {{50, 1.0f, false, false}, {0, 0.5f, true, false}, {100, 1.5f, true, true},
               {49, 0.99f, true, false}, {51, 1.01f, true, true}};
  for (const Case& c : cases) {
    const ShellRules::GammaChoice choice = ShellRules::ChooseGamma(c.setting);
    EXPECT_NEAR(choice.gamma, c.gamma, 1e-6) << c.setting;
    EXPECT_EQ(choice.apply, c.apply) << c.setting;
    EXPECT_EQ(choice.power, c.power) << c.setting;
  }
}

// Code 4 expects the second argument (1.5), and the codes outside 0 to 5 expect the third (0.9).
// The other codes have fixed ratios that do not depend on the arguments.
TEST(ShellAspect, CodesGiveTheirRatios) {
  struct Case {
    int code;
    float ratio;
  } cases[] = {{0, 1.25f},       {1, 4.0f / 3.0f}, {2, 16.0f / 9.0f}, {3, 1.6f},
               {4, 1.5f},        {5, 7.0f / 3.0f}, {6, 0.9f},         {-1, 0.9f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ShellRules::AspectRatioFor(c.code, 1.5f, 0.9f), c.ratio) << c.code;
}

// The own process id is 10 throughout. A process qualifies only if its id differs, its full image
// path matches without regard to case, and "/w" is present in its command line exactly when the
// own instance is a wallpaper. An image path that could not be found out (empty) counts as no
// match, so in doubt nothing is ended.
TEST(ShellInstances, OnlyAnotherProcessOfTheSameImageInTheSameModeMayBeEnded) {
  const std::string own = "C:\\Program Files\\Quorvane 3D Screensaver\\quorshow.exe";
  struct Case {
    unsigned pid;
    const char* image;
    const char* commandLine;
    bool ownWallpaper;
    bool result;
    const char* why;
  } cases[] = {
      {20, "C:\\Program Files\\Quorvane 3D Screensaver\\quorshow.exe", "quorshow.exe", false, true, "same"},
      {20, "c:\\program files\\quorvane 3d screensaver\\QUORSHOW.EXE", "quorshow.exe", false, true, "case"},
      {10, "C:\\Program Files\\Quorvane 3D Screensaver\\quorshow.exe", "quorshow.exe", false, false, "own"},
      {20, "C:\\Program Files\\Quorvane 3D Screensaver\\quorshow.exe", "\"x\" /w", false, false, "wallpaper"},
      {20, "C:\\Program Files\\Quorvane 3D Screensaver\\quorshow.exe", "\"x\" /w", true, true, "both wallpaper"},
      {20, "C:\\Program Files\\Quorvane 3D Screensaver\\quorshow.exe", "quorshow.exe", true, false, "saver"},
      {20, "C:\\Games\\Other 3D Screensaver.exe", "x", false, false, "other vendor"},
      {20, "C:\\Temp\\quorshow.exe", "quorshow.exe", false, false, "other copy"},
      {20, "", "quorshow.exe", false, false, "unknown image"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShellRules::IsSameProgramAndMode(c.pid, c.image, c.commandLine, 10, own, c.ownWallpaper), c.result)
        << c.why;
}

TEST(ShellSettingsModule, UnderscoredNameOnlyOnNtfsAndWhenItExists) {
  const std::string folder = "C:\\windows\\system32";
  const std::string blanks = folder + "\\Quorvane 3D Screensaver.scr";
  const std::string underscores = folder + "\\Quorvane_3D_Screensaver.scr";
  struct Case {
    bool ntfs;
    bool underscoredExists;
    std::string path;
  } cases[] = {{true, true, underscores}, {true, false, blanks}, {false, true, blanks}, {false, false, blanks}};
  for (const Case& c : cases) {
    // The name with blanks exists in every case, so in the first row both files are there and the
    // underscored one must be preferred, not merely taken for want of the other.
    std::set<std::string> files = {blanks};
    if (c.underscoredExists) files.insert(underscores);
    // The callback answers from the set above, so the rule can be tested on any file system
    // without creating files.
    const std::string path = ShellRules::ChooseSettingsModule(
        folder, "Quorvane 3D Screensaver", c.ntfs, [&](const std::string& p) { return files.count(p) != 0; });
    EXPECT_EQ(path, c.path) << c.ntfs << c.underscoredExists;
  }
}

// The quotes keep a path with blanks together as one argument. The "/w" is the same switch that
// IsWallpaperCommandLine looks for, so a program started by this command comes up as the
// wallpaper.
TEST(ShellAutostart, CommandIsTheQuotedPathWithTheSwitch) {
  EXPECT_EQ(ShellRules::BuildAutostartCommand("C:\\Program Files\\Q\\quorshow.exe"),
            "\"C:\\Program Files\\Q\\quorshow.exe\" /w");
}

}  // namespace
