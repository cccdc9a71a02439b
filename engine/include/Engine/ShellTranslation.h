// The show program's texts in the user's language: the localisation table's "Screensaver" block.
#pragma once

#include <string>

// Selects the language of that tag ("en", "de", "fr", "ru") and the show program's text block; false
// when the table has no such language.
bool SelectShellLanguage(const std::string& tag);
// The text in the selected language, or the text unchanged when it has no translation.
std::string TranslateShellText(const std::string& text);
