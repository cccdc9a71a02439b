// Whole-name patterns: a small parser into a tree, a compiler into a program of the threads' steps, and a
// matcher that runs all threads in step over the name (no backtracking), in the priority order
// std::regex would try them, so the groups it captures are the ones std::regex would.
#include "Director/NamePattern.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "Engine/Scene.h"

namespace {

// One tree node. A group or repeat has exactly one child, an alternation at least two, and a
// concatenation may have none, which matches the empty string. Sets are kept outside the tree in
// the shared class table, so the compiled program can still use them once the tree is gone.
struct Node {
  enum Kind { kLiteral, kAnyChar, kSet, kConcat, kAlternate, kRepeat, kGroup, kAssert };
  explicit Node(Kind k) : kind(k) {}
  Kind kind;
  int value = 0;  // the character, the class index, the group index (-1: not capturing), the assertion
  int min = 0, max = 0;  // repeat counts; max -1: no upper bound
  bool greedy = true;
  std::vector<std::unique_ptr<Node>> children;
};

typedef std::unique_ptr<Node> NodePtr;
typedef std::bitset<256> CharSet;

bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

CharSet ClassOf(char letter) {
  CharSet set;
  for (int c = 0; c < 256; ++c) {
    switch (std::tolower(letter)) {
      case 'd': set[size_t(c)] = c >= '0' && c <= '9'; break;
      // The test for c < 128 keeps \w to ASCII whatever the C locale says.
      case 'w': set[size_t(c)] = c < 128 && IsWordChar((unsigned char)c); break;
      case 's': set[size_t(c)] = c == ' ' || (c >= '\t' && c <= '\r'); break;
    }
  }
  // An upper-case letter means the complement, so \D, \W and \S also take in the bytes from 128
  // up.
  if (std::isupper((unsigned char)letter)) set.flip();
  return set;
}

// Recursive descent, from alternation through concatenation and quantified item to atom. Failure
// is recorded in m_strError, and each level returns as soon as Failed() is true. The text and the
// class table are held by reference and must outlive the parser.
class Parser {
 public:
  Parser(const std::string& text, std::vector<CharSet>& classes) : m_Text(text), m_Classes(classes) {}

  NodePtr ParseAll() {
    NodePtr node = ParseAlternation();
    if (Failed()) return nullptr;
    // At the top level ParseAlternation stops only at the end or at a ')', so leftover text means
    // a parenthesis that was never opened.
    if (m_nPos < m_Text.size()) return Fail("unmatched ')'");
    return node;
  }
  bool Failed() const { return !m_strError.empty(); }
  const std::string& Error() const { return m_strError; }
  int Groups() const { return m_nGroups; }

 private:
  NodePtr Fail(const std::string& message) {
    // Only the first error is kept, because it is the one whose offset points at the cause.
    if (m_strError.empty()) m_strError = message + " at offset " + std::to_string(m_nPos);
    return nullptr;
  }
  bool AtEnd() const { return m_nPos >= m_Text.size(); }
  char Peek() const { return m_Text[m_nPos]; }

  NodePtr ParseAlternation() {
    NodePtr first = ParseConcat();
    // A pattern without '|' gets no extra node. An empty side is allowed: "a|" matches "a" or the
    // empty name.
    if (Failed() || AtEnd() || Peek() != '|') return first;
    NodePtr alternation(new Node(Node::kAlternate));
    alternation->children.push_back(std::move(first));
    while (!AtEnd() && Peek() == '|') {
      ++m_nPos;
      alternation->children.push_back(ParseConcat());
      if (Failed()) return nullptr;
    }
    return alternation;
  }

  NodePtr ParseConcat() {
    NodePtr concat(new Node(Node::kConcat));
    // The '|' or ')' is left unread for the caller, which decides whether it belongs there.
    while (!AtEnd() && Peek() != '|' && Peek() != ')') {
      NodePtr item = ParseQuantified();
      if (Failed()) return nullptr;
      concat->children.push_back(std::move(item));
    }
    return concat;
  }

  // Reads "{n}", "{n,}" or "{n,m}" at the current position; false (position unchanged) when it is not one.
  bool ReadBraces(int* min, int* max) {
    size_t p = m_nPos + 1;
    auto number = [&](int* out) {
      size_t start = p;
      long value = 0;
      // Six digits at most keep the value far from overflow. A seventh is then found where ',' or
      // '}' should be, and the braces are refused.
      while (p < m_Text.size() && std::isdigit((unsigned char)m_Text[p]) && p - start < 6)
        value = value * 10 + (m_Text[p++] - '0');
      *out = int(value);
      return p > start;
    };
    if (!number(min)) return false;
    *max = *min;
    if (p < m_Text.size() && m_Text[p] == ',') {
      ++p;
      // "{3}" gives 3 and 3, "{2,}" gives 2 and -1, and "{2,5}" gives 2 and 5. "{,5}" has already
      // failed for want of a minimum.
      if (!number(max)) *max = -1;
    }
    if (p >= m_Text.size() || m_Text[p] != '}') return false;
    m_nPos = p + 1;
    return true;
  }

  NodePtr ParseQuantified() {
    NodePtr atom = ParseAtom();
    if (Failed()) return nullptr;
    if (AtEnd()) return atom;
    int min = 0, max = 0;
    char c = Peek();
    if (c == '*') {
      min = 0, max = -1, ++m_nPos;
    } else if (c == '+') {
      min = 1, max = -1, ++m_nPos;
    } else if (c == '?') {
      min = 0, max = 1, ++m_nPos;
    } else if (c == '{') {
      if (!ReadBraces(&min, &max)) return Fail("malformed '{' repeat");
      if (max >= 0 && max < min) return Fail("repeat range out of order");
      // The minimum needs its own test, because "{n,}" carries a maximum of -1 that passes the
      // other one.
      if (min > NamePattern::kMaxRepeat || max > NamePattern::kMaxRepeat) return Fail("repeat count too large");
    } else {
      return atom;
    }
    // An assertion consumes nothing, so "^*" is refused.
    if (atom->kind == Node::kAssert) return Fail("nothing to repeat");
    NodePtr repeat(new Node(Node::kRepeat));
    repeat->min = min;
    repeat->max = max;
    if (!AtEnd() && Peek() == '?') {
      repeat->greedy = false;
      ++m_nPos;
    }
    // By now one quantifier and its optional lazy '?' are read, so "a**" and "a{2}{3}" are errors;
    // a group, as in "(?:a{2}){3}", expresses the second.
    if (!AtEnd() && (Peek() == '*' || Peek() == '+' || Peek() == '?' || Peek() == '{'))
      return Fail("nothing to repeat");
    repeat->children.push_back(std::move(atom));
    return repeat;
  }

  NodePtr Literal(unsigned char c) {
    NodePtr node(new Node(Node::kLiteral));
    node->value = c;
    return node;
  }
  NodePtr Set(const CharSet& set) {
    NodePtr node(new Node(Node::kSet));
    node->value = int(m_Classes.size());
    m_Classes.push_back(set);
    return node;
  }
  NodePtr Assert(NamePattern::Opcode op) {
    NodePtr node(new Node(Node::kAssert));
    node->value = op;
    return node;
  }

  // One escaped character after "\" (the position is past the backslash); -1 with an error when it is
  // not a character escape. Class escapes are handled by the callers.
  int ReadCharEscape(bool inClass) {
    if (AtEnd()) {
      Fail("pattern ends with '\\'");
      return -1;
    }
    char c = m_Text[m_nPos++];
    switch (c) {
      case 't': return '\t';
      case 'n': return '\n';
      case 'r': return '\r';
      case 'f': return '\f';
      case 'v': return '\v';
      case '0': return 0;
      case 'b':
        if (inClass) return '\b';
        break;
      case 'x': {
        // Exactly two hex digits are needed: "\x41" gives 4 * 16 + 1 = 65, the letter A.
        int value = 0;
        for (int i = 0; i < 2; ++i) {
          if (AtEnd() || !std::isxdigit((unsigned char)Peek())) {
            Fail("malformed '\\x' escape");
            return -1;
          }
          char h = m_Text[m_nPos++];
          value = value * 16 + (std::isdigit((unsigned char)h) ? h - '0' : std::tolower(h) - 'a' + 10);
        }
        return value;
      }
      default:
        break;
    }
    if (c >= '1' && c <= '9') {
      // Stepping back makes the reported offset point at the character itself.
      --m_nPos;
      Fail("back-references are not supported");
      return -1;
    }
    // Other letters are refused instead of standing for themselves, so a mistyped escape is
    // reported; punctuation such as "\." falls through to its own value.
    if (std::isalnum((unsigned char)c)) {
      --m_nPos;
      Fail(std::string("unknown escape '\\") + c + "'");
      return -1;
    }
    // The cast keeps bytes from 128 up positive, as a negative result means an error to the
    // callers.
    return (unsigned char)c;
  }

  NodePtr ParseAtom() {
    // Reads without an end test: ParseConcat comes here only when a character is left.
    char c = m_Text[m_nPos++];
    switch (c) {
      case '(': {
        NodePtr group(new Node(Node::kGroup));
        group->value = -1;
        if (!AtEnd() && Peek() == '?') {
          if (m_nPos + 1 < m_Text.size() && m_Text[m_nPos + 1] == ':') {
            m_nPos += 2;
          } else {
            // Any "(?" other than "(?:" ends here.
            return Fail("look-around is not supported");
          }
        } else {
          // The number is taken before the contents are parsed, so groups count by their opening
          // parenthesis: in "(a(b))" the outer one is 0 and the inner one 1.
          group->value = m_nGroups++;
        }
        group->children.push_back(ParseAlternation());
        if (Failed()) return nullptr;
        if (AtEnd()) return Fail("missing ')'");
        // ParseAlternation has stopped before the end of the text, so the character skipped here
        // can only be ')'.
        ++m_nPos;
        return group;
      }
      case '[':
        return ParseClass();
      case '.': {
        return NodePtr(new Node(Node::kAnyChar));
      }
      case '^':
        return Assert(NamePattern::kAssertBegin);
      case '$':
        return Assert(NamePattern::kAssertEnd);
      case '*':
      case '+':
      case '?':
        --m_nPos;
        return Fail("nothing to repeat");
      case '{':
        --m_nPos;
        return Fail("malformed '{' repeat");
      case '\\': {
        if (!AtEnd()) {
          char e = Peek();
          if (std::strchr("dDwWsS", e)) {
            ++m_nPos;
            return Set(ClassOf(e));
          }
          // Outside a class \b is a word boundary; inside one ReadCharEscape turns it into a
          // backspace.
          if (e == 'b' || e == 'B') {
            ++m_nPos;
            return Assert(e == 'b' ? NamePattern::kWordBoundary : NamePattern::kNotWordBoundary);
          }
        }
        int value = ReadCharEscape(false);
        if (value < 0) return nullptr;
        return Literal((unsigned char)value);
      }
      default:
        return Literal((unsigned char)c);
    }
  }

  NodePtr ParseClass() {
    CharSet set;
    bool negate = false;
    if (!AtEnd() && Peek() == '^') {
      negate = true;
      ++m_nPos;
    }
    // One class member: a character (>= 0), or a class escape merged into `set` (-2).
    auto member = [&]() -> int {
      char c = m_Text[m_nPos++];
      if (c != '\\') return (unsigned char)c;
      if (!AtEnd() && std::strchr("dDwWsS", Peek())) {
        set |= ClassOf(m_Text[m_nPos++]);
        return -2;
      }
      return ReadCharEscape(true);
    };
    while (true) {
      if (AtEnd()) return Fail("missing ']'");
      // A ']' closes the class even in first place, so "[]" matches no character and "[^]" matches
      // every one.
      if (Peek() == ']') {
        ++m_nPos;
        break;
      }
      int low = member();
      if (Failed()) return nullptr;
      // A '-' is a range only between two members. In "[a-]" it stands for itself, as it does
      // after a class escape: "[\w-x]" holds the word characters, '-' and 'x'.
      if (low >= 0 && m_nPos + 1 < m_Text.size() && Peek() == '-' && m_Text[m_nPos + 1] != ']') {
        ++m_nPos;
        int high = member();
        if (Failed()) return nullptr;
        if (high < 0) return Fail("class escape in a range");
        if (high < low) return Fail("class range out of order");
        for (int ch = low; ch <= high; ++ch) set[size_t(ch)] = true;
      } else if (low >= 0) {
        set[size_t(low)] = true;
      }
    }
    // Flipped once all members are in, so the complement covers class escapes as well. Unlike '.',
    // a negated class also matches line breaks unless they are listed.
    if (negate) set.flip();
    return Set(set);
  }

  const std::string& m_Text;
  std::vector<CharSet>& m_Classes;
  size_t m_nPos = 0;
  int m_nGroups = 0;
  std::string m_strError;
};

// Appends a node's instructions to the program. Jump targets are absolute indices, and those that
// point forward are filled in once the target is known. After a false result the program is
// incomplete and has to be discarded, as Compile does.
class Compiler {
 public:
  explicit Compiler(std::vector<NamePattern::Instruction>& program) : m_Program(program) {}

  bool Emit(const Node& node) {
    if (m_Program.size() > NamePattern::kMaxProgramSize) return false;
    switch (node.kind) {
      case Node::kLiteral:
        return Add(NamePattern::kChar, node.value);
      case Node::kAnyChar:
        return Add(NamePattern::kAny);
      case Node::kSet:
        return Add(NamePattern::kClass, node.value);
      case Node::kAssert:
        return Add(NamePattern::Opcode(node.value));
      case Node::kConcat:
        for (const NodePtr& child : node.children)
          if (!Emit(*child)) return false;
        return true;
      case Node::kGroup:
        // Group g saves its start in slot 2g + 2 and its end in 2g + 3; slots 0 and 1 are left for
        // the whole name. A group that is repeated writes the same slots again, so its last pass
        // is the one reported.
        if (node.value >= 0 && !Add(NamePattern::kSave, 2 * node.value + 2)) return false;
        if (!Emit(*node.children[0])) return false;
        return node.value < 0 || Add(NamePattern::kSave, 2 * node.value + 3);
      // "a|b" becomes 0: split to 1 or 3, 1: char a, 2: jump to 4, 3: char b, with 4 as whatever
      // follows. The split's first target is the earlier alternative, which gives it priority.
      case Node::kAlternate: {
        std::vector<size_t> jumps;
        for (size_t i = 0; i + 1 < node.children.size(); ++i) {
          size_t split = m_Program.size();
          if (!Add(NamePattern::kSplit)) return false;
          // The instruction is reached by index, since adding more can reallocate the program.
          m_Program[split].arg = int(m_Program.size());
          if (!Emit(*node.children[i])) return false;
          jumps.push_back(m_Program.size());
          if (!Add(NamePattern::kJump)) return false;
          m_Program[split].arg2 = int(m_Program.size());
        }
        if (!Emit(*node.children.back())) return false;
        for (size_t jump : jumps) m_Program[jump].arg = int(m_Program.size());
        return true;
      }
      case Node::kRepeat:
        return EmitRepeat(node);
    }
    return false;
  }

 private:
  bool Add(NamePattern::Opcode op, int arg = 0) {
    if (m_Program.size() >= NamePattern::kMaxProgramSize) return false;
    NamePattern::Instruction instruction;
    instruction.op = op;
    instruction.arg = arg;
    m_Program.push_back(instruction);
    return true;
  }
  // A split whose preferred branch is the next instruction when greedy, `other` otherwise.
  void SetSplit(size_t split, int other, bool greedy) {
    int next = int(split + 1);
    m_Program[split].arg = greedy ? next : other;
    m_Program[split].arg2 = greedy ? other : next;
  }

  // The body is emitted once per required pass, so counts multiply when repeats are nested.
  // "a{2,}" becomes a, a, split to 3 or 5, a, jump to 2. "a{1,3}" becomes a, split to 2 or 5, a,
  // split to 4 or 5, a. "{0}" emits nothing, and groups inside it come back empty.
  bool EmitRepeat(const Node& node) {
    const Node& body = *node.children[0];
    for (int i = 0; i < node.min; ++i)
      if (!Emit(body)) return false;
    if (node.max < 0) {
      size_t loop = m_Program.size();
      if (!Add(NamePattern::kSplit)) return false;
      if (!Emit(body)) return false;
      if (!Add(NamePattern::kJump, int(loop))) return false;
      SetSplit(loop, int(m_Program.size()), node.greedy);
      return true;
    }
    std::vector<size_t> splits;
    for (int i = node.min; i < node.max; ++i) {
      splits.push_back(m_Program.size());
      if (!Add(NamePattern::kSplit)) return false;
      if (!Emit(body)) return false;
    }
    // Each optional pass has its own split, and all of them leave for the same place after the
    // last copy.
    for (size_t split : splits) SetSplit(split, int(m_Program.size()), node.greedy);
    return true;
  }

  std::vector<NamePattern::Instruction>& m_Program;
};

}  // namespace

NamePattern::NamePattern(const std::string& pattern) { Compile(pattern); }

// Starts from a clean state, so an object can be compiled again. After a failure the text and the
// error stay readable, and IsValid-guarded callers and both Matches treat the pattern as matching
// nothing.
bool NamePattern::Compile(const std::string& pattern) {
  m_strText = pattern;
  m_strError.clear();
  m_bValid = false;
  m_nGroups = 0;
  m_Program.clear();
  m_Classes.clear();
  if (pattern.size() > kMaxPatternLength) {
    m_strError = "pattern longer than " + std::to_string(kMaxPatternLength) + " characters";
    return false;
  }
  Parser parser(pattern, m_Classes);
  NodePtr tree = parser.ParseAll();
  if (!tree) {
    m_strError = parser.Error();
    return false;
  }
  Compiler compiler(m_Program);
  Instruction match;
  match.op = kMatch;
  // Reaching the maximum already counts as too large, because the final match step still has to
  // fit.
  if (!compiler.Emit(*tree) || m_Program.size() >= kMaxProgramSize) {
    m_Program.clear();
    m_strError = "pattern needs more than " + std::to_string(kMaxProgramSize) + " steps";
    return false;
  }
  m_Program.push_back(match);
  m_nGroups = parser.Groups();
  m_bValid = true;
  return true;
}

// Without a place for captures the threads carry empty vectors, so this form avoids copying slots.
bool NamePattern::Matches(const std::string& name) const { return m_bValid && Run(name, nullptr); }

bool NamePattern::Matches(const std::string& name, std::vector<std::string>* groups) const {
  if (!m_bValid) return false;
  std::vector<int> captures;
  if (!Run(name, &captures)) return false;
  if (groups) {
    // One entry more than there are groups, since entry 0 holds the whole name. For "(a)|(b)" and
    // the name "b" the result is "b", "" and "b": a group that took no part keeps -1 in its slots
    // and yields an empty string.
    groups->assign(size_t(m_nGroups) + 1, std::string());
    (*groups)[0] = name;
    for (int g = 0; g < m_nGroups; ++g) {
      int begin = captures[size_t(2 * g + 2)], end = captures[size_t(2 * g + 3)];
      if (begin >= 0 && end >= begin) (*groups)[size_t(g) + 1] = name.substr(size_t(begin), size_t(end - begin));
    }
  }
  return true;
}

// Keeps one list of threads per position, ordered by priority, and moves all of them over one
// character at a time. Lists hold only character steps and the match step; addThreads follows
// everything else at once.
bool NamePattern::Run(const std::string& name, std::vector<int>* result) const {
  struct Thread {
    int pc;
    std::vector<int> captures;
  };
  const size_t slots = result ? size_t(2 * m_nGroups + 2) : 0;
  const int length = int(name.size());
  std::vector<unsigned> mark(m_Program.size(), 0);
  unsigned generation = 0;
  std::vector<Thread> current, next, stack;

  // Adds the thread at `pc` and every thread its jumps, splits, saves and assertions lead to at `pos`, in
  // priority order; each instruction once per position, which is what keeps the run linear.
  auto addThreads = [&](std::vector<Thread>& list, int pc, const std::vector<int>& captures, int pos) {
    stack.push_back(Thread{pc, captures});
    while (!stack.empty()) {
      Thread t = std::move(stack.back());
      stack.pop_back();
      // The first thread to reach an instruction has the highest priority, so later arrivals are
      // dropped with their captures. This also ends loops whose body can be empty, such as
      // "(?:a?)*", when they come back to their split.
      if (mark[size_t(t.pc)] == generation) continue;
      mark[size_t(t.pc)] = generation;
      const Instruction& in = m_Program[size_t(t.pc)];
      unsigned char before = pos > 0 ? (unsigned char)name[size_t(pos - 1)] : 0;
      unsigned char after = pos < length ? (unsigned char)name[size_t(pos)] : 0;
      // The ends of the name count as non-word characters, so \b holds before a first and after a
      // last word character.
      bool boundary = (pos > 0 && IsWordChar(before)) != (pos < length && IsWordChar(after));
      switch (in.op) {
        case kJump:
          stack.push_back(Thread{in.arg, std::move(t.captures)});
          break;
        case kSplit:
          // The stack hands back the last entry first, so the preferred target has to be pushed
          // second.
          stack.push_back(Thread{in.arg2, t.captures});
          stack.push_back(Thread{in.arg, std::move(t.captures)});
          break;
        case kSave:
          // When no captures were asked for the vector is empty, and the save is simply passed
          // over.
          if (size_t(in.arg) < t.captures.size()) t.captures[size_t(in.arg)] = pos;
          stack.push_back(Thread{t.pc + 1, std::move(t.captures)});
          break;
        case kAssertBegin:
          if (pos == 0) stack.push_back(Thread{t.pc + 1, std::move(t.captures)});
          break;
        case kAssertEnd:
          if (pos == length) stack.push_back(Thread{t.pc + 1, std::move(t.captures)});
          break;
        case kWordBoundary:
        case kNotWordBoundary:
          if (boundary == (in.op == kWordBoundary)) stack.push_back(Thread{t.pc + 1, std::move(t.captures)});
          break;
        default:
          list.push_back(std::move(t));
          break;
      }
    }
  };

  ++generation;
  addThreads(current, 0, std::vector<int>(slots, -1), 0);
  for (int pos = 0; pos <= length; ++pos) {
    // A new generation clears all marks at once, as the next list belongs to a new position.
    ++generation;
    next.clear();
    for (Thread& t : current) {
      const Instruction& in = m_Program[size_t(t.pc)];
      if (in.op == kMatch) {
        // For "a|ab" and the name "ab" the first alternative is complete after one character and
        // dropped here, while the second goes on and matches.
        if (pos < length) continue;  // only a match of the whole name counts
        if (result) *result = std::move(t.captures);
        return true;  // the first thread to match wins; those of lower priority are cut
      }
      // Nothing is left to consume, but a thread further down the list may still be at its match
      // step.
      if (pos == length) continue;
      unsigned char c = (unsigned char)name[size_t(pos)];
      bool step = (in.op == kChar && c == (unsigned char)in.arg) || (in.op == kAny && c != '\n' && c != '\r') ||
                  (in.op == kClass && m_Classes[size_t(in.arg)][c]);
      if (step) addThreads(next, t.pc + 1, t.captures, pos + 1);
    }
    if (next.empty()) return false;
    current.swap(next);
  }
  return false;
}

void ForEachObjectMatching(Scene& scene, const NamePattern& pattern, const std::function<void(Object*)>& function) {
  // A pattern that failed to compile visits no object. The empty pattern is valid and matches only
  // an empty name.
  if (!pattern.IsValid()) return;
  for (const auto& entry : scene.GetObjects())
    if (pattern.Matches(entry.first)) function(entry.second);
}
