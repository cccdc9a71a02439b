// Gathering and sending the settings dialog's analytics event.
#include "SettingsAnalytics.h"

#include <windows.h>

#include <memory>

#include "Engine/Analytics.h"
#include "Engine/TextUtils.h"
#include "LanguageTag.h"
#include "SaverRegistry.h"
#include "SystemLibrary.h"

namespace {

// GetGeoInfoA / GetLocaleInfoA answers: asked for the size, then the text, without its terminating zero.
std::string GeoIso2() {
  const GEOID geo = GetUserGeoID(GEOCLASS_NATION);
  const int size = GetGeoInfoA(geo, GEO_ISO2, nullptr, 0, 0);
  // Zero means the call failed, for instance because no location is set; the country then stays
  // empty and is left out of the properties.
  if (size <= 0) return std::string();
  std::string text(size_t(size), '\0');
  if (GetGeoInfoA(geo, GEO_ISO2, &text[0], size, 0) <= 0) return std::string();
  // The size counted the terminating zero, so a two-letter code fills 3 characters; going through
  // c_str() cuts the text at that zero.
  return std::string(text.c_str());
}

std::string UiLanguageIso639() {
  const LANGID language = GetUserDefaultUILanguage();
  if (language == 0x1400) return std::string();  // LOCALE_CUSTOM_UI_DEFAULT
  const LCID locale = MAKELCID(language, SORT_DEFAULT);
  const int size = GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, nullptr, 0);
  if (size <= 0) return std::string();
  std::string text(size_t(size), '\0');
  if (GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, &text[0], size) <= 0) return std::string();
  return std::string(text.c_str());
}

// The program-wide client, made by the dialog's event and used again by the link's.
std::shared_ptr<GoogleAnalytics4> g_Analytics;

const char kAppVersion[] = "1.2.3";

std::string AppName() {
  std::string name = "Quorvane";
  // Replaces spaces in the name; the present one has none and passes unchanged.
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

}  // namespace

SettingsAnalyticsFacts GatherSettingsAnalyticsFacts(const std::vector<MonitorEntry>& monitors) {
  SettingsAnalyticsFacts facts;
  facts.screenWidth = unsigned(GetSystemMetrics(SM_CXSCREEN));
  facts.screenHeight = unsigned(GetSystemMetrics(SM_CYSCREEN));
  facts.language = ReadLanguageTag(MachineHive());
  // RtlGetVersion gives the real Windows version, while GetVersionEx answers according to the
  // program's manifest. It is looked up at run time, and if any step fails hasOsVersion stays
  // false.
  if (HMODULE ntdll = LoadSystemLibrary("ntdll.dll")) {
    typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOEXW*);
    auto getVersion = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (getVersion) {
      OSVERSIONINFOEXW version = {};
      version.dwOSVersionInfoSize = sizeof version;  // 284 bytes
      // Zero is STATUS_SUCCESS; the version fields are copied only then.
      if (getVersion(&version) == 0) {
        facts.hasOsVersion = true;
        facts.osMajor = version.dwMajorVersion;
        facts.osMinor = version.dwMinorVersion;
        facts.osBuild = version.dwBuildNumber;
      }
    }
    // Balances the load above, and comes after the last call through the function pointer.
    FreeLibrary(ntdll);
  }
  facts.monitors = monitors;
  facts.country = GeoIso2();
  facts.osLanguage = UiLanguageIso639();
  return facts;
}

std::vector<std::pair<std::string, std::string>> BuildSettingsAnalyticsProperties(const SettingsAnalyticsFacts& facts) {
  std::vector<std::pair<std::string, std::string>> properties;
  properties.emplace_back("language", facts.language);
  // Without this test an unknown version would be reported as "0.0.0".
  if (facts.hasOsVersion)
    properties.emplace_back("os_version", FormatString("%i.%i.%i", int(facts.osMajor), int(facts.osMinor), int(facts.osBuild)));
  properties.emplace_back("screen_count", FormatString("%u", unsigned(facts.monitors.size())));
  for (size_t i = 0; i < facts.monitors.size(); ++i) {
    const RECT& r = facts.monitors[i].rect;
    // The first monitor has no number and the second is "screen_size2", so i = 1 has to give 2.
    const std::string name = i == 0 ? std::string("screen_size") : FormatString("screen_size%i", int(i + 1));
    // A rectangle holds desktop coordinates, so the size is a difference: left 1920 and right 3840
    // give a width of 1920.
    properties.emplace_back(name, FormatString("%ix%i", int(r.right - r.left), int(r.bottom - r.top)));
  }
  if (!facts.country.empty()) properties.emplace_back("country", facts.country);
  if (!facts.osLanguage.empty()) properties.emplace_back("os_language", facts.osLanguage);
  return properties;
}

void SendSettingsDialogAnalytics(const std::vector<MonitorEntry>& monitors) {
  // Comes before the client id and the session count are touched, so a disabled run does not reach
  // either call.
  if (IsAnalyticsDisabled()) return;
  bool created = false;
  const std::string clientId = GetClientGuid(&created);
  if (clientId.empty()) return;
  // Counted only once there is a client id, so a run that cannot send does not use up a session
  // number.
  const int session = IncrementSessionCount();
  // Stored globally rather than locally, because SendVisitWebsiteEvent needs the same client
  // later. Opening the dialog again replaces it.
  g_Analytics = std::make_shared<GoogleAnalytics4>(clientId, session, created);
  GoogleAnalytics4& client = *g_Analytics;
  const SettingsAnalyticsFacts facts = GatherSettingsAnalyticsFacts(monitors);
  client.SetAppName(AppName());
  client.SetAppVersion(kAppVersion);
  client.SetScreenResolution(FormatString("%ux%u", facts.screenWidth, facts.screenHeight));
  client.SetUserLanguage(facts.language);
  // Properties are set before SendScreenView, so that the client already has them when the event
  // is sent.
  for (const auto& property : BuildSettingsAnalyticsProperties(facts)) client.SetUserProperty(property.first, property.second);
  client.SendScreenView(AppName() + "/Settings");
}

void SendVisitWebsiteEvent() {
  // The pointer is null when analytics was disabled or no client id was available; the click then
  // sends nothing.
  if (g_Analytics) g_Analytics->StartSession("VisitWebsiteClicked");
}
