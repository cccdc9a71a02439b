// Lua meta-text: block splitting, generated output, variables, print, PrintToLog, require and the
// restricted library set.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Engine/LuaMetaText.h"
#include "test_storage.h"

namespace {

// One text object and one Lua state serve all runs of a test, so a second Run also checks that
// nothing is left over from the first. Each test gets a new fixture.
class LuaMetaTextTest : public ::testing::Test {
 protected:
  // The state keeps working with this storage afterwards: tests put scripts into it after SetUp,
  // and require still finds them.
  void SetUp() override { m_State.Setup(&m_Storage); }

  // Parses and updates a text; returns the result.
  std::string Run(const std::string& text, const LuaVariableMap* variables = nullptr) {
    // The order matters: Parse splits the text set here, and Update then runs the blocks that
    // Parse found. Without a variable map, a script's Variable.Off reads as 0.
    m_Text.m_strText = text;
    m_Text.m_pLuaState = &m_State;
    m_Text.Parse();
    m_Missing = m_Text.Update(variables);
    return m_Text.m_strResult;
  }

  // Declared in the order of dependence. Members are destroyed in reverse, so the text goes before
  // the state it points to, and the state before its storage.
  MemoryStorage m_Storage;
  LuaMetaState m_State;
  CLuaMetaText m_Text;
  std::set<std::string> m_Missing;
};

TEST_F(LuaMetaTextTest, SplitsTextIntoSegmentsAndBlocks) {
  // Segments count the pieces of static text, blocks the closed Lua parts. In the second row "a"
  // and "b" are the segments, and print adds neither separators nor a line end, so print(1, 2)
  // gives "12" and the result is "axb12".
  struct Case {
    const char* text;
    size_t segments, blocks;
    const char* result;
  } cases[] = {
      {"plain <Effect/> text", 1, 0, "plain <Effect/> text"},
      {"a<lua>print('x')</lua>b<lua>print(1, 2)</lua>", 2, 2, "axb12"},
      {"<lua>print('p')</lua><lua>print('q')</lua>", 0, 2, "pq"},            // adjacent: no empty segment
      {"x<lua>print('never closed')", 1, 0, "x<lua>print('never closed')"},  // stays text
      {"<lua><lua>print('y')</lua>", 0, 1, ""},  // the block's code is "<lua>print('y')": a syntax error
      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.text), c.result) << c.text;
    EXPECT_EQ(m_Text.m_StaticSegments.size(), c.segments) << c.text;
    EXPECT_EQ(m_Text.GetBlockCount(), c.blocks) << c.text;
    EXPECT_TRUE(m_Text.m_bUpdated);
  }
}

TEST_F(LuaMetaTextTest, BlockLineFeedsBecomeCrLfStaticTextStays) {
  // The doubled backslashes leave the escapes for Lua to read. A lone line feed printed by the
  // block gains a carriage return, an existing pair isn't doubled, and the line feed between s and
  // t is untouched.
  EXPECT_EQ(Run("s\nt<lua>print('\\na\\r\\nb\\n')</lua>"), "s\nt\r\na\r\nb\r\n");
}

TEST_F(LuaMetaTextTest, LongTextSplitsWithoutRecursion) {
  // Four mebibytes, enough to exhaust the stack if matching recursed per character. The text
  // appears once outside and once inside a block, there as a Lua comment that the line feed ends,
  // so print(']') still runs.
  std::string big(4 << 20, 'x');
  std::string text = "<lua>print('[')</lua>" + big + "<lua>-- " + big + "\nprint(']')</lua>";
  EXPECT_EQ(Run(text), "[" + big + "]");
}

TEST_F(LuaMetaTextTest, VariablesReadFromTheMapAndReportMissingNames) {
  int specular = 16, negative = -7;
  // The map holds pointers, so the integers must outlive the update. A name with a null pointer
  // counts as present: it reads as 0 but isn't reported missing.
  LuaVariableMap variables{{"SpecularPow", &specular}, {"Negative", &negative}, {"Null", nullptr}};
  EXPECT_EQ(Run("<lua>print(Variable.SpecularPow, ',', Variable.Negative, ',', Variable.Null, ',',"
                " Variable.Absent, ',', Variable[3])</lua>",
                &variables),
            "16,-7,0,0,0");
  // The numeric key is reported in its text form, "3".
  EXPECT_EQ(m_Missing, (std::set<std::string>{"Absent", "3"}));
  // A key that is neither a string nor a number reads as itself.
  EXPECT_EQ(Run("<lua>local t = {} print(tostring(Variable[t] == t))</lua>", &variables), "true");
}

TEST_F(LuaMetaTextTest, WrongArgumentsRaiseAndKeepWhatWasPrinted) {
  LogWatch log;
  // An error ends just its own block. What the block had printed stays, 'after' is never reached,
  // and the static bar and the next block follow as usual.
  EXPECT_EQ(Run("<lua>print('before') print({}) print('after')</lua>|<lua>print('next')</lua>"), "before|next");
  std::string text = log.Text();
  EXPECT_NE(text.find("Error CLuaMetaText::Update in block:\nprint('before') print({}) print('after')\n"
                      "Error message: "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("incorrect argument\n"), std::string::npos) << text;
  EXPECT_EQ(Run("<lua>PrintToLog(print)</lua>"), "");
  EXPECT_EQ(Run("<lua>require(nil)</lua>"), "");
  EXPECT_EQ(Run("<lua>this is not lua</lua>ok"), "ok");
}

TEST_F(LuaMetaTextTest, PrintToLogNamesTheSourceAndBlock) {
  LogWatch log;
  CLuaMetaText::SetCurrentSourceName("QV.WATER.XML");
  // The number in parentheses is the block's index counted from zero. The empty first block counts
  // as 0, so the second one logs as 1, with a separate line for each argument.
  Run("<lua></lua><lua>PrintToLog('one', 2)</lua>");
  EXPECT_NE(log.Text().find("QV.WATER.XML(1) - one \nQV.WATER.XML(1) - 2 \n"), std::string::npos) << log.Text();
}

TEST_F(LuaMetaTextTest, RequireLoadsScriptsOncePerUpdate) {
  m_Storage.Put("UTILS.LUA", "loads = (loads or 0) + 1 function Fog() return 'fog' end");
  m_Storage.Put("DISABLEDIFNULL.LUA", "function DisabledIfNULL(v) if v == 0 then return '<Disabled/>' end return '' end");
  // Utils is required three times across two blocks, yet loads prints 1. Names work in any case
  // and with or without the extension.
  std::string text =
      "<lua>require('Utils') require('Utils') print(Fog())</lua>"
      "<lua>require('Utils', 'DisabledIfNULL.lua') print(loads, DisabledIfNULL(Variable.Off))</lua>";
  EXPECT_EQ(Run(text), "fog1<Disabled/>");
  // The next update starts from a fresh state and loads the script again.
  EXPECT_EQ(Run(text), "fog1<Disabled/>");
  // Both updates loaded scripts from the storage, and none of the opened resources may stay open.
  EXPECT_EQ(m_Storage.m_nOpen, 0);
}

TEST_F(LuaMetaTextTest, RequireTakesNamesLiterally) {
  m_Storage.Put("UTILS.LUA", "print('utils')");
  // Storage searches take regular expressions, so an unescaped dot in UTILS.LUA would match this
  // name as well. Likewise the parentheses of U(1) would form a group and miss the script below.
  m_Storage.Put("UTILSXLUA", "print('wrong')");
  m_Storage.Put("U(1).LUA", "print('parens')");
  EXPECT_EQ(Run("<lua>require('Utils')</lua>"), "utils");
  EXPECT_EQ(Run("<lua>require('U.ils', '.*', 'UTILS|UTILSXLUA', '[A-Z]+')</lua>"), "");
  EXPECT_EQ(Run("<lua>require('U(1)')</lua>"), "parens");
}

TEST_F(LuaMetaTextTest, FailingScriptIsLoggedAndTheBlockGoesOn) {
  LogWatch log;
  m_Storage.Put("BROKEN.LUA", "error('script broke')");
  m_Storage.Put("SYNTAX.LUA", "function (");
  // Unlike a wrong argument, a script that fails to compile or run doesn't raise an error in the
  // calling block; it is logged and 'on' is still printed.
  EXPECT_EQ(Run("<lua>require('Broken') require('Syntax') print('on')</lua>"), "on");
  EXPECT_NE(log.Text().find("Error LoadLuaLibraries in file 'BROKEN.LUA' = 1 \n"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("Error LoadLuaLibraries in file 'SYNTAX.LUA' = 1 \n"), std::string::npos);
}

TEST_F(LuaMetaTextTest, ExceptionInsideAFunctionBecomesALuaError) {
  LogWatch log;
  // The storage now throws a C++ exception while require runs. It must be turned into a Lua error
  // before it leaves the function: the block then stops after 'a' and the message reaches the log.
  m_Storage.m_bThrow = true;
  EXPECT_EQ(Run("<lua>print('a') require('Any') print('b')</lua>"), "a");
  EXPECT_NE(log.Text().find("require failed"), std::string::npos) << log.Text();
}

TEST_F(LuaMetaTextTest, ScriptsCannotRunCommandsOrTouchFiles) {
  const char* absent[] = {"os.execute", "os.remove", "os.rename", "os.exit", "os.getenv", "os.tmpname", "dofile",
                          "loadfile", "io", "package", "debug", "ffi", "jit", "module"};
  // Asking for the type of os.execute works because the os table itself exists; without it the
  // index would raise an error and the result would be empty, not "nil".
  for (const char* name : absent)
    EXPECT_EQ(Run(std::string("<lua>print(type(") + name + "))</lua>"), "nil") << name;
  const char* present[] = {"os.setlocale", "os.clock", "os.time", "os.date", "string.format", "math.floor",
                           "table.concat", "pairs", "load", "loadstring", "require", "PrintToLog"};
  for (const char* name : present)
    EXPECT_EQ(Run(std::string("<lua>print(type(") + name + "))</lua>"), "function") << name;
  // Source text loads; a precompiled chunk does not.
  EXPECT_EQ(Run("<lua>print(load('return 7')(), loadstring('return 8')())</lua>"), "78");
  // string.dump yields bytecode, which Lua doesn't verify and which can crash the interpreter.
  // load answers with nil and a message.
  EXPECT_EQ(Run("<lua>local f, e = load(string.dump(function() return 1 end)) print(tostring(f))</lua>"), "nil");
  // Asking for binary mode explicitly with 'b' doesn't lift the restriction.
  EXPECT_EQ(Run("<lua>local f = loadstring(string.dump(function() return 1 end), 'x', 'b') print(tostring(f))</lua>"),
            "nil");
  // require reads the require storage only, never a path.
  EXPECT_EQ(Run("<lua>require('C:\\\\windows\\\\win.ini') print('x')</lua>"), "x");
}

TEST_F(LuaMetaTextTest, LocaleComesBackAfterTheUpdate) {
  // Copied at once, because later setlocale calls may overwrite the buffer behind the returned
  // pointer.
  std::string before = setlocale(LC_ALL, nullptr);
  ASSERT_EQ(before, "C");
  // The empty name selects the user's locale, which is not "C".
  std::string inside = Run("<lua>print(tostring(os.setlocale('')))</lua>");
  // Both checks show that the script really switched the locale; otherwise the last comparison
  // would hold without any restoring. The locale belongs to the whole process, so a leftover one
  // could change number formatting elsewhere.
  EXPECT_NE(inside, "C");
  EXPECT_NE(inside, "nil");
  EXPECT_EQ(std::string(setlocale(LC_ALL, nullptr)), before);
}

TEST_F(LuaMetaTextTest, GlobalsLastOneUpdate) {
  EXPECT_EQ(Run("<lua>shared = 'kept'</lua><lua>print(shared)</lua>"), "kept");
  EXPECT_EQ(Run("<lua>print(tostring(shared))</lua>"), "nil");
}

TEST_F(LuaMetaTextTest, UpdateUntilCompleteAddsMissingNamesAndStops) {
  std::map<std::string, int> storage;
  LuaVariableMap variables;
  auto add = [&](const std::set<std::string>& names) {
    // Nodes of a std::map don't move when others are inserted, so the stored pointers stay valid
    // while names are added.
    for (const std::string& n : names) variables[n] = &(storage[n] = 1);
  };
  m_Text.m_pLuaState = &m_State;
  m_Text.m_strText = "<lua>print(Variable.A + Variable.B)</lua>";
  m_Text.Parse();
  // The first run finds A and B missing and reads both as 0. After add has set them to 1, the
  // second run prints 2 and reports nothing missing.
  EXPECT_TRUE(m_Text.UpdateUntilComplete(&variables, add));
  EXPECT_EQ(m_Text.m_strResult, "2");

  // Each run asks for one more name than the last: the loop gives up.
  LogWatch log;
  m_Text.m_strText = "<lua>local i = 0 while Variable['v' .. i] == 1 do i = i + 1 end print(i)</lua>";
  m_Text.Parse();
  EXPECT_FALSE(m_Text.UpdateUntilComplete(&variables, add));
  // Run 1 stops at v0 and prints 0, run 2 stops at v1 and prints 1, so the sixteenth and last run
  // prints 15. The result of that run is kept although the call returns false.
  EXPECT_EQ(m_Text.m_strResult, std::to_string(CLuaMetaText::kMaxUpdateRuns - 1));
  EXPECT_NE(log.Text().find("variables still missing after 16 runs"), std::string::npos) << log.Text();
}

TEST_F(LuaMetaTextTest, CopiesShareTheStateAndKeepTheText) {
  Run("a<lua>print(1)</lua>");
  CLuaMetaText copy = m_Text;
  EXPECT_EQ(copy.m_pLuaState, &m_State);
  EXPECT_EQ(copy.m_strResult, "a1");
  // The copy runs without another Parse because it carries the split blocks along. Update replaces
  // the result: appending would give "a1a1".
  copy.Update(nullptr);
  EXPECT_EQ(copy.m_strResult, "a1");
}

}  // namespace
