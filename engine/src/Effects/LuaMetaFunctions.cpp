// The Lua functions of meta texts: print, PrintToLog, require and the variable table's lookup.
#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "LuaMetaEngine.h"

namespace {

// What an implementation tells its Lua function: go on, or raise a Lua error with this text.
struct LuaOutcome {
  bool failed = false;
  char message[256] = "";
};

void Fail(LuaOutcome& outcome, const char* text) {
  outcome.failed = true;
  snprintf(outcome.message, sizeof outcome.message, "%s", text);
}

bool IsPrintable(lua_State* L, int index) {
  int type = lua_type(L, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER;
}

void PrintArguments(lua_State* L, LuaOutcome& outcome) noexcept {
  try {
    LuaMetaEngine& engine = GetLuaMetaEngine();
    int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
      if (!IsPrintable(L, i)) return Fail(outcome, "incorrect argument");
      size_t length = 0;
      const char* text = lua_tolstring(L, i, &length);
      engine.output.append(text, length);
    }
  } catch (...) {
    Fail(outcome, "print failed");
  }
}

void PrintArgumentsToLog(lua_State* L, LuaOutcome& outcome) noexcept {
  try {
    LuaMetaEngine& engine = GetLuaMetaEngine();
    int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
      if (!IsPrintable(L, i)) return Fail(outcome, "incorrect argument");
      g_Log.Print("%s(%i) ", engine.sourceName.c_str(), engine.blockIndex);
      g_Log.Print("- %s \n", lua_tostring(L, i));
    }
  } catch (...) {
    Fail(outcome, "PrintToLog failed");
  }
}

// Runs one script file of the require storage in the running state.
void RunScript(lua_State* L, Storage::IStorage* storage, const std::string& name) {
  Storage::IStorageFile* file = storage->OpenFile(name);
  if (!file) return;
  std::string code;
  int size = file->GetSize();
  if (size > 0) {
    if (const void* data = file->GetData(size)) code.assign(static_cast<const char*>(data), size_t(size));
  }
  int top = lua_gettop(L);
  std::string chunkName = "@" + name;
  // Text only: a precompiled chunk could break the interpreter's memory safety.
  int rc = luaL_loadbufferx(L, code.c_str(), code.size(), chunkName.c_str(), "t");
  if (rc == 0) rc = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (rc != 0) {
    g_Log.Print("Error LoadLuaLibraries in file '%s' = %i \n", name.c_str(), 1);
    const char* message = lua_tostring(L, -1);
    g_Log.Print("Error message: %s\n", message ? message : "(no message)");
  }
  lua_settop(L, top);
  storage->CloseFile(file);
}

void RequireScripts(lua_State* L, LuaOutcome& outcome) noexcept {
  try {
    LuaMetaEngine& engine = GetLuaMetaEngine();
    int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
      if (!IsPrintable(L, i)) return Fail(outcome, "incorrect argument");
      if (!engine.requireStorage) continue;
      // The name is taken literally: characters that mean something in a regular expression match
      // only themselves, so a name finds no other script than the one it names.
      std::string name = EscapeRegexLiteral(lua_tostring(L, i));
      for (const std::string& search : engine.searchPatterns) {
        std::string pattern;
        for (char c : search) pattern += (c == '?') ? name : EscapeRegexLiteral(std::string(1, c));
        if (!engine.requiredNames.insert(pattern).second) continue;
        std::vector<std::string> found;
        if (!engine.requireStorage->FindFiles(pattern, &found)) continue;
        for (const std::string& file : found) RunScript(L, engine.requireStorage, file);
      }
    }
  } catch (...) {
    Fail(outcome, "require failed");
  }
}

void LookUpVariable(lua_State* L, LuaOutcome& outcome) noexcept {
  try {
    LuaMetaEngine& engine = GetLuaMetaEngine();
    int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
      lua_pushvalue(L, -1);
      return;
    }
    std::string name = lua_tostring(L, -1);
    double value = 0;
    auto it = engine.variables ? engine.variables->find(name) : LuaVariableMap::const_iterator();
    if (engine.variables && it != engine.variables->end()) {
      if (it->second) value = *it->second;
    } else {
      engine.missingNames.insert(name);
    }
    lua_pushnumber(L, value);
  } catch (...) {
    Fail(outcome, "variable lookup failed");
  }
}

// Raises the outcome's error; call only where no C++ object with a destructor is alive.
int Finish(lua_State* L, const LuaOutcome& outcome, int results) {
  if (outcome.failed) return luaL_error(L, "%s", outcome.message);
  return results;
}

}  // namespace

LuaMetaEngine& GetLuaMetaEngine() {
  static LuaMetaEngine engine;
  return engine;
}

std::string EscapeRegexLiteral(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c) && c != '\0') out += '\\';
    out += c;
  }
  return out;
}

int LuaMetaPrint(lua_State* L) {
  LuaOutcome outcome;
  PrintArguments(L, outcome);
  return Finish(L, outcome, 0);
}

int LuaMetaPrintToLog(lua_State* L) {
  LuaOutcome outcome;
  PrintArgumentsToLog(L, outcome);
  return Finish(L, outcome, 0);
}

int LuaMetaRequire(lua_State* L) {
  LuaOutcome outcome;
  RequireScripts(L, outcome);
  return Finish(L, outcome, 0);
}

int LuaMetaVariableIndex(lua_State* L) {
  LuaOutcome outcome;
  LookUpVariable(L, outcome);
  return Finish(L, outcome, 1);
}
