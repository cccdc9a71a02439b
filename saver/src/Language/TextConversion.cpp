// Code page conversions through the system's MultiByteToWideChar and WideCharToMultiByte.
#include "TextConversion.h"

#include <windows.h>

namespace {

// Converts text between code pages by way of UTF-16. ToWide and FromWide each call the system
// twice, first for the length and then to fill a string of that size, and the one-line functions
// wrap or chain them. Lengths are passed explicitly, so zeros inside a text survive. Empty input
// returns early because the system calls reject a length of zero; a failed conversion also gives
// an empty text.
std::wstring ToWide(const std::string& text, UINT codepage) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(codepage, 0, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(codepage, 0, text.data(), int(text.size()), &wide[0], n);
  return wide;
}

std::string FromWide(const std::wstring& wide, UINT codepage) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(codepage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(size_t(n), '\0');
  WideCharToMultiByte(codepage, 0, wide.data(), int(wide.size()), &text[0], n, nullptr, nullptr);
  return text;
}

}  // namespace

std::string AnsiToUtf8(const std::string& text) { return FromWide(ToWide(text, CP_ACP), CP_UTF8); }

std::string Utf8ToCodepage(const std::string& text, unsigned codepage) {
  return FromWide(ToWide(text, CP_UTF8), codepage);
}

std::wstring Utf8ToWide(const std::string& text) { return ToWide(text, CP_UTF8); }

std::string WideToUtf8(const std::wstring& text) { return FromWide(text, CP_UTF8); }

std::wstring CodepageToWide(const std::string& text, unsigned codepage) { return ToWide(text, codepage); }

bool WideToAnsiExact(const std::wstring& text, std::string* out) {
  if (text.empty()) {
    out->clear();
    return true;
  }
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0, nullptr,
                              &usedDefault);
  if (n <= 0 || usedDefault) return false;
  std::string ansi(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), &ansi[0], n, nullptr,
                      &usedDefault);
  // A character the code page lacks may also come back as a best-fit look-alike without the flag on some
  // systems: the round trip must give the same text.
  if (usedDefault || CodepageToWide(ansi, CP_ACP) != text) return false;
  *out = ansi;
  return true;
}

std::wstring ReplaceTextFields(const std::wstring& format, const std::wstring& first, const std::wstring& second) {
  std::wstring result;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's' && used < 2) {
      // The inserted value goes straight to the result and is not scanned again, so a "%s" inside
      // a monitor's name stays as it is. "%s master" with "A" gives "A master"; a second field
      // without a value takes the empty default, and a third "%s" is copied literally.
      result += used++ == 0 ? first : second;
      ++i;
    } else {
      result += format[i];
    }
  }
  return result;
}
