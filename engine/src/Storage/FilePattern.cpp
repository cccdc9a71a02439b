// The patterns storages find files by.
#include "FilePattern.h"

#include "Engine/Log.h"

namespace Storage {

bool CompileFilePattern(const std::string& pattern, std::regex& re) {
  try {
    re = std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
  } catch (const std::regex_error&) {
    g_Log.Print("ERROR: bad file pattern \"%s\"\n", pattern.c_str());
    return false;
  }
  return true;
}

}  // namespace Storage
