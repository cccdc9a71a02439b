// The error report's e-mail over SMTP with libcurl: a text part and the log and dump as attachments.
#include "Engine/ErrorReportMail.h"

// curl's header brings winsock2.h, which must come before windows.h.
#include <curl/curl.h>

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <ctime>

#include "Engine/Product.h"
#include "Engine/Registry.h"

namespace {

// Sends an error report as one e-mail, with settings read from the maker's registry key.
// FromRegistry collects the texts and has the stored password decrypted by UnprotectPassword.
// SendErrorReportMail then builds the envelope, headers and MIME parts for libcurl, sends them in
// one blocking call and frees them. Problems come back as false with a message in *error.
std::string ReadMakerText(const char* name) {
  std::string text;
  ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), name, text);
  return text;
}

// A REG_BINARY value of the maker key.
std::string ReadMakerBinary(const char* name) {
  HKEY key = nullptr;
  // KEY_WOW64_64KEY selects the 64-bit registry view even in a 32-bit process.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS)
    return std::string();
  DWORD type = 0, size = 0;
  std::string data;
  // The first query yields only type and size. A missing value, another type or a failed read all
  // end as an empty string, which UnprotectPassword turns down.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY && size) {
    data.resize(size);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) != ERROR_SUCCESS)
      data.clear();
    else
      data.resize(size);
  }
  RegCloseKey(key);
  return data;
}

std::string AngleAddress(const std::string& address) {
  // An address that already has angle brackets, perhaps after a display name, stays as it is;
  // otherwise name becomes <name>.
  return address.find('<') == std::string::npos ? "<" + address + ">" : address;
}

std::string MailDate() {
  char text[64];
  const time_t now = time(nullptr);
  // The fixed +0000 is right only because gmtime gives UTC.
  strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", gmtime(&now));
  return text;
}

}  // namespace

bool UnprotectPassword(const std::string& blob, std::string* password) {
  if (blob.empty()) return false;
  DATA_BLOB in = {DWORD(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out = {0, nullptr};
  // CRYPTPROTECT_UI_FORBIDDEN makes the call fail where it would otherwise show a prompt.
  // *password is then left unchanged.
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  password->assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  // The buffer belongs to this function after the call. The plain text is wiped before the memory
  // goes back.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return true;
}

ErrorReportMailSettings ErrorReportMailSettings::FromRegistry() {
  ErrorReportMailSettings settings;
  settings.url = ReadMakerText("ErrorReportSmtpUrl");
  settings.from = ReadMakerText("ErrorReportFrom");
  settings.to = ReadMakerText("ErrorReportTo");
  settings.user = ReadMakerText("ErrorReportSmtpUser");
  if (!settings.user.empty()) UnprotectPassword(ReadMakerBinary("ErrorReportSmtpPassword"), &settings.password);
  return settings;
}

bool SendErrorReportMail(const ErrorReportMailSettings& settings, const std::string& subject, const std::string& text,
                         const std::vector<MailAttachment>& attachments, std::string* error) {
  if (!settings.IsUsable()) {
    *error = "no mail server or address is set";
    return false;
  }
  // Runs once per process and keeps its result, so a failure here is not tried again by later
  // calls.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) {
    *error = "libcurl could not be initialised";
    return false;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    *error = "libcurl could not be initialised";
    return false;
  }
  curl_easy_setopt(curl, CURLOPT_URL, settings.url.c_str());
  // Only mail: a setting that names another protocol sends nothing.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // An smtps: address demands TLS; with other addresses it is used if the server offers it.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, long(settings.url.compare(0, 6, "smtps:") == 0 ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  // Limits the whole transfer, including the connection, to two minutes, as the caller is blocked
  // until curl_easy_perform returns.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  if (!settings.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
  }
  const std::string from = AngleAddress(settings.from), to = AngleAddress(settings.to);
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
  // libcurl keeps only the pointer to this list, and likewise to the header list, so both must
  // live until the transfer is over.
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);

  curl_slist* headers = nullptr;
  for (const std::string& header : {"Date: " + MailDate(), "From: " + from, "To: " + to, "Subject: " + subject})
    headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  std::string body = text;
  curl_mime* mime = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(mime);
  // Missing files are noted in the text in a pass of their own, because curl_mime_data copies the
  // body and later additions would be lost.
  for (const MailAttachment& attachment : attachments) {
    if (GetFileAttributesA(attachment.path.c_str()) == INVALID_FILE_ATTRIBUTES) body += "\r\n(" + attachment.name + " was not found.)";
  }
  curl_mime_data(part, body.c_str(), CURL_ZERO_TERMINATED);
  curl_mime_type(part, "text/plain; charset=windows-1252");
  for (const MailAttachment& attachment : attachments) {
    if (GetFileAttributesA(attachment.path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    part = curl_mime_addpart(mime);
    curl_mime_filedata(part, attachment.path.c_str());
    // curl_mime_filedata names the part after the file on disk; this replaces that with the
    // attachment's own name, so it has to come second.
    curl_mime_filename(part, attachment.name.c_str());
    curl_mime_type(part, "application/octet-stream");
    // Base64 carries the binary dump through mail servers that expect lines of text.
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

  const CURLcode result = curl_easy_perform(curl);
  if (result != CURLE_OK) *error = curl_easy_strerror(result);
  // The MIME parts and lists are released only now, on success and failure alike.
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return result == CURLE_OK;
}
