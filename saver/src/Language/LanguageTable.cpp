// The localisation table over the TinyXML tree of the localisation document.
#include "LanguageTable.h"

#include <tinyxml.h>

#include <cstdlib>
#include <map>

#include "Engine/Log.h"
#include "TextConversion.h"

namespace {

// A null element and a missing attribute both read as empty text, which lets GetLanguageTag and
// GetCodepage run without a current language.
std::string Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? value : "";
}

// The most characters of a window text that is looked up.
const int kMaxWindowText = 1022;

}  // namespace

LanguageTable::LanguageTable(int resourceId) {
  Load(resourceId);
  // After a failed load the list is empty and this changes nothing. If the document has no "en",
  // its first language stays current.
  SelectLanguage("en");
}

LanguageTable::~LanguageTable() = default;

// Empties the table and returns false, so that a loader can record the reason and leave in one
// statement. The element pointers belong to the documents, so they are dropped along with them.
bool LanguageTable::Fail(const std::string& why) {
  m_strLoadError = why;
  m_Languages.clear();
  m_TextBlocks.clear();
  m_pLanguage = nullptr;
  m_pTextBlock = nullptr;
  m_Documents.clear();
  return false;
}

bool LanguageTable::Load(int resourceId) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!info) return Fail("the localisation resource " + std::to_string(resourceId) + " is missing");
  HGLOBAL handle = LoadResource(module, info);
  const void* data = handle ? LockResource(handle) : nullptr;
  DWORD size = SizeofResource(module, info);
  if (!data || size == 0) {
    if (handle) FreeResource(handle);
    return Fail("the localisation resource " + std::to_string(resourceId) + " is empty");
  }
  // The copy takes the explicit size because resource data need not end in a zero, while the
  // parser is given a C string.
  std::string text(static_cast<const char*>(data), size);
  FreeResource(handle);
  return LoadDocument(text);
}

bool LanguageTable::LoadDocument(const std::string& text) {
  // Used here as a reset: a load that fails later leaves an empty table, not the previous one.
  Fail("");
  std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
  try {
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  } catch (...) {
    return Fail("the localisation document could not be parsed");
  }
  // TinyXML keeps the part it read before an error: a broken document must not pass for a whole one.
  if (document->Error())
    return Fail(std::string("the localisation document does not parse: ") + document->ErrorDesc() + " (line " +
                std::to_string(document->ErrorRow()) + ")");
  TiXmlElement* root = document->FirstChildElement("Root");
  if (!root) return Fail("the localisation document has no \"Root\" element");
  TiXmlElement* languages = root->FirstChildElement("Languages");
  TiXmlElement* language = languages ? languages->FirstChildElement("Language") : nullptr;
  if (!language) return Fail("the localisation document lists no \"Language\"");
  for (; language; language = language->NextSiblingElement("Language")) m_Languages.push_back(language);
  for (TiXmlElement* block = root->FirstChildElement("TextBlock"); block; block = block->NextSiblingElement("TextBlock"))
    m_TextBlocks.push_back(block);
  m_pLanguage = m_Languages.front();
  // A document without text blocks still loads; lookups then find no current block and give the
  // source back.
  m_pTextBlock = m_TextBlocks.empty() ? nullptr : m_TextBlocks.front();
  // Moving the unique_ptr does not move the document itself, so the element pointers collected
  // above stay valid as long as it is kept here.
  m_Documents.push_back(std::move(document));
  m_strLoadError.clear();
  return true;
}

bool LanguageTable::SelectLanguage(const std::string& tag) {
  for (TiXmlElement* language : m_Languages) {
    // The comparison is exact, so "EN" does not find "en". The first match wins.
    if (Attribute(language, "Tag") == tag) {
      m_pLanguage = language;
      return true;
    }
  }
  return false;
}

bool LanguageTable::SelectTextBlock(const std::string& tag) {
  for (TiXmlElement* block : m_TextBlocks) {
    if (Attribute(block, "Tag") == tag) {
      m_pTextBlock = block;
      return true;
    }
  }
  return false;
}

std::string LanguageTable::GetLanguageTag() const { return Attribute(m_pLanguage, "Tag"); }

unsigned LanguageTable::GetCodepage() const {
  // A missing or non-numeric attribute gives 0, which is the value of CP_ACP.
  return unsigned(strtoul(Attribute(m_pLanguage, "Codepage").c_str(), nullptr, 10));
}

// The current block is used without a null check, so callers test m_pTextBlock first. On false the
// output text is left untouched.
bool LanguageTable::LookupUtf8(const std::string& source, std::string* text) const {
  const std::string tag = GetLanguageTag();
  for (const TiXmlElement* var = m_pTextBlock->FirstChildElement("Var"); var; var = var->NextSiblingElement("Var")) {
    if (Attribute(var, "Tag") != source) continue;
    // A later "String" of the same language replaces an earlier one.
    const TiXmlElement* chosen = nullptr;
    for (const TiXmlElement* s = var->FirstChildElement("String"); s; s = s->NextSiblingElement("String"))
      if (Attribute(s, "Lang") == tag) chosen = s;
    // The first entry with this tag decides: if it lacks the language, later entries with the same
    // tag are not tried.
    if (!chosen) return false;
    *text = Attribute(chosen, "Text");
    return true;
  }
  return false;
}

void LanguageTable::LogMiss(const std::string& ansiSource) const {
  g_Log.Print("Can't translate string \"%s\"\n", ansiSource.c_str());
}

bool LanguageTable::Lookup(const std::string& source, std::string& out) {
  // Set before anything can fail, so each early return leaves the source text in the output.
  out = source;
  if (!m_pLanguage || !m_pTextBlock) return false;
  std::string text;
  try {
    // The document is parsed as UTF-8, so the ANSI source has to be converted before it can equal
    // a tag.
    if (!LookupUtf8(AnsiToUtf8(source), &text)) {
      LogMiss(source);
      return false;
    }
    const std::string converted = Utf8ToCodepage(text, GetCodepage());
    // A code page the system does not know converts nothing: the label would go blank, so the English
    // source stands instead and the lookup counts as failed.
    if (converted.empty() && !text.empty()) {
      g_Log.Print("Can't translate string \"%s\": the code page %u of the language \"%s\" is unknown\n", source.c_str(),
                  GetCodepage(), GetLanguageTag().c_str());
      return false;
    }
    out = converted;
  } catch (...) {
    return false;
  }
  return true;
}

std::string LanguageTable::Translate(const std::string& source) {
  std::string out;
  Lookup(source, out);
  return out;
}

std::wstring LanguageTable::TranslateToWide(const std::string& source) {
  std::string text;
  // The text goes straight from UTF-8 to UTF-16, so the language's code page plays no part here.
  if (m_pLanguage && m_pTextBlock && LookupUtf8(AnsiToUtf8(source), &text)) return Utf8ToWide(text);
  // A miss is logged only when there was a table to search; without a language or block the source
  // is returned silently.
  if (m_pLanguage && m_pTextBlock) LogMiss(source);
  return CodepageToWide(source, CP_ACP);
}

void LanguageTable::TranslateOneWindow(HWND window) {
  wchar_t buffer[kMaxWindowText + 1] = {};
  // The call cuts a longer text to 1022 characters, and the lookup then sees only that part.
  GetWindowTextW(window, buffer, kMaxWindowText + 1);
  if (!m_pLanguage || !m_pTextBlock) return;
  // The window's present text is the key. Once translated, it no longer holds the English source,
  // so a second pass after a language change would normally miss.
  const std::wstring source(buffer);
  std::string text;
  if (LookupUtf8(WideToUtf8(source), &text)) {
    SetWindowTextW(window, Utf8ToWide(text).c_str());
  } else {
    std::string ansi;
    // A text the ANSI code page cannot hold exactly is logged as UTF-8 instead.
    if (!WideToAnsiExact(source, &ansi)) ansi = WideToUtf8(source);
    LogMiss(ansi);
  }
}

void LanguageTable::TranslateWindow(HWND window) {
  TranslateOneWindow(window);
  // Walks the direct children in Z order; windows nested deeper need a call of their own.
  for (HWND child = GetTopWindow(window); child; child = GetWindow(child, GW_HWNDNEXT)) TranslateOneWindow(child);
}
