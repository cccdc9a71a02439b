// Formatting of the effect loader's messages.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

// An attribute text for a message; an absent attribute reads "(null)".
inline const char* OrNull(const char* text) { return text ? text : "(null)"; }
