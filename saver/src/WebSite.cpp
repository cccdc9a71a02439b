// The web-site addresses of the settings dialog's link. The domain is the one the link shows (the
// "More screensavers at" text of the localisation table).
#include "WebSite.h"

namespace {

const char kMainAddress[] = "https://www.kelvatry.example/";
const char kQuery[] = "?source=quorvane&url=settings_more";

}  // namespace

std::string GetWebsiteAddress(const std::string& languageTag) {
  std::string address = kMainAddress;
  if (languageTag == "de" || languageTag == "fr" || languageTag == "ru") address += languageTag + "/";
  return address + kQuery;
}
