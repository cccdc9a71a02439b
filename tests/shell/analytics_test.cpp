// The analytics hits: what each kind of event sends, the user properties and hit parameters carried by
// every hit, and that nothing goes out without an endpoint.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Analytics.h"

namespace {

// A GoogleAnalytics4 client is given a transport that keeps the URLs instead of sending them, so
// no test touches the network. Client wires the two together with fixed identity values; a test
// triggers events on it, takes the kept URLs, and splits them with Query() into fields to compare.
// Values stay percent-encoded all the way, which lets the tests see the encoding itself.
class RecordingTransport : public IAnalyticsTransport {
 public:
  void Post(const std::string& url, const std::string&) override { urls.push_back(url); }
  std::vector<std::string> urls;
};

// The query of a hit as name -> value (values still percent-encoded).
std::map<std::string, std::string> Query(const std::string& url) {
  std::map<std::string, std::string> fields;
  // "at" stands on the separator before the next item: first the '?', then each '&'. A URL without
  // '?' gives an empty map.
  size_t at = url.find('?');
  while (at != std::string::npos) {
    const size_t next = url.find('&', at + 1);
    const std::string item = url.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const size_t eq = item.find('=');
    // An item without '=' gets an empty value, and a repeated name keeps only its last value. The
    // map therefore cannot show duplicates; a test for those has to search the URL itself.
    fields[item.substr(0, eq)] = eq == std::string::npos ? "" : item.substr(eq + 1);
    at = next;
  }
  return fields;
}

struct Client {
  // "created" says whether the client identifier is new, which decides whether the first hit
  // carries the first visit mark.
  explicit Client(AnalyticsEndpoint endpoint = {"http://127.0.0.1:9/g/collect", "G-TEST", ""}, bool created = true)
      : transport(std::make_shared<RecordingTransport>()),
        analytics("ABCDEF01-2345-6789-ABCD-EF0123456789", 7, created, endpoint, transport) {}
  // Must stay declared before analytics: members are initialised in this order, and analytics is
  // constructed from the transport.
  std::shared_ptr<RecordingTransport> transport;
  GoogleAnalytics4 analytics;
};

TEST(Analytics, ScreenViewSendsPageViewThenScreenViewWithTheScreenName) {
  Client c;
  c.analytics.SendScreenView("Quorvane/Screensaver");
  // One call gives two hits, so the URLs are counted before they are indexed.
  ASSERT_EQ(c.transport->urls.size(), 2u);
  const auto first = Query(c.transport->urls[0]), second = Query(c.transport->urls[1]);
  EXPECT_EQ(first.at("en"), "page_view");
  EXPECT_EQ(second.at("en"), "ScreenView");
  for (const auto& hit : {first, second}) {
    EXPECT_EQ(hit.at("ep.page_location"), "Quorvane%2FScreensaver");
    EXPECT_EQ(hit.at("ep.page_title"), "Quorvane%2FScreensaver");
  }
}

TEST(Analytics, EveryHitCarriesIdentitySessionPropertiesScreenAndLanguage) {
  Client c;
  c.analytics.SetAppName("Quorvane");
  c.analytics.SetAppVersion("1.2");
  c.analytics.SetUserProperty("language", "de");
  c.analytics.SetUserProperty("language", "fr");  // replaced, not repeated
  c.analytics.SetScreenResolution("1280x1024");
  c.analytics.SetUserLanguage("fr");
  c.analytics.SendEventByName("settings_link");
  c.analytics.SendEventByName("other");
  ASSERT_EQ(c.transport->urls.size(), 2u);
  EXPECT_EQ(c.transport->urls[0].find("http://127.0.0.1:9/g/collect?"), 0u);
  const auto hit = Query(c.transport->urls[0]);
  // "cid" and "sct" are the identifier and the 7 that Client passes in, "_s" numbers the hits from
  // 1, and "_fv" is there because the client is marked as newly created.
  const std::map<std::string, std::string> expected = {
      {"v", "2"},          {"tid", "G-TEST"},         {"cid", "ABCDEF01-2345-6789-ABCD-EF0123456789"},
      {"sct", "7"},        {"en", "settings_link"},   {"up.app_name", "Quorvane"},
      {"up.app_version", "1.2"}, {"up.language", "fr"}, {"sr", "1280x1024"},
      {"ul", "fr"},        {"_s", "1"},               {"_ss", "1"},
      {"_fv", "1"}};
  for (const auto& field : expected) {
    // Checked first because at() throws on a missing field, which would end the test without
    // naming the field.
    ASSERT_TRUE(hit.count(field.first)) << field.first;
    EXPECT_EQ(hit.at(field.first), field.second) << field.first;
  }
  // Searches again from one character past the first match. A second "up.language" would be
  // invisible in the parsed map.
  EXPECT_EQ(c.transport->urls[0].find("up.language", c.transport->urls[0].find("up.language") + 1), std::string::npos);
  // The session start and first visit marks go with the first hit only.
  const auto later = Query(c.transport->urls[1]);
  EXPECT_EQ(later.at("_s"), "2");
  EXPECT_FALSE(later.count("_ss"));
  EXPECT_FALSE(later.count("_fv"));
  // The session id's value is not known here, so the two hits are compared with each other.
  EXPECT_EQ(later.at("sid"), hit.at("sid"));
}

TEST(Analytics, KeepAliveEventIsSentAsAPageViewWithoutParameters) {
  Client c(AnalyticsEndpoint{"http://127.0.0.1:9/g/collect", "G-TEST", ""}, false);
  c.analytics.StartSession("supportSession");
  ASSERT_EQ(c.transport->urls.size(), 1u);
  const auto hit = Query(c.transport->urls[0]);
  // The name given to StartSession does not become the event name.
  EXPECT_EQ(hit.at("en"), "page_view");
  EXPECT_FALSE(hit.count("ep.page_location"));
  EXPECT_FALSE(hit.count("_fv"));  // a client id that already existed
}

TEST(Analytics, TimingCarriesItsMilliseconds) {
  Client c;
  c.analytics.SendTiming("start", 1234);
  // at(0) throws if nothing was sent, so the test fails cleanly instead of reading past an empty
  // vector.
  const auto hit = Query(c.transport->urls.at(0));
  EXPECT_EQ(hit.at("en"), "timing_complete");
  EXPECT_EQ(hit.at("ep.value"), "1234");
}

TEST(Analytics, ValuesAreEncodedSoTheyCannotAddFields) {
  Client c;
  // Left as it is, this value would split at '&' and add a second "en" field. Encoded, '&' becomes
  // %26, '=' becomes %3D and the space %20, so it stays one value.
  c.analytics.SetUserProperty("os", "10.0&en=forged ok");
  c.analytics.SendEventByName("x");
  const auto hit = Query(c.transport->urls.at(0));
  EXPECT_EQ(hit.at("en"), "x");
  EXPECT_EQ(hit.at("up.os"), "10.0%26en%3Dforged%20ok");
}

TEST(Analytics, NothingIsSentWithoutEndpointOrIdentifierOrClient) {
  // Each entry lacks one required part: the first the URL, the second the measurement id.
  const AnalyticsEndpoint unusable[] = {{"", "G-TEST", ""}, {"http://127.0.0.1:9/g/collect", "", ""}};
  for (const AnalyticsEndpoint& endpoint : unusable) {
    Client c(endpoint);
    c.analytics.SendScreenView("Quorvane/Screensaver");
    EXPECT_TRUE(c.transport->urls.empty()) << endpoint.url << " " << endpoint.measurementId;
  }
  auto transport = std::make_shared<RecordingTransport>();
  // Client always passes an identifier, so the case with an empty one is built by hand.
  GoogleAnalytics4 anonymous("", 1, false, {"http://127.0.0.1:9/g/collect", "G-TEST", ""}, transport);
  anonymous.SendEventByName("x");
  EXPECT_TRUE(transport->urls.empty());
}

TEST(Analytics, TheSecretGoesWithTheHitWhenOneIsSet) {
  // This endpoint already has a query, so the hit's fields must be joined with '&' and not with a
  // second '?'.
  Client c(AnalyticsEndpoint{"https://collect.example/mp?x=1", "G-TEST", "s3cr=t"});
  c.analytics.SendEventByName("x");
  const std::string& url = c.transport->urls.at(0);
  EXPECT_EQ(url.find("https://collect.example/mp?x=1&v=2"), 0u);
  EXPECT_EQ(Query(url).at("api_secret"), "s3cr%3Dt");
}

}  // namespace
