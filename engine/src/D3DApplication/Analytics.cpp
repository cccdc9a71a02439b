// The analytics client: the persistent identity in the maker key, the hits of GoogleAnalytics4 and the
// show program's client on the frame.
#include "Engine/Analytics.h"

#include <windows.h>
#include <objbase.h>

#include <cctype>
#include <cstdio>
#include <ctime>

#include "Engine/D3DApplication.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"

namespace {

// Returns the text of one value under the maker key in HKEY_LOCAL_MACHINE. The optional `found`
// receives whether the read succeeded, which lets a caller tell a missing value from one that is
// stored but empty.
std::string ReadMakerValue(const char* name, bool* found = nullptr) {
  std::string text;
  const HRESULT hr = ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), name, text);
  if (found) *found = SUCCEEDED(hr);
  return text;
}

// Percent-encoding of a query value: unreserved characters stay, everything else is %XX.
std::string Encode(const std::string& text) {
  // The loop variable is unsigned because isalnum must not get a negative value and because c >> 4
  // indexes kHex. Each byte is encoded on its own: a space (0x20) becomes "%20", a slash (0x2F)
  // "%2F", and a multi-byte character gives one %XX per byte.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

bool IsAnalyticsDisabled() {
  // Any stored text counts, an empty one too: only the value's presence is asked.
  HKEY key = nullptr;
  // KEY_WOW64_64KEY picks the 64-bit registry view, also for a 32-bit process. A key that cannot
  // be opened counts as "not disabled".
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  // With no data buffer the call reports just the type, so the text is never read. A value of
  // another type, such as REG_DWORD, does not disable anything.
  const LONG rc = RegQueryValueExA(key, "DisableAnalytics", nullptr, &type, nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ;
}

// Returns the stored id, or makes and stores a new one. *created becomes true only after the new
// id was written; if making or storing it fails, the result is empty, and CreateAnalyticsClient
// then creates no client. An id that could not be kept is thus never sent, as the next run would
// have a different one.
std::string GetClientGuid(bool* created) {
  *created = false;
  bool found = false;
  const std::string stored = ReadMakerValue("ClientGuid", &found);
  if (found && !stored.empty()) return stored;
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return std::string();
  char text[64];
  // The usual 8-4-4-4-12 form without braces is 36 characters long, so it fits into text.
  snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(guid.Data1),
           unsigned(guid.Data2), unsigned(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
           guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  if (FAILED(WriteRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "ClientGuid", text))) return std::string();
  *created = true;
  return text;
}

// Counts this run and returns its number: a stored "41" gives 42 and writes "42" back. Missing,
// empty or non-numeric text starts again at 1.
int IncrementSessionCount() {
  const std::string stored = ReadMakerValue("SessionCount");
  int count = 1;
  // At most nine digits are accepted, so atoi plus one stays within an int (999999999 + 1 at the
  // most).
  bool digits = !stored.empty() && stored.size() <= 9;
  for (char c : stored) digits = digits && isdigit(static_cast<unsigned char>(c));
  if (digits) count = atoi(stored.c_str()) + 1;
  WriteRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "SessionCount", std::to_string(count));
  return count;
}

// Missing values are not reported here; SendEvent asks IsUsable before each hit and stays silent
// when the endpoint is not usable.
AnalyticsEndpoint AnalyticsEndpoint::FromRegistry() {
  AnalyticsEndpoint endpoint;
  endpoint.url = ReadMakerValue("AnalyticsEndpoint");
  endpoint.measurementId = ReadMakerValue("AnalyticsMeasurementId");
  endpoint.apiSecret = ReadMakerValue("AnalyticsApiSecret");
  return endpoint;
}

// The session id is the time of construction in seconds, so all hits of one client object share
// it. `transport` may be null; SendEvent then creates the WinINet one when the first hit is due.
GoogleAnalytics4::GoogleAnalytics4(const std::string& clientId, int sessionNumber, bool created,
                                   AnalyticsEndpoint endpoint, std::shared_ptr<IAnalyticsTransport> transport)
    : m_strClientId(clientId),
      m_nSessionNumber(sessionNumber),
      m_bCreated(created),
      m_Endpoint(std::move(endpoint)),
      m_pTransport(std::move(transport)),
      m_nSessionId(unsigned(time(nullptr))) {}

// Replaces the value of a name already present, so a property appears just once in the URL, in the
// order of first setting.
void GoogleAnalytics4::SetUserProperty(const std::string& name, const std::string& value) {
  for (auto& property : m_UserProperties)
    if (property.first == name) {
      property.second = value;
      return;
    }
  m_UserProperties.emplace_back(name, value);
}

// Puts the whole hit into the query string; SendEvent posts it with an empty body. It reads
// m_nHits without changing it, so it must run before SendEvent counts the hit: the first hit
// carries _s=1 and _ss=1, plus _fv=1 if the client id is new, and the second carries _s=2 and
// neither flag.
std::string GoogleAnalytics4::BuildHitUrl(const std::string& event, const Parameters& parameters) {
  std::string url = m_Endpoint.url;
  // An endpoint that already has a query is extended with '&', so a '?' is added only when there
  // is none.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += "v=2&tid=" + Encode(m_Endpoint.measurementId);
  if (!m_Endpoint.apiSecret.empty()) url += "&api_secret=" + Encode(m_Endpoint.apiSecret);
  url += "&cid=" + Encode(m_strClientId);
  url += "&sid=" + std::to_string(m_nSessionId) + "&sct=" + std::to_string(m_nSessionNumber) + "&seg=1";
  url += "&_s=" + std::to_string(m_nHits + 1);
  if (m_nHits == 0) {
    url += "&_ss=1";
    if (m_bCreated) url += "&_fv=1";
  }
  url += "&en=" + Encode(event);
  for (const auto& p : parameters) url += "&ep." + Encode(p.first) + "=" + Encode(p.second);
  for (const auto& p : m_UserProperties) url += "&up." + Encode(p.first) + "=" + Encode(p.second);
  if (!m_strScreenResolution.empty()) url += "&sr=" + Encode(m_strScreenResolution);
  if (!m_strUserLanguage.empty()) url += "&ul=" + Encode(m_strUserLanguage);
  return url;
}

void GoogleAnalytics4::SendEvent(const std::string& name, const Parameters& parameters) {
  // A hit refused here is not counted, and no transport is created for it, so no worker thread
  // starts either.
  if (!m_Endpoint.IsUsable() || m_strClientId.empty()) return;
  const std::string url = BuildHitUrl(name, parameters);
  ++m_nHits;
  if (!m_pTransport) m_pTransport = CreateWinInetTransport();
  if (m_pTransport) m_pTransport->Post(url, std::string());
}

// "supportSession" is sent under the name "page_view"; other names go out unchanged, and none of
// them carries parameters.
void GoogleAnalytics4::SendEventByName(const std::string& name) {
  SendEvent(name == "supportSession" ? "page_view" : name, Parameters());
}

// Sends two hits with the same parameters, so one call advances the hit number by two.
void GoogleAnalytics4::SendScreenView(const std::string& screen) {
  const Parameters parameters = {{"page_location", screen}, {"page_title", screen}};
  SendEvent("page_view", parameters);
  SendEvent("ScreenView", parameters);
}

void GoogleAnalytics4::SendTiming(const std::string& name, unsigned milliseconds) {
  SendEvent("timing_complete", {{"name", name}, {"value", std::to_string(milliseconds)}});
}

// Builds the client, sends the start hits and hands the client to the application. Without a
// client id it returns before IncrementSessionCount, so such a run is not counted and m_pAnalytics
// keeps its former value.
void CreateAnalyticsClient(CD3DApplication* application) {
  bool created = false;
  const std::string clientId = GetClientGuid(&created);
  if (clientId.empty()) return;
  auto client = std::make_shared<GoogleAnalytics4>(clientId, IncrementSessionCount(), created);
  client->SetAppName(application->GetAppName());
  client->SetAppVersion(application->GetVersionString());
  char resolution[32];
  snprintf(resolution, sizeof resolution, "%ux%u", unsigned(GetSystemMetrics(SM_CXSCREEN)),
           unsigned(GetSystemMetrics(SM_CYSCREEN)));
  client->SetScreenResolution(resolution);
  client->SetUserLanguage(application->GetLanguageCode());
  application->m_strAnalyticsScreen =
      application->GetAppName() + "/" + (application->m_bWallpaper ? "Wallpaper" : "Screensaver");
  // The timer's seconds become milliseconds for the hit: 1.25 is sent as 1250. The same reading
  // sets m_fLastAnalyticsPing below. Without a timer the start counts as 0.
  const double seconds = application->m_pAppTimer ? application->m_pAppTimer->GetTime() : 0.0;
  // This is the client's first hit and so the one with _ss=1; the properties set above must be in
  // place before it, because the URL is built at once.
  client->SendTiming("start", unsigned(seconds * 1000.0));
  client->SendScreenView(application->m_strAnalyticsScreen);
  application->m_fLastAnalyticsPing = float(seconds);
  application->m_pAnalytics = client;
}

// The cast relies on m_pAnalytics holding a GoogleAnalytics4, which is what CreateAnalyticsClient
// stores. The result is null while there is no client, and the application keeps ownership.
GoogleAnalytics4* GetAnalyticsClient(CD3DApplication* application) {
  return static_cast<GoogleAnalytics4*>(application->m_pAnalytics.get());
}
