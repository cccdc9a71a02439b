// The tuning text: its line grammar, the written form, saving with backups, and the shipped tuning text.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/TuningControl.h"

namespace {

typedef TuningControl::CLeaf Leaf;

// `mark` must be the size of the log text taken just before the step under test. A log shortened
// below that size would make `substr` throw.
std::string LogSince(size_t mark) { return g_Log.GetText().substr(mark); }

// Binary mode keeps CR LF pairs as they are on disk, so callers can check the exact line ends. A
// file that can't be opened gives an empty string, the same as an empty file.
std::string ReadBinary(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A folder has attributes too, so it counts as existing.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One leaf's written line, after the leaf's text was loaded into an empty tree.
std::string Resaved(const std::string& line, bool request) {
  // Each call starts with a fresh tree, so neither a duplicate name nor an earlier request can
  // affect the written line.
  TuningControl tree;
  EXPECT_TRUE(tree.LoadFromText(line)) << line;
  std::vector<std::string> segments;
  // The name is cut out of the line itself: a leading '#' is dropped and the rest ends at the
  // first blank, '[' or ';'. So "L[] 1 ; 2" gives "L". A tab would not end the name here.
  std::string name = line.substr(line[0] == '#' ? 1 : 0);
  name = name.substr(0, name.find_first_of(" [;"));
  // Asking for the value marks the leaf as requested. A leaf that was never asked for is written
  // with a leading '#'.
  if (request) tree.GetValuePtr(name);
  std::string out;
  tree.FindLeaf(name).Save(out, name);
  return out;
}

// Each row is loaded into its own tree, and every part of the leaf's description is compared with
// the row. The rows also fix the defaults: step exponent 0, precision -5 and type 0 when the line
// names none, and precision 0 for int and bool.
TEST(TuningText, ParameterLinesGiveLeavesWithTheirDescription) {
  struct Case {
    const char* line;
    const char* name;
    std::vector<float> values;
    // The step is held as a power of ten: 0.0099999998 gives -2, 0.1000000015 gives -1 and 10
    // gives 1. A step of 3 or -4 gives 0, the same as no step at all. `type` is 0 for float, 1 for
    // int and 2 for bool.
    int step, precision, type;
    bool hidden, array, hasMin, hasMax;
    // A limit counts only when its flag is set; the other rows hold 0 as a filler that is never
    // compared.
    float minimum, maximum;
    size_t labels;
  } cases[] = {
      {"#Tuning.Colors.ActiveAdd.r 0.7900000215 0.0099999998 <0.0000000000, 1.0000000000> (-3)",
       "Tuning.Colors.ActiveAdd.r", {0.79f}, -2, -3, 0, true, false, true, true, 0, 1, 0},
      {"Fog.Controller.Points.45 2", "Fog.Controller.Points.45", {2}, 0, -5, 0, false, false, false, false, 0, 0, 0},
      {"A.B  [] 1;2 ; 3", "A.B", {1, 2, 3}, 0, -5, 0, false, true, false, false, 0, 0, 0},
      {"Steps.Tenth 0.5 0.1000000015", "Steps.Tenth", {0.5f}, -1, -5, 0, false, false, false, false, 0, 0, 0},
      {"Steps.Ten 1e-3 10", "Steps.Ten", {0.001f}, 1, -5, 0, false, false, false, false, 0, 0, 0},
      {"Steps.Three 2. 3", "Steps.Three", {2}, 0, -5, 0, false, false, false, false, 0, 0, 0},
      {"Steps.Negative 1 -4", "Steps.Negative", {1}, 0, -5, 0, false, false, false, false, 0, 0, 0},
      {"Range.Min -1 <-2, >", "Range.Min", {-1}, 0, -5, 0, false, false, true, false, -2, 0, 0},
      {"Range.Max 1 <, 5>", "Range.Max", {1}, 0, -5, 0, false, false, false, true, 0, 5, 0},
      {"Type.Int 4 0.0099999998 (int)", "Type.Int", {4}, 0, 0, 1, false, false, false, false, 0, 0, 0},
      {"Type.Bool 1 (bool)", "Type.Bool", {1}, 0, 0, 2, false, false, false, false, 0, 0, 0},
      {"Type.Float 1 (float)", "Type.Float", {1}, 0, -5, 0, false, false, false, false, 0, 0, 0},
      {"Type.Precision 1 (2)", "Type.Precision", {1}, 0, 2, 0, false, false, false, false, 0, 0, 0},
      {"Inf.Value inf", "Inf.Value", {0}, 0, -5, 0, false, false, false, false, 0, 0, 0},
      {"\tLabels.Two 1 {One=1}{ Two = 2 }\r", "Labels.Two", {1}, 0, -5, 0, false, false, false, false, 0, 0, 2},
  };
  for (const Case& c : cases) {
    TuningControl tree;
    // A failed ASSERT ends the whole test, so later rows are not tried. It is used where the
    // checks after it would make no sense without the leaf.
    ASSERT_TRUE(tree.LoadFromText(c.line)) << c.line;
    ASSERT_TRUE(tree.Exists(c.name)) << c.line;
    const Leaf& leaf = tree.FindLeaf(c.name);
    const TuningControl::TLeafInfo& info = leaf.GetInfo();
    // The count must match before the loop below, which uses the row's size to index the leaf's
    // values.
    ASSERT_EQ(leaf.GetValueCount(), int(c.values.size())) << c.line;
    // Exact comparison works because ten decimals are enough to give back the same float:
    // 0.7900000215 reads as 0.79f. The value "inf" is expected to become 0.
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(leaf.GetValue(int(i)).m_fValue, c.values[i]) << c.line;
    // Loading a line is not a request, and neither are the `Exists` and `FindLeaf` calls above.
    EXPECT_FALSE(leaf.GetValue(0).m_bRequested) << c.line;
    EXPECT_EQ(info.m_nStepExponent, c.step) << c.line;
    EXPECT_EQ(info.m_nPrecision, c.precision) << c.line;
    EXPECT_EQ(info.m_nType, c.type) << c.line;
    EXPECT_EQ(info.m_bHidden, c.hidden) << c.line;
    EXPECT_EQ(info.m_bArray, c.array) << c.line;
    EXPECT_EQ(info.m_bHasMinimum, c.hasMin) << c.line;
    EXPECT_EQ(info.m_bHasMaximum, c.hasMax) << c.line;
    if (c.hasMin) {
      EXPECT_EQ(info.m_fMinimum, c.minimum) << c.line;
    }
    if (c.hasMax) {
      EXPECT_EQ(info.m_fMaximum, c.maximum) << c.line;
    }
    EXPECT_EQ(info.m_Labels.size(), c.labels) << c.line;
  }
}

// Empty lines, comments, state lines and cursor lines count as parsed even when the path they name
// does not exist, as with "%Nowhere". A line of blanks is refused, while an empty one is accepted.
TEST(TuningText, LinesOfNoKindAreLoggedWithTheirNumberAndSkipped) {
  struct Case {
    const char* line;
    bool parsed;
  } cases[] = {
      {"", true},
      {"\r", true},
      {"\\ a comment", true},
      {"  / another", true},
      {"; and another", true},
      {"%Nowhere", true},
      {"(Some.Path)", true},
      {"   ", false},           // blanks only
      {"Name.Only", false},     // no value
      {"Name.Word abc", false}, // a value that is no number
      {"Bad-Name 1", false},    // "-" is no name character
  };
  for (const Case& c : cases) {
    TuningControl tree;
    EXPECT_EQ(tree.GetLoader().ParseLine(c.line), c.parsed) << c.line;
  }

  TuningControl tree;
  size_t mark = g_Log.GetText().size();
  EXPECT_FALSE(tree.LoadFromText("First 1\r\n\r\n   \r\nSecond 2\r\nName.Only\r\nThird 3\r\n"));
  std::string log = LogSince(mark);
  EXPECT_NE(log.find("line 3 "), std::string::npos) << log;
  EXPECT_NE(log.find("line 5 "), std::string::npos) << log;
  EXPECT_NE(log.find("\"Name.Only\""), std::string::npos) << log;
  for (const char* name : {"First", "Second", "Third"}) EXPECT_TRUE(tree.Exists(name)) << name;
}

TEST(TuningText, LoaderMessagesAndTheRulesTheyGoWith) {
  TuningControl tree;
  size_t mark = g_Log.GetText().size();
  // All of these lines are logged about but still accepted, so the load returns true. That differs
  // from a line that fits no kind, which makes it false.
  ASSERT_TRUE(tree.LoadFromText("Two.Values 1; 2\nOdd.Type 1 (double)\nDup.Name 1\nDup.Name 5\n"
                                "Extra.Text 1 trailing words\nAfter 1"));
  std::string log = LogSince(mark);
  EXPECT_NE(log.find("Ошибка файла настроек: невекторный параметр содержит более одного значения.\n"),
            std::string::npos);
  // Without "[]" the leaf holds one value, and the last one read wins: "1; 2" leaves 2.
  EXPECT_EQ(tree.FindLeaf("Two.Values").GetValueCount(), 1);
  EXPECT_EQ(tree.FindLeaf("Two.Values").GetValue(0).m_fValue, 2);
  EXPECT_NE(log.find("Ошибка файла настроек: неизвестный тип параметра: double \n"), std::string::npos);
  EXPECT_EQ(tree.FindLeaf("Odd.Type").GetInfo().m_nType, TuningControl::kFloat);
  EXPECT_NE(log.find("ошибка файла настроек: неуникальное имя параметра ...Dup.Name\n"), std::string::npos);
  // The second line with the same name replaces the value of the first.
  EXPECT_EQ(tree.FindLeaf("Dup.Name").GetValue(0).m_fValue, 5);
  // The real line number, and the column just after the last part read.
  EXPECT_NE(log.find("Get : Error: Expected command or object tag [Line: 5; Column: 13]\n"), std::string::npos)
      << log;
  EXPECT_EQ(tree.FindLeaf("Extra.Text").GetValue(0).m_fValue, 1);
  EXPECT_TRUE(tree.Exists("After"));

  // A precision beyond 32 bits is no precision: the parenthesised part is left over.
  mark = g_Log.GetText().size();
  // 99999999999 is above 4294967295, the largest 32-bit number. The name takes 14 columns, the
  // blank is the 15th and the value the 16th, so the leftover text is reported at column 17 and
  // the precision stays at -5.
  ASSERT_TRUE(tree.LoadFromText("Wide.Precision 1 (99999999999)"));
  EXPECT_EQ(tree.FindLeaf("Wide.Precision").GetInfo().m_nPrecision, -5);
  EXPECT_NE(LogSince(mark).find("Expected command or object tag [Line: 1; Column: 17]"), std::string::npos)
      << LogSince(mark);
}

// State and cursor lines come after the parameter lines here because they act on branches and
// leaves already in the tree. A path that is missing is passed over without creating anything.
TEST(TuningText, StateAndCursorLinesOpenOnlyWhatExists) {
  TuningControl tree;
  ASSERT_TRUE(tree.LoadFromText("Boats.WaterBike.Speed 1\nList[] 1; 2\nOther.Deep.Leaf 1\n"
                                "%Boats.WaterBike \n%Missing.Branch\n%List[] \n%Other.Deep.Leaf\n"
                                "(Boats.WaterBike.Speed) \n"));
  TuningControl::CBranch& root = tree.GetRoot();
  EXPECT_TRUE(root.m_bExpanded);
  EXPECT_TRUE(root.FindBranch("Boats")->FindBranch("WaterBike")->m_bExpanded);
  EXPECT_FALSE(root.FindBranch("Missing"));
  // The "[]" in a state line makes it name an array leaf rather than a branch.
  EXPECT_TRUE(root.FindLeaf("List")->m_bExpanded);
  EXPECT_FALSE(root.FindBranch("Other")->FindBranch("Deep")->FindBranch("Leaf"));  // only branches, no leaf
  // The cursor path's branches are opened and the cursor stands on its line.
  EXPECT_TRUE(root.FindBranch("Boats")->m_bExpanded);
  EXPECT_EQ(tree.GetCursorPath(), "Boats.WaterBike.Speed");
  EXPECT_EQ(tree.GetCursorLine(), 3);
}

// Values, steps and limits are written with ten decimals and label values with six. A text already
// in this form must come back unchanged, or each save would alter lines nobody touched.
TEST(TuningText, LinesAreWrittenBackInTheirOwnForm) {
  const char* activeAdd = "#Tuning.Colors.ActiveAdd.r 0.7900000215 0.0099999998 <0.0000000000, 1.0000000000> (-3)";
  EXPECT_EQ(Resaved(activeAdd, false), std::string(activeAdd) + "\n");
  const char* aspect =
      "ControlledCamera.AspectRatio 1.7799999714 {AR_4_3 = 1.330000} {AR_5_4 = 1.250000} {AR_16_9 = 1.780000} "
      "{AR_16_10 = 1.600000}";
  EXPECT_EQ(Resaved(aspect, true), std::string(aspect) + "\n");
  EXPECT_EQ(Resaved(aspect, false), "#" + std::string(aspect) + "\n");  // never asked for
  // Spacing is normalised: values are joined by "; " whatever the source line had between them.
  EXPECT_EQ(Resaved("L[] 1 ; 2", true), "L[] 1.0000000000; 2.0000000000\n");
  EXPECT_EQ(Resaved("L inf", true), "L 0.0000000000\n");
  // The int type resets the step exponent to 0, so the 0.0099999998 of the source line is not
  // written back.
  EXPECT_EQ(Resaved("I 3 0.0099999998 (int)", true), "I 3.0000000000 (int)\n");
  EXPECT_EQ(Resaved("B 1 <0, > (bool)", true), "B 1.0000000000 <0.0000000000, > (bool)\n");
  // A step of 100 is kept as exponent 2 and written out in full again. A missing limit leaves its
  // side of the comma empty.
  EXPECT_EQ(Resaved("M 1 100 <, 2>", true), "M 1.0000000000 100.0000000000 <, 2.0000000000>\n");

  // A name the grammar cannot read is written as it is, and a text holding it stops at it.
  TuningControl tree;
  // `GetValuePtr` creates a leaf under whatever name it is given and does not check it against the
  // line grammar.
  tree.GetValuePtr("Odd-Name.X");
  std::string text = tree.SaveToString();
  EXPECT_EQ(text, "Odd-Name.X 0.0000000000\n");
  TuningControl again;
  EXPECT_FALSE(again.LoadFromText(text));
}

// A missing closing mark refuses the entire line, including the parts before it that were well
// formed. Nothing may be applied before the line is known to be complete, so a leaf loaded earlier
// keeps its value, limits, type and labels.
TEST(TuningText, ALineWithARangeTypeOrLabelNeverClosedIsRefusedWhole) {
  for (const char* line : {"X 1 <0, 1", "X 1 <2,", "X 1 (bool", "X 1 (-3", "X 1 (nonsense", "X 1 {A = 1", "X 1 {A",
                           "X 1 (int) {A = 1} {B = 2", "X 1 <0, 2> (2"}) {
    TuningControl tree;
    ASSERT_TRUE(tree.LoadFromText("X 5 <0, 10> (int) {Five = 5}"));
    tree.GetValuePtr("X");
    // The whole written text serves as the snapshot, so a change to any written part of the leaf
    // shows up in the comparison.
    const std::string before = tree.SaveToString();
    size_t mark = g_Log.GetText().size();
    EXPECT_FALSE(tree.LoadFromText(line)) << line;
    EXPECT_EQ(tree.SaveToString(), before) << line << ": the tree changed";
    const std::string log = LogSince(mark);
    EXPECT_NE(log.find("ERROR: tuning text line 1 is no parameter, state, cursor or comment line; skipped: \"" +
                       std::string(line) + "\"\n"),
              std::string::npos)
        << line << "\n" << log;
    // The word after an unclosed "(" must not be looked up as a type, so "(nonsense" gives only
    // the skipped-line message.
    EXPECT_EQ(log.find("неизвестный тип"), std::string::npos) << line << "\n" << log;
  }
}

// Here the brackets are closed but their content is wrong. The line is accepted, the parts before
// the bad one are kept, and the bad part is reported as leftover text without leaving a half-read
// limit, type or label behind.
TEST(TuningText, APartThatDoesNotParseLeavesNothingInTheLeaf) {
  struct Case {
    const char* line;
    const char* written;  // the leaf's line once its value was asked for
    // The column follows the last good part. In the third row "X 1" ends at column 3, "(int)" at 9
    // and "{A = 1}" at 17, so the leftover text starts at 18.
    unsigned column;      // where the text after the line begins
  } cases[] = {
      {"X 1 <0, x>", "X 1.0000000000\n", 4},
      {"X 1 (bool x)", "X 1.0000000000\n", 4},
      {"X 1 (int) {A = 1} {B = x}", "X 1.0000000000 (int) {A = 1.000000}\n", 18},
      {"X 1 <0, 2> (2 3)", "X 1.0000000000 <0.0000000000, 2.0000000000>\n", 11},
  };
  for (const Case& c : cases) {
    size_t mark = g_Log.GetText().size();
    EXPECT_EQ(Resaved(c.line, true), c.written) << c.line;
    const std::string log = LogSince(mark);
    EXPECT_NE(log.find("Get : Error: Expected command or object tag [Line: 1; Column: " + std::to_string(c.column) + "]\n"),
              std::string::npos)
        << c.line << "\n" << log;
    EXPECT_EQ(log.find("неизвестный тип"), std::string::npos) << c.line << "\n" << log;
  }
}

// Since '.' both joins path names and starts a number, the blank decides: "Num.Points.45 .25" is
// the leaf Num.Points.45 with the value 0.25, not a longer path.
TEST(TuningText, ABlankEndsThePath) {
  EXPECT_EQ(Resaved("Num.Half .5", true), "Num.Half 0.5000000000\n");
  EXPECT_EQ(Resaved("Num.Half .5 .1", true), "Num.Half 0.5000000000 0.1000000015\n");
  EXPECT_EQ(Resaved("Num.Points.45 .25", true), "Num.Points.45 0.2500000000\n");
  TuningControl tree;
  // After the blank ".Half" is read as a value and is no number. In the next line the path ends in
  // a dot with no name after it.
  EXPECT_FALSE(tree.GetLoader().ParseLine("Num .Half 1"));
  EXPECT_FALSE(tree.GetLoader().ParseLine("Num. Half 1"));
  // The refused lines must not leave an empty branch behind.
  EXPECT_FALSE(tree.Exists("Num"));
}

// At each level branches are written before leaves, so A.Sub.Leaf precedes A.Leaf and Top comes
// last although it was created first. State lines follow all the parameters, and the cursor line
// closes the text.
TEST(TuningText, TheWholeTreeIsWrittenDepthFirstWithStateAndCursor) {
  TuningControl tree;
  tree.GetValuePtr("Top");
  tree.GetValuePtr("A.Leaf");
  tree.GetValuePtr("A.Sub.Leaf");
  // `FindLeaf` creates the missing leaf. `Update` gives it a description and values but does not
  // request it, hence the '#' in the expected text.
  tree.FindLeaf("B.List").Update([] {
    TuningControl::TLeafInfo info;
    info.m_bArray = true;
    return info;
  }(), {1, 2});
  // The open root gets no state line of its own.
  tree.GetRoot().SetExpanded(true);
  tree.GetRoot().FindBranch("A")->SetExpanded(true);
  tree.GetRoot().FindBranch("A")->FindBranch("Sub")->SetExpanded(true);
  tree.FindLeaf("B.List").SetExpanded(true);
  tree.SelectPath({"A", "Sub", "Leaf"}, 0);
  EXPECT_EQ(tree.SaveToString(),
            "A.Sub.Leaf 0.0000000000\n"
            "A.Leaf 0.0000000000\n"
            "#B.List[] 1.0000000000; 2.0000000000\n"
            "Top 0.0000000000\n"
            "%A \n"
            "%A.Sub \n"
            "%B.List[] \n"
            "(A.Sub.Leaf) \n");
}

// Values are changed in both ways open to a caller, through the pointer from `GetValuePtr` and
// through the leaf's value object, and both must reach the file.
TEST(TuningText, LoadChangeSaveAndReloadGiveTheSameValues) {
  const std::string file = "roundtrip.txt";
  remove(file.c_str());
  TuningControl first;
  ASSERT_TRUE(first.LoadFromText("Water.Level 1 0.1000000015 <0, 10>\nWater.Mode 1 (int) {Calm = 1} {Storm = 2}\n"
                                 "Fish[] 1; 2; 3\n#Hidden.Flag 1 (bool)\n%Water \n"));
  *first.GetValuePtr("Water.Level") = 4.25f;
  *first.GetValuePtr("Water.Mode") = 2;
  first.FindLeaf("Fish").GetValue(2).Set(7.5f);
  // The request makes Fish be written without '#'; setting the value through the leaf is not
  // relied on for that.
  first.GetValuePtr("Fish");
  ASSERT_TRUE(first.SaveToFile(file));
  std::string written = ReadBinary(file);
  EXPECT_NE(written.find("Water.Level 4.2500000000 0.1000000015 <0.0000000000, 10.0000000000>\r\n"), std::string::npos)
      << written;  // text mode: CR LF

  TuningControl second;
  // The text is read back with its CR LF ends, so the loader has to accept the CR before each line
  // break.
  ASSERT_TRUE(second.LoadFromText(written));
  EXPECT_EQ(*second.GetValuePtr("Water.Level"), 4.25f);
  EXPECT_EQ(*second.GetValuePtr("Water.Mode"), 2);
  // The text shown for a value is the label whose number matches it: 2 gives "Storm".
  EXPECT_EQ(second.FindLeaf("Water.Mode").GetValue(0).ToString(), "Storm");
  EXPECT_EQ(second.FindLeaf("Fish").GetValue(2).m_fValue, 7.5f);
  // Hidden.Flag was never requested, so its '#' survives the round trip and marks it hidden again.
  EXPECT_TRUE(second.FindLeaf("Hidden.Flag").IsHidden());
  EXPECT_TRUE(second.GetRoot().FindBranch("Water")->m_bExpanded);
  remove(file.c_str());
}

TEST(TuningText, SavingKeepsFiveBackupsNewestFirst) {
  const std::string file = "values.txt";
  auto backup = [&file](int n) { return file + ".bak" + std::to_string(n); };
  remove(file.c_str());
  // The sixth name is cleared too, since a leftover file there would fail the check that no sixth
  // backup is made.
  for (int n = 1; n <= 6; ++n) remove(backup(n).c_str());

  TuningControl tree;
  float* v = tree.GetValuePtr("Saved");
  // The first save finds no earlier file, so there is nothing to back up.
  ASSERT_TRUE(tree.SaveToFile(file));
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(backup(1)));
  // With the first save this makes seven, holding 0 to 6. The file ends with 6 and the backups
  // with 5 down to 1, so the text with 0 has dropped off the end. The pointer `v` stays usable
  // across the saves.
  for (int n = 1; n <= 6; ++n) {
    *v = float(n);
    ASSERT_TRUE(tree.SaveToFile(file)) << n;
  }
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(FileExists(backup(n))) << n;
  EXPECT_FALSE(FileExists(backup(6)));
  // The new text goes to a ".tmp" file first, and a successful save leaves none behind.
  EXPECT_FALSE(FileExists(file + ".tmp"));
  EXPECT_EQ(ReadBinary(file), "Saved 6.0000000000\r\n");
  EXPECT_EQ(ReadBinary(backup(1)), "Saved 5.0000000000\r\n");
  EXPECT_EQ(ReadBinary(backup(5)), "Saved 1.0000000000\r\n");
  for (int n = 1; n <= 5; ++n) remove(backup(n).c_str());
  remove(file.c_str());
}

// When the chain of backups can't move up, the save must fail with the old file and all backups
// where they were, and the new text still readable in the ".tmp" file.
TEST(TuningText, AFailedRotationIsReportedAndLosesNoFile) {
  const std::string file = "stuck.txt";
  // A backup that cannot be deleted or replaced (a folder with a file in it) blocks the whole chain.
  for (int n = 1; n <= 5; ++n) remove((file + ".bak" + std::to_string(n)).c_str());
  CreateDirectoryA((file + ".bak5").c_str(), nullptr);
  std::ofstream((file + ".bak5\\inside")).put('x');
  // Each backup holds its own number, so a partly moved chain would show as a wrong digit. The
  // streams are temporaries, closed at the end of each statement, so the contents are on disk
  // before the save.
  for (int n = 1; n <= 4; ++n) std::ofstream(file + ".bak" + std::to_string(n)) << n;
  std::ofstream(file) << "previous";

  TuningControl tree;
  tree.GetValuePtr("New");
  size_t mark = g_Log.GetText().size();
  EXPECT_FALSE(tree.SaveToFile(file));
  EXPECT_NE(LogSince(mark).find("ERROR"), std::string::npos);
  EXPECT_EQ(ReadBinary(file), "previous");
  EXPECT_EQ(ReadBinary(file + ".tmp"), "New 0.0000000000\r\n");
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(ReadBinary(file + ".bak" + std::to_string(n)), std::to_string(n)) << n;

  // An unwritable place fails at once.
  EXPECT_FALSE(tree.SaveToFile("no\\such\\folder\\values.txt"));

  // The inner file goes first because `RemoveDirectoryA` only removes an empty folder.
  remove((file + ".bak5\\inside").c_str());
  RemoveDirectoryA((file + ".bak5").c_str());
  // The empty suffix stands for the file itself.
  for (const char* suffix : {"", ".tmp", ".bak1", ".bak2", ".bak3", ".bak4"}) remove((file + suffix).c_str());
}

TEST(TuningText, TheShippedTuningTextLoadsWithoutARejectedLine) {
  TuningControl tree;
  size_t mark = g_Log.GetText().size();
  ASSERT_TRUE(tree.LoadControlFile());
  // The log must not grow at all, so any message written during this load fails the test, not just
  // errors.
  EXPECT_EQ(LogSince(mark), "");  // nothing rejected, nothing doubled, no stray text

  struct Value {
    const char* name;
    float value;
  } values[] = {
      {"Tuning.Colors.ActiveAdd.r", 0.79f}, {"Tuning.Colors.ActiveAdd.g", 0.65f},
      {"Tuning.Colors.ActiveAdd.b", 0.65f}, {"Tuning.Colors.Branches.r", 0.64f},
      {"Tuning.Colors.Branches.g", 0.40f},  {"Tuning.Colors.Branches.b", 0.0f},
      {"Tuning.Colors.Leaves.r", 0.16f},    {"Tuning.Colors.Leaves.g", 0.60f},
      {"Tuning.Colors.Leaves.b", 0.05f},    {"Tuning.Colors.Values.r", 0.40f},
      {"Tuning.Colors.Values.g", 0.22f},    {"Tuning.Colors.Values.b", 0.50f},
      {"Tuning.Colors.Details.r", 0.18f},   {"Tuning.Colors.Details.g", 0.22f},
      {"Tuning.Colors.Details.b", 0.51f},   {"Tuning.Colors.BackgroundColor.r", 0},
      {"Tuning.Colors.BackgroundColor.g", 0}, {"Tuning.Colors.BackgroundColor.b", 0},
      {"Tuning.Colors.Filter.r", 0.8f},     {"Tuning.Colors.Filter.g", 0.7f},
      {"Tuning.Colors.Filter.b", 0.5f},     {"Tuning.Colors.Path.r", 0.7f},
      {"Tuning.Colors.Path.g", 0.2f},       {"Tuning.Colors.Path.b", 0.0f},
      {"Tuning.EnableBackground", 1},       {"Tuning.BackgroundDispl.x", 3},
      {"Tuning.BackgroundDispl.y", 5},      {"Tuning.TabShift", 15},
      {"Tuning.FontScale", 1},              {"Tuning.Pos.x", 10},
      {"Tuning.Pos.y", 240},                {"Tuning.ShowedParametersDispl", 7},
      {"Tuning.EnableDraw", 0},             {"EnableControl", 1},
      {"ControlledCamera.AspectRatio", 1.78f},
  };
  // The comparison is exact, so a changed value in the shipped text needs the same change in this
  // table.
  for (const Value& v : values) {
    // `FindLeaf` would create a missing leaf, so its presence is checked first; otherwise a lost
    // name could pass where the expected value is 0.
    ASSERT_TRUE(tree.Exists(v.name)) << v.name;
    EXPECT_EQ(tree.FindLeaf(v.name).GetValue(0).m_fValue, v.value) << v.name;
  }
  // 1.78 matches the label written as AR_16_9 = 1.780000.
  EXPECT_EQ(tree.FindLeaf("ControlledCamera.AspectRatio").GetValue(0).ToString(), "AR_16_9");
  EXPECT_TRUE(tree.GetRoot().m_bExpanded);
}

}  // namespace
