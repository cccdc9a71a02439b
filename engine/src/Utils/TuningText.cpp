// The tuning text: the line grammar (spirit classic), loading from the program's tuning resource, and
// saving the tree with rotated backups.
#include <boost/spirit/include/classic_assign_actor.hpp>
#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Log.h"
#include "Engine/TextUtils.h"
#include "Engine/TuningControl.h"

namespace sp = BOOST_SPIRIT_CLASSIC_NS;

namespace {

typedef sp::rule<sp::phrase_scanner_t> Rule;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The column of `at` in `line`, counted from 1 with tab stops every 4 columns.
unsigned ColumnOf(const char* line, const char* at) {
  unsigned column = 1;
  for (const char* p = line; p < at; ++p) column += *p == '\t' ? 4 - (column - 1) % 4 : 1;
  return column;
}

// Whether the text starts a range "<", a type or precision "(" or a label "{" that it never closes.
bool OpensWithoutClosing(const char* first, const char* last) {
  if (first == last) return false;
  const char close = *first == '<' ? '>' : *first == '(' ? ')' : *first == '{' ? '}' : '\0';
  return close && std::find(first + 1, last, close) == last;
}

std::string Join(const std::vector<std::string>& segments) {
  std::string name;
  for (size_t i = 0; i < segments.size(); ++i) name += (i ? "." : "") + segments[i];
  return name;
}

// The four kinds of line, their actions calling the loader. A range, a type or precision and a label
// reach the loader only once the whole part was read: a part that does not parse is text after the line
// and leaves nothing behind. A blank ends the path, so a value such as ".5" after the name is a value,
// not one more segment.
struct LineGrammar {
  explicit LineGrammar(TuningControl::CStructLoader* l) {
    typedef const char* It;
    auto text = [](It first, It last) { return std::string(first, last); };
    sp::chset<> segmentChar("a-zA-Z0-9_"), identifierStart("a-zA-Z_");
    Part& part = m_Part;

    auto segment = (+segmentChar)[([l, text](It a, It b) { l->AddSegment(text(a, b)); })];
    path = sp::lexeme_d[segment >> *(sp::ch_p('.') >> segment)];
    identifier = sp::lexeme_d[identifierStart >> *segmentChar];
    arrayMark = sp::str_p("[]")[([l](It, It) { l->SetArray(); })];
    firstValue = sp::real_p[([l](double v) { l->AddValue(v); })] |
                 sp::str_p("inf")[([l](It, It) { l->AddValue(0.0); })];  // "inf" stands for 0.0
    auto start = [&part](char) { part = Part(); };
    range = (sp::ch_p('<')[start] >> !sp::real_p[([&part](double v) { part.minimum = v, part.hasMinimum = true; })] >>
             ',' >> !sp::real_p[([&part](double v) { part.maximum = v, part.hasMaximum = true; })] >> '>')
        [([l, &part](It, It) {
          if (part.hasMinimum) l->SetMinimum(part.minimum);
          if (part.hasMaximum) l->SetMaximum(part.maximum);
        })];
    typeOrPrecision = (sp::ch_p('(')[start] >>
                       (identifier[([&part, text](It a, It b) { part.word = text(a, b); })] |
                        sp::int_p[([&part](int p) { part.precision = p, part.hasPrecision = true; })]) >>
                       ')')[([l, &part](It, It) {
      if (part.hasPrecision)
        l->SetPrecision(part.precision);
      else
        l->SetType(part.word);
    })];
    label = (sp::ch_p('{')[start] >> identifier[([&part, text](It a, It b) { part.word = text(a, b); })] >> '=' >>
             sp::real_p[([&part](double v) { part.minimum = v; })] >> '}')[([l, &part](It, It) {
      l->SetLabelName(part.word);
      l->AddLabel(part.minimum);
    })];
    parameter = !sp::ch_p('#')[([l](char) { l->SetHidden(); })] >> path >> !arrayMark >> firstValue >>
                *(sp::ch_p(';') >> sp::real_p[([l](double v) { l->AddValue(v); })]) >>
                !sp::real_p[([l](double v) { l->SetStep(v); })] >> !range >> !typeOrPrecision >> *label;
    expanded = sp::ch_p('%')[([l](char) { l->StartExpandedLine(); })] >> path >> !arrayMark;
    cursor = sp::ch_p('(')[([l](char) { l->StartCursorLine(); })] >> path >> ')';
    comment = sp::ch_p('\\') | '/' | ';';
  }
  LineGrammar(const LineGrammar&) = delete;
  LineGrammar& operator=(const LineGrammar&) = delete;

  // What the range, type or label being read has given so far (a label's value in `minimum`).
  struct Part {
    double minimum = 0, maximum = 0;
    bool hasMinimum = false, hasMaximum = false;
    std::string word;
    int precision = 0;
    bool hasPrecision = false;
  };

  Part m_Part;
  Rule path, identifier, arrayMark, firstValue, range, typeOrPrecision, label;
  Rule parameter, expanded, cursor, comment;
};

}  // namespace

// --- CStructLoader ---

struct TuningControl::CStructLoader::TGrammar : LineGrammar {
  using LineGrammar::LineGrammar;
};

TuningControl::CStructLoader::CStructLoader(TuningControl* tree) : m_pTree(tree), m_pGrammar(new TGrammar(this)) {}

TuningControl::CStructLoader::~CStructLoader() = default;

void TuningControl::CStructLoader::Reset() {
  m_Info = TLeafInfo();
  m_Values.clear();
  m_Path.clear();
}

void TuningControl::CStructLoader::AddValue(double value) {
  if (!m_Values.empty() && !m_Info.m_bArray) {
    g_Log.Print("Ошибка файла настроек: невекторный параметр содержит более одного значения.\n");
    m_Values.clear();
  }
  m_Values.push_back(float(value));
}

void TuningControl::CStructLoader::SetStep(double step) {
  m_Info.m_nStepExponent = step < 1e-10 ? 0 : int(log10f(float(step)));
}

void TuningControl::CStructLoader::SetMinimum(double value) {
  m_Info.m_fMinimum = float(value);
  m_Info.m_bHasMinimum = true;
}

void TuningControl::CStructLoader::SetMaximum(double value) {
  m_Info.m_fMaximum = float(value);
  m_Info.m_bHasMaximum = true;
}

void TuningControl::CStructLoader::SetType(const std::string& word) {
  if (word == "bool") {
    m_Info.m_nType = kBool;
  } else if (word == "int") {
    m_Info.m_nType = kInt;
  } else {
    if (word != "float") g_Log.Print("Ошибка файла настроек: неизвестный тип параметра: %s \n", word.c_str());
    m_Info.m_nType = kFloat;
  }
}

void TuningControl::CStructLoader::StartExpandedLine() {
  m_Path.clear();
  m_Info.m_bArray = false;
}

void TuningControl::CStructLoader::ExpandPath() {
  if (m_Path.empty()) return;
  CBranch* branch = &m_pTree->m_Root;
  size_t walk = m_Info.m_bArray ? m_Path.size() - 1 : m_Path.size();
  for (size_t i = 0; i < walk && branch; ++i) branch = branch->FindBranch(m_Path[i]);
  if (!branch) return;
  if (!m_Info.m_bArray) {
    branch->SetExpanded(true);
  } else if (CLeaf* leaf = branch->FindLeaf(m_Path.back())) {
    leaf->SetExpanded(true);
  }
}

void TuningControl::CStructLoader::Commit() {
  std::string name = Join(m_Path);
  CBranch* branch = &m_pTree->m_Root;
  for (size_t i = 0; i + 1 < m_Path.size() && branch; ++i) branch = branch->FindBranch(m_Path[i]);
  if (branch && branch->FindLeaf(m_Path.back()))
    g_Log.Print("ошибка файла настроек: неуникальное имя параметра ...%s\n", name.c_str());
  m_pTree->FindLeaf(name).Update(m_Info, m_Values);
  Reset();
}

bool TuningControl::CStructLoader::ParseLine(const std::string& line, unsigned lineNumber) {
  if (line.empty() || line[0] == '\n' || line[0] == '\r') return true;
  const TGrammar* grammar = m_pGrammar.get();
  const char* first = line.data();
  const char* last = first + line.size();

  Reset();
  sp::parse_info<const char*> info = sp::parse(first, last, grammar->parameter, sp::space_p);
  if (info.hit) {
    const char* rest = info.stop;
    while (rest < last && IsBlank(*rest)) ++rest;
    // A range, type or label opened and never closed is a broken line, refused whole so that the tree
    // stays as it was; other text after a complete line is only reported.
    if (OpensWithoutClosing(rest, last)) {
      Reset();
      return false;
    }
    if (rest != last)
      g_Log.Print("%s : %s [Line: %u; Column: %u]\n", "Get", "Error: Expected command or object tag", lineNumber,
                  ColumnOf(first, info.stop));
    Commit();
    return true;
  }
  Reset();
  if (sp::parse(first, last, grammar->expanded, sp::space_p).hit) {
    ExpandPath();
    return true;
  }
  Reset();
  if (sp::parse(first, last, grammar->cursor, sp::space_p).hit) {
    SetCursorPath();
    return true;
  }
  Reset();
  return sp::parse(first, last, grammar->comment, sp::space_p).hit;
}

// --- Loading and saving the tree ---

bool TuningControl::LoadFromText(const std::string& text) {
  bool allParsed = true;
  unsigned lineNumber = 0;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ++lineNumber;
    if (!m_pLoader->ParseLine(line, lineNumber)) {
      // The rest of the text still loads: one bad line costs only its own value.
      allParsed = false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      g_Log.Print("ERROR: tuning text line %u is no parameter, state, cursor or comment line; skipped: \"%s\"\n",
                  lineNumber, line.c_str());
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  m_Root.SetExpanded(true);
  SelectPath(m_pLoader->GetCursorPath(), -1);
  return allParsed;
}

bool TuningControl::LoadControlFile() {
  HRSRC info = FindResourceA(nullptr, MAKEINTRESOURCEA(108), "CONTROLFILE");
  HGLOBAL handle = info ? LoadResource(nullptr, info) : nullptr;
  const char* data = handle ? static_cast<const char*>(LockResource(handle)) : nullptr;
  if (!data) {
    g_Log.Print("ERROR: the tuning text resource is missing; tuning values take their defaults\n");
    m_Root.SetExpanded(true);
    SelectPath(m_pLoader->GetCursorPath(), -1);
    return false;
  }
  std::string text(data, SizeofResource(nullptr, info));
  FreeResource(handle);
  return LoadFromText(text);
}

std::string TuningControl::SaveToString() const {
  std::string out;
  m_Root.Save(out, "");
  m_Root.SaveExpanded(out, "");
  if (!m_strCursorPath.empty()) out += "(" + m_strCursorPath + ") \n";
  return out;
}

namespace {

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool TuningControl::SaveToFile(const std::string& name) {
  const std::string temporary = name + ".tmp";
  FILE* f = fopen(temporary.c_str(), "w");  // text mode: every line ends in CR LF
  if (!f) {
    g_Log.Print("ERROR: could not write the tuning values to \"%s\"\n", temporary.c_str());
    return false;
  }
  std::string text = SaveToString();
  bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
  written = fclose(f) == 0 && written;
  if (!written) {
    remove(temporary.c_str());
    g_Log.Print("ERROR: could not write the tuning values to \"%s\"\n", temporary.c_str());
    return false;
  }

  // Backups move up one place, the oldest goes. A rename never replaces a file, so a step that fails
  // leaves its backup where it is and is reported; the previous file is only ever renamed, never removed.
  auto backup = [&name](int n) { return FormatString("%s.bak%i", name.c_str(), n); };
  bool rotated = true;
  if (FileExists(backup(5)) && remove(backup(5).c_str()) != 0) rotated = false;
  for (int n = 4; n >= 1; --n)
    if (FileExists(backup(n)) && rename(backup(n).c_str(), backup(n + 1).c_str()) != 0) rotated = false;
  if (!rotated) g_Log.Print("ERROR: the backups of \"%s\" could not all be moved on\n", name.c_str());

  bool hadPrevious = FileExists(name);
  if (hadPrevious && rename(name.c_str(), backup(1).c_str()) != 0) {
    g_Log.Print("ERROR: could not keep \"%s\" as \"%s\"; it is unchanged and the new values are in \"%s\"\n",
                name.c_str(), backup(1).c_str(), temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), name.c_str()) != 0) {
    if (hadPrevious) rename(backup(1).c_str(), name.c_str());
    g_Log.Print("ERROR: could not replace \"%s\"; the new values are in \"%s\"\n", name.c_str(), temporary.c_str());
    return false;
  }
  return rotated;
}

// --- Typed values ---

void TuningControl::CValue::ParseCandidate() {
  if (m_strCandidate.empty()) return;
  double number = 0;
  const char* first = m_strCandidate.c_str();
  const char* last = first + m_strCandidate.size();
  if (sp::parse(first, last, sp::real_p[sp::assign_a(number)], sp::space_p).hit) Set(float(number));
  m_strCandidate.clear();
  m_bLabelMode = false;
}
