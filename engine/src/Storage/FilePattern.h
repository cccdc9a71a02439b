// The patterns storages find files by: case-insensitive regular expressions over the whole name.
#pragma once

#include <regex>
#include <string>

namespace Storage {

// Compiles a file pattern into `re`; a pattern that is no regular expression is logged and gives false.
bool CompileFilePattern(const std::string& pattern, std::regex& re);

}  // namespace Storage
