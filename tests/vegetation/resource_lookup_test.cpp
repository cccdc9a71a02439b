// Every content file the show embeds opens through the program's resources by its name, also when the
// program's resource directory was joined from several scripts (the linker sorts the joined names by an
// order of its own, in which names with "_" come elsewhere than FindResource's search expects).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Storage.h"

namespace {

TEST(ResourceLookupTest, EveryEmbeddedNameOpens) {
  Storage::CResourceStorage resources;
  std::vector<std::string> names;
  ASSERT_TRUE(resources.FindFiles(".*", &names));
  ASSERT_GT(names.size(), 20u);
  int missedByTheSearch = 0;
  for (const std::string& name : names) {
    if (name == "111") continue;
    if (!FindResourceA(nullptr, name.c_str(), MAKEINTRESOURCEA(10))) ++missedByTheSearch;
    Storage::IStorageFile* file = resources.OpenFile(name);
    EXPECT_NE(file, nullptr) << name;
    if (file) resources.CloseFile(file);
  }
  // The names the content is looked up by, in any case.
  for (const char* name : {"GrassProjShadows.vsh", "GrassTuft01.png", "Grass_Surface01.jpg", "grass.vsh"}) {
    Storage::IStorageFile* file = resources.OpenFile(name);
    EXPECT_NE(file, nullptr) << name;
    if (file) resources.CloseFile(file);
  }
  EXPECT_EQ(resources.OpenFile("NoSuchFile.png"), nullptr);
  std::printf("names the system's search missed: %d of %u\n", missedByTheSearch, unsigned(names.size()));
}

}  // namespace
