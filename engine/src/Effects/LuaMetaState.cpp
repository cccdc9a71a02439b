// The shared Lua state of meta texts: its libraries, the variable table and the registered functions.
#include <lua.hpp>

#include "Engine/Log.h"
#include "Engine/LuaMetaText.h"
#include "LuaMetaEngine.h"

namespace {

// Scripts only generate text. They get no way to run programs, end the process, read the environment
// or touch files: the functions of the os and base libraries that could are taken away, and load and
// loadstring accept source text only (a precompiled chunk could break the interpreter's memory
// safety). The os library keeps setlocale, clock, time, date and difftime.
const char kRestrictGlobals[] =
    "local rawload = load\n"
    "for _, name in ipairs({'execute', 'remove', 'rename', 'exit', 'getenv', 'tmpname'}) do\n"
    "  os[name] = nil\n"
    "end\n"
    "dofile = nil\n"
    "loadfile = nil\n"
    "load = function(chunk, chunkname, mode, env) return rawload(chunk, chunkname, 't', env) end\n"
    "loadstring = load\n";

void CallProtected(lua_State* L, lua_CFunction function, const char* name) {
  lua_pushcfunction(L, function);
  lua_pushstring(L, name);
  if (lua_pcall(L, 1, 0, 0) != 0) {
    g_Log.Print("Error: can't open Lua library '%s': %s\n", name, lua_tostring(L, -1));
    lua_pop(L, 1);
  }
}

}  // namespace

LuaMetaState::~LuaMetaState() { Close(); }

void LuaMetaState::Close() {
  if (m_pState) lua_close(m_pState);
  m_pState = nullptr;
}

void LuaMetaState::OpenLibraries() {
  m_pState = luaL_newstate();
  if (!m_pState) {
    g_Log.Print("Error: can't create a Lua state\n");
    return;
  }
  // Through lua_pcall, as the libraries expect to be called from Lua.
  CallProtected(m_pState, luaopen_base, "");
  CallProtected(m_pState, luaopen_table, LUA_TABLIBNAME);
  CallProtected(m_pState, luaopen_math, LUA_MATHLIBNAME);
  CallProtected(m_pState, luaopen_string, LUA_STRLIBNAME);
  CallProtected(m_pState, luaopen_os, LUA_OSLIBNAME);
  if (luaL_loadbuffer(m_pState, kRestrictGlobals, sizeof kRestrictGlobals - 1, "=restrict") != 0 ||
      lua_pcall(m_pState, 0, 0, 0) != 0) {
    // Without the restrictions no script may run: an empty state is safer than a full one.
    g_Log.Print("Error: can't restrict the Lua state: %s\n", lua_tostring(m_pState, -1));
    lua_close(m_pState);
    m_pState = luaL_newstate();
  }
  lua_settop(m_pState, 0);
}

void LuaMetaState::Setup(Storage::IStorage* requireStorage) {
  Close();
  OpenLibraries();
  LuaMetaEngine& engine = GetLuaMetaEngine();
  engine.requireStorage = requireStorage;
  engine.searchPatterns = {"?.lua", "?"};
  m_strVariableTableName = "Variable";
  CreateVariableTable();
  m_Functions.clear();
  RegisterFunction(LuaMetaPrintToLog, "PrintToLog");
  RegisterFunction(LuaMetaRequire, "require");
  RegisterFunction(LuaMetaPrint, "print");
}

void LuaMetaState::Recreate() {
  Close();
  OpenLibraries();
  CreateVariableTable();
  for (const auto& f : m_Functions) {
    if (!m_pState) break;
    lua_pushcfunction(m_pState, f.first);
    lua_setglobal(m_pState, f.second.c_str());
  }
}

void LuaMetaState::RegisterFunction(lua_CFunction function, const std::string& name) {
  m_Functions.emplace_back(function, name);
  if (!m_pState) return;
  lua_pushcfunction(m_pState, function);
  lua_setglobal(m_pState, name.c_str());
}

void LuaMetaState::CreateVariableTable() {
  if (m_strVariableTableName.empty() || !m_pState) return;
  lua_State* L = m_pState;
  lua_newtable(L);
  lua_setglobal(L, m_strVariableTableName.c_str());
  lua_pushcfunction(L, LuaMetaVariableIndex);
  lua_setglobal(L, "__variable_index");
  lua_getglobal(L, m_strVariableTableName.c_str());
  lua_newtable(L);
  lua_getglobal(L, "__variable_index");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}
