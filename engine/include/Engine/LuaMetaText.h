// Lua meta-text: texts with embedded <lua> blocks whose printed output replaces them, run for a map of
// integer variables in one shared Lua state.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace Storage {
class IStorage;
}

// The variables a meta text is generated for: name to a pointer at its value (a null pointer reads 0).
typedef std::map<std::string, int*> LuaVariableMap;

// The one Lua state in which every meta text of the process runs. It is rebuilt by every update of a
// text with blocks, so each update starts from fresh globals.
class LuaMetaState {
 public:
  LuaMetaState() = default;
  ~LuaMetaState();
  LuaMetaState(const LuaMetaState&) = delete;
  LuaMetaState& operator=(const LuaMetaState&) = delete;

  // Sets the state up: a fresh Lua state with its libraries and the variable table, the storage that
  // `require` reads scripts from, and the functions print, PrintToLog and require.
  void Setup(Storage::IStorage* requireStorage);
  // Closes the running state and builds a fresh one with the same libraries, table and functions.
  void Recreate();
  void Close();

  // Remembers the function (so a rebuilt state gets it again) and sets it as a global now.
  void RegisterFunction(lua_CFunction function, const std::string& name);
  // Makes the global variable table, whose missing fields read through __variable_index.
  void CreateVariableTable();

  lua_State* GetState() const { return m_pState; }

 private:
  void OpenLibraries();

  lua_State* m_pState = nullptr;
  std::vector<std::pair<lua_CFunction, std::string>> m_Functions;
  std::string m_strVariableTableName;
};

class CLuaMetaText {
 public:
  // Updates of one text at most, while its owner keeps adding the variables the blocks ask for.
  static const int kMaxUpdateRuns = 16;

  // True after Update; the owner clears it when the text or the variables change.
  bool m_bUpdated = false;
  // The shared state the blocks run in; attached by the effect manager, shared by copies, not owned.
  LuaMetaState* m_pLuaState = nullptr;
  std::pair<std::string, std::string> m_Tags{"<lua>", "</lua>"};
  std::string m_strText;
  std::string m_strResult;
  std::vector<std::string> m_StaticSegments;
  // Each block's Lua code and its output of the last update.
  std::vector<std::pair<std::string, std::string>> m_Blocks;
  // The static segments (false) and blocks (true) in text order, by index into their lists.
  std::list<std::pair<bool, int>> m_Sequence;

  // Splits the text into static segments and blocks. A "<lua>" without a later "</lua>" stays text.
  void Parse();
  // Runs every block with the variables and joins the result; returns the names the blocks read that
  // the map lacks (they read as 0).
  std::set<std::string> Update(const LuaVariableMap* variables);
  // Runs Update until a run reports no missing names. After each run that reports some, `addMissing`
  // gets them so that the owner can add them to the map. Gives up with a log line after
  // kMaxUpdateRuns runs (a script that asks for new names on every run never completes); false then.
  bool UpdateUntilComplete(LuaVariableMap* variables,
                           const std::function<void(const std::set<std::string>&)>& addMissing);

  size_t GetBlockCount() const { return m_Blocks.size(); }

  // The label of PrintToLog lines: the file name of the effect whose text runs next.
  static void SetCurrentSourceName(const std::string& name);
};
