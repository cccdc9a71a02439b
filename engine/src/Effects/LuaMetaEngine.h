// The process-wide state that the Lua functions of meta texts reach while an update runs.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Engine/LuaMetaText.h"

struct LuaMetaEngine {
  // Where `require` looks: each "?" becomes the script name.
  std::vector<std::string> searchPatterns;
  Storage::IStorage* requireStorage = nullptr;
  // File patterns `require` has tried during the running update.
  std::set<std::string> requiredNames;
  const LuaVariableMap* variables = nullptr;
  std::set<std::string> missingNames;
  int blockIndex = -1;
  std::string output;
  std::string sourceName;
};

LuaMetaEngine& GetLuaMetaEngine();

// The C functions the scripts call. Each catches every C++ exception and raises a Lua error only when
// no C++ object is alive on its frame (an exception or destructor crossing Lua's error unwinding is
// not safe on every platform).
int LuaMetaPrint(lua_State* L);
int LuaMetaPrintToLog(lua_State* L);
int LuaMetaRequire(lua_State* L);
int LuaMetaVariableIndex(lua_State* L);

// The regular expression that matches `text` literally.
std::string EscapeRegexLiteral(const std::string& text);
