// Small text helpers shared by both programs.
#include "Engine/TextUtils.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

// Formats, checks and trims short strings, keeping no state between calls. FormatString returns at
// most 4090 characters: vsnprintf reports the length it wanted, so a 5000-character result is cut
// to 4090, while an error or an empty result gives an empty string.
std::string FormatString(const char* format, ...) {
  const size_t kMaxChars = 4090;
  char buffer[kMaxChars + 1];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n <= 0) return std::string();
  return std::string(buffer, size_t(n) < kMaxChars ? size_t(n) : kMaxChars);
}

bool IsAllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!isdigit(c)) return false;
  return true;
}

std::string TrimSpaces(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isspace((unsigned char)text[begin])) ++begin;
  while (end > begin && isspace((unsigned char)text[end - 1])) --end;
  return text.substr(begin, end - begin);
}
