// Reading the stored interface language.
#include "LanguageTag.h"

#include <windows.h>

#include "Engine/Product.h"
#include "Engine/Registry.h"

// Turns the stored setting into a language tag by exact comparison; ReadLanguageTag ignores the
// read's result, so an empty or unknown text ends in "en".
std::string LanguageTagFromStoredText(const std::string& stored) {
  if (stored == "3: de") return "de";
  if (stored == "3: fr") return "fr";
  if (stored == "3: ru") return "ru";
  return "en";
}

std::string ReadLanguageTag(HKEY machine) {
  std::string stored;
  ReadRegistryString(machine, Product::GetProductKey(), "Language", stored, true);
  return LanguageTagFromStoredText(stored);
}
