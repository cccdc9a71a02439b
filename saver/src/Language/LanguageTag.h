// The interface language the user chose, as the settings dialog stores it ("Language", "3: de").
#pragma once

#include <windows.h>

#include <string>

// "de", "fr" or "ru" for the stored texts "3: de", "3: fr" and "3: ru" exactly; "en" for anything else.
std::string LanguageTagFromStoredText(const std::string& stored);
// The tag of the "Language" value of the product's machine-wide key (missing: "en"); `machine` is the
// machine's hive or a key standing for it.
std::string ReadLanguageTag(HKEY machine = HKEY_LOCAL_MACHINE);
