// The user's autostart entry of the animated wallpaper: the Run value that starts the show program with
// /w at log-on. The show program writes the same text for its own option, so both must build it alike.
#pragma once

#include <string>

extern const char kRunKey[];            // "Software\Microsoft\Windows\CurrentVersion\Run" (per user)
extern const char kAutostartValueName[];  // "KelvatryAnimatedWallpaper"

// "\"<folder>\quorshow.exe\" /w", or empty without a folder.
std::string BuildAutostartCommand(const std::string& installFolder);
// The command for the installed show program: the folder is "AppPath", else the product's "InstallLocation".
std::string GetExpectedAutostartCommand();
// Whether the stored entry starts the installed wallpaper: it equals the expected command exactly, and
// there is a command at all (an empty entry is no autostart, even without an install folder).
bool IsAutostartSet(const std::string& expected, const std::string& stored);
// The stored entry ("" when missing), and writing it (the command, or "" to switch it off): true when written.
std::string ReadAutostartEntry();
bool WriteAutostartEntry(const std::string& text);
