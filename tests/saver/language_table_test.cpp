// The localisation table: the shipped document in every language, block and language selection, broken
// documents, window translation and the stored language tag.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Engine/Log.h"
#include "LanguageTable.h"
#include "LanguageTag.h"
#include "TextConversion.h"

namespace {

// Bytes of a UTF-8 text in a code page, as the table gives translations back.
std::string InCodepage(const std::string& utf8, unsigned codepage) { return Utf8ToCodepage(utf8, codepage); }

// Marks a place in the process-wide log. A test takes this length just before the call it watches
// and passes it to LogSince, so lines logged by earlier tests or by loading the table cannot
// satisfy or spoil the check.
size_t LogLength() { return g_Log.GetText().size(); }
std::string LogSince(size_t from) { return g_Log.GetText().substr(from); }

// GoogleTest builds a new fixture for each test, so a language or block selected in one test does
// not carry over to the next. A new table starts in English on the settings dialog's block, and
// tests that look up dialog texts without selecting a block rely on that.
class ShippedTable : public ::testing::Test {
 protected:
  ShippedTable() : table(11) {}
  LanguageTable table;
};

}  // namespace

// Checks both forms in which a translation comes back: Lookup gives bytes in the language's own
// code page, TranslateToWide gives UTF-16. "Отмена" is 12 bytes in the UTF-8 source but 6 in code
// page 1251, so the expected text has to be converted before it is compared with out.
TEST_F(ShippedTable, TranslatesIntoEachLanguageInItsCodePage) {
  struct Case {
    const char* tag;
    const char* source;
    const char* utf8;
    unsigned codepage;
  } cases[] = {
      {"en", "Cancel", "Cancel", 1252},
      {"ru", "Cancel", "Отмена", 1251},
      {"de", "Cancel", "Abbrechen", 1252},
      {"fr", "Off", "Désactivé", 1252},
      {"ru", "Error!", "Ошибка!", 1251},
      {"de", "High quality graphics", "Hohe Grafikqualität", 1252},
      {"fr", "%s %s Settings", "Paramètres de %s %s", 1252},
  };
  for (const Case& c : cases) {
    // Stops the test on failure, because a refused tag leaves the previous language selected and
    // the checks below would then compare against the wrong one.
    ASSERT_TRUE(table.SelectLanguage(c.tag)) << c.tag;
    EXPECT_EQ(table.GetCodepage(), c.codepage) << c.tag;
    std::string out;
    EXPECT_TRUE(table.Lookup(c.source, out)) << c.tag << " " << c.source;
    EXPECT_EQ(out, InCodepage(c.utf8, c.codepage)) << c.tag << " " << c.source;
    EXPECT_EQ(table.TranslateToWide(c.source), Utf8ToWide(c.utf8)) << c.tag << " " << c.source;
  }
}

// Walks each block in four languages and looks up each of its texts. A text added to a dialog or
// to the show has to be added to the matching list here as well, or a missing translation goes
// unnoticed.
TEST_F(ShippedTable, HasEveryTextOfBothProgramsInEveryLanguage) {
  // What the screensaver module's dialogs and messages pass to the table, and the show program's texts.
  const std::vector<std::string> dialogTexts = {
      "Quorvane 3D Screensaver 1.0 Settings", "%s %s Settings", "Monitor selection:", "Multi-monitor: %s master",
      "High quality graphics", "Antialiasing:", "Off", "Camera speed:", "1x", "70%", "50%",
      "Look Around (Screensaver)", "Follow Cursor (Live Wallpaper)", "Music:", "Sounds:", "Play my music",
      "Edit Playlist...", "Set as Animated Wallpaper at Windows startup", "Exit on mouse move", "Language:",
      "More screensavers at <a>www.kelvatry.example</a>", "OK", "Cancel", "Error!",
      "Error writing to the system registry. Please NOTE: You need to have sufficient administrative rights "
      "to run this program successfully.",
      "Can't start the screensaver! Error code: %u. Please try to restart your computer.",
      "The animated wallpaper could not be set to start with Windows: writing to the registry failed.",
      "The playlist could not be saved: writing to the registry failed.",
      "This file name contains characters that the playlist cannot store. Please rename the file:", "Playlist",
      "Add...", "Remove", "All supported files", "Playlist Files", ""};
  // "Error!" stands in both lists because a lookup searches just the current block, so each block
  // needs its own entry for it.
  const std::vector<std::string> showTexts = {
      "Can't find the resource file! Please reinstall screensaver.", "Error!", "- Help", "- Show FPS", "- Mute",
      "- Take a screenshot to My Pictures", "- Open settings", "- Start/stop video recording", "Start", "Stop",
      "Restart", "Enable sounds", "Enable music", "Settings...", "Run at Windows startup", "Exit",
      "Wallpaper has been stopped.", ""};
  struct Block {
    const char* tag;
    const std::vector<std::string>* texts;
  } blocks[] = {{"Screensaver Settings Dialog", &dialogTexts}, {"Screensaver", &showTexts}};
  for (const Block& block : blocks) {
    ASSERT_TRUE(table.SelectTextBlock(block.tag));
    for (const char* tag : {"ru", "en", "de", "fr"}) {
      ASSERT_TRUE(table.SelectLanguage(tag));
      for (const std::string& text : *block.texts) {
        std::string out;
        // EXPECT rather than ASSERT, so one run names all the missing translations instead of
        // stopping at the first.
        EXPECT_TRUE(table.Lookup(text, out)) << block.tag << " / " << tag << ": \"" << text << "\"";
        // A found entry could still hold the untranslated English, so outside English the result
        // must differ from the source. Texts of up to three characters, such as "Off", "1x", "70%"
        // and "OK", are exempt since they may rightly stay the same. Wrapping "en" in std::string
        // compares the characters; two plain char pointers would be compared by address.
        if (tag != std::string("en") && text.size() > 3) {
          EXPECT_NE(out, text) << tag << ": " << text;
        }
      }
    }
  }
}

// On a miss Lookup returns false but still fills out with the source text, so a caller can show
// the result either way.
TEST_F(ShippedTable, LeavesTheMissingMainFileMessageInEnglishAndLogsIt) {
  const std::string text = "Can't find the main file! Please reinstall screensaver.";
  for (const char* tag : {"ru", "de"}) {
    table.SelectLanguage(tag);
    // Taken anew for each language; otherwise the line logged for Russian would also satisfy the
    // check for German.
    size_t from = LogLength();
    std::string out;
    EXPECT_FALSE(table.Lookup(text, out));
    EXPECT_EQ(out, text);
    EXPECT_NE(LogSince(from).find("Can't translate string \"" + text + "\"\n"), std::string::npos);
  }
}

TEST_F(ShippedTable, TranslatesTheEmptyTextSilently) {
  table.SelectLanguage("fr");
  size_t from = LogLength();
  // Starts non-empty to show that Lookup overwrites it even when the translation is the empty
  // text.
  std::string out = "x";
  EXPECT_TRUE(table.Lookup("", out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(LogSince(from), "");
}

// Translate hands back its source on a miss, which is how the unchanged "- Help" and "Cancel" show
// that the text was not in the current block.
TEST_F(ShippedTable, SearchesOnlyTheCurrentBlockAndKeepsChoicesItLacks) {
  EXPECT_EQ(table.GetLanguageTag(), "en");
  ASSERT_TRUE(table.SelectLanguage("de"));
  EXPECT_EQ(table.Translate("- Help"), "- Help");  // the show's text, not in the dialog block
  EXPECT_FALSE(table.SelectTextBlock("No such block"));
  // A refused tag changes nothing: German is still selected below. It also survives the change of
  // block, since "- Hilfe" comes back without selecting the language again.
  EXPECT_FALSE(table.SelectLanguage("es"));
  EXPECT_EQ(table.GetLanguageTag(), "de");
  ASSERT_TRUE(table.SelectTextBlock("Screensaver"));
  EXPECT_EQ(table.Translate("- Help"), "- Hilfe");
  EXPECT_EQ(table.Translate("Cancel"), "Cancel");  // now the dialog's text is the one missing
}

// Reads the program's global table, so it holds only as long as no test run earlier in the same
// process changes that table's language or block.
TEST(ProgramLanguageTable, IsBuiltAtStartInEnglishOnTheDialogBlock) {
  EXPECT_EQ(g_LanguageTable.GetLoadError(), "");
  EXPECT_EQ(g_LanguageTable.GetLanguageTag(), "en");
  EXPECT_EQ(g_LanguageTable.Translate("Playlist"), "Playlist");
  // In English a hit and a miss on "Playlist" look the same. A second table built the same way and
  // switched to Russian shows that the text really is found in the block selected at start.
  LanguageTable russian(11);
  russian.SelectLanguage("ru");
  EXPECT_EQ(russian.Translate("Playlist"), InCodepage("Список воспроизведения", 1251));
}

// Each failed load must return false, leave an error text and clear the language tag. The "cut
// off" case has a complete Languages element and fails all the same, so a document is not accepted
// in part.
TEST(LanguageTableDocument, ReportsMissingAndBrokenDocumentsAsFailures) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"not XML", "this is not a document"},
      {"cut off", "<Root><Languages><Language Tag=\"en\" Codepage=\"1252\"/></Languages><TextBlock Tag=\"B\">"},
      {"no Root", "<Other><Languages><Language Tag=\"en\" Codepage=\"1252\"/></Languages></Other>"},
      {"no Languages", "<Root><TextBlock Tag=\"B\"/></Root>"},
      {"no Language", "<Root><Languages/><TextBlock Tag=\"B\"/></Root>"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    // The table holds the shipped document before the broken one is loaded. The empty tag below
    // therefore shows that a failed load drops the old content rather than keeping it in use.
    LanguageTable table(11);
    EXPECT_FALSE(table.LoadDocument(c.text)) << c.what;
    EXPECT_NE(table.GetLoadError(), "") << c.what;
    EXPECT_EQ(table.GetLanguageTag(), "") << c.what;
    size_t from = LogLength();
    EXPECT_EQ(table.Translate("Cancel"), "Cancel") << c.what;
    EXPECT_EQ(LogSince(from), "") << c.what;  // nothing to look in: no line per text
  }
  // A number with no document behind it does not make the constructor fail; the outcome has to be
  // read from GetLoadError. Load reports the same case through its result.
  LanguageTable missing(4711);
  EXPECT_NE(missing.GetLoadError().find("missing"), std::string::npos);
  EXPECT_FALSE(missing.Load(4712));
}

// The document begins with a UTF-8 byte order mark and has a raw "<" inside attribute values,
// which strict XML forbids, so replacing the parser with a strict one would break this test.
// Entities are decoded in keys too: the entry written with &quot; and &#xa; is found by a real
// quote and a real line feed. The single block needs no SelectTextBlock call.
TEST(LanguageTableDocument, AcceptsRawAngleBracketsAndDecodesEntities) {
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Root><Languages><Language Tag=\"en\" Codepage=\"1252\"/><Language Tag=\"de\" Codepage=\"1252\"/></Languages>"
      "<TextBlock Tag=\"B\">"
      "<Var Tag=\"Go to <a>site</a>\"><String Lang=\"de\" Text=\"Zur <a>Seite</a>\"/></Var>"
      "<Var Tag=\"Say &quot;hi&quot;&#xa;twice\"><String Lang=\"de\" Text=\"a\"/><String Lang=\"de\" Text=\"b\"/></Var>"
      "<Var Tag=\"English only\"><String Lang=\"en\" Text=\"English only\"/></Var>"
      "</TextBlock></Root>";
  LanguageTable table(11);
  ASSERT_TRUE(table.LoadDocument(text)) << table.GetLoadError();
  EXPECT_EQ(table.GetLanguageTag(), "en");  // the first language
  ASSERT_TRUE(table.SelectLanguage("de"));
  EXPECT_EQ(table.Translate("Go to <a>site</a>"), "Zur <a>Seite</a>");
  EXPECT_EQ(table.Translate("Say \"hi\"\ntwice"), "b");  // the later String of a language wins
  std::string out;
  EXPECT_FALSE(table.Lookup("English only", out));  // an entry without the language is a miss
}

// The language can be selected although its code page is unusable; the failure shows at lookup,
// which then returns false with the source text. "Abbrechen" is plain ASCII, so its bytes do not
// depend on which ANSI code page the empty attribute leads to.
TEST(LanguageTableDocument, FallsBackToTheEnglishTextForACodePageTheSystemLacks) {
  struct Case {
    const char* codepage;
    bool translated;
    const char* out;
  } cases[] = {
      {"1252", true, "Abbrechen"},
      {"99999", false, "Cancel"},  // no such code page
      {"1200", false, "Cancel"},   // UTF-16 is no code page of the conversion
      {"", true, "Abbrechen"},     // read as 0: the system's ANSI code page
  };
  for (const Case& c : cases) {
    LanguageTable table(11);
    ASSERT_TRUE(table.LoadDocument(std::string("<Root><Languages><Language Tag=\"de\" Codepage=\"") + c.codepage +
                                   "\"/></Languages><TextBlock Tag=\"B\"><Var Tag=\"Cancel\">"
                                   "<String Lang=\"de\" Text=\"Abbrechen\"/></Var></TextBlock></Root>"));
    // Taken after LoadDocument, so that only messages from the lookups count.
    const size_t from = LogLength();
    std::string out;
    EXPECT_EQ(table.Lookup("Cancel", out), c.translated) << c.codepage;
    EXPECT_EQ(out, c.out) << c.codepage;
    EXPECT_EQ(table.Translate("Cancel"), c.out) << c.codepage;
    // Compares two truth values: the log must mention the code page when the conversion failed and
    // must not when it worked.
    EXPECT_EQ(LogSince(from).find("code page") != std::string::npos, !c.translated) << c.codepage << LogSince(from);
  }
}

TEST(LanguageTableWindows, TranslatesAWindowAndItsDirectChildrenOnly) {
  // The window below holds 1100 characters while this key has 1022. They match only if the
  // window's text is cut to exactly 1022 characters before the lookup, so this length has to
  // follow any change to that limit.
  const std::string longSource(1022, 'x');
  const std::string text =
      "<Root><Languages><Language Tag=\"ru\" Codepage=\"1251\"/></Languages><TextBlock Tag=\"B\">"
      "<Var Tag=\"Parent\"><String Lang=\"ru\" Text=\"Родитель\"/></Var>"
      "<Var Tag=\"Child\"><String Lang=\"ru\" Text=\"Дитя\"/></Var>"
      "<Var Tag=\"" + longSource + "\"><String Lang=\"ru\" Text=\"Длинный\"/></Var>"
      "</TextBlock></Root>";
  LanguageTable table(11);
  ASSERT_TRUE(table.LoadDocument(text));
  HWND parent = CreateWindowExW(0, L"STATIC", L"Parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND child = CreateWindowExW(0, L"STATIC", L"Child", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  HWND longChild = CreateWindowExW(0, L"STATIC", Utf8ToWide(std::string(1100, 'x')).c_str(), WS_CHILD, 0, 0, 10, 10,
                                   parent, nullptr, nullptr, nullptr);
  // Carries the same text as its parent, for which a translation exists, so finding it unchanged
  // shows that the grandchild was not visited rather than that its text was missing.
  HWND grandchild = CreateWindowExW(0, L"STATIC", L"Child", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
  table.TranslateWindow(parent);
  // Reads UTF-16 so the Cyrillic text survives whatever the system's ANSI code page is. The buffer
  // is larger than the 1100-character text, so a window left untranslated would be seen whole.
  auto textOf = [](HWND w) {
    wchar_t buffer[2048] = {};
    GetWindowTextW(w, buffer, 2048);
    return WideToUtf8(buffer);
  };
  EXPECT_EQ(textOf(parent), "Родитель");
  EXPECT_EQ(textOf(child), "Дитя");
  EXPECT_EQ(textOf(longChild), "Длинный");  // looked up by its first 1022 characters
  EXPECT_EQ(textOf(grandchild), "Child");
  // Destroying the parent destroys its child windows as well.
  DestroyWindow(parent);
}

// The stored text must match in full: a trailing space, capitals, a missing space after the colon,
// a bare tag or an unlisted language all give "en".
TEST(LanguageTag, IsTakenFromTheExactStoredText) {
  struct Case {
    const char* stored;
    const char* tag;
  } cases[] = {
      {"3: de", "de"}, {"3: fr", "fr"}, {"3: ru", "ru"}, {"3: en", "en"}, {"3: de ", "en"},
      {"3: DE", "en"}, {"3:de", "en"}, {"de", "en"}, {"", "en"}, {"3: es", "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageTagFromStoredText(c.stored), c.tag) << "\"" << c.stored << "\"";
}

// Assumes the process runs with ANSI code page 1252, where é is the single byte E9. A refusal
// leaves out untouched, which "kept" shows after two failed calls. In the literals the dot also
// ends the hex escape; a letter from a to f in its place would be read as part of the character's
// number.
TEST(TextConversion, RefusesNamesTheAnsiCodePageCannotExpress) {
  std::string out = "kept";
  EXPECT_FALSE(WideToAnsiExact(L"\x4E2D.ogg", &out));  // a CJK character: "?" in code page 1252
  EXPECT_FALSE(WideToAnsiExact(L"\x0100.ogg", &out));  // best fit would give "A"
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(WideToAnsiExact(L"caf\x00E9.ogg", &out));
  EXPECT_EQ(out, "caf\xE9.ogg");
}
