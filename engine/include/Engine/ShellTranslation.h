// The show program's texts in the user's language, through the localisation table the program links
// (the engine only knows this seam; without a translator every text stays as written).
#pragma once

#include <string>

class IShellTranslator {
 public:
  virtual ~IShellTranslator() = default;
  // Selects the language of that tag ("en", "de", "fr", "ru") and the show program's text block
  // "Screensaver"; false when the table has no such language.
  virtual bool SelectLanguage(const std::string& tag) = 0;
  // The text in the selected language, or the text unchanged when it has no translation.
  virtual std::string Translate(const std::string& text) = 0;
  // The same as UTF-16, for the system's W calls: it reads right whatever the system's ANSI code page.
  virtual std::wstring TranslateToWide(const std::string& text) = 0;
};

// The translator in use (null: none); the caller keeps ownership.
void SetShellTranslator(IShellTranslator* translator);

bool SelectShellLanguage(const std::string& tag);
std::string TranslateShellText(const std::string& text);
// The translation as UTF-16; without a translator the text read in the system's ANSI code page.
std::wstring TranslateShellTextToWide(const std::string& text);
