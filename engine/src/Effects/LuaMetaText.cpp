// Meta texts: splitting a text into static segments and Lua blocks, and generating it for variables.
#include <lua.hpp>

#include <clocale>
#include <cstring>

#include "Engine/Log.h"
#include "Engine/LuaMetaText.h"
#include "LuaMetaEngine.h"

namespace {

// Line feeds not preceded by a carriage return become CR LF.
std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Scripts may set the C locale (os.setlocale); the rest of the program reads numbers with the C
// library, so the locale of before the update comes back when the update ends.
class LocaleKeeper {
 public:
  LocaleKeeper() {
    const char* current = setlocale(LC_ALL, nullptr);
    m_Saved = current ? current : "C";
  }
  ~LocaleKeeper() { setlocale(LC_ALL, m_Saved.c_str()); }

 private:
  std::string m_Saved;
};

}  // namespace

void CLuaMetaText::SetCurrentSourceName(const std::string& name) { GetLuaMetaEngine().sourceName = name; }

void CLuaMetaText::Parse() {
  m_StaticSegments.clear();
  m_Blocks.clear();
  m_Sequence.clear();
  // A plain search, not a regular expression: a backtracking matcher over "[\s\S]*?" recurses once per
  // character and overflows the stack on a long text.
  const std::string& open = m_Tags.first;
  const std::string& close = m_Tags.second;
  size_t position = 0;
  while (!open.empty() && !close.empty()) {
    size_t start = m_strText.find(open, position);
    if (start == std::string::npos) break;
    size_t end = m_strText.find(close, start + open.size());
    if (end == std::string::npos) break;
    if (start > position) {
      m_Sequence.emplace_back(false, int(m_StaticSegments.size()));
      m_StaticSegments.push_back(m_strText.substr(position, start - position));
    }
    m_Sequence.emplace_back(true, int(m_Blocks.size()));
    m_Blocks.emplace_back(m_strText.substr(start + open.size(), end - start - open.size()), std::string());
    position = end + close.size();
  }
  if (position < m_strText.size()) {
    m_Sequence.emplace_back(false, int(m_StaticSegments.size()));
    m_StaticSegments.push_back(m_strText.substr(position));
  }
}

std::set<std::string> CLuaMetaText::Update(const LuaVariableMap* variables) {
  LuaMetaEngine& engine = GetLuaMetaEngine();
  LocaleKeeper locale;
  lua_State* L = nullptr;
  if (!m_Blocks.empty()) {
    if (m_pLuaState) {
      m_pLuaState->Recreate();
      L = m_pLuaState->GetState();
    } else {
      g_Log.Print("Error CLuaMetaText::Update: no Lua state for %s\n", engine.sourceName.c_str());
    }
  }
  engine.requiredNames.clear();
  engine.variables = variables;
  engine.missingNames.clear();

  for (size_t i = 0; i < m_Blocks.size(); ++i) {
    engine.blockIndex = int(i);
    engine.output.clear();
    if (L) {
      const std::string& code = m_Blocks[i].first;
      // As luaL_loadstring names a chunk (by its text), but source text only.
      int rc = luaL_loadbufferx(L, code.c_str(), std::strlen(code.c_str()), code.c_str(), "t");
      if (rc == 0) rc = lua_pcall(L, 0, LUA_MULTRET, 0);
      if (rc != 0) {
        g_Log.Print("Error CLuaMetaText::Update in block:\n");
        g_Log.Write(code);
        g_Log.Write("\n");
        const char* message = lua_tostring(L, -1);
        g_Log.Print("Error message: %s\n", message ? message : "(no message)");
      }
      lua_settop(L, 0);
    }
    m_Blocks[i].second = ToCrLf(engine.output);
  }
  engine.output.clear();

  m_strResult.clear();
  for (const auto& entry : m_Sequence)
    m_strResult += entry.first ? m_Blocks[size_t(entry.second)].second : m_StaticSegments[size_t(entry.second)];
  m_bUpdated = true;
  engine.variables = nullptr;
  return engine.missingNames;
}

bool CLuaMetaText::UpdateUntilComplete(LuaVariableMap* variables,
                                       const std::function<void(const std::set<std::string>&)>& addMissing) {
  for (int run = 0; run < kMaxUpdateRuns; ++run) {
    std::set<std::string> missing = Update(variables);
    if (missing.empty()) return true;
    addMissing(missing);
  }
  g_Log.Print("Error CLuaMetaText::Update: variables still missing after %i runs of %s\n", kMaxUpdateRuns,
              GetLuaMetaEngine().sourceName.c_str());
  return false;
}
