// The localisation table: texts looked up by their English source in the current text block and given
// back in the current language, from the localisation document among the program's resources.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

class LanguageTable {
 public:
  // Loads the document of RT_RCDATA resource `resourceId` and selects English.
  explicit LanguageTable(int resourceId);
  ~LanguageTable();
  LanguageTable(const LanguageTable&) = delete;
  LanguageTable& operator=(const LanguageTable&) = delete;

  // Reads and indexes the document of the resource; the first language and the first block become
  // current. False when the resource is missing or empty, the document does not parse, or it lacks its
  // "Root", "Languages" or first "Language" element (GetLoadError tells which); the table is empty then.
  bool Load(int resourceId);
  // The same from the document's text.
  bool LoadDocument(const std::string& text);
  // Why the last load failed; empty after a successful one.
  const std::string& GetLoadError() const { return m_strLoadError; }

  // Makes the language (text block) with exactly this tag current; false, and the current one stays,
  // when there is none.
  bool SelectLanguage(const std::string& tag);
  bool SetLanguage(const std::string& tag) { return SelectLanguage(tag); }  // the show program's name for it
  bool SelectTextBlock(const std::string& tag);

  // The current language's tag (empty without one) and its Windows code page.
  std::string GetLanguageTag() const;
  unsigned GetCodepage() const;

  // The translation of an ANSI source text in the current language's code page: true when the current
  // block has an entry with a text for the current language; otherwise false, `out` is the source, and
  // the miss is logged ("Can't translate string ..."). A language whose code page the system cannot
  // convert to gives false and the source too, with a log line.
  bool Lookup(const std::string& source, std::string& out);
  // The translation, or the source unchanged.
  std::string Translate(const std::string& source);
  // The translation as UTF-16, for windows and message boxes: they show it whatever the system's ANSI
  // code page, where the code-page text would only read right on a system of the language's own.
  std::wstring TranslateToWide(const std::string& source);
  // Translates the text of the window and of each of its direct child windows in place.
  void TranslateWindow(HWND window);

 private:
  bool Fail(const std::string& why);
  // The UTF-8 translation of a UTF-8 source text in the current block and language.
  bool LookupUtf8(const std::string& source, std::string* text) const;
  void LogMiss(const std::string& ansiSource) const;
  void TranslateOneWindow(HWND window);

  std::vector<std::unique_ptr<TiXmlDocument>> m_Documents;
  std::vector<TiXmlElement*> m_Languages;
  std::vector<TiXmlElement*> m_TextBlocks;
  TiXmlElement* m_pLanguage = nullptr;
  TiXmlElement* m_pTextBlock = nullptr;
  std::string m_strLoadError;
};

// The program's own table, built at static initialisation from the document the program embeds (the
// build's qv_embed_language_table chooses the resource id: 11 in quorsaver, 111 in quorshow).
extern LanguageTable g_LanguageTable;
