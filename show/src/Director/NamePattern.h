// Whole-name patterns for the object lists read from text files ("custom_fog.txt", "Leaves.txt" ...),
// matched in time proportional to the name's length times the pattern's size, so that no pattern can make
// the program backtrack for ever.
#pragma once

#include <bitset>
#include <functional>
#include <string>
#include <vector>

class Object;
class Scene;

// The ECMAScript subset the scene's name lists use: literals and escapes, ".", classes ("[a-z_]",
// "[^0-9]", "\d \w \s" and their negations), groups "( )" and "(?: )", alternatives "|", the
// quantifiers "* + ? {n} {n,} {n,m}" (each also lazy with "?"), and the assertions "^ $ \b \B".
// Back-references and look-around are refused: they are what makes a matcher backtrack.
class NamePattern {
 public:
  // The largest pattern text, program and repeat count the compiler accepts.
  static constexpr size_t kMaxPatternLength = 1000;
  static constexpr size_t kMaxProgramSize = 20000;
  static constexpr int kMaxRepeat = 1000;

  NamePattern() = default;
  // Compiles at once; see IsValid and GetError.
  explicit NamePattern(const std::string& pattern);

  // False, with GetError saying why, when the pattern is malformed or outside the subset; a pattern
  // that failed matches nothing.
  bool Compile(const std::string& pattern);
  bool IsValid() const { return m_bValid; }
  const std::string& GetError() const { return m_strError; }
  const std::string& GetText() const { return m_strText; }

  // Whether the pattern matches the whole name.
  bool Matches(const std::string& name) const;
  // The same; on a match `groups` gets the whole name and then each capturing group's text, as
  // std::regex_match would capture them (a group that took no part is empty).
  bool Matches(const std::string& name, std::vector<std::string>* groups) const;
  // Capturing groups of the pattern.
  int GetGroupCount() const { return m_nGroups; }

  enum Opcode { kChar, kAny, kClass, kSplit, kJump, kSave, kAssertBegin, kAssertEnd, kWordBoundary,
                kNotWordBoundary, kMatch };
  struct Instruction {
    Opcode op;
    int arg = 0;   // the character, the class index, the jump target or the capture slot
    int arg2 = 0;  // the second (lower priority) target of a split
  };

 private:
  bool Run(const std::string& name, std::vector<int>* captures) const;

  std::string m_strText;
  std::string m_strError;
  bool m_bValid = false;
  int m_nGroups = 0;
  std::vector<Instruction> m_Program;
  std::vector<std::bitset<256>> m_Classes;
};

// Calls `function` for every object of the scene whose whole name matches, in the scene's name order.
// An invalid pattern matches nothing.
void ForEachObjectMatching(Scene& scene, const NamePattern& pattern, const std::function<void(Object*)>& function);
