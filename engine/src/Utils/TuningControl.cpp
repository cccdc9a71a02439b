// The tuning tree's names and change handlers: look-up and creation by dotted name, handler tables,
// notifications and redirects.
#include "Engine/TuningControl.h"

#include <set>

#include "Engine/Log.h"

// Keeps a tree of named float values and tells registered handlers when they change. Dotted names
// are split and walked from the root, and most look-ups create what is missing. Handlers live in
// one table for single values and in further tables by number of names; a set of live ids decides
// whether a stored or copied entry may still be called. Registering calls the handler at once with
// the current values. Notifying does not store a value, so it must be in the tree beforehand.
TuningControl::TuningControl()
    : m_pLoader(new CStructLoader(this)), m_Root("", true), m_pKeyState(GetKeyState) {
  m_pFilter.reset(new CVisibleFilter(&m_Root));
}

TuningControl::~TuningControl() {
  // Holders that outlive the tree have nothing left to remove.
  for (CRegistrations* holder : m_Registrations) {
    holder->m_pTree = nullptr;
    holder->m_Ids.clear();
  }
}

// An id of 0 comes from a refused registration and is ignored, so the result of AddChangeHandler
// can be passed in unchecked.
void TuningControl::CRegistrations::Keep(TuningControl& tree, THandlerId id) {
  if (!id) return;
  if (m_pTree && m_pTree != &tree) {
    // One holder serves one tree: the handler is removed at once rather than kept past its object.
    tree.RemoveHandler(id);
    return;
  }
  m_pTree = &tree;
  // Lets the tree's destructor reach this holder and detach it.
  tree.m_Registrations.insert(this);
  m_Ids.push_back(id);
}

// Leaves the holder unattached, so it can next serve a different tree. After the tree's destructor
// has run, m_pTree is null and there is nothing to remove.
void TuningControl::CRegistrations::Clear() {
  if (m_pTree) {
    for (THandlerId id : m_Ids) m_pTree->RemoveHandler(id);
    m_pTree->m_Registrations.erase(this);
  }
  m_pTree = nullptr;
  m_Ids.clear();
}

void TuningControl::RemoveHandler(THandlerId id) {
  // Taking the id out of the live set first also stops copies of the entry that CallHandlers or
  // NotifyAll may be working through. An unknown or already removed id ends here.
  if (!m_LiveHandlers.erase(id)) return;
  for (auto it = m_Handlers1.begin(); it != m_Handlers1.end();)
    it = it->second.id == id ? m_Handlers1.erase(it) : std::next(it);
  // A multi-value handler is stored once under each of its names, so the search goes on after the
  // first hit.
  for (auto& table : m_MultiHandlers)
    for (auto it = table.begin(); it != table.end();) it = it->second.id == id ? table.erase(it) : std::next(it);
}

// The result has at least one segment, which lets callers use back() unchecked: "a.b" gives "a"
// and "b", "a." gives "a" and an empty segment, and an empty name gives one empty segment.
std::vector<std::string> TuningControl::SplitName(const std::string& name) {
  std::vector<std::string> segments;
  size_t start = 0;
  for (;;) {
    size_t dot = name.find('.', start);
    segments.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return segments;
}

// Creates the missing branches and the leaf, so even a read through here can change the tree; use
// FindExistingLeaf to look without creating.
TuningControl::CLeaf& TuningControl::FindLeaf(const std::string& name) {
  std::vector<std::string> segments = SplitName(name);
  CBranch* branch = &m_Root;
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    CBranch* next = branch->FindBranch(segments[i]);
    branch = next ? next : &branch->AddBranch(segments[i]);
  }
  CLeaf* leaf = branch->FindLeaf(segments.back());
  return leaf ? *leaf : branch->AddLeaf(segments.back());
}

TuningControl::CLeaf* TuningControl::FindExistingLeaf(const std::string& name) {
  std::vector<std::string> segments = SplitName(name);
  CBranch* branch = &m_Root;
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    branch = branch->FindBranch(segments[i]);
    if (!branch) return nullptr;
  }
  return branch->FindLeaf(segments.back());
}

bool TuningControl::Exists(const std::string& name) { return FindExistingLeaf(name) != nullptr; }

// The pointer leads straight to element 0 in the tree. Writing through it calls no handler; the
// writer must follow with NotifyChange or NotifyName if handlers should know.
float* TuningControl::GetValuePtr(const std::string& name) {
  CLeaf& leaf = FindLeaf(name);
  leaf.GetInfo().m_bHidden = false;
  CValue& first = leaf.GetValue(0);
  first.m_bRequested = true;
  return &first.m_fValue;
}

float* TuningControl::GetValuePtrWithDefault(const std::string& name, float value) {
  // The default applies only to a leaf that does not exist yet; a value already loaded or set is
  // kept.
  if (!Exists(name)) {
    CLeaf& leaf = FindLeaf(name);
    leaf.GetInfo().m_bHidden = false;
    leaf.GetValue(0).m_bRequested = true;
    leaf.GetValue(0).m_fValue = value;
  }
  return GetValuePtr(name);
}

std::vector<float> TuningControl::RequestValues(const std::vector<std::string>& names) {
  std::vector<float> values(names.size());
  // Missing leaves are created from the last name to the first, while the results stay in the
  // order of the names.
  for (size_t i = names.size(); i-- > 0;) {
    CLeaf& leaf = FindLeaf(names[i]);
    leaf.GetInfo().m_bHidden = false;
    leaf.GetValue(0).m_bRequested = true;
    values[i] = leaf.GetValue(0).m_fValue;
  }
  return values;
}

TuningControl::THandlerId TuningControl::AddChangeHandler(const std::string& name, THandler1 handler) {
  if (!handler) {
    g_Log.Print("ERROR: an empty change handler for the tuning value \"%s\" was not registered\n", name.c_str());
    return 0;
  }
  const THandlerId id = ++m_nLastHandlerId;
  m_LiveHandlers.insert(id);
  m_Handlers1.emplace(name, TSingleEntry{handler, id});
  // The handler runs before the caller has the id, so it cannot yet remove itself by that id.
  handler(RequestValues({name})[0]);
  return id;
}

// Takes two to five names. The table index is the number of names less two: two names go to table
// 0, five to table 3.
TuningControl::THandlerId TuningControl::AddMultiHandler(const std::vector<std::string>& names,
                                                         std::function<void(const std::vector<float>&)> call) {
  const THandlerId id = ++m_nLastHandlerId;
  m_LiveHandlers.insert(id);
  TMultiEntry entry{call, names, id};
  // Stored under each name, so that a change of any one of them finds the handler.
  for (const std::string& name : names) m_MultiHandlers[names.size() - 2].emplace(name, entry);
  call(RequestValues(names));
  return id;
}

namespace {

template <class F>
bool RefuseEmpty(const F& handler, const std::string& name) {
  if (handler) return false;
  g_Log.Print("ERROR: an empty change handler for the tuning value \"%s\" was not registered\n", name.c_str());
  return true;
}

}  // namespace

TuningControl::THandlerId TuningControl::AddChangeHandler(const std::string& n1, const std::string& n2,
                                                          THandler2 handler) {
  // Tested before wrapping: the lambda below is never empty itself, so an empty handler inside it
  // would go unnoticed until called.
  if (RefuseEmpty(handler, n1)) return 0;
  return AddMultiHandler({n1, n2}, [handler](const std::vector<float>& v) { handler(v[0], v[1]); });
}

TuningControl::THandlerId TuningControl::AddChangeHandler(const std::string& n1, const std::string& n2,
                                                          const std::string& n3, THandler3 handler) {
  if (RefuseEmpty(handler, n1)) return 0;
  return AddMultiHandler({n1, n2, n3}, [handler](const std::vector<float>& v) { handler(v[0], v[1], v[2]); });
}

TuningControl::THandlerId TuningControl::AddChangeHandler(const std::string& n1, const std::string& n2,
                                                          const std::string& n3, const std::string& n4,
                                                          THandler4 handler) {
  if (RefuseEmpty(handler, n1)) return 0;
  return AddMultiHandler({n1, n2, n3, n4}, [handler](const std::vector<float>& v) { handler(v[0], v[1], v[2], v[3]); });
}

TuningControl::THandlerId TuningControl::AddChangeHandler(const std::string& n1, const std::string& n2,
                                                          const std::string& n3, const std::string& n4,
                                                          const std::string& n5, THandler5 handler) {
  if (RefuseEmpty(handler, n1)) return 0;
  return AddMultiHandler({n1, n2, n3, n4, n5},
                  [handler](const std::vector<float>& v) { handler(v[0], v[1], v[2], v[3], v[4]); });
}

// Single-value handlers run first and receive the value passed in. Multi-value handlers get their
// values read from the tree instead, so the new value has to be stored before this call.
void TuningControl::CallHandlers(const std::string& name, float value) {
  // Copies first: a handler may register or remove handlers while it runs (one removed meanwhile is not
  // called).
  std::vector<TSingleEntry> singles;
  for (auto range = m_Handlers1.equal_range(name); range.first != range.second; ++range.first)
    singles.push_back(range.first->second);
  for (const TSingleEntry& h : singles)
    if (IsLive(h.id)) h.call(value);
  for (auto& table : m_MultiHandlers) {
    std::vector<TMultiEntry> entries;
    for (auto range = table.equal_range(name); range.first != range.second; ++range.first)
      entries.push_back(range.first->second);
    for (const TMultiEntry& e : entries)
      if (IsLive(e.id)) e.call(RequestValues(e.names));
  }
}

// The listener hears of the change before the handlers do. NotifyName and NotifyAll leave the
// listener out.
void TuningControl::NotifyChange(const std::string& name, float value) {
  if (m_pChangeListener) m_pChangeListener->OnTuningChanged(name, value);
  CallHandlers(name, value);
}

void TuningControl::NotifyName(const std::string& name) { CallHandlers(name, FindLeaf(name).GetValue(0).m_fValue); }

void TuningControl::NotifyAll() {
  std::vector<std::pair<std::string, TSingleEntry>> singles(m_Handlers1.begin(), m_Handlers1.end());
  for (const auto& s : singles)
    if (IsLive(s.second.id)) s.second.call(FindLeaf(s.first).GetValue(0).m_fValue);
  // A multi-value handler is met once under each of its names here, so one with three names runs
  // three times.
  for (auto& table : m_MultiHandlers) {
    std::vector<TMultiEntry> entries;
    for (const auto& e : table) entries.push_back(e.second);
    for (const TMultiEntry& e : entries)
      if (IsLive(e.id)) e.call(RequestValues(e.names));
  }
}

namespace {

bool Compile(const std::string& pattern, std::regex& out) {
  try {
    out = std::regex(pattern, std::regex::ECMAScript);
    return true;
  } catch (const std::regex_error&) {
    g_Log.Print("ERROR: bad tuning name pattern \"%s\"\n", pattern.c_str());
    return false;
  }
}

template <class Table>
void EraseMatching(Table& table, const std::regex& expression) {
  for (auto it = table.begin(); it != table.end();) {
    // The pattern has to match the whole name: "Sound" leaves "Sound.Volume" alone, "Sound.*"
    // removes it.
    if (std::regex_match(it->first, expression))
      it = table.erase(it);
    else
      ++it;
  }
}

// The text a sed-style format makes of a match: "&" the whole match, a backslash and a digit that group,
// a backslash and any other character that character.
std::string FormatMatch(const std::smatch& match, const std::string& format) {
  // With the pattern "Old\.(.*)" and the format "New.\1", the name "Old.Speed" becomes
  // "New.Speed". A group that does not exist adds nothing, and a backslash at the very end is
  // copied as it is.
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '&') {
      out += match.str(0);
    } else if (c == '\\' && i + 1 < format.size()) {
      char next = format[++i];
      if (next >= '0' && next <= '9')
        out += match.str(size_t(next - '0'));
      else
        out += next;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void TuningControl::RemoveHandlers(const std::string& pattern) {
  std::regex expression;
  if (!Compile(pattern, expression)) return;
  EraseMatching(m_Handlers1, expression);
  // A multi-value handler loses just its matching names and still runs for changes of the others.
  for (auto& table : m_MultiHandlers) EraseMatching(table, expression);
  // An id stays live while it is stored under some name.
  std::set<THandlerId> stored;
  for (const auto& e : m_Handlers1) stored.insert(e.second.id);
  for (const auto& table : m_MultiHandlers)
    for (const auto& e : table) stored.insert(e.second.id);
  m_LiveHandlers = stored;
}

// Moves single-value handlers to new names; multi-value handlers stay where they are. The whole
// list of redirects is applied again, so handlers registered under an old name since the last call
// are moved too.
void TuningControl::AddRedirect(const std::string& pattern, const std::string& format) {
  std::regex expression;
  if (!Compile(pattern, expression)) return;
  m_Redirects.push_back({expression, format});

  // Moves are collected first because changing m_Handlers1 inside the loop would disturb the walk
  // over it.
  std::vector<std::pair<std::string, std::string>> moves;
  std::set<std::string> targets;
  for (const auto& entry : m_Handlers1) {
    for (const TRedirect& redirect : m_Redirects) {
      std::smatch match;
      if (!std::regex_match(entry.first, match, redirect.expression)) continue;
      std::string target = FormatMatch(match, redirect.format);
      // A redirect onto the same name would only drop the handlers: it is left alone.
      if (target != entry.first) {
        moves.emplace_back(entry.first, target);
        targets.insert(target);
      }
      // The first matching redirect decides, even when it leaves the name unchanged, so earlier
      // redirects take precedence over later ones.
      break;
    }
  }
  // A name with several handlers is listed once for each. Its first move takes them all, and the
  // repeats find an empty range.
  for (const auto& move : moves) {
    std::vector<TSingleEntry> moved;
    for (auto range = m_Handlers1.equal_range(move.first); range.first != range.second; ++range.first)
      moved.push_back(range.first->second);
    for (const TSingleEntry& h : moved) m_Handlers1.emplace(move.second, h);
    m_Handlers1.erase(move.first);
    FindLeaf(move.first).GetInfo().m_bHidden = true;
  }
  // Notified after all moves are done, and once per target however many handlers arrived there, so
  // that they receive the value of their new name.
  for (const std::string& target : targets) {
    CLeaf& leaf = FindLeaf(target);
    leaf.GetInfo().m_bHidden = false;
    leaf.GetValue(0).m_bRequested = true;
    NotifyName(target);
  }
}
