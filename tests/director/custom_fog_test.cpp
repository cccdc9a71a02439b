// The custom fog file's line rules: sections, comments, trimmed patterns over the scene's geometry objects,
// and the lines logged and skipped.
#include <gtest/gtest.h>

#include <algorithm>

#include "Director/CustomFog.h"
#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"

namespace {

std::vector<std::string> Names(const CustomFogSection& section) {
  std::vector<std::string> names;
  for (GeomObject* object : section.objects) names.push_back(object->GetName());
  std::sort(names.begin(), names.end());
  return names;
}

class CustomFogTest : public ::testing::Test {
 protected:
  CustomFogTest() : scene(nullptr) {
    for (const char* name : {"under_rock", "under_sand", "Palm01_01", "Water01"}) scene.AddObject(new GeomObject(name));
    scene.AddObject(new Camera("under_camera"));  // not geometry: never fogged as an object
  }
  std::string Read(const std::vector<std::string>& lines) {
    const size_t mark = g_Log.GetText().size();
    ReadCustomFogSections(lines, "custom_fog.txt", scene, sections);
    return g_Log.GetText().substr(mark);
  }
  Scene scene;
  std::deque<CustomFogSection> sections;
};

TEST_F(CustomFogTest, ShippedFileMakesTheUnderwaterSection) {
  EXPECT_EQ(Read({"[Underwater]", "under_.*", ""}), "");
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, "Underwater");
  EXPECT_EQ(Names(sections[0]), (std::vector<std::string>{"under_rock", "under_sand"}));
}

TEST_F(CustomFogTest, LineRulesAndSkippedLines) {
  const std::string log = Read({
      "stray_.*",           // 1: before any section
      "  # a comment",      // 2
      "[]",                 // 3: no name
      " \t[Surface] ",      // 4: trimmed header
      "[P]alm01_01",        // 5: begins with "[" but is no header: a pattern of the open section
      "   Water0\\d   ",    // 6: trimmed pattern
      "(under_",            // 7: malformed
      "under_(?=r).*",      // 8: look-around, refused
      "(.*)*Z",             // 9: would backtrack for ever in std::regex; here it just matches nothing
      "[Surface]",          // 10: a second section of the same name
      "under_r.*",          // 11
  });
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "Surface");
  EXPECT_EQ(Names(sections[0]), (std::vector<std::string>{"Palm01_01", "Water01"}));
  EXPECT_EQ(sections[1].name, "Surface");
  EXPECT_EQ(Names(sections[1]), (std::vector<std::string>{"under_rock"}));

  for (const char* expected : {"\"custom_fog.txt\" line 1: \"stray_.*\" comes before any section",
                               "\"custom_fog.txt\" line 3: a section without a name",
                               "\"custom_fog.txt\" line 7: the object pattern \"(under_\" is skipped",
                               "\"custom_fog.txt\" line 8: the object pattern \"under_(?=r).*\" is skipped"})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  EXPECT_EQ(log.find("line 2"), std::string::npos);
  EXPECT_EQ(log.find("line 9"), std::string::npos);
}

TEST_F(CustomFogTest, SectionsNeverMoveOnceMade) {
  Read({"[A]", "under_.*"});
  const CustomFogSection* first = &sections[0];
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) lines.push_back("[S" + std::to_string(i) + "]");
  Read(lines);
  EXPECT_EQ(&sections[0], first);
  EXPECT_EQ(sections.size(), 101u);
}

}  // namespace
