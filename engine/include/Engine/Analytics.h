// The analytics client both programs use: the persistent client id and session counter in the maker
// key, the switch that turns analytics off, and GoogleAnalytics4, which sends usage events as HTTP hits
// to the collection endpoint the maker key names. Nothing is sent without an endpoint; no endpoint,
// identifier or secret is built in.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CD3DApplication;

// True when the maker key holds a REG_SZ "DisableAnalytics" (whatever its text, also empty).
bool IsAnalyticsDisabled();
// The maker key's "ClientGuid"; made (CoCreateGuid, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X")
// and stored when missing, with `created` set. Empty when it could not be stored.
std::string GetClientGuid(bool* created);
// The maker key's "SessionCount" plus one (1 when it is missing or not all decimal digits), stored back.
int IncrementSessionCount();

// Where hits go: the maker key's "AnalyticsEndpoint" (an http or https URL), "AnalyticsMeasurementId"
// and "AnalyticsApiSecret".
struct AnalyticsEndpoint {
  std::string url;
  std::string measurementId;
  std::string apiSecret;
  bool IsUsable() const { return !url.empty() && !measurementId.empty(); }
  static AnalyticsEndpoint FromRegistry();
};

// Sends one hit without waiting for it; failures stay inside.
class IAnalyticsTransport {
 public:
  virtual ~IAnalyticsTransport() = default;
  virtual void Post(const std::string& url, const std::string& body) = 0;
};
// The transport over WinINet: one worker thread sends the hits in order, with the system's user agent.
std::shared_ptr<IAnalyticsTransport> CreateWinInetTransport();

class GoogleAnalytics4 {
 public:
  typedef std::vector<std::pair<std::string, std::string>> Parameters;

  // A client for the id; nothing is sent yet. Without a transport the WinINet one is made on first use.
  GoogleAnalytics4(const std::string& clientId, int sessionNumber, bool created,
                   AnalyticsEndpoint endpoint = AnalyticsEndpoint::FromRegistry(),
                   std::shared_ptr<IAnalyticsTransport> transport = nullptr);

  void SetAppName(const std::string& name) { SetUserProperty("app_name", name); }
  void SetAppVersion(const std::string& version) { SetUserProperty("app_version", version); }
  // Sent with every later hit as "sr" and "ul".
  void SetScreenResolution(const std::string& text) { m_strScreenResolution = text; }
  void SetUserLanguage(const std::string& text) { m_strUserLanguage = text; }
  // Sets or replaces a user property sent with every later event.
  void SetUserProperty(const std::string& name, const std::string& value);

  // One event with its parameters.
  void SendEvent(const std::string& name, const Parameters& parameters);
  // An event without parameters; "supportSession" goes as a "page_view".
  void SendEventByName(const std::string& name);
  void StartSession(const std::string& name) { SendEventByName(name); }
  // "page_view", then "ScreenView", each with page_location and page_title the screen name.
  void SendScreenView(const std::string& screen);
  // A "timing_complete" event with the milliseconds as its value.
  void SendTiming(const std::string& name, unsigned milliseconds);

  // The URL of one hit (the measurement id, client, session and event, its parameters, the user
  // properties, screen and language).
  std::string BuildHitUrl(const std::string& event, const Parameters& parameters);

  const std::string& GetClientId() const { return m_strClientId; }

 private:
  std::string m_strClientId;
  int m_nSessionNumber;
  bool m_bCreated;
  AnalyticsEndpoint m_Endpoint;
  std::shared_ptr<IAnalyticsTransport> m_pTransport;
  Parameters m_UserProperties;
  std::string m_strScreenResolution, m_strUserLanguage;
  unsigned m_nSessionId;
  int m_nHits = 0;
};

// The show program's client: made when the maker key gives a client id, stored in the frame's
// m_pAnalytics with the screen "<name>/Wallpaper" or "<name>/Screensaver", which gets a timing hit and
// a screen view at once.
void CreateAnalyticsClient(CD3DApplication* application);
// The frame's client, or null.
GoogleAnalytics4* GetAnalyticsClient(CD3DApplication* application);
