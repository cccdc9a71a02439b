// The palm leaves: the list file's groups and its bad lines, the leaf objects the scene hands over, the
// wave keys bound to them, the effect their materials get, the wind, and the far-to-near order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../device/FakeDeviceTest.h"
#include "Engine/Camera.h"
#include "Engine/Material.h"
#include "Engine/Noise.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"
#include "Vegetation/Leaves.h"
#include "Vegetation/LeavesSetup.h"
#include "VegetationTest.h"

#ifdef GetObject
#undef GetObject
#endif

using namespace VegetationTest;

namespace {

// Takes palm leaves from list lines to sorted drawing, on a fake device. The fixture fills a scene
// with named boxes; the tests then call ReadLeavesGroups() or LeavesManager::AddLeaves() directly,
// or run the whole chain through SetUpLeaves(), which also binds tuning keys and picks effects.
// Scene, manager and tuning control are shared by the steps of a test. A leaf object leaves the
// scene's name lookup while the manager holds it and returns when the manager is destroyed, so the
// manager has to go before the scene.
class LeavesTest : public FakeDeviceTest<> {
 protected:
  void SetUp() override {
    FakeDeviceTest::SetUp();
    scene.reset(new Scene(nullptr));
    // MyPalm_leaf01 contains a palm's name without starting with it, which tells a whole-name
    // match from a search inside the name. The long name gives a nested repeat such as (.*)* much
    // to backtrack over.
    for (const char* name : {"Palm_leaf01", "Palm_leaf02", "MyPalm_leaf01", "Rock01",
                             "Palm_leaf_with_a_rather_long_name_that_a_bad_pattern_would_choke_on"})
      Add(name, 1, 0);
  }
  void TearDown() override {
    // Destroying the manager hands its objects back to the scene, so the scene must still exist at
    // this point.
    manager.reset();
    scene.reset();
    FakeDeviceTest::TearDown();
  }
  // The scene owns the new object once it is added, so callers must not delete the returned
  // pointer. With meshes at 0 the object has no parts, which AddLeaves() refuses; x sets its
  // distance from a camera at the origin.
  GeomObject* Add(const std::string& name, int meshes, float x) {
    SA::GeomObjectBuilder builder(name);
    builder.SetMatrix(SA::Matrix4::Translation(x, 0, 0));
    for (int i = 0; i < meshes; ++i) builder.AddMesh(SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}));
    GeomObject* object = MakeObject(builder).release();
    scene->AddObject(object);
    return object;
  }
  static std::vector<std::string> Names(const LeavesGroup& group) {
    std::vector<std::string> names;
    for (GeomObject* object : group.m_Objects) names.push_back(object->GetName());
    return names;
  }

  std::unique_ptr<Scene> scene;
  std::unique_ptr<LeavesManager> manager;
  TuningControl tuning;
};

TEST_F(LeavesTest, TheListFilesGroups) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // Each group as its name followed by its objects.
    std::vector<std::vector<std::string>> groups;
    // The log has to begin with this text, and an empty string demands an empty log. Only the
    // beginning is compared, since the message for a malformed pattern goes on after its colon.
    const char* logged;
  };
  // These stand in the order SetUp() added them, because the groups are compared as ordered lists.
  const std::string palms[] = {"Palm_leaf01", "Palm_leaf02",
                               "Palm_leaf_with_a_rather_long_name_that_a_bad_pattern_would_choke_on"};
  const std::vector<std::string> allPalms(std::begin(palms), std::end(palms));
  // Flattens a group into one list with its name in front: group("Palm", {"Palm_leaf02"}) gives
  // {"Palm", "Palm_leaf02"}.
  auto group = [](const std::string& name, std::vector<std::string> objects) {
    objects.insert(objects.begin(), name);
    return objects;
  };
  // Line numbers in the messages count from 1. The unclosed "[Palm" also ends the group before it,
  // so Palm_leaf01 lands neither in Rocks nor in Palm2. The two-character lines "[x" and "[]" end
  // nothing, and the pattern after them still joins Palm.
  const Case cases[] = {
      {"the shipped file: a whole-name match, so not MyPalm_leaf01", {"[Palm]", "Palm_leaf.*"},
       {group("Palm", allPalms)}, ""},
      {"lines are trimmed", {"  [Palm] \t", "Palm_leaf0\\d  "}, {group("Palm", {"Palm_leaf01", "Palm_leaf02"})}, ""},
      {"a pattern before any header joins a group without a name", {"Rock01", "[Palm]", "Palm_leaf01"},
       {group("", {"Rock01"}), group("Palm", {"Palm_leaf01"})}, ""},
      {"a group without objects is dropped", {"[Empty]", "NoSuchObject", "[Palm]", "Palm_leaf02"},
       {group("Palm", {"Palm_leaf02"})}, ""},
      {"short lines beginning with [ are ignored", {"[Palm]", "[x", "[]", "Palm_leaf01"},
       {group("Palm", {"Palm_leaf01"})}, ""},
      {"a header without its ] is skipped with its patterns",
       {"[Rocks]", "Rock01", "[Palm", "Palm_leaf01", "[Palm2]", "Palm_leaf02"},
       {group("Rocks", {"Rock01"}), group("Palm2", {"Palm_leaf02"})},
       "Error: \"Leaves.txt\" line 3: the group header \"[Palm\" lacks its closing \"]\"; it and its patterns are "
       "skipped\n"},
      {"a malformed pattern is skipped, the next one read", {"[Palm]", "Palm_leaf(", "Palm_leaf02"},
       {group("Palm", {"Palm_leaf02"})}, "Error: \"Leaves.txt\" line 2: the object pattern \"Palm_leaf(\" is skipped: "},
      {"a pattern that would backtrack for ever ends", {"[Palm]", "(.*)*Z", "(Palm_leaf.*)*"},
       {group("Palm", allPalms)}, ""},
  };
  for (const Case& c : cases) {
    LogWatch log;
    const std::vector<LeavesGroup> groups = ReadLeavesGroups(c.lines, "Leaves.txt", *scene);
    // This has to stop the test on a mismatch, because the loop below indexes the expected groups
    // by the number of groups read.
    ASSERT_EQ(groups.size(), c.groups.size()) << c.what << "\n" << log.Text();
    for (size_t g = 0; g < groups.size(); ++g) {
      std::vector<std::string> seen = Names(groups[g]);
      seen.insert(seen.begin(), groups[g].m_strName);
      EXPECT_EQ(seen, c.groups[g]) << c.what;
    }
    if (*c.logged)
      EXPECT_EQ(log.Text().find(c.logged), 0u) << c.what << "\n" << log.Text();
    else
      EXPECT_EQ(log.Text(), "") << c.what;
  }
}

TEST_F(LeavesTest, AnEmptyOrMissingListFileIsLogged) {
  MountedMemoryStorage storage;
  storage.Put("EmptyLeaves.txt", "");
  storage.Put("SomeLeaves.txt", "[Palm]\r\nPalm_leaf.*\r\n");
  // A file that exists but is empty gives the same error as a missing one, and both give no lines.
  for (const char* name : {"EmptyLeaves.txt", "NoSuchLeaves.txt"}) {
    LogWatch log;
    EXPECT_TRUE(ReadListFileLines(name).empty()) << name;
    EXPECT_NE(log.Text().find(std::string("Error: Failed to open strings file name \"") + name + "\".\n"),
              std::string::npos)
        << name << ": " << log.Text();
  }
  LogWatch log;
  // The carriage returns are stripped, and the final line break adds no empty line.
  EXPECT_EQ(ReadListFileLines("SomeLeaves.txt"), (std::vector<std::string>{"[Palm]", "Palm_leaf.*"}));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(LeavesTest, TheSceneHandsItsLeafObjectsOver) {
  Add("Bare_leaf", 0, 0);
  manager.reset(new LeavesManager(scene.get()));
  struct Case {
    const char* name;
    bool made;
    const char* logged;
  };
  // A missing name logs one error. An object without meshes logs two, the one from initialising it
  // and then the one from adding it.
  const Case cases[] = {
      {"Palm_leaf01", true, ""},
      {"NoSuchLeaf", false, "Error while adding leaves. No object with name \"NoSuchLeaf\"\n"},
      {"Bare_leaf", false,
       "Error while initializing leaves. Leaves object contain 0 meshes. \n"
       "Error while adding leaves. Failed to init leaves based on object \"Bare_leaf\"\n"},
  };
  for (const Case& c : cases) {
    LogWatch log;
    Leaves* leaves = manager->AddLeaves(c.name);
    EXPECT_EQ(leaves != nullptr, c.made) << c.name;
    EXPECT_EQ(log.Text(), c.logged) << c.name;
    if (!leaves) continue;
    EXPECT_EQ(scene->GetGeomObject(c.name), nullptr) << "the scene no longer knows it by name";
    EXPECT_EQ(leaves->m_strName, c.name);
    EXPECT_TRUE(leaves->m_bInitialised && leaves->m_bPendingEnable && leaves->m_bUseMaterialEffect);
    EXPECT_EQ(leaves->m_nRenderOrder, 200000);
  }
  EXPECT_NE(scene->GetGeomObject("Bare_leaf"), nullptr) << "a failed leaf object stays in the scene";
  // Reset in mid-test rather than left to TearDown(), so that the scene can be asked for the
  // object afterwards.
  manager.reset();
  EXPECT_NE(scene->GetGeomObject("Palm_leaf01"), nullptr) << "handed back, so that the scene frees it";
}

TEST_F(LeavesTest, TheGroupsKeysReachItsLeavesAtOnceAndOnEveryChange) {
  // The header [Palm] supplies the middle part of each key. The text is loaded before
  // SetUpLeaves(), so the leaves must hold these values without any change being notified.
  ASSERT_TRUE(tuning.LoadFromText(
      "Leaves.Palm.WaveDirX.X -0.004\nLeaves.Palm.WaveDirX.W 0.048\nLeaves.Palm.WaveSpeed.X 0.6\n"
      "Leaves.Palm.WaveFrequency 0.1\nLeaves.Palm.Wind.ChangeFrequency 0.02\nLeaves.Palm.Wind.MaxScale 1\n"
      "Leaves.Palm.Wind.MinScale 0.3\nLeaves.Palm.LightingScaleBias.Y 0.7\n"));
  manager = SetUpLeaves(*scene, tuning, {"[Palm]", "Palm_leaf0\\d"});
  ASSERT_EQ(manager->m_Leaves.size(), 2u);
  Leaves& leaves = *manager->m_Leaves[0];
  // Only X and W are in the text; Y and Z come out as 0.
  EXPECT_EQ(leaves.m_WaveDirX, D3DXVECTOR4(-0.004f, 0, 0, 0.048f));
  EXPECT_FLOAT_EQ(leaves.m_WaveSpeed.x, 0.6f);
  EXPECT_FLOAT_EQ(leaves.m_LightingScaleBias.y, 0.7f);
  EXPECT_FLOAT_EQ(leaves.m_fWaveFrequency, 0.1f);
  EXPECT_FLOAT_EQ(leaves.m_fWindChangeFrequency, 0.02f);
  EXPECT_FLOAT_EQ(leaves.m_fWindMaxScale, 1);
  EXPECT_FLOAT_EQ(leaves.m_fWindMinScale, 0.3f);
  EXPECT_TRUE(tuning.Exists("Leaves.Palm.WaveDistortZ.W")) << "a key the text lacks is made, with 0";
  *tuning.GetValuePtr("Leaves.Palm.WaveSpeed.X") = 0.9f;
  // The line above stores the new value, and this call passes it to the handlers, which reach both
  // leaves of the group.
  tuning.NotifyChange("Leaves.Palm.WaveSpeed.X", 0.9f);
  EXPECT_FLOAT_EQ(leaves.m_WaveSpeed.x, 0.9f);
  EXPECT_FLOAT_EQ(manager->m_Leaves[1]->m_WaveSpeed.x, 0.9f);
}

TEST_F(LeavesTest, TheGroupsKeysGoWithTheManager) {
  const size_t before = tuning.GetHandlerCount();
  manager = SetUpLeaves(*scene, tuning, {"[Palm]", "Palm_leaf0\\d"});
  ASSERT_EQ(manager->m_Leaves.size(), 2u);
  EXPECT_GT(tuning.GetHandlerCount(), before);
  manager.reset();
  // An assertion that ends the test, because with handlers left over the notification below would
  // write into freed leaves.
  ASSERT_EQ(tuning.GetHandlerCount(), before) << "handlers into the freed leaves stay behind";
  *tuning.GetValuePtr("Leaves.Palm.WaveSpeed.X") = 0.9f;
  tuning.NotifyChange("Leaves.Palm.WaveSpeed.X", 0.9f);  // reaches nothing
}

TEST_F(LeavesTest, MaterialsWithAMixModeGetTheMixingLeavesEffect) {
  // Both pointers are fetched before SetUpLeaves(), after which the scene no longer finds these
  // objects by name.
  GeomObject* plain = scene->GetGeomObject("Palm_leaf01");
  GeomObject* mixed = scene->GetGeomObject("Palm_leaf02");
  ASSERT_TRUE(plain && mixed);
  // Each box has its own default material; one gets a mix mode in its metadata.
  std::unique_ptr<Material> mixing(new Material());
  // The mix mode must be in place before SetUpLeaves(), which chooses the effect from it.
  mixing->m_Metadata = nlohmann::json::parse(R"({"diffuseMixMode": "MULTIPLY"})");
  mixed->m_Parts[0]->SetMaterial(mixing.get());
  manager = SetUpLeaves(*scene, tuning, {"[Palm]", "Palm_leaf0\\d"});
  EXPECT_EQ(plain->m_Parts[0]->GetMaterial()->m_Effect.m_strEffectNamePattern, "Leaves");
  EXPECT_EQ(mixing->m_Effect.m_strEffectNamePattern, "Leaves_MatDiffMix");
  EXPECT_TRUE(mixing->IsDirty()) << "chosen again at its next update";
  // The object returns to the scene and outlives this test's local material, so the next line
  // detaches the material before it is freed.
  manager.reset();
  mixed->m_Parts[0]->SetMaterial(nullptr);
}

TEST_F(LeavesTest, TheWindFollowsNoiseBetweenItsScales) {
  Leaves leaves(nullptr);
  leaves.m_fWindMinScale = 0.3f;
  leaves.m_fWindMaxScale = 1;
  leaves.m_fWindChangeFrequency = 0;
  // With a change frequency of 0 the noise is sampled at the origin whatever the time, and its
  // value there is 0, which leaves the minimum scale.
  for (float t : {0.0f, 3.7f, 1000.0f}) EXPECT_FLOAT_EQ(leaves.WindScale(t), 0.3f) << "still air at c = 0";
  leaves.m_fWindChangeFrequency = 0.02f;
  for (float t : {10.0f, 33.3f, 77.0f}) {
    // Time moves the sample along the diagonal: t = 10 reads the noise at (0.2, 0.2, 0.2). The
    // factor 0.7 below is the maximum scale less the minimum, 1 - 0.3, so a noise of 0.5 would
    // give 0.65.
    const float n = Noise3D(0.02f * t, 0.02f * t, 0.02f * t);
    EXPECT_FLOAT_EQ(leaves.WindScale(t), 0.3f + n * 0.7f) << t;
  }
}

TEST_F(LeavesTest, TheFarthestLeavesAreDrawnFirst) {
  // Added as near, far, middle, so that neither this order nor its reverse is already the sorted
  // one.
  Add("Leaf_near", 1, 3);
  Add("Leaf_far", 1, 10);
  Add("Leaf_middle", 1, 7);
  manager.reset(new LeavesManager(scene.get()));
  for (const char* name : {"Leaf_near", "Leaf_far", "Leaf_middle"}) ASSERT_TRUE(manager->AddLeaves(name));
  std::vector<RenderQueueObjectPart*> parts;
  for (const std::unique_ptr<Leaves>& leaves : manager->m_Leaves) {
    leaves->UpdateSortKey();
    EXPECT_EQ(leaves->m_fSortKey, FLT_MAX) << "no current camera yet: the key keeps its start";
    // The manager keeps ownership; sorting these plain pointers leaves its own list untouched.
    parts.push_back(leaves.get());
  }
  // The scene's current camera, at the origin, comes with a scene file.
  SA::SceneBuilder file;
  file.AddCamera("Camera01");
  MountedMemoryStorage storage;
  storage.Put("Camera.SSS", file.Serialize());
  scene->ParseSceneFile("Camera.SSS");
  scene->LoadSceneFile("Camera.SSS", nullptr);
  ASSERT_NE(scene->GetDefaultCamera(), nullptr);
  for (RenderQueueObjectPart* part : parts) part->UpdateSortKey();
  // The key is the negated distance to the camera, so the boxes at 3, 10 and 7 get -3, -10 and -7,
  // and sorting upwards puts -10 first.
  EXPECT_FLOAT_EQ(parts[0]->m_fSortKey, -3);
  // Ascending keys: the farthest first.
  std::sort(parts.begin(), parts.end(), RenderQueue::ComparePartsByOrder);
  std::vector<std::string> order;
  // The cast back is valid because each pointer was taken from the manager's list of Leaves.
  for (RenderQueueObjectPart* part : parts) order.push_back(static_cast<Leaves*>(part)->m_strName);
  EXPECT_EQ(order, (std::vector<std::string>{"Leaf_far", "Leaf_middle", "Leaf_near"}));
}

}  // namespace
