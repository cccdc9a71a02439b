// The show program's texts in the user's language. Until the localisation table is linked, every text
// stays as it is written.
#include "Engine/ShellTranslation.h"

bool SelectShellLanguage(const std::string&) { return false; }

std::string TranslateShellText(const std::string& text) { return text; }
