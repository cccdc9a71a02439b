// The crash report's decisions: when a report may start again, and the mail password that is only
// ever kept protected for the machine.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "Engine/CrashReport.h"
#include "Engine/ErrorReportMail.h"

namespace {

// The first test feeds a stored time and a fixed "now" to the decision function, so it does not
// depend on the real clock. The mail tests check what stops a mail: a password that does not come
// from protected data, missing settings, or an address of the wrong protocol. None of them expects
// a mail to go out.
TEST(CrashReport, AReportStartsAtMostOnceADay) {
  const long long now = 1800000000;
  struct Case {
    std::string last;
    bool due;
    const char* why;
  } cases[] = {
      {"", true, "never reported"},
      {std::to_string(now - 24 * 3600), true, "a day ago"},
      {std::to_string(now - 24 * 3600 + 1), false, "a second less than a day"},
      {std::to_string(now), false, "just now"},
      {std::to_string(now + 3600), true, "in the future: the clock was set back"},
      {"yesterday", true, "unreadable"},
      {"123abc", true, "trailing garbage"},
  };
  for (const Case& c : cases) EXPECT_EQ(CrashReport::IsReportDue(c.last, now), c.due) << c.why;
}

TEST(CrashReportMail, PasswordIsReadOnlyFromProtectedData) {
  const std::string secret = "mail-pa55";
  DATA_BLOB in = {DWORD(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
  DATA_BLOB out = {0, nullptr};
  // The machine flag ties the data to this computer and not to one user, so another account on it
  // can decrypt it as well.
  ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
  // Copied by length, since the protected bytes may contain zeros. The API allocated the buffer,
  // so it is released with LocalFree after the copy.
  const std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  std::string password;
  ASSERT_TRUE(UnprotectPassword(blob, &password));
  EXPECT_EQ(password, secret);
  std::string plain;
  EXPECT_FALSE(UnprotectPassword(secret, &plain)) << "a plain-text password was accepted";
  EXPECT_FALSE(UnprotectPassword(std::string(), &plain));
}

TEST(CrashReportMail, NothingIsSentWithoutServerAndAddresses) {
  // Each entry leaves out one of the server and the two addresses, and all three must give the
  // same message.
  const ErrorReportMailSettings incomplete[] = {
      {"", "a@localhost", "b@localhost", "", ""},
      {"smtp://127.0.0.1:9", "", "b@localhost", "", ""},
      {"smtp://127.0.0.1:9", "a@localhost", "", "", ""},
  };
  for (const ErrorReportMailSettings& settings : incomplete) {
    std::string error;
    EXPECT_FALSE(SendErrorReportMail(settings, "s", "t", {}, &error));
    EXPECT_EQ(error, "no mail server or address is set");
  }
}

TEST(CrashReportMail, OnlyMailProtocolsAreSpoken) {
  // A setting pointing at another protocol (a file, a web server) sends nothing there.
  const ErrorReportMailSettings settings = {"file:///C:/windows/win.ini", "a@localhost", "b@localhost", "", ""};
  std::string error;
  EXPECT_FALSE(SendErrorReportMail(settings, "s", "t", {}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
