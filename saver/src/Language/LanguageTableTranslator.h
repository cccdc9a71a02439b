// LanguageTableTranslator: the show shell's texts from the program's localisation table.
#pragma once

#include <string>

#include "Engine/ShellTranslation.h"
#include "LanguageTable.h"

// The shell's texts come from the program's localisation table, block "Screensaver".
class LanguageTableTranslator : public IShellTranslator {
 public:
  bool SelectLanguage(const std::string& tag) override {
    const bool found = g_LanguageTable.SetLanguage(tag);
    g_LanguageTable.SelectTextBlock("Screensaver");
    return found;
  }
  std::string Translate(const std::string& text) override { return g_LanguageTable.Translate(text); }
  std::wstring TranslateToWide(const std::string& text) override { return g_LanguageTable.TranslateToWide(text); }
};
