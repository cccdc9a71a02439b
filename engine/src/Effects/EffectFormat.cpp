// Formatting of the effect loader's messages.
#include "EffectFormat.h"

// Formats in two passes over the arguments, one to measure and one to write; a failed measurement
// gives an empty string.
std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) vsnprintf(&out[0], size_t(n) + 1, format, args);
  va_end(args);
  return out;
}
