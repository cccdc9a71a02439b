// The maker's web site that the settings dialog's link opens.
#pragma once

#include <string>

// The address for an interface language: the site's German, French or Russian home page for "de", "fr"
// and "ru", its main address for every other tag; with the query that tells where the visit came from.
std::string GetWebsiteAddress(const std::string& languageTag);
