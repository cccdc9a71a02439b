// The tuning tree's nodes: values with their range, type and labels; leaves; branches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Engine/Log.h"
#include "Engine/TuningControl.h"

namespace {

// Ten to a power in single precision, as steps and label tolerances are computed.
float PowerOfTen(int exponent) { return powf(10.0f, float(exponent)); }

}  // namespace

// --- CValue ---

TuningControl::CValue::CValue(float value, const TLeafInfo* info, bool labelsAllowed)
    : m_fInitial(value), m_fValue(value), m_pInfo(info), m_bLabelsAllowed(labelsAllowed) {
  // Label mode is settled from the starting value here and again in Reset. Set leaves it alone, so
  // a value moved off its labels stays in label mode.
  m_bLabelMode = FindLabelIndex() >= 0;
}

void TuningControl::CValue::Reset(float value) {
  m_fInitial = m_fValue = value;
  m_bRequested = false;
  m_bLabelsAllowed = true;
  m_strCandidate.clear();
  // This comes last because FindLabelIndex reads the value and the label permission assigned
  // above.
  m_bLabelMode = FindLabelIndex() >= 0;
}

// The minimum is applied before the maximum, so the maximum wins if the two cross. The bound is
// the first argument on purpose to keep: a NaN compares false, and std::max and std::min then
// return the bound. A bool is collapsed after the clamping, so 0.3 becomes 1.
void TuningControl::CValue::Set(float x) {
  m_fValue = x;
  if (m_pInfo->m_bHasMinimum) m_fValue = std::max(m_pInfo->m_fMinimum, m_fValue);
  if (m_pInfo->m_bHasMaximum) m_fValue = std::min(m_pInfo->m_fMaximum, m_fValue);
  if (m_pInfo->m_nType == kBool) m_fValue = fabsf(m_fValue) > 1e-10f ? 1.0f : 0.0f;
}

// A label matches when the value lies strictly within half a unit of the precision, and the first
// match wins. With precision -2 the tolerance is 0.005: 1.004 matches a label at 1.0, 1.006 does
// not. Returns -1 without a match.
int TuningControl::CValue::FindLabelIndex() const {
  if (!m_bLabelsAllowed || m_pInfo->m_Labels.empty()) return -1;
  float tolerance = 0.5f * PowerOfTen(m_pInfo->m_nPrecision);
  for (size_t i = 0; i < m_pInfo->m_Labels.size(); ++i)
    if (fabsf(m_fValue - m_pInfo->m_Labels[i].value) < tolerance) return int(i);
  return -1;
}

std::string TuningControl::CValue::ToString() const {
  // A pending candidate text hides the stored value, even in label mode, until it is cleared as
  // Reset does.
  if (!m_strCandidate.empty()) return m_strCandidate;
  if (m_bLabelMode) {
    int label = FindLabelIndex();
    return label >= 0 ? m_pInfo->m_Labels[size_t(label)].name : "--Undefined--";
  }
  // The longest float, about 3.4e38, prints as 39 digits, a sign, a point and 10 decimals, 51
  // characters in all, so it fits.
  char text[64];
  switch (m_pInfo->m_nType) {
    case kFloat:
      snprintf(text, sizeof text, "%.10f", double(m_fValue));
      return text;
    case kInt:
      // The cast drops the fraction towards zero: 2.9 shows as 2.
      snprintf(text, sizeof text, "%i", int(m_fValue));
      return text;
    case kBool:
      return fabsf(m_fValue) <= 1e-10f ? "false" : "true";
    default:
      g_Log.Print("Error in %s, line %u\n", "src\\Utils\\TuningControl", 501u);
      return std::string();
  }
}

// --- CLeaf ---

TuningControl::CLeaf::CLeaf(const std::string& name) : m_strName(name) {
  // A leaf holds at least one value from the start. Save reads the first one unchecked, and Update
  // and EraseValue keep the rule.
  m_Values.emplace_back(new CValue(0.0f, &m_Info));
}

void TuningControl::CLeaf::ClampDescription() {
  if (m_Info.m_nType == kInt) {
    // Negative exponents are raised to 0, so an int steps by at least 1 and its label tolerance is
    // at least 0.5.
    m_Info.m_nStepExponent = std::max(0, m_Info.m_nStepExponent);
    m_Info.m_nPrecision = std::max(0, m_Info.m_nPrecision);
  } else if (m_Info.m_nType == kBool) {
    m_Info.m_nStepExponent = 0;
    m_Info.m_nPrecision = 0;
  }
}

// The description is overwritten in place because the values hold a pointer to it. It must be
// copied and clamped before the values are reset, since Reset matches labels against it. The given
// numbers are stored as they come, without the range clamping of Set, and become the new initial
// values.
void TuningControl::CLeaf::Update(const TLeafInfo& info, const std::vector<float>& values) {
  m_Info = info;
  ClampDescription();
  std::vector<float> given = values.empty() ? std::vector<float>{0.0f} : values;
  for (size_t i = 0; i < given.size(); ++i) {
    if (i < m_Values.size())
      m_Values[i]->Reset(given[i]);
    else
      m_Values.emplace_back(new CValue(given[i], &m_Info));
  }
  while (m_Values.size() > given.size()) {
    // Surplus value objects move to m_Retired instead of being destroyed, so pointers to them do
    // not dangle.
    m_Retired.push_back(std::move(m_Values.back()));
    m_Values.pop_back();
  }
}

int TuningControl::CLeaf::CountLines() const {
  if (!IsVisible()) return 0;
  // An expanded array takes a header line plus one line for each value: three values make four
  // lines.
  if (IsArray() && IsExpanded()) return 1 + GetValueCount();
  return 1;
}

TuningControl::TNodeAtLine TuningControl::CLeaf::GetNodeAtLine(int line, const std::string& path) {
  TNodeAtLine at;
  at.node = this;
  at.element = IsArray() ? line - 1 : 0;
  at.path = path;
  return at;
}

bool TuningControl::CLeaf::IsModified() const {
  // A leaf that the filter leaves out counts as unmodified, whatever its values are.
  if (!m_bFilterVisible) return false;
  for (const auto& v : m_Values)
    if (fabsf(v->m_fInitial - v->m_fValue) > 1.1920929e-7f) return true;
  return false;
}

void TuningControl::CLeaf::ChangeBySteps(int element, int steps) {
  CValue& v = GetValue(element);
  if (v.m_bLabelMode && !m_Info.m_Labels.empty()) {
    uint32_t index = uint32_t(v.FindLabelIndex() + steps) % uint32_t(m_Info.m_Labels.size());
    v.Set(m_Info.m_Labels[index].value);
  } else {
    // The step is a power of ten: exponent -2 and three steps add about 0.03. Set then applies the
    // range.
    v.Set(v.m_fValue + float(steps) * PowerOfTen(m_Info.m_nStepExponent));
  }
}

void TuningControl::CLeaf::InsertValue(int element) {
  // A new object at the end, then the contents move back by one: the objects stay where they are, so
  // the first value's address keeps naming the leaf's first value.
  size_t at = size_t(element + 1);
  if (at > m_Values.size()) at = m_Values.size();
  m_Values.emplace_back(new CValue(0.0f, &m_Info));
  // Copying runs from the back so that no value is overwritten before it is read. Inserting after
  // element 0 of 1, 2, 3 gives 1, 0, 2, 3. Each initial value travels with its value, so a shift
  // alone does not make the leaf modified.
  for (size_t i = m_Values.size() - 1; i > at; --i) *m_Values[i] = *m_Values[i - 1];
  *m_Values[at] = CValue(0.0f, &m_Info);
}

void TuningControl::CLeaf::EraseValue(int element) {
  // The last remaining value cannot be erased, and an index out of range is ignored.
  if (m_Values.size() < 2 || element < 0 || size_t(element) >= m_Values.size()) return;
  // Contents move forward while the objects stay, so it is the last object that retires, not the
  // one at the erased position.
  for (size_t i = size_t(element); i + 1 < m_Values.size(); ++i) *m_Values[i] = *m_Values[i + 1];
  m_Retired.push_back(std::move(m_Values.back()));
  m_Values.pop_back();
}

void TuningControl::CLeaf::ChangeStepExponent(int delta) {
  m_Info.m_nStepExponent += delta;
  ClampDescription();
}

void TuningControl::CLeaf::Save(std::string& out, const std::string& path) const {
  char number[64];
  // The first value decides for the whole leaf. Reset clears its m_bRequested, so after an Update
  // the line is written with "#" until that flag is set again.
  if (m_Info.m_bHidden || !m_Values[0]->m_bRequested) out += "#";
  out += path;
  if (m_Info.m_bArray) out += "[]";
  for (size_t i = 0; i < m_Values.size(); ++i) {
    snprintf(number, sizeof number, i == 0 ? " %.10f" : "; %.10f", double(m_Values[i]->m_fValue));
    out += number;
  }
  if (m_Info.m_nStepExponent != 0) {
    snprintf(number, sizeof number, " %.10f", double(PowerOfTen(m_Info.m_nStepExponent)));
    out += number;
  }
  // The comma is written even for a one-sided range; the blank side shows which bound is absent.
  if (m_Info.m_bHasMinimum || m_Info.m_bHasMaximum) {
    out += " <";
    if (m_Info.m_bHasMinimum) {
      snprintf(number, sizeof number, "%.10f", double(m_Info.m_fMinimum));
      out += number;
    }
    out += ", ";
    if (m_Info.m_bHasMaximum) {
      snprintf(number, sizeof number, "%.10f", double(m_Info.m_fMaximum));
      out += number;
    }
    out += ">";
  }
  // A float with precision -5 gets no suffix at all. An int or bool writes its type and leaves its
  // precision out.
  if (m_Info.m_nType == kFloat && m_Info.m_nPrecision != -5) {
    snprintf(number, sizeof number, " (%i)", m_Info.m_nPrecision);
    out += number;
  } else if (m_Info.m_nType == kInt) {
    out += " (int)";
  } else if (m_Info.m_nType == kBool) {
    out += " (bool)";
  }
  for (const TLabel& label : m_Info.m_Labels) {
    char text[64];
    snprintf(text, sizeof text, " = %f}", double(label.value));
    out += " {" + label.name + text;
  }
  out += "\n";
}

void TuningControl::CLeaf::SaveExpanded(std::string& out, const std::string& path) const {
  if (m_Info.m_bArray && m_bExpanded) out += "%" + path + "[] \n";
}

// --- CBranch ---

void TuningControl::CBranch::SetExpanded(bool expanded) {
  m_bExpanded = expanded;
  // IsExpanded also looks at the filter flags here and below, so a collapse would have no effect
  // if they stayed set.
  ClearFilterExpanded();
}

void TuningControl::CBranch::ClearFilterExpanded() {
  m_bFilterExpanded = false;
  for (CBranch& b : m_Branches) b.ClearFilterExpanded();
}

bool TuningControl::CBranch::HasFilterExpandedBelow() const {
  for (const CBranch& b : m_Branches)
    if (b.m_bFilterExpanded || b.HasFilterExpandedBelow()) return true;
  return false;
}

// A branch also counts as expanded when the filter opened one at any depth beneath it, as that one
// could not be reached otherwise.
bool TuningControl::CBranch::IsExpanded() const { return m_bExpanded || m_bFilterExpanded || HasFilterExpandedBelow(); }

// This branch's own state is untouched; only its descendants change.
void TuningControl::CBranch::SetExpandedBelow(bool expanded) {
  for (CBranch& b : m_Branches) {
    b.SetExpanded(expanded);
    b.SetExpandedBelow(expanded);
  }
  for (CLeaf& l : m_Leaves) l.SetExpanded(expanded);
}

// Hiding is derived from the children, so a branch with none counts as hidden. The root is exempt.
bool TuningControl::CBranch::IsHidden() const {
  if (m_bRoot) return false;
  for (const CBranch& b : m_Branches)
    if (!b.IsHidden()) return false;
  for (const CLeaf& l : m_Leaves)
    if (!l.IsHidden()) return false;
  return true;
}

bool TuningControl::CBranch::IsVisible() const {
  if (m_bRoot) return true;
  for (const CBranch& b : m_Branches)
    if (b.IsVisible()) return true;
  for (const CLeaf& l : m_Leaves)
    if (l.IsVisible()) return true;
  return false;
}

void TuningControl::CBranch::Hide() {
  for (CBranch& b : m_Branches) b.Hide();
  for (CLeaf& l : m_Leaves) l.Hide();
}

void TuningControl::CBranch::SetFilterVisible(bool visible) {
  for (CBranch& b : m_Branches) b.SetFilterVisible(visible);
  for (CLeaf& l : m_Leaves) l.SetFilterVisible(visible);
}

bool TuningControl::CBranch::IsModified() const {
  for (const CBranch& b : m_Branches)
    if (b.IsModified()) return true;
  for (const CLeaf& l : m_Leaves)
    if (l.IsModified()) return true;
  return false;
}

void TuningControl::CBranch::ClearSelection() {
  m_bSelected = false;
  for (CBranch& b : m_Branches) b.ClearSelection();
  for (CLeaf& l : m_Leaves) l.ClearSelection();
}

// Lines run in the order of the branch itself, its child branches, then its leaves. GetNodeAtLine
// walks the same order, so the two must change together.
int TuningControl::CBranch::CountLines() const {
  if (!IsVisible()) return 0;
  if (!IsExpanded()) return 1;
  int lines = 1;
  for (const CBranch& b : m_Branches) lines += b.CountLines();
  for (const CLeaf& l : m_Leaves) lines += l.CountLines();
  return lines;
}

namespace {

// The root's empty path adds no leading dot: "" and "a" give "a", then "a" and "b" give "a.b".
std::string ChildPath(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

}  // namespace

TuningControl::TNodeAtLine TuningControl::CBranch::GetNodeAtLine(int line, const std::string& path) {
  if (line == 0) {
    TNodeAtLine at;
    at.node = this;
    at.element = -1;
    at.path = path;
    return at;
  }
  int counter = 1;
  for (CBranch& b : m_Branches) {
    int lines = b.CountLines();
    if (line >= counter && line < counter + lines) return b.GetNodeAtLine(line - counter, ChildPath(path, b.GetName()));
    counter += lines;
  }
  for (CLeaf& l : m_Leaves) {
    int lines = l.CountLines();
    if (line >= counter && line < counter + lines) return l.GetNodeAtLine(line - counter, ChildPath(path, l.GetName()));
    counter += lines;
  }
  // A negative line, or one past the last child, ends here with a default result.
  return TNodeAtLine();
}

// Branches write no line of their own, so one without leaves below it leaves no trace in the
// output.
void TuningControl::CBranch::Save(std::string& out, const std::string& path) const {
  for (const CBranch& b : m_Branches) b.Save(out, ChildPath(path, b.GetName()));
  for (const CLeaf& l : m_Leaves) l.Save(out, ChildPath(path, l.GetName()));
}

void TuningControl::CBranch::SaveExpanded(std::string& out, const std::string& path) const {
  // Only the branch's own flag is saved; an expansion that comes from the filter is not.
  if (!m_bRoot && m_bExpanded) out += "%" + path + " \n";
  for (const CBranch& b : m_Branches) b.SaveExpanded(out, ChildPath(path, b.GetName()));
  for (const CLeaf& l : m_Leaves) l.SaveExpanded(out, ChildPath(path, l.GetName()));
}

// Searches direct children only, by exact name; null when there is none.
TuningControl::CBranch* TuningControl::CBranch::FindBranch(const std::string& name) {
  for (CBranch& b : m_Branches)
    if (b.GetName() == name) return &b;
  return nullptr;
}

TuningControl::CLeaf* TuningControl::CBranch::FindLeaf(const std::string& name) {
  for (CLeaf& l : m_Leaves)
    if (l.GetName() == name) return &l;
  return nullptr;
}

// Names are not checked for duplicates, and FindBranch would return only the earlier of two equal
// ones.
TuningControl::CBranch& TuningControl::CBranch::AddBranch(const std::string& name) {
  m_Branches.emplace_back(name);
  return m_Branches.back();
}

TuningControl::CLeaf& TuningControl::CBranch::AddLeaf(const std::string& name) {
  m_Leaves.emplace_back(name);
  return m_Leaves.back();
}
