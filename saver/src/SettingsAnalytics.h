// The settings dialog's analytics event: a screen view of the dialog with what describes the program
// and the machine, through the program-wide analytics client.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "MonitorList.h"

// What the event reports, gathered from the system (tests give their own).
struct SettingsAnalyticsFacts {
  unsigned screenWidth = 0, screenHeight = 0;  // the primary screen
  std::string language;                        // the stored interface language tag
  bool hasOsVersion = false;
  unsigned osMajor = 0, osMinor = 0, osBuild = 0;
  std::vector<MonitorEntry> monitors;          // the listed monitors, in table order
  std::string country;                         // ISO 3166 two-letter code, empty when unknown
  std::string osLanguage;                      // ISO 639 code, empty when unknown
};
SettingsAnalyticsFacts GatherSettingsAnalyticsFacts(const std::vector<MonitorEntry>& monitors);

// The user properties in the order they are set: "language", "os_version", "screen_count",
// "screen_size", "screen_size2", ..., "country", "os_language" (those without a value left out).
std::vector<std::pair<std::string, std::string>> BuildSettingsAnalyticsProperties(const SettingsAnalyticsFacts& facts);

// Creates the program-wide client and sends the dialog's screen view, unless analytics is disabled or
// there is no client id.
void SendSettingsDialogAnalytics(const std::vector<MonitorEntry>& monitors);
// The link's event, through the client SendSettingsDialogAnalytics made; nothing without one.
void SendVisitWebsiteEvent();
