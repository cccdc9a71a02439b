// Whole-name patterns: the same answers and groups as std::regex_match on the subset the lists use, the
// patterns refused, and names matched without the exponential backtracking of std::regex.
#include <gtest/gtest.h>

#include <regex>

#include "Director/NamePattern.h"
#include "Engine/GeomObject.h"
#include "Engine/Scene.h"

namespace {

// Each row is put to NamePattern and to std::regex_match, so the table's own expectation is
// checked as well. The rows keep to syntax on which both must agree.
TEST(NamePattern, AgreesWithStdRegexOnWholeNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Letters are compared with their case. In a^b the anchor can hold only at the start of the
  // name, so the pattern is valid but matches nothing; closing brackets without an opening one, as
  // in ]}, stand for themselves.
  const Case cases[] = {
      {"under_.*", "under_Coral3_09", true},
      {"under_.*", "Under_rock", false},
      {"under_.*", "my_under_rock", false},  // the whole name, not a part of it
      {"Palm_leaf.*", "Palm_leaf01", true},
      {"Palm\\d\\d_\\d\\d", "Palm01_02", true},
      {"Palm\\d\\d_\\d\\d", "Palm1_02", false},
      {"bb_Ray_\\d+", "bb_Ray_001", true},
      {"bb_Ray_\\d+", "bb_Ray_", false},
      {"under_fish_small..", "under_fish_small01", true},
      {"under_fish_small..", "under_fish_small012", false},
      {"(under_fish_small|under_Fish.._(plav)..).*", "under_Fish01_plav01_body", true},
      {"(under_fish_small|under_Fish.._(plav)..).*", "under_Fish01_swim01", false},
      {"colou?r", "color", true},
      {"colou?r", "colouur", false},
      {"x{2,3}", "xxx", true},
      {"x{2,3}", "xxxx", false},
      {"x{2}y{1,}", "xxyyy", true},
      {"[A-Fa-f0-9]+", "0fA9", true},
      {"[^_]+_[a-z]", "Fish_x", true},
      {"[^_]+_[a-z]", "Fish__x", false},
      {"\\w+\\s\\W", "ab1 .", true},
      {"[\\d.]+", "3.14", true},
      {"Scene\\.SSS", "SceneXSSS", false},
      {"(?:ab)+|c", "ababab", true},
      {"(?:ab)+|c", "abc", false},
      {"^Camera01$", "Camera01", true},
      {"a^b", "ab", false},
      {"\\bWater0\\d\\b", "Water01", true},
      {"a\\Bb", "ab", true},
      {"", "", true},
      {"", "x", false},
      {"a|", "", true},
      {"(a*)*b", "aaab", true},
      {"]}", "]}", true},
  };
  for (const Case& c : cases) {
    NamePattern pattern(c.pattern);
    // The error text is printed on failure, as it says why a pattern was refused.
    ASSERT_TRUE(pattern.IsValid()) << c.pattern << ": " << pattern.GetError();
    EXPECT_EQ(pattern.Matches(c.name), c.matches) << c.pattern << " on " << c.name;
    EXPECT_EQ(std::regex_match(c.name, std::regex(c.pattern, std::regex::ECMAScript)), c.matches) << c.pattern;
  }
}

// Group 0 is the whole name and the others follow in the order of their opening parentheses.
TEST(NamePattern, CapturesTheGroupsStdRegexCaptures) {
  struct Case {
    const char* pattern;
    const char* name;
    std::vector<std::string> groups;  // after the whole name
  };
  // A lazy group takes the least that lets the rest fit: "large" leaves "_01" to the remainder,
  // while the greedy form takes "large_0" and leaves "1". Alternatives are tried in order, so
  // (a|ab) settles for "a" although "ab" would also lead to a match. A repeated group keeps its
  // last round, here "2", and a group that took no part is empty.
  const Case cases[] = {
      {"Fish_(.*?)_?[0-9]+", "Fish_large_01", {"large"}},
      {"Fish_(.*?)_?[0-9]+", "Fish_medium02", {"medium"}},
      {"Fish_(.*)_?[0-9]+", "Fish_large_01", {"large_0"}},
      {"(a+?)(a*)", "aaa", {"a", "aa"}},
      {"(a|ab)(c|bcd)(d*)", "abcd", {"a", "bcd", ""}},
      {"(x)|(y)", "y", {"", "y"}},
      {"(?:(\\d)_)+end", "1_2_end", {"2"}},
  };
  for (const Case& c : cases) {
    NamePattern pattern(c.pattern);
    ASSERT_TRUE(pattern.IsValid()) << c.pattern;
    std::vector<std::string> groups;
    ASSERT_TRUE(pattern.Matches(c.name, &groups)) << c.pattern;
    std::smatch reference;
    // The std::smatch refers into the string it was matched on, so the name needs a variable that
    // lives as long as `reference`.
    std::string name = c.name;
    ASSERT_TRUE(std::regex_match(name, reference, std::regex(c.pattern)));
    ASSERT_EQ(groups.size(), c.groups.size() + 1) << c.pattern;
    EXPECT_EQ(groups[0], c.name);
    for (size_t g = 0; g < c.groups.size(); ++g) {
      EXPECT_EQ(groups[g + 1], c.groups[g]) << c.pattern << " group " << g + 1;
      EXPECT_EQ(groups[g + 1], reference[g + 1].str()) << c.pattern << " group " << g + 1;
    }
  }
}

TEST(NamePattern, RefusesMalformedAndBacktrackingOnlyPatterns) {
  // These are unbalanced brackets, repeats with nothing to repeat or stacked on another repeat, a
  // back reference, lookaheads, reversed ranges, a count that is too large and incomplete or
  // unknown escapes.
  const char* refused[] = {"(under_",  "under_)", "[abc", "*under", "a**",   "a+*",  "(a)\\1",
                           "(?=a)b",   "(?!a)b",  "a{2,1}", "a{5000}", "a{",  "\\q",  "x\\",
                           "[z-a]",    "\\x4",  "^*"};
  for (const char* text : refused) {
    NamePattern pattern(text);
    EXPECT_FALSE(pattern.IsValid()) << text;
    EXPECT_FALSE(pattern.GetError().empty()) << text;
    // A refused pattern matches nothing, not even a name equal to its own text.
    EXPECT_FALSE(pattern.Matches(text)) << text;
  }
  // One character over the limit, in a pattern that is otherwise plain letters.
  EXPECT_FALSE(NamePattern(std::string(NamePattern::kMaxPatternLength + 1, 'a')).IsValid());
  // A program that repeats too often is refused rather than built.
  NamePattern huge("((((a{1000}){1000}){1000}))");
  EXPECT_FALSE(huge.IsValid());
  // Written out, the nested counts would need 1000 * 1000 * 1000 copies of the letter. The word
  // "steps" shows that the size was the reason for the refusal and not the syntax.
  EXPECT_NE(huge.GetError().find("steps"), std::string::npos);
}

TEST(NamePattern, NestedRepeatsStayLinearInTheNameLength) {
  // std::regex takes seconds on the first of these at 15 characters and doubles with every one more;
  // these names are long enough that it would not finish at all.
  const std::string as(60, 'a');
  struct Case {
    const char* pattern;
    std::string name;
    bool matches;
  };
  // The names that do not match are the hard ones, since a backtracking matcher tries every way of
  // splitting the 60 letters before it gives up. There is no time limit here: a matcher that went
  // exponential would show as a test that never ends. For that reason std::regex is not asked for
  // comparison.
  const Case cases[] = {{"(.*)*Z", as, false},
                        {"(.*)*Z", as + "Z", true},
                        {"(a|aa)*b", as, false},
                        {"(x+x+)+y", std::string(60, 'x'), false},
                        {"((a*)*)*$", as, true}};
  for (const Case& c : cases) {
    NamePattern pattern(c.pattern);
    ASSERT_TRUE(pattern.IsValid()) << c.pattern;
    EXPECT_EQ(pattern.Matches(c.name), c.matches) << c.pattern;
  }
}

TEST(NamePattern, VisitsMatchingSceneObjectsInNameOrder) {
  Scene scene(nullptr);
  for (const char* name : {"under_sand", "Palm01_01", "under_rock", "under_Fish01", "Water01"})
    scene.AddObject(new GeomObject(name));
  std::vector<std::string> seen;
  // The lookahead makes this pattern invalid.
  ForEachObjectMatching(scene, NamePattern("under_(?!x).*"), [&](Object* o) { seen.push_back(o->GetName()); });
  EXPECT_TRUE(seen.empty());  // an invalid pattern visits nothing
  // under_Fish01 drops out because [a-z] does not take its capital F, and the Palm and Water names
  // lack the prefix. The sand was added before the rock but is visited after it, so the order is
  // that of the names and not of insertion.
  ForEachObjectMatching(scene, NamePattern("under_[a-z].*"), [&](Object* o) { seen.push_back(o->GetName()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"under_rock", "under_sand"}));
}

}  // namespace
