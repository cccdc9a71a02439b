// The shell's decisions that depend only on their inputs (see ShellRules.h).
#include "Engine/ShellRules.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Engine/Settings.h"

namespace ShellRules {

bool IsWallpaperCommandLine(const std::string& commandLine) { return commandLine.find("/w") != std::string::npos; }

bool HasAutostartSwitch(const std::string& commandLine) { return commandLine.find("/a") != std::string::npos; }

bool ParseWindowSwitch(const std::string& commandLine, unsigned* width, unsigned* height) {
  const size_t at = commandLine.find("/WINDOW=");
  if (at == std::string::npos) return false;
  const char* text = commandLine.c_str() + at + strlen("/WINDOW=");
  char* end = nullptr;
  const unsigned long w = strtoul(text, &end, 10);
  if (end == text || *end != 'x') return false;
  text = end + 1;
  const unsigned long h = strtoul(text, &end, 10);
  if (end == text) return false;
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  *width = unsigned(w);
  *height = unsigned(h);
  return true;
}

void ChooseAntialiasing(Settings& settings, int* mode, int* level) {
  if (settings.Exists("AntialisingLevel", Settings::kInteger)) {
    *mode = 2;
    *level = settings["AntialisingLevel"].GetInt();
    return;
  }
  if (settings.Exists("EnableAntialiasing", Settings::kInteger) && settings["EnableAntialiasing"].GetInt() != 0) {
    *mode = 1;
    *level = settings.Exists("AntialiasingQualityLevel", Settings::kInteger)
                 ? settings["AntialiasingQualityLevel"].GetInt()
                 : 0;
  }
}

std::string LanguageFromStoredText(const std::string& stored) {
  if (stored == "3: de") return "de";
  if (stored == "3: fr") return "fr";
  if (stored == "3: ru") return "ru";
  return "en";
}

const char* OverlayFontFor(const std::string& language) { return language == "ru" ? "rusfont.fnt" : "newfont.fnt"; }

float TextScaleFor(unsigned width, const float factors[4]) {
  static const unsigned kWidths[4] = {640, 800, 1024, 1280};
  for (int i = 0; i < 4; ++i)
    if (width <= kWidths[i]) return factors[i];
  return 1.0f;
}

float FrameLimitFromText(const std::string& text, float fallback) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size() || !isdigit(static_cast<unsigned char>(text[i]))) return fallback;
  long value = 0;
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 100000) return fallback;
  }
  return value > 0 ? float(value) : fallback;
}

GammaChoice ChooseGamma(int setting) {
  GammaChoice choice;
  choice.gamma = float(setting) / 100.0f + 0.5f;
  choice.apply = setting != 50;
  choice.power = choice.gamma > 1.0f;
  return choice;
}

float AspectRatioFor(int code, float desktopRatio, float current) {
  switch (code) {
    case 0:
      return 1.25f;
    case 1:
      return 4.0f / 3.0f;
    case 2:
      return 16.0f / 9.0f;
    case 3:
      return 1.6f;
    case 4:
      return desktopRatio;
    case 5:
      return 7.0f / 3.0f;
    default:
      return current;
  }
}

bool IsSameProgramAndMode(unsigned otherProcessId, const std::string& otherImagePath,
                          const std::string& otherCommandLine, unsigned ownProcessId,
                          const std::string& ownImagePath, bool ownWallpaper) {
  if (otherProcessId == ownProcessId || otherImagePath.empty() || ownImagePath.empty()) return false;
  if (lstrcmpiA(otherImagePath.c_str(), ownImagePath.c_str()) != 0) return false;
  return IsWallpaperCommandLine(otherCommandLine) == ownWallpaper;
}

std::string ChooseSettingsModule(const std::string& systemFolder, const std::string& title, bool ntfs,
                                 const std::function<bool(const std::string&)>& fileExists) {
  const std::string name = title + ".scr";
  if (ntfs) {
    std::string underscored = name;
    for (char& c : underscored)
      if (c == ' ') c = '_';
    const std::string path = systemFolder + "\\" + underscored;
    if (fileExists(path)) return path;
  }
  return systemFolder + "\\" + name;
}

std::string BuildAutostartCommand(const std::string& modulePath) { return "\"" + modulePath + "\" /w"; }

}  // namespace ShellRules
