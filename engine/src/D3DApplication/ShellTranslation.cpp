// The show program's texts in the user's language, through the translator the program installed.
#include "Engine/ShellTranslation.h"

#include <windows.h>

namespace {

IShellTranslator* g_pTranslator = nullptr;

}  // namespace

void SetShellTranslator(IShellTranslator* translator) { g_pTranslator = translator; }

bool SelectShellLanguage(const std::string& tag) { return g_pTranslator && g_pTranslator->SelectLanguage(tag); }

std::string TranslateShellText(const std::string& text) {
  return g_pTranslator ? g_pTranslator->Translate(text) : text;
}

std::wstring TranslateShellTextToWide(const std::string& text) {
  if (g_pTranslator) return g_pTranslator->TranslateToWide(text);
  std::wstring wide(text.size(), L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &wide[0], int(wide.size()));
  wide.resize(n > 0 ? size_t(n) : 0);
  return wide;
}
