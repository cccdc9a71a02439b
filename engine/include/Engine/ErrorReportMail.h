// The error report's e-mail: the mail server and addresses from the maker key, and sending the report
// with its attachments over SMTP with libcurl.
#pragma once

#include <string>
#include <vector>

struct ErrorReportMailSettings {
  std::string url;   // "smtp://host:port" or "smtps://host:port"
  std::string from;  // the sender address
  std::string to;    // the recipient address
  std::string user;  // the account, empty without authentication
  std::string password;
  bool IsUsable() const { return !url.empty() && !from.empty() && !to.empty(); }
  // "ErrorReportSmtpUrl", "ErrorReportFrom", "ErrorReportTo", "ErrorReportSmtpUser" of the maker key,
  // and the password "ErrorReportSmtpPassword", kept only as data protected for this machine (a
  // password stored as plain text is not used).
  static ErrorReportMailSettings FromRegistry();
};

// The password of a protected registry blob (CryptProtectData for the local machine); false when the
// data are not such a blob.
bool UnprotectPassword(const std::string& blob, std::string* password);

struct MailAttachment {
  std::string path;  // the file on disk
  std::string name;  // its name in the mail
};

// Sends one mail; false (with the reason in `error`) when the server did not take it. A missing
// attachment file is left out and named in the text.
bool SendErrorReportMail(const ErrorReportMailSettings& settings, const std::string& subject, const std::string& text,
                         const std::vector<MailAttachment>& attachments, std::string* error);
