// Conversions between the ANSI code page, other code pages, UTF-8 and UTF-16 for the texts shown to the user.
#pragma once

#include <string>

// Text of the system's ANSI code page as UTF-8.
std::string AnsiToUtf8(const std::string& text);
// UTF-8 text in the given Windows code page (characters it lacks become its default character).
std::string Utf8ToCodepage(const std::string& text, unsigned codepage);

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// Text of a Windows code page (CP_ACP for the ANSI code page) as UTF-16.
std::wstring CodepageToWide(const std::string& text, unsigned codepage);
// UTF-16 text in the ANSI code page; false when the code page cannot express every character exactly
// (no best-fit replacements, no "?"), and `out` is left alone then.
bool WideToAnsiExact(const std::wstring& text, std::string* out);

// The format with each "%s" in turn replaced by the next value (no other fields are read, so a
// translated format cannot make the formatting read past its values).
std::wstring ReplaceTextFields(const std::wstring& format, const std::wstring& first, const std::wstring& second = L"");
