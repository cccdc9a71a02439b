// The on-screen tuning editor: cursor, name filter, keys, and the outline's layout on an editor canvas.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Engine/TuningControl.h"

// --- Filter ---

void TuningControl::CVisibleFilter::ApplyFilter() {
  m_Words.clear();
  size_t start = 0;
  // The dots separate words and empty words are dropped, so "RUN..X" gives "RUN" and "X". The text
  // is then rebuilt from the words as "RUN.X".
  while (start <= m_strText.size()) {
    size_t dot = m_strText.find('.', start);
    if (dot == std::string::npos) dot = m_strText.size();
    if (dot > start) m_Words.push_back(m_strText.substr(start, dot - start));
    start = dot + 1;
  }
  // Branches opened by the previous filter must close before Apply opens the new matches.
  m_pRoot->ClearFilterExpanded();
  Apply(*m_pRoot, m_Words);

  // A final dot is kept because the next typed character has to start a new word: without it,
  // "RUN." followed by X would become "RUNX".
  bool endsWithDot = !m_strText.empty() && m_strText.back() == '.';
  m_strText.clear();
  for (size_t i = 0; i < m_Words.size(); ++i) m_strText += (i ? "." : "") + m_Words[i];
  if (endsWithDot && !m_Words.empty()) m_strText += ".";
}

namespace {

// OnChar types capitals into the filter, so names are raised to capitals before the comparison.
std::string Upper(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

// Words are matched in order down the tree, as parts of names. A matching branch uses up the first
// word; any other branch hands the words on unchanged, so a match may lie at any depth. With
// "CAM.X", a branch "Camera" takes "CAM" and a leaf "MaxX" below it takes "X".
void TuningControl::CVisibleFilter::Apply(CBranch& branch, const std::vector<std::string>& words) {
  if (words.empty()) {
    branch.SetFilterVisible(true);
    return;
  }
  for (CBranch& sub : branch.GetBranches()) {
    if (Upper(sub.GetName()).find(words[0]) != std::string::npos) {
      std::vector<std::string> rest(words.begin() + 1, words.end());
      Apply(sub, rest);
      // A branch matching the last word is shown opened (and so are the branches above it).
      if (rest.empty()) sub.m_bFilterExpanded = true;
    } else {
      Apply(sub, words);
    }
  }
  for (CLeaf& leaf : branch.GetLeaves()) {
    // A leaf has nothing below it, so it can match only when a single word is left.
    bool match = words.size() == 1 && Upper(leaf.GetName()).find(words[0]) != std::string::npos;
    leaf.SetFilterVisible(match);
    if (match) branch.m_bFilterExpanded = true;
  }
}

// --- Cursor ---

void TuningControl::MoveCursor(int delta) {
  m_Root.ClearSelection();
  int last = std::max(0, m_Root.CountLines() - 1);
  // Computed in 64 bits because SelectPath may leave INT_MIN or INT_MAX in m_nCursorLine, where
  // adding delta to an int would overflow.
  long long line = (long long)m_nCursorLine + delta;
  m_nCursorLine = int(std::min<long long>(std::max<long long>(line, 0), last));
  // Node, element and path are all derived again from the line. That is why MoveCursor(0) follows
  // changes to what is shown: it limits the line to the new outline and refreshes the node under
  // it.
  TNodeAtLine at = m_Root.GetNodeAtLine(m_nCursorLine, "");
  m_pCursorNode = at.node;
  m_nCursorElement = at.element;
  m_strCursorPath = at.path;
  if (m_pCursorNode) {
    m_pCursorNode->m_bSelected = true;
    if (m_pCursorNode->IsLeaf()) static_cast<CLeaf*>(m_pCursorNode)->m_nSelectedElement = at.element;
  }
}

namespace {

// The editor line of a path below `branch`, relative to the branch's own line: INT_MIN when a node on
// the way is not visible, 0 for a missing leaf (the cursor then stays on the branch that would hold it).
long long LineOfPath(TuningControl::CBranch& branch, const std::vector<std::string>& segments, size_t i,
                     int element) {
  if (i == segments.size()) return 0;
  // Counts the lines taken by the siblings passed so far: branches first, then leaves, the same
  // order in which CBranch::Draw places them.
  long long sum = 0;
  for (TuningControl::CBranch& sub : branch.GetBranches()) {
    if (sub.GetName() == segments[i]) {
      if (!sub.IsVisible()) return INT_MIN;
      return sum + 1 + LineOfPath(sub, segments, i + 1, element);
    }
    sum += sub.CountLines();
  }
  // A branch on the way is missing, so there is no parent to rest on.
  if (segments.size() - i > 1) return INT_MIN;
  for (TuningControl::CLeaf& leaf : branch.GetLeaves()) {
    if (leaf.GetName() == segments[i]) {
      if (!leaf.IsVisible()) return INT_MIN;
      return leaf.IsArray() ? sum + 2 + element : sum + 1;
    }
    sum += leaf.CountLines();
  }
  return 0;
}

}  // namespace

// Empty segments keep the current line number. Otherwise the branches on the way are opened first,
// because the line can be counted only once they are.
void TuningControl::SelectPath(const std::vector<std::string>& segments, int element) {
  if (!segments.empty()) {
    CBranch* branch = &m_Root;
    for (size_t i = 0; i + 1 < segments.size() && branch; ++i) {
      branch = branch->FindBranch(segments[i]);
      if (branch) branch->SetExpanded(true);
    }
    long long line = LineOfPath(m_Root, segments, 0, element);
    // Brought into int range before it is stored; MoveCursor then limits it to the outline.
    m_nCursorLine = int(std::max<long long>(std::min<long long>(line, INT_MAX), INT_MIN));
  }
  MoveCursor(0);
}

void TuningControl::SelectCursorPath() {
  std::vector<std::string> segments;
  // SplitName would turn an empty path into one empty segment, which SelectPath would take for a
  // name to look up.
  if (!m_strCursorPath.empty()) segments = SplitName(m_strCursorPath);
  // Keeps the cursor on the same node when a filter change has shifted the lines, whereas
  // MoveCursor(0) keeps the line number.
  SelectPath(segments, m_nCursorElement);
}

// --- Keys ---

TuningControl::CLeaf* TuningControl::CursorLeaf() const {
  return m_pCursorNode && m_pCursorNode->IsLeaf() ? static_cast<CLeaf*>(m_pCursorNode) : nullptr;
}

// False on a branch and on an array's heading, where the element is -1.
bool TuningControl::CursorOnValue() const {
  CLeaf* leaf = CursorLeaf();
  return leaf && m_nCursorElement >= 0 && m_nCursorElement < leaf->GetValueCount();
}

void TuningControl::NotifyCursorLeaf() {
  CLeaf* leaf = CursorLeaf();
  if (!leaf) return;
  leaf->GetInfo().m_bHidden = false;
  // Element 0 is what gets reported, even if another element of an array was edited. The path is
  // the cursor's, so call this before the cursor moves.
  NotifyChange(m_strCursorPath, leaf->GetValue(0).m_fValue);
}

// GetKeyState sets the high bit while a key is held down; the low bit is a toggle state and must
// not count.
bool TuningControl::KeyDown(int key) const { return m_pKeyState && (m_pKeyState(key) & 0x8000) != 0; }

void TuningControl::OnChar(int key) {
  const int kMinus = 189, kPeriod = 190;
  float* enableDraw = GetValuePtr("Tuning.EnableDraw");
  // While drawing is off only X gets through, so that the editor can be switched on again.
  if (*enableDraw == 0.0f && key != 'X') return;

  // With Ctrl held, keys type into the name filter and none of the commands below run, even if the
  // key has no filter character.
  if (KeyDown(VK_CONTROL)) {
    char c = 0;
    // The key codes of letters and digits equal their ASCII capitals and digits, so a cast is
    // enough.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
      c = char(key);
    else if (key == kPeriod)
      c = '.';
    else if (key == kMinus)
      c = '_';
    if (c) {
      m_pFilter->GetText() += c;
      m_pFilter->ApplyFilter();
      MoveCursor(0);
    }
    return;
  }

  CLeaf* leaf = CursorLeaf();
  // Null on a branch or an array's heading; the value commands below test it before they act.
  CValue* value = CursorOnValue() ? &leaf->GetValue(m_nCursorElement) : nullptr;

  if (KeyDown(VK_SHIFT)) {
    // Shift is used with Delete alone; other keys pressed with it do nothing.
    if (key != VK_DELETE) return;
    if (leaf && leaf->IsArray() && m_nCursorElement >= 0) {
      // The last element cannot be erased, since NotifyCursorLeaf reads element 0.
      if (leaf->GetValueCount() >= 2) leaf->EraseValue(m_nCursorElement);
      NotifyCursorLeaf();
    } else if (m_pCursorNode) {
      // Reached for a branch, a plain leaf or an array's heading: the node is hidden as a whole.
      m_pCursorNode->Hide();
    }
    MoveCursor(0);
    return;
  }

  // Typed characters collect in the candidate text; the value itself changes when Return parses
  // them.
  auto appendToCandidate = [&](char c) {
    if (!value) return;
    leaf->GetInfo().m_bHidden = false;
    value->m_strCandidate += c;
  };

  switch (key) {
    case VK_BACK: {
      std::string& text = m_pFilter->GetText();
      if (!text.empty()) text.pop_back();
      m_pFilter->ApplyFilter();
      // The cursor follows its path here because a shorter filter may bring lines back above it.
      SelectCursorPath();
      break;
    }
    case VK_TAB:
      // Branches and array headings can be opened or closed; plain leaves and single elements
      // cannot.
      if (m_pCursorNode && (!leaf || (leaf->IsArray() && m_nCursorElement == -1))) {
        m_pCursorNode->SetExpanded(!m_pCursorNode->IsExpanded());
        MoveCursor(0);
      }
      break;
    case VK_RETURN:
      if (value) {
        leaf->GetInfo().m_bHidden = false;
        // Text that does not read as a number leaves the value as it was. The candidate is cleared
        // in both cases, and the handlers are called in both.
        value->ParseCandidate();
        NotifyCursorLeaf();
      }
      break;
    case VK_DELETE:
      m_pFilter->GetText().clear();
      m_pFilter->ApplyFilter();
      SelectCursorPath();
      break;
    case 'A':
      MoveCursor(+1);
      break;
    case 'D':
      if (leaf) leaf->ChangeStepExponent(-1);
      break;
    case 'E':
      if (leaf) leaf->ChangeStepExponent(+1);
      break;
    case 'I':
      m_bShowDetails = !m_bShowDetails;
      break;
    case 'N':
      if (value) {
        // Label mode can be left at any time but entered only if the leaf has labels.
        value->m_bLabelMode = !value->m_bLabelMode && !leaf->GetInfo().m_Labels.empty();
        NotifyCursorLeaf();
      }
      break;
    case 'Q':
      MoveCursor(-1);
      break;
    case 'S':
    case 'W':
      if (value) {
        leaf->ChangeBySteps(m_nCursorElement, key == 'W' ? +1 : -1);
        NotifyCursorLeaf();
      }
      break;
    case 'X':
      *enableDraw = *enableDraw == 0.0f ? 1.0f : 0.0f;
      NotifyChange("Tuning.EnableDraw", *enableDraw);
      break;
    case 'Z': {
      float* background = GetValuePtr("Tuning.EnableBackground");
      *background = *background == 0.0f ? 1.0f : 0.0f;
      break;
    }
    case VK_ADD:
      if (leaf && leaf->IsArray() && leaf->IsExpanded()) {
        leaf->InsertValue(m_nCursorElement);
        // Notified before the move, because NotifyCursorLeaf goes by the cursor's current node and
        // path.
        NotifyCursorLeaf();
        MoveCursor(+1);
      }
      break;
    case VK_SUBTRACT:
    case kMinus:
      appendToCandidate('-');
      break;
    case kPeriod:
      appendToCandidate('.');
      break;
    case VK_F5:
    case VK_F6:
      // F5 opens and F6 closes. Line numbers from before no longer fit, so the cursor returns to
      // the top.
      m_Root.SetExpandedBelow(key == VK_F5);
      m_nCursorLine = 0;
      MoveCursor(0);
      break;
    default:
      if (key >= '0' && key <= '9') appendToCandidate(char(key));
      break;
  }
}

// --- Drawing ---

namespace {

typedef TuningControl::TColor TColor;

TColor Highlight(const TColor& c, bool cursor, const TuningControl::TDrawSettings& s) {
  if (!cursor) return c;
  const TColor& add = s.m_ActiveAddColor;
  // The sum is capped at 1, so 0.75 plus 0.5 gives 1.0 and not an out-of-range colour.
  return {std::min(1.0f, c.r + add.r), std::min(1.0f, c.g + add.g), std::min(1.0f, c.b + add.b), 1.0f};
}

bool InView(int line, int cursorLine, const TuningControl::TDrawSettings& s) {
  // Covers the same number of lines on both sides of the cursor: a setting of 10 shows up to 21
  // lines.
  return std::abs(line - cursorLine) <= s.m_nShowedLines;
}

// One editor line: its strings placed left to right, and its background under them.
class LineWriter {
 public:
  LineWriter(TuningControl::IEditorCanvas& canvas, const TuningControl::TDrawSettings& s, float x, float y)
      : m_Canvas(canvas), m_Settings(s), m_fStart(std::trunc(x)), m_fX(m_fStart), m_fY(std::trunc(y)) {}
  LineWriter(TuningControl::IEditorCanvas& canvas, const TuningControl::TDrawSettings& s, int line, int level,
             int cursorLine)
      : LineWriter(canvas, s, s.m_fPosX + float(s.m_nTabShift * level),
                   s.m_fPosY + s.m_fFontScale * float(line - cursorLine) * canvas.GetLineHeight()) {}
  // The background waits for the end of the scope because its width is known only after the last
  // Put. The canvas therefore receives the rectangle after the texts it belongs under.
  ~LineWriter() {
    if (!m_Settings.m_bBackground) return;
    float h = m_Settings.m_fFontScale * m_Canvas.GetLineHeight();
    m_Canvas.DrawRect(m_fStart - m_Settings.m_fBackgroundDisplX, m_fY - m_Settings.m_fBackgroundDisplY,
                      m_fX + m_Settings.m_fBackgroundDisplX, m_fY + h + m_Settings.m_fBackgroundDisplY,
                      m_Settings.m_BackgroundColor);
  }
  void Put(const std::string& text, const TColor& color) {
    // PlaceText returns how far to advance, so the next string starts where this one ended.
    m_fX += m_Canvas.PlaceText(m_fX, m_fY, text, color, m_Settings.m_fFontScale);
  }

 private:
  TuningControl::IEditorCanvas& m_Canvas;
  const TuningControl::TDrawSettings& m_Settings;
  // m_fStart has to be declared before m_fX, which is initialised from it.
  float m_fStart, m_fX, m_fY;
};

}  // namespace

void TuningControl::CBranch::Draw(IEditorCanvas& canvas, const TDrawSettings& s, int line, int level,
                                  const std::string& name, int cursorLine, bool showDetails) const {
  if (!IsVisible()) return;
  bool expanded = IsExpanded();
  if (InView(line, cursorLine, s)) {
    LineWriter w(canvas, s, line, level, cursorLine);
    w.Put((expanded ? "- " : "+ ") + name, Highlight(s.m_BranchesColor, line == cursorLine, s));
  }
  if (!expanded) return;
  // Numbers run through the whole outline, including lines out of view. CountLines must therefore
  // agree with what Draw puts out, or the lines after a node would be misplaced.
  int next = line + 1;
  for (const CBranch& b : m_Branches) {
    if (next > cursorLine + s.m_nShowedLines) return;  // everything further is below the view
    b.Draw(canvas, s, next, level + 1, b.GetName(), cursorLine, showDetails);
    next += b.CountLines();
  }
  for (const CLeaf& l : m_Leaves) {
    if (next > cursorLine + s.m_nShowedLines) return;
    l.Draw(canvas, s, next, level + 1, l.GetName(), cursorLine, showDetails);
    next += l.CountLines();
  }
}

// The full form gives the step and then the range, with ".." for a missing limit: exponent -1,
// minimum 0 and no maximum give "(0.1 [0 - ..])", with the numbers written as ToString formats
// them. A bool gets no details.
std::string TuningControl::CLeaf::Details(bool full) const {
  if (m_Info.m_nType == kBool) return std::string();
  if (!full) return "(..)";
  std::string text = "(" + CValue(powf(10.0f, float(m_Info.m_nStepExponent)), &m_Info, false).ToString();
  if (m_Info.m_bHasMinimum || m_Info.m_bHasMaximum) {
    text += " [";
    text += m_Info.m_bHasMinimum ? CValue(m_Info.m_fMinimum, &m_Info, false).ToString() : "..";
    text += " - ";
    text += m_Info.m_bHasMaximum ? CValue(m_Info.m_fMaximum, &m_Info, false).ToString() : "..";
    text += "]";
  }
  return text + ")";
}

void TuningControl::CLeaf::Draw(IEditorCanvas& canvas, const TDrawSettings& s, int line, int level,
                                const std::string& name, int cursorLine, bool showDetails) const {
  if (!IsVisible()) return;
  bool cursor = line == cursorLine;
  if (InView(line, cursorLine, s)) {
    LineWriter w(canvas, s, line, level, cursorLine);
    if (!IsArray()) {
      w.Put(name + " = ", Highlight(s.m_LeavesColor, cursor, s));
      w.Put(GetValue(0).ToString(), Highlight(s.m_ValuesColor, cursor, s));
    } else {
      w.Put((IsExpanded() ? "- " : "+ ") + name, Highlight(s.m_LeavesColor, cursor, s));
    }
    w.Put(" ", s.m_LeavesColor);
    // The full details appear on the cursor's line alone, and only while they are switched on;
    // other leaves get the short mark.
    w.Put(Details(showDetails && cursor), Highlight(s.m_DetailsColor, cursor, s));
  }
  if (!IsArray() || !IsExpanded()) return;
  for (int i = 0; i < GetValueCount(); ++i) {
    int at = line + 1 + i;
    // Skips rather than stops, since the first elements of a long array may lie above the view and
    // later ones inside it.
    if (!InView(at, cursorLine, s)) continue;
    bool onElement = at == cursorLine;
    LineWriter w(canvas, s, at, level + 1, cursorLine);
    w.Put("[" + std::to_string(i) + "] = ", Highlight(s.m_LeavesColor, onElement, s));
    w.Put(GetValue(i).ToString(), Highlight(s.m_ValuesColor, onElement, s));
  }
}

void TuningControl::DrawHeader(IEditorCanvas& canvas, const TDrawSettings& s) {
  float h = canvas.GetLineHeight();
  // Two rows above the highest line in view: with 10 lines shown on each side, the outline starts
  // at row -10 and the header is at row -12, leaving one row free.
  LineWriter w(canvas, s, s.m_fPosX, s.m_fPosY + float(-s.m_nShowedLines - 2) * h * s.m_fFontScale);
  w.Put(m_strCursorPath, s.m_PathColor);
  const std::string& filter = m_pFilter->GetText();
  if (!filter.empty()) w.Put(" (" + filter + ")", s.m_FilterColor);
}

void TuningControl::DrawEditor(IEditorCanvas& canvas, const TDrawSettings& s) {
  DrawHeader(canvas, s);
  m_Root.Draw(canvas, s, 0, 0, " --------", m_nCursorLine, m_bShowDetails);
}

// The editor's look comes from the tree itself, so it can be tuned with the editor while it is on
// screen. Reading a name also creates it if missing and shows it in the outline.
TuningControl::TDrawSettings TuningControl::ReadDrawSettings(float screenScale) {
  auto value = [this](const std::string& name) { return *GetValuePtr(name); };
  auto color = [&value](const std::string& name) {
    return TColor{value(name + ".r"), value(name + ".g"), value(name + ".b"), 1.0f};
  };
  TDrawSettings s;
  s.m_ActiveAddColor = color("Tuning.Colors.ActiveAdd");
  s.m_BranchesColor = color("Tuning.Colors.Branches");
  s.m_LeavesColor = color("Tuning.Colors.Leaves");
  s.m_ValuesColor = color("Tuning.Colors.Values");
  s.m_DetailsColor = color("Tuning.Colors.Details");
  s.m_BackgroundColor = color("Tuning.Colors.BackgroundColor");
  s.m_FilterColor = color("Tuning.Colors.Filter");
  s.m_PathColor = color("Tuning.Colors.Path");
  s.m_bBackground = value("Tuning.EnableBackground") > 0.5f;
  s.m_fBackgroundDisplX = value("Tuning.BackgroundDispl.x");
  s.m_fBackgroundDisplY = value("Tuning.BackgroundDispl.y");
  // Conversion to int drops the fraction, so 2.7 acts as 2.
  s.m_nTabShift = int(value("Tuning.TabShift"));
  // A tree without this value gets 1.0, so the text keeps the size given by screenScale.
  s.m_fFontScale = screenScale * *GetValuePtrWithDefault("Tuning.FontScale", 1.0f);
  s.m_fPosX = value("Tuning.Pos.x");
  s.m_fPosY = value("Tuning.Pos.y");
  s.m_nShowedLines = int(value("Tuning.ShowedParametersDispl"));
  return s;
}
