// The show program's texts in the user's language, through the translator the program installed.
#include "Engine/ShellTranslation.h"

namespace {

IShellTranslator* g_pTranslator = nullptr;

}  // namespace

void SetShellTranslator(IShellTranslator* translator) { g_pTranslator = translator; }

bool SelectShellLanguage(const std::string& tag) { return g_pTranslator && g_pTranslator->SelectLanguage(tag); }

std::string TranslateShellText(const std::string& text) {
  return g_pTranslator ? g_pTranslator->Translate(text) : text;
}
