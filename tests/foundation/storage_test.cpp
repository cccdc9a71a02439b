// The virtual file system: resources embedded in this test program, disk folders, their order in a
// meta storage, patterns, refused names and reads past the end.
#include <gtest/gtest.h>

#include <direct.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Storage.h"

namespace {

using Storage::CDiskStorage;
using Storage::CMetaStorage;
using Storage::CResourceStorage;
using Storage::IStorageFile;

// Binary mode keeps "\n" as one byte, so sizes and texts compare exactly. A failed ASSERT_NE
// leaves just this helper; the calling test goes on.
void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

std::string ReadAll(Storage::IStorage& storage, const std::string& name) {
  std::string data;
  if (!Storage::ReadWholeFile(&storage, name, &data)) return "<missing>";
  return data;
}

// A disk folder in the test's working folder with the given files.
std::string MakeFolder(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
  // The folder may remain from an earlier run: _mkdir then fails, which is ignored, and the listed
  // files are overwritten, while others in it stay.
  _mkdir(name.c_str());
  for (const auto& f : files) WriteFile(name + "\\" + f.first, f.second);
  return name;
}

std::string LogSince(size_t mark) { return g_Log.GetText().substr(mark); }

TEST(ResourceStorage, OpensEmbeddedFilesByNameIgnoringCase) {
  CResourceStorage resources;
  EXPECT_EQ(ReadAll(resources, "WATER.XML"), "<water level=\"0\"/>\n");
  EXPECT_EQ(ReadAll(resources, "water.xml"), "<water level=\"0\"/>\n");
  EXPECT_EQ(ReadAll(resources, "missing.xml"), "<missing>");
}

// A pattern has to cover the whole name, case aside: "water" leaves ".XML" over and finds nothing,
// while "water.xml" fits WATER.XML.
TEST(ResourceStorage, FindFilesMatchesWholeNames) {
  CResourceStorage resources;
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  } cases[] = {
      {".*\\.xml", {"WATER.XML"}},
      {"water", {}},
      {"water.xml", {"WATER.XML"}},
      {"(shared|data)\\..*", {"SHARED.TXT", "DATA.BIN"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    bool any = resources.FindFiles(c.pattern, &found);
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.pattern;
    EXPECT_EQ(any, !expected.empty()) << c.pattern;
    EXPECT_EQ(resources.FindFiles(c.pattern, nullptr), !expected.empty()) << c.pattern;
  }
}

TEST(ResourceStorage, ReadsStayInsideTheResource) {
  CResourceStorage resources;
  IStorageFile* f = resources.OpenFile("DATA.BIN");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->GetSize(), 16);
  unsigned char buf[32] = {};
  f->Seek(10);
  // The bytes checked here equal their offsets, so index 5 from position 10 gives 15. A request
  // for 6 ends at 10 + 6 = 16, exactly the size, and is allowed; 7 would reach 17.
  EXPECT_EQ(static_cast<const unsigned char*>(f->GetData(6))[5], 15);
  size_t mark = g_Log.GetText().size();
  EXPECT_EQ(f->Read(buf, 7), 0);  // one byte too many: refused, nothing copied, position kept
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(f->Tell(), 10);
  EXPECT_EQ(f->GetData(7), nullptr);
  EXPECT_NE(LogSince(mark).find("resource \"DATA.BIN\" has 16 bytes"), std::string::npos) << LogSince(mark);
  // Read returns 1 for success, not a byte count: six bytes are copied here.
  EXPECT_EQ(f->Read(buf, 6), 1);
  EXPECT_EQ(buf[0], 10);
  EXPECT_EQ(f->Tell(), 16);
  f->Seek(40);
  EXPECT_EQ(f->Read(buf, 1), 0);
  f->Seek(0);
  // A negative size has to be refused on its own account, since 0 + -1 lies below 16 and would
  // pass a check against the end.
  EXPECT_EQ(f->Read(buf, -1), 0);
  resources.CloseFile(f);
}

TEST(DiskStorage, ReadsFilesBelowItsRoot) {
  CDiskStorage disk;
  disk.SetRoot(MakeFolder("plain", {{"a.txt", "alpha"}}));
  EXPECT_EQ(disk.GetRoot(), "plain\\");
  EXPECT_EQ(ReadAll(disk, "a.txt"), "alpha");
  IStorageFile* f = disk.OpenFile("a.txt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetSize(), 5);
  f->Seek(1);
  // GetData does not move the position: a Read afterwards gives the same bytes.
  EXPECT_EQ(std::string(static_cast<const char*>(f->GetData(3)), 3), "lph");
  char buf[4] = {};
  EXPECT_EQ(f->Read(buf, 3), 1);
  EXPECT_EQ(std::string(buf, 3), "lph");
  EXPECT_EQ(f->GetData(10), nullptr);  // past the end of the file
  // The position is now 4 of 5, so one byte is left. A request for three fails as a whole instead
  // of reporting a short read.
  EXPECT_EQ(f->Read(buf, 3), 0);
  disk.CloseFile(f);
  EXPECT_GT(disk.GetFileTime("a.txt"), 1500000000);
  EXPECT_EQ(disk.GetFileTime("missing.txt"), 0);
}

TEST(DiskStorage, RefusesNamesThatLeaveTheFolder) {
  // The file outside really exists, so a null result comes from refusing the name; the log check
  // below tells a refusal from a file that is merely absent.
  MakeFolder("outside", {{"secret.txt", "secret"}});
  CDiskStorage disk;
  disk.SetRoot(MakeFolder("jail", {{"in.txt", "in"}, {"a..b.txt", "dots"}}));
  _mkdir("jail\\sub");
  WriteFile("jail\\sub\\deep.txt", "deep");
  const char* refused[] = {"..\\outside\\secret.txt", "sub\\..\\..\\outside\\secret.txt", "../outside/secret.txt",
                           "C:\\windows\\win.ini", "\\windows\\win.ini", "/etc/passwd", "in.txt:stream", "", ".."};
  for (const char* name : refused) {
    size_t mark = g_Log.GetText().size();
    EXPECT_EQ(disk.OpenFile(name), nullptr) << name;
    EXPECT_NE(LogSince(mark).find("refused to open"), std::string::npos) << name;
  }
  // ".." is refused as a whole part of a path, not inside a name such as "a..b.txt". Both kinds of
  // slash separate the parts.
  EXPECT_EQ(ReadAll(disk, "a..b.txt"), "dots");
  EXPECT_EQ(ReadAll(disk, "sub\\deep.txt"), "deep");
  EXPECT_EQ(ReadAll(disk, "sub/deep.txt"), "deep");
}

TEST(DiskStorage, FindFilesListsTheFolder) {
  CDiskStorage disk;
  disk.SetRoot(MakeFolder("listing", {{"one.xml", "1"}, {"two.XML", "2"}, {"three.txt", "3"}}));
  std::vector<std::string> found;
  EXPECT_TRUE(disk.FindFiles(".*\\.xml", &found));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"one.xml", "two.XML"}));
  // FindFiles appends to the list, so the results of the last call must go first.
  found.clear();
  EXPECT_TRUE(disk.FindFiles("nothing.*", &found));  // the folder exists: true, nothing appended
  EXPECT_TRUE(found.empty());
  CDiskStorage missing;
  missing.SetRoot("no such folder");
  // The result means something else than for resources: a disk storage answers whether its folder
  // exists, a resource storage whether a name matched.
  EXPECT_FALSE(missing.FindFiles(".*", &found));
}

TEST(MetaStorage, AskesStoragesInOrder) {
  CResourceStorage resources;
  // The storages are declared before meta, which is given their addresses, so they are destroyed
  // after it.
  CDiskStorage front, back;
  front.SetRoot(MakeFolder("front", {{"shared.txt", "from the front folder"}}));
  back.SetRoot(MakeFolder("back", {{"shared.txt", "from the back folder"}, {"only-back.txt", "back only"}}));
  CMetaStorage meta;
  meta.AddStorage(&resources, false);
  EXPECT_EQ(ReadAll(meta, "shared.txt"), "from resources");
  meta.AddStorage(&back, false);  // asked only for names nobody before it has
  EXPECT_EQ(ReadAll(meta, "shared.txt"), "from resources");
  EXPECT_EQ(ReadAll(meta, "only-back.txt"), "back only");
  // Passing true puts the storage ahead of those already added, false behind them.
  meta.AddStorage(&front, true);  // hides the resource of the same name
  EXPECT_EQ(ReadAll(meta, "shared.txt"), "from the front folder");
  EXPECT_GT(meta.GetFileTime("only-back.txt"), 0);
  EXPECT_EQ(meta.GetFileTime("water.xml"), 0);  // resources have no time

  std::vector<std::string> found;
  EXPECT_TRUE(meta.FindFiles("shared\\.txt", &found));
  // Opening takes the first storage that has the name, but a search merges all three: SHARED.TXT
  // and two files called shared.txt, duplicates included.
  EXPECT_EQ(found.size(), 3u);  // every storage contributes its match
}

TEST(MetaStorage, ClosesOnlyFilesItOpened) {
  CResourceStorage resources;
  CMetaStorage meta;
  meta.AddStorage(&resources, false);
  IStorageFile* mine = meta.OpenFile("water.xml");
  ASSERT_NE(mine, nullptr);
  IStorageFile* foreign = resources.OpenFile("water.xml");
  meta.CloseFile(foreign);  // unknown to the meta storage: left alone
  // Still 19 bytes, the length of the XML line with its newline: the meta storage did not close a
  // file it had not opened.
  EXPECT_EQ(foreign->GetSize(), 19);
  resources.CloseFile(foreign);
  meta.CloseFile(mine);
  // The file was closed just above, so the call must recognise the pointer as unknown without
  // following it.
  meta.CloseFile(mine);  // already forgotten: nothing happens
}

TEST(MainStorage, StartsWithTheProgramResources) {
  Storage::CMainStorage* main = Storage::GetMainStorage();
  // Both calls return the same object, so a storage added to it elsewhere in the program would
  // show up in this test too.
  ASSERT_EQ(main, Storage::GetMainStorage());
  EXPECT_EQ(ReadAll(*main, "Water.Xml"), "<water level=\"0\"/>\n");
  std::vector<std::string> found;
  EXPECT_TRUE(main->FindFiles(".*\\.bin", &found));
  EXPECT_EQ(found, std::vector<std::string>{"DATA.BIN"});
}

}  // namespace
