// The show program shell's decisions that depend on nothing but their inputs: the mode of a command
// line, the antialiasing choice, language and font, text scale, the frame-rate limit text, gamma, the
// aspect ratio, which instance may be ended, and where the settings module is.
#pragma once

#include <functional>
#include <string>

class Settings;

namespace ShellRules {

// Wallpaper mode: "/w" anywhere in the command line (case-sensitive, also inside another word).
bool IsWallpaperCommandLine(const std::string& commandLine);
// The autostart switch "/a", searched the same way.
bool HasAutostartSwitch(const std::string& commandLine);
// The developer's window switch "/WINDOW=<width>x<height>": true with the size when it is there and both
// sizes are from 64 to 16384.
bool ParseWindowSwitch(const std::string& commandLine, unsigned* width, unsigned* height);

// Antialiasing from the settings: "AntialisingLevel" as an integer gives mode 2 with that level;
// otherwise a non-zero "EnableAntialiasing" gives mode 1 with "AntialiasingQualityLevel" (0 when
// absent); otherwise mode and level stay as given.
void ChooseAntialiasing(Settings& settings, int* mode, int* level);

// "de", "fr" or "ru" for the stored texts "3: de", "3: fr", "3: ru"; "en" for anything else.
std::string LanguageFromStoredText(const std::string& stored);
// The overlay font resource of a language: "rusfont.fnt" for "ru", else "newfont.fnt".
const char* OverlayFontFor(const std::string& language);
// The overlay text scale for a render width: the first factor up to 640 pixels, the second up to 800,
// the third up to 1024, the fourth up to 1280, and 1 above.
float TextScaleFor(unsigned width, const float factors[4]);

// The frame-rate limit of a "CustomFPSLimit" text: its decimal value when it is a whole positive
// number, else `fallback`.
float FrameLimitFromText(const std::string& text, float fallback);

// The gamma factor of a "GammaControl" value (setting / 100 + 0.5), whether the ramp is changed at all
// (not for 50) and whether the power rule applies (factor above 1; else the linear rule).
struct GammaChoice {
  float gamma;
  bool apply;
  bool power;
};
GammaChoice ChooseGamma(int setting);

// The monitor aspect ratio of a "MonitorAspectRatio" code: 0 1.25, 1 4/3, 2 16/9, 3 1.6, 4 the desktop's
// own, 5 7/3; any other code keeps `current`.
float AspectRatioFor(int code, float desktopRatio, float current);

// Whether a running process may be ended as a hung instance of this program: it is another process,
// runs the same image (paths compared without regard to case) and is in the same mode (its command
// line read as the constructor reads one).
bool IsSameProgramAndMode(unsigned otherProcessId, const std::string& otherImagePath,
                          const std::string& otherCommandLine, unsigned ownProcessId,
                          const std::string& ownImagePath, bool ownWallpaper);

// The settings module's path: in the system folder, the title with ".scr"; on an NTFS system drive the
// name with blanks replaced by "_" when that file exists.
std::string ChooseSettingsModule(const std::string& systemFolder, const std::string& title, bool ntfs,
                                 const std::function<bool(const std::string&)>& fileExists);

// The autostart command of a program path: the quoted path followed by " /w".
std::string BuildAutostartCommand(const std::string& modulePath);

}  // namespace ShellRules
