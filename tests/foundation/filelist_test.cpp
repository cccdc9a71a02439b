// Lines of storage files, lists of existing files (playlists, ".m3u" files) and the small text helpers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/CpuSpeed.h"
#include "Engine/FileList.h"
#include "Engine/Log.h"
#include "Engine/TextUtils.h"

namespace {

// Checks how text turns into lists of lines and of existing paths, and back into text, along with
// the digit, formatting and CPU speed helpers. The list tests first create real files below the
// current folder, because entries whose path does not exist are dropped, and then compare the
// parsed result with the expected paths. Files are written in binary mode, so line ends and byte
// order marks reach the parser exactly as spelled here. The strings test creates none of its input
// files and expects to find Lines.txt in place.
void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  // A fatal assertion leaves just this helper; the calling test runs on and then fails at its
  // comparisons.
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string CurrentFolder() {
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, cwd);
  return cwd;
}

TEST(StringsFile, SplitsAtEveryLineEndCharacterKeepingEmptyPieces) {
  EXPECT_EQ(LoadStringsFile("Lines.txt"), (std::vector<std::string>{"first", "", "second", "third", "", ""}));
  size_t mark = g_Log.GetText().size();
  // The old entry shows that a failed load empties the list, whereas ParseFileList appends to it.
  std::vector<std::string> out{"stale"};
  EXPECT_FALSE(LoadStringsFile("Missing.txt", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(LoadStringsFile("EMPTY.TXT").empty());
  std::string log = g_Log.GetText().substr(mark);
  EXPECT_NE(log.find("Error: Failed to open strings file name \"Missing.txt\".\n"), std::string::npos);
  // A load of EMPTY.TXT logs the same message as one of a missing file.
  EXPECT_NE(log.find("Error: Failed to open strings file name \"EMPTY.TXT\".\n"), std::string::npos);
}

TEST(FileList, KeepsExistingPathsAndAcceptsBothLineEnds) {
  CreateDirectoryA("music", nullptr);
  WriteFile("music\\a.ogg", "a");
  WriteFile("music\\b c.mp3", "b");
  CreateDirectoryA("music\\folder", nullptr);
  // The trailing backslash belongs to the folder argument. In the case that uses it, the relative
  // entry gets the folder in front, while the entry that is already a full path stays unchanged.
  const std::string here = CurrentFolder() + "\\";
  struct Case {
    std::string folder, text;
    std::vector<std::string> expected;
  } cases[] = {
      {"", "#comment\n\nmusic\\a.ogg\n", {"music\\a.ogg"}},
      {"", "music\\a.ogg\r\nmusic\\b c.mp3\r\n", {"music\\a.ogg", "music\\b c.mp3"}},
      {"", "music\\missing.ogg\nmusic\\folder\n\n\n#music\\a.ogg", {"music\\folder"}},
      {here, "music\\a.ogg\n" + here + "music\\b c.mp3\n", {here + "music\\a.ogg", here + "music\\b c.mp3"}},
      {"", "", {}},
      {"", "\r\n\r\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out;
    // ReadFileList returns whether the list has entries. Existence is the test for keeping one, so
    // "music\folder" stays although it is a directory.
    EXPECT_EQ(ReadFileList(c.folder, c.text, out), !c.expected.empty()) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
    std::vector<std::string> parsed;
    ParseFileList(parsed, c.text, c.folder);
    EXPECT_EQ(parsed, c.expected) << c.text;
  }
  // Entries are appended to what the list already holds.
  std::vector<std::string> out{"kept"};
  // Nothing is added from this text, yet the result is true while the list still holds its earlier
  // entry.
  EXPECT_TRUE(ParseFileList(out, "nothing here\n", ""));
  EXPECT_EQ(out, std::vector<std::string>{"kept"});
}

TEST(FileList, LoadsListFilesRelativeToTheirFolder) {
  CreateDirectoryA("lists", nullptr);
  WriteFile("lists\\one.ogg", "1");
  WriteFile("lists\\two.ogg", "2");
  const std::string lists = CurrentFolder() + "\\lists\\";
  WriteFile("lists\\crlf.m3u", "#EXTM3U\r\none.ogg\r\nmissing.ogg\r\n\r\ntwo.ogg");
  WriteFile("lists\\lf.m3u", "#EXTM3U\none.ogg\ntwo.ogg\n");
  // The line of 2100 characters names no existing file and has to be dropped whole, with two.ogg
  // after it still found.
  WriteFile("lists\\long.m3u", "one.ogg\n" + std::string(2100, 'z') + "\ntwo.ogg\n");
  WriteFile("lists\\none.m3u", "#only a comment\nmissing.ogg\n");
  WriteFile("lists\\bom.m3u", "\xEF\xBB\xBFone.ogg\r\ntwo.ogg");
  WriteFile("lists\\caf\xE9.ogg", "3");
  // The literal is split after the mark because a hex escape takes in all hex digits that follow,
  // and "caf" consists of them. The bytes C3 A9 are the UTF-8 form of U+00E9, expected back as the
  // single ANSI byte E9 used in the file name above.
  WriteFile("lists\\utf8.m3u", "\xEF\xBB\xBF" "caf\xC3\xA9.ogg\n\xE4\xB8\xAD.ogg\ntwo.ogg\n");

  struct Case {
    const char* path;
    bool result;
    std::vector<std::string> expected;
  } cases[] = {
      {"crlf.m3u", true, {lists + "one.ogg", lists + "two.ogg"}},
      {"lf.m3u", true, {lists + "one.ogg", lists + "two.ogg"}},
      {"long.m3u", true, {lists + "one.ogg", lists + "two.ogg"}},  // a long line does not end the list
      {"bom.m3u", true, {lists + "one.ogg", lists + "two.ogg"}},   // the mark is not part of the first name
      {"utf8.m3u", true, {lists + "caf\xE9.ogg", lists + "two.ogg"}},  // U+4E2D has no ANSI form: left out
      {"none.m3u", false, {}},
      {"absent.m3u", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out;
    // The result is false both for a list file that does not exist and for one with no entry left.
    EXPECT_EQ(LoadFileList(out, lists + c.path), c.result) << c.path;
    EXPECT_EQ(out, c.expected) << c.path;
  }
}

TEST(FileList, JoinsEntriesEachWithALineFeed) {
  EXPECT_EQ(JoinFileList({}), "");
  EXPECT_EQ(JoinFileList({"C:\\a.mp3"}), "C:\\a.mp3\n");
  EXPECT_EQ(JoinFileList({"C:\\a.mp3", "D:\\b c.ogg"}), "C:\\a.mp3\nD:\\b c.ogg\n");
  std::vector<std::string> back;
  // The file must exist or the parser would drop both entries; a duplicate survives the round
  // trip.
  WriteFile("joined.ogg", "j");
  ParseFileList(back, JoinFileList({"joined.ogg", "joined.ogg"}), "");
  EXPECT_EQ(back, (std::vector<std::string>{"joined.ogg", "joined.ogg"}));
}

TEST(TextUtils, FormatsAndTestsDigits) {
  EXPECT_EQ(FormatString("Can't start the screensaver! Error code: %u.", 5u), "Can't start the screensaver! Error code: 5.");
  EXPECT_EQ(FormatString("%s", ""), "");
  // Longer results are cut to 4090 characters.
  EXPECT_EQ(FormatString("%s", std::string(5000, 'a').c_str()).size(), 4090u);

  struct Case {
    const char* text;
    bool digits;
  } cases[] = {{"", false}, {"0123", true}, {"12a", false}, {"7", true}, {"-1", false}, {" 1", false}};
  // An empty text does not count as digits, nor does one with a sign or a space.
  for (const Case& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.digits) << c.text;
}

TEST(CpuSpeed, MeasuresAPlausibleRate) {
  CCpuSpeed speed;
  EXPECT_GT(speed.GetSpeed(), 50);
  EXPECT_LT(speed.GetSpeed(), 100000);
}

}  // namespace
