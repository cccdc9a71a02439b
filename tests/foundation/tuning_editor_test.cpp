// The on-screen tuning editor without a screen: keys, cursor, filter, value editing and the layout it
// hands to its canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TuningControl.h"

namespace {

bool g_bControl = false, g_bShift = false;

SHORT WINAPI FakeKeyState(int key) {
  if ((key == VK_CONTROL && g_bControl) || (key == VK_SHIFT && g_bShift)) return SHORT(0x8000);
  return 0;
}

const int kNumpadPlus = VK_ADD, kNumpadMinus = VK_SUBTRACT, kPeriod = 190, kMinus = 189;

struct Listener : TuningControl::CChangeHandler {
  std::vector<std::string> changes;
  void OnTuningChanged(const std::string& name, float value) override {
    changes.push_back(name + "=" + std::to_string(value));
  }
};

// Records what the editor places and fills; every character is 10 units wide, a line 20 high.
struct Canvas : TuningControl::IEditorCanvas {
  struct Text {
    float x, y;
    std::string text;
    TuningControl::TColor color;
  };
  struct Rect {
    float left, top, right, bottom;
  };
  std::vector<Text> texts;
  std::vector<Rect> rects;
  float GetLineHeight() override { return 20; }
  float PlaceText(float x, float y, const std::string& text, const TuningControl::TColor& color, float scale) override {
    texts.push_back({x, y, text, color});
    return 10 * scale * float(text.size());
  }
  void DrawRect(float left, float top, float right, float bottom, const TuningControl::TColor&) override {
    rects.push_back({left, top, right, bottom});
  }
  // The texts of the line at y, joined.
  std::string LineAt(float y) const {
    std::string line;
    for (const Text& t : texts)
      if (t.y == y) line += t.text;
    return line;
  }
};

// A tree with the editor switched on, keys read from the fake key state.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bControl = g_bShift = false;
    tree.SetKeyStateFunction(FakeKeyState);
    tree.SetChangeListener(&listener);
  }
  void Load(const std::string& text) {
    ASSERT_TRUE(tree.LoadFromText(text + "\nTuning.EnableDraw 1 (bool)\n"));
  }
  void Keys(std::initializer_list<int> keys) {
    for (int key : keys) tree.OnChar(key);
  }
  void CtrlKeys(const std::string& text) {
    g_bControl = true;
    for (char c : text) tree.OnChar(c == '.' ? kPeriod : c == '_' ? kMinus : c);
    g_bControl = false;
  }
  void ShiftDelete() {
    g_bShift = true;
    tree.OnChar(VK_DELETE);
    g_bShift = false;
  }
  void Select(const std::string& path, int element = -1) { tree.SelectPath(TuningControl::SplitName(path), element); }
  TuningControl::CLeaf& Leaf(const std::string& name) { return tree.FindLeaf(name); }
  std::string Shown(const std::string& name, int element = 0) { return Leaf(name).GetValue(element).ToString(); }
  // The paths of every line of the outline, in order.
  std::vector<std::string> Outline() {
    std::vector<std::string> lines;
    for (int i = 0; i < tree.GetRoot().CountLines(); ++i) {
      TuningControl::TNodeAtLine at = tree.GetRoot().GetNodeAtLine(i, "");
      bool element = at.node && at.node->IsLeaf() && static_cast<TuningControl::CLeaf*>(at.node)->IsArray() &&
                     at.element >= 0;
      lines.push_back(element ? at.path + "[" + std::to_string(at.element) + "]" : at.path);
    }
    return lines;
  }

  TuningControl tree;
  Listener listener;
};

TEST_F(Editor, CursorMovesOverTheOutlineAndTabOpensBranches) {
  Load("A.One 1\nA.Two 2\nB.Three 3\nTop 4");
  // Sub-branches come before leaves, each in creation order.
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "A", "B", "Tuning", "Top"}));
  EXPECT_EQ(tree.GetCursorLine(), 0);
  Keys({'Q'});
  EXPECT_EQ(tree.GetCursorLine(), 0);  // never above the root
  Keys({'A', VK_TAB});
  EXPECT_EQ(tree.GetCursorPath(), "A");
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "A", "A.One", "A.Two", "B", "Tuning", "Top"}));
  Keys({'A', 'A'});
  EXPECT_EQ(tree.GetCursorPath(), "A.Two");
  EXPECT_EQ(tree.GetCursorElement(), 0);
  EXPECT_TRUE(tree.GetCursorNode()->m_bSelected);
  Keys({VK_TAB});  // nothing on a plain leaf
  EXPECT_EQ(tree.GetRoot().CountLines(), 7);
  for (int i = 0; i < 20; ++i) tree.OnChar('A');
  EXPECT_EQ(tree.GetCursorLine(), 6);  // never below the last line
  EXPECT_FALSE(Leaf("A.Two").m_bSelected);

  // F5 opens everything below the root, F6 closes it again; both put the cursor on the root.
  Keys({VK_F5});
  EXPECT_EQ(tree.GetRoot().CountLines(), 9);
  EXPECT_EQ(tree.GetCursorLine(), 0);
  Keys({VK_F6});
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "A", "B", "Tuning", "Top"}));

  // Selecting a path opens the branches on the way.
  Select("B.Three", 0);
  EXPECT_EQ(tree.GetCursorPath(), "B.Three");
  EXPECT_EQ(tree.GetCursorLine(), 3);
  Select("B.Missing");
  EXPECT_EQ(tree.GetCursorPath(), "B");  // a missing leaf puts the cursor on its branch
  Leaf("Top").Hide();
  Select("Top");
  EXPECT_EQ(tree.GetCursorLine(), 0);  // a hidden one on the root
}

TEST_F(Editor, StepsExponentsAndLabelsChangeTheCursorValue) {
  Load("Count 3 (int)\nRatio 1.7799999714 {AR_4_3 = 1.330000} {AR_5_4 = 1.250000} {AR_16_9 = 1.780000} "
       "{AR_16_10 = 1.600000}\nThree 5 {A = 1} {B = 2} {C = 3}\nLevel 0.5 0.0099999998 <0, 1>\nFlag 0 (bool)");
  Select("Count", 0);
  Keys({'W'});
  EXPECT_EQ(*tree.GetValuePtr("Count"), 4);
  Keys({'D', 'W'});
  EXPECT_EQ(Leaf("Count").GetInfo().m_nStepExponent, 0);  // an int steps by at least 1
  EXPECT_EQ(*tree.GetValuePtr("Count"), 5);
  Keys({'E', 'S'});
  EXPECT_EQ(*tree.GetValuePtr("Count"), -5);
  EXPECT_EQ(listener.changes, (std::vector<std::string>{"Count=4.000000", "Count=5.000000", "Count=-5.000000"}));

  Select("Ratio", 0);
  EXPECT_EQ(Shown("Ratio"), "AR_16_9");
  Keys({'W'});
  EXPECT_EQ(Shown("Ratio"), "AR_16_10");
  Keys({'W'});
  EXPECT_EQ(Shown("Ratio"), "AR_4_3");
  EXPECT_EQ(*tree.GetValuePtr("Ratio"), 1.33f);
  Keys({'N'});
  EXPECT_EQ(Shown("Ratio"), "1.3300000429");
  Keys({'N'});
  EXPECT_EQ(Shown("Ratio"), "AR_4_3");

  // In label mode on a value no label matches, S counts from -1 taken as an unsigned number.
  for (const char* name : {"Ratio", "Three"}) {
    Select(name, 0);
    *tree.GetValuePtr(name) = 100;
    Leaf(name).GetValue(0).m_bLabelMode = true;
    Keys({'S'});
    EXPECT_EQ(Leaf(name).GetValue(0).FindLabelIndex(), 2) << name;
    *tree.GetValuePtr(name) = 100;
    Keys({'W'});
    EXPECT_EQ(Leaf(name).GetValue(0).FindLabelIndex(), 0) << name;
  }

  Select("Level", 0);
  Keys({'W', 'W'});
  EXPECT_FLOAT_EQ(*tree.GetValuePtr("Level"), 0.52f);
  Keys({'E', 'E', 'W'});
  EXPECT_EQ(*tree.GetValuePtr("Level"), 1);  // clamped to the maximum
  Select("Flag", 0);
  Keys({'W', 'W'});
  EXPECT_EQ(*tree.GetValuePtr("Flag"), 1);
  Keys({'E'});
  EXPECT_EQ(Leaf("Flag").GetInfo().m_nStepExponent, 0);
}

TEST_F(Editor, TypedNumbersApplyOnEnter) {
  Load("Level 0.25 <0, 1>\nOther 2");
  Select("Level", 0);
  Keys({'1', kPeriod, '5'});
  EXPECT_EQ(Shown("Level"), "1.5");  // the candidate shows while typing
  EXPECT_EQ(*tree.GetValuePtr("Level"), 0.25f);
  Keys({VK_RETURN});
  EXPECT_EQ(*tree.GetValuePtr("Level"), 1);
  EXPECT_EQ(Shown("Level"), "1.0000000000");
  Keys({kMinus, VK_RETURN});
  EXPECT_EQ(*tree.GetValuePtr("Level"), 1);  // no number: the value stays, the text goes
  EXPECT_EQ(Shown("Level"), "1.0000000000");
  Keys({kNumpadMinus, '0', kPeriod, '5', VK_RETURN});
  EXPECT_EQ(*tree.GetValuePtr("Level"), 0);  // clamped to the minimum
  Keys({'7', 'Z', VK_RETURN});  // other keys leave the typed text alone
  EXPECT_EQ(*tree.GetValuePtr("Level"), 1);
  tree.SelectPath({}, -1);
  tree.MoveCursor(-100);
  Keys({'5', VK_RETURN});  // on a branch nothing is typed
  EXPECT_EQ(listener.changes.size(), 4u);
}

TEST_F(Editor, ArrayElementsAreInsertedErasedAndHidden) {
  Load("List[] 3; 4\nSingle 1\n%List[] ");
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "Tuning", "List", "List[0]", "List[1]", "Single"}));
  float* first = tree.GetValuePtr("List");
  Select("List", -1);
  Keys({kNumpadPlus});
  ASSERT_EQ(Leaf("List").GetValueCount(), 3);
  EXPECT_EQ(*first, 0);
  EXPECT_EQ(Leaf("List").GetValue(1).m_fValue, 3);
  EXPECT_EQ(Leaf("List").GetValue(2).m_fValue, 4);
  EXPECT_EQ(tree.GetCursorElement(), 0);
  Keys({'W'});
  EXPECT_EQ(listener.changes.back(), "List=1.000000");
  Select("List", 2);
  Keys({'W'});
  EXPECT_EQ(listener.changes.back(), "List=1.000000");  // an array reports its first element

  ShiftDelete();
  EXPECT_EQ(Leaf("List").GetValueCount(), 2);
  Select("List", 0);
  ShiftDelete();
  ASSERT_EQ(Leaf("List").GetValueCount(), 1);
  EXPECT_EQ(*first, 3);
  EXPECT_EQ(tree.GetValuePtr("List"), first);
  Select("List", 0);
  ShiftDelete();  // the only value stays
  EXPECT_EQ(Leaf("List").GetValueCount(), 1);

  Select("List", -1);
  Keys({VK_TAB});
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "Tuning", "List", "Single"}));
  Keys({kNumpadPlus});  // only on an open array
  EXPECT_EQ(Leaf("List").GetValueCount(), 1);

  // Shift+Delete hides a single leaf and a whole branch; code asking for a leaf shows it again.
  Select("Single", 0);
  ShiftDelete();
  EXPECT_TRUE(Leaf("Single").IsHidden());
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "Tuning", "List"}));
  tree.GetValuePtr("Single");
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "Tuning", "List", "Single"}));
}

TEST_F(Editor, OnlyXActsWhileTheEditorIsHidden) {
  ASSERT_TRUE(tree.LoadFromText("A.Value 1\nTuning.EnableDraw 0 (bool)\nTuning.EnableBackground 1 (bool)"));
  Keys({'A', 'A', 'Z', VK_F5});
  EXPECT_EQ(tree.GetCursorLine(), 0);
  EXPECT_EQ(*tree.GetValuePtr("Tuning.EnableBackground"), 1);
  Keys({'X'});
  EXPECT_EQ(*tree.GetValuePtr("Tuning.EnableDraw"), 1);
  EXPECT_EQ(listener.changes, (std::vector<std::string>{"Tuning.EnableDraw=1.000000"}));
  Keys({'A', 'Z', 'I'});
  EXPECT_EQ(tree.GetCursorLine(), 1);
  EXPECT_EQ(*tree.GetValuePtr("Tuning.EnableBackground"), 0);
  EXPECT_FALSE(tree.GetShowDetails());
  EXPECT_EQ(listener.changes.size(), 1u);  // the background toggles silently
  Keys({'X'});
  EXPECT_EQ(*tree.GetValuePtr("Tuning.EnableDraw"), 0);
}

TEST_F(Editor, TheFilterShowsMatchingBranchesOpened) {
  Load("Water.Bump.Attenuation 1\nWater.Bump.Scale 2\nWater.Level 3\nWater.Bumpy 4\nSea.DeepWater.Bump.X 5\n"
       "Sea.DeepWater.Other 6\nSky.Colour 7\nWaterLevel 8");
  CtrlKeys("WATER");
  EXPECT_EQ(tree.GetFilter().GetText(), "WATER");
  // Every match opened with its own leaves; its sub-branches stay closed.
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "Water", "Water.Bump", "Water.Level", "Water.Bumpy", "Sea",
                                                 "Sea.DeepWater", "Sea.DeepWater.Bump", "Sea.DeepWater.Other",
                                                 "WaterLevel"}));
  Canvas header;
  tree.DrawHeader(header, TuningControl::TDrawSettings());
  EXPECT_EQ(header.LineAt(-40), " (WATER)");

  CtrlKeys(".BUMP");
  EXPECT_EQ(tree.GetFilter().GetWords(), (std::vector<std::string>{"WATER", "BUMP"}));
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "Water", "Water.Bump", "Water.Bump.Attenuation",
                                                 "Water.Bump.Scale", "Water.Bumpy", "Sea", "Sea.DeepWater",
                                                 "Sea.DeepWater.Bump", "Sea.DeepWater.Bump.X"}));

  // Backspace edits the filter and keeps the cursor on its path.
  Select("Water.Bumpy", 0);
  for (int i = 0; i < 4; ++i) Keys({VK_BACK});
  EXPECT_EQ(tree.GetFilter().GetText(), "WATER.");
  EXPECT_EQ(tree.GetCursorPath(), "Water.Bumpy");
  Keys({VK_DELETE});
  EXPECT_EQ(tree.GetFilter().GetText(), "");
  EXPECT_EQ(tree.GetCursorPath(), "Water.Bumpy");

  // One character, then Backspace: the whole tree again (the branches closed as they were).
  tree.GetRoot().SetExpandedBelow(false);
  tree.MoveCursor(-100);
  CtrlKeys("S");
  Keys({VK_BACK});
  EXPECT_EQ(Outline(), (std::vector<std::string>{"", "Water", "Sea", "Sky", "Tuning", "WaterLevel"}));

  CtrlKeys("..");  // no word at all
  EXPECT_EQ(tree.GetFilter().GetText(), "");
  CtrlKeys("SKY_");
  EXPECT_EQ(tree.GetFilter().GetText(), "SKY_");
  Keys({'Q', 'W'});  // letters without Control are the editor's keys, not the filter's
  EXPECT_EQ(tree.GetFilter().GetText(), "SKY_");
}

TEST_F(Editor, TheOutlineScrollsAroundTheCursorLine) {
  std::string text;
  for (int i = 0; i < 38; ++i) text += "Item.L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 0.5 0.0099999998 <0, 1>\n";
  text += "%Item \n";
  ASSERT_TRUE(tree.LoadFromText(text + "#Tuning.EnableDraw 1 (bool)\n"));
  ASSERT_EQ(tree.GetRoot().CountLines(), 40);
  tree.MoveCursor(20);
  ASSERT_EQ(tree.GetCursorPath(), "Item.L18");

  TuningControl::TDrawSettings s;
  s.m_fPosX = 10;
  s.m_fPosY = 240;
  s.m_nTabShift = 15;
  s.m_fFontScale = 1;
  s.m_nShowedLines = 7;
  s.m_bBackground = true;
  s.m_fBackgroundDisplX = 3;
  s.m_fBackgroundDisplY = 5;
  s.m_LeavesColor = {0.16f, 0.6f, 0.05f, 1};
  s.m_ActiveAddColor = {0.79f, 0.65f, 0.65f, 1};
  Canvas canvas;
  tree.DrawEditor(canvas, s);

  // The header: nine line heights above the cursor line, the cursor path.
  EXPECT_EQ(canvas.texts[0].y, 60);
  EXPECT_EQ(canvas.texts[0].x, 10);
  EXPECT_EQ(canvas.LineAt(60), "Item.L18");
  // Lines 13 to 27, the cursor line at the configured place.
  for (int line = 13; line <= 27; ++line) {
    float y = 240 + float(line - 20) * 20;
    std::string name = "L" + std::string(line - 2 < 10 ? "0" : "") + std::to_string(line - 2);
    std::string details = line == 20 ? "(0.0099999998 [0.0000000000 - 1.0000000000])" : "(..)";
    EXPECT_EQ(canvas.LineAt(y), name + " = 0.5000000000 " + details) << line;
  }
  EXPECT_EQ(canvas.LineAt(240 - 8 * 20), "");
  EXPECT_EQ(canvas.LineAt(240 + 8 * 20), "");
  EXPECT_EQ(canvas.rects.size(), 16u);  // one under every drawn line and the header

  // The cursor line: two tab shifts in (a leaf below Item), highlighted, its background around its strings.
  const Canvas::Text* first = nullptr;
  for (const Canvas::Text& t : canvas.texts)
    if (t.y == 240 && !first) first = &t;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, 40);
  EXPECT_FLOAT_EQ(first->color.r, 0.95f);
  EXPECT_FLOAT_EQ(first->color.g, 1);
  EXPECT_FLOAT_EQ(first->color.b, 0.7f);
  float width = 10 * float(canvas.LineAt(240).size());
  bool found = false;
  for (const Canvas::Rect& r : canvas.rects)
    found = found || (r.left == 37 && r.top == 235 && r.right == 40 + width + 3 && r.bottom == 265);
  EXPECT_TRUE(found);

  // Branches, arrays and bools; details switched off.
  TuningControl other;
  other.SetKeyStateFunction(FakeKeyState);
  ASSERT_TRUE(other.LoadFromText("Arr[] 1; 2\n%Arr[] \nBool.On 1 (bool)\n%Bool \nVal 0.5 0.0099999998\n"
                                 "Tuning.EnableDraw 1 (bool)"));
  other.OnChar('I');
  other.SelectPath({"Val"}, 0);
  EXPECT_EQ(other.GetCursorLine(), 7);
  s.m_bBackground = false;
  Canvas small;
  other.DrawEditor(small, s);
  const char* expected[] = {"-  --------", "- Bool", "On = true ", "+ Tuning", "- Arr (..)",
                            "[0] = 1.0000000000", "[1] = 2.0000000000", "Val = 0.5000000000 (..)"};
  for (int line = 0; line < 8; ++line) EXPECT_EQ(small.LineAt(240 + float(line - 7) * 20), expected[line]) << line;
  for (const Canvas::Text& t : small.texts) {
    if (t.text == "[0] = ") {
      EXPECT_EQ(t.x, 40);
    }
    if (t.text == "- Arr") {
      EXPECT_EQ(t.x, 25);
    }
  }
  EXPECT_EQ(small.LineAt(60), "Val");
  EXPECT_TRUE(small.rects.empty());
}

TEST_F(Editor, DrawSettingsComeFromTheShippedTuningText) {
  ASSERT_TRUE(tree.LoadControlFile());
  TuningControl::TDrawSettings s = tree.ReadDrawSettings(2);
  EXPECT_FLOAT_EQ(s.m_ActiveAddColor.r, 0.79f);
  EXPECT_FLOAT_EQ(s.m_BranchesColor.r, 0.64f);
  EXPECT_FLOAT_EQ(s.m_LeavesColor.g, 0.60f);
  EXPECT_FLOAT_EQ(s.m_ValuesColor.b, 0.50f);
  EXPECT_FLOAT_EQ(s.m_DetailsColor.b, 0.51f);
  EXPECT_FLOAT_EQ(s.m_FilterColor.r, 0.8f);
  EXPECT_FLOAT_EQ(s.m_PathColor.g, 0.2f);
  EXPECT_TRUE(s.m_bBackground);
  EXPECT_EQ(s.m_fBackgroundDisplX, 3);
  EXPECT_EQ(s.m_fBackgroundDisplY, 5);
  EXPECT_EQ(s.m_nTabShift, 15);
  EXPECT_EQ(s.m_fFontScale, 2);
  EXPECT_EQ(s.m_fPosX, 10);
  EXPECT_EQ(s.m_fPosY, 240);
  EXPECT_EQ(s.m_nShowedLines, 7);
  EXPECT_EQ(*tree.GetValuePtr("Tuning.EnableDraw"), 0);
  EXPECT_EQ(*tree.GetValuePtr("EnableControl"), 1);
  EXPECT_FALSE(tree.FindLeaf("Tuning.Pos.x").IsHidden());  // read every frame, so shown in the editor
}

}  // namespace
