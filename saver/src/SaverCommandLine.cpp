// Parsing the screensaver module's command line.
#include "SaverCommandLine.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

const char* SkipProgramToken(const char* p) {
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
    return p;
  }
  while (*p && *p != ' ') ++p;
  if (*p == ' ') ++p;
  return p;
}

// The decimal number that starts at the first digit after `p`, read whole: window handles written as
// unsigned numbers above 2147483647 keep their value instead of being cut to the largest signed one.
HWND ReadWindowNumber(const char* p) {
  while (*p && !isdigit(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return nullptr;
  return reinterpret_cast<HWND>(uintptr_t(strtoull(p, nullptr, 10)));
}

}  // namespace

SaverCommandLine ParseSaverCommandLine(const char* commandLine) {
  SaverCommandLine parsed = {kSaverSettings, nullptr};
  if (!commandLine) return parsed;
  const char* p = SkipProgramToken(commandLine);
  while (*p && *p != '/' && *p != '-') ++p;
  if (!*p) return parsed;
  const char letter = char(tolower(static_cast<unsigned char>(p[1])));
  const char* rest = p[1] ? p + 2 : p + 1;
  switch (letter) {
    case 'a':
      parsed.mode = kSaverPasswordChange;
      parsed.window = ReadWindowNumber(rest);
      break;
    case 'c':
      parsed.mode = kSaverSettings;
      parsed.window = ReadWindowNumber(rest);
      break;
    case 'p':
      parsed.mode = kSaverPreview;
      parsed.window = ReadWindowNumber(rest);
      break;
    case 't':
      parsed.mode = kSaverExit;
      break;
    default:
      parsed.mode = kSaverRun;
      break;
  }
  return parsed;
}
