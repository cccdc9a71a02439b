// Small text helpers shared by both programs.
#pragma once

#include <string>

// printf-style formatting into a new text of at most 4090 characters; empty when formatting fails.
std::string FormatString(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

// True when `text` is not empty and every character is a decimal digit.
bool IsAllDigits(const std::string& text);

// The text without the blanks, tabs and line ends at its two ends.
std::string TrimSpaces(const std::string& text);
