// The scene container: files written by the authoring library loaded in order with hooks and progress,
// names, parents, ambient and exclusions, the texture folder, bad records and the static-object pass.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Material.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "SceneAuthoring/Images.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "Scene.pb.h"
#include "TestDevice.h"

#ifdef GetObject
#undef GetObject
#endif

using namespace SceneAuthoring;

namespace {

// Writes small scene files with the authoring builder, loads them into a Scene on a test device
// and checks the resulting objects, their links and the log text. The storage over the working
// folder is added once for the suite, while each test gets its own device and scene. Parsing ahead
// is optional: one test calls ParseSceneFile first, the others go straight to LoadSceneFile. The
// progress handler only records its calls, so that their order and count can be compared
// afterwards.
class Progress : public Scene::CLoadingProgressHandler {
 public:
  void OnProgress(int index, int total) override { calls.push_back({index, total}); }
  std::vector<std::pair<int, int>> calls;
};

class SceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because the main storage goes on using the object after this function returns. With
    // the root at the working folder, a file written by Write is found again under the same name.
    static Storage::CDiskStorage work;
    work.SetRoot(".");
    Storage::GetMainStorage()->AddStorage(&work, false);
  }
  // A failed ASSERT here returns before scene_ is made, and googletest then skips the test body,
  // so the tests can use scene_ without checking it.
  void SetUp() override {
    ASSERT_NE(device_.Get(), nullptr);
    DeviceStateCache::Instance()->ResetToDefaults(device_.Get());
    scene_ = std::make_unique<Scene>(device_.Get());
  }
  // The scene goes first, while its device still exists. The state cache outlives the fixture, so
  // its device pointer is cleared before device_ is destroyed.
  void TearDown() override {
    scene_.reset();
    DeviceStateCache::Instance()->m_pDevice = nullptr;
  }
  static void Write(const SceneBuilder& builder, const std::string& path) { ASSERT_TRUE(builder.WriteFile(path)); }

  TestDevice device_;
  std::unique_ptr<Scene> scene_;
};

TEST_F(SceneTest, LoadOrderHooksAndProgress) {
  SceneBuilder b;
  b.AddTextureImage("Dot.tga", MakeSolidTgaImage(2, 2, 0xFFFFFFFF));
  b.AddMaterial("M1");
  b.AddMaterial("M2");
  b.AddGeomObject("G1").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}).SetMaterial("M1"));
  b.AddGeomObject("G2").SetParent("G1");
  b.AddLight("L1", LightType::Point);
  b.AddCamera("C1");
  Write(b, "Order.SSS");

  EXPECT_EQ(scene_->ParseSceneFile("Order.SSS"), 7);
  std::vector<std::string> hooks;
  scene_->SetObjectLoadHook(".*", [&](int v) { hooks.push_back(std::to_string(v)); });
  // G1 and G2 match both patterns, so each gives 1, g1, 0, g0; the other objects match .* only and
  // give 1, 0. Two materials, a light and a camera make 8 entries and the two geometry objects the
  // other 8. The texture image calls no hook, though it is one of the 7 items counted.
  scene_->SetObjectLoadHook("G.", [&](int v) { hooks.push_back("g" + std::to_string(v)); });
  Progress progress;
  scene_->LoadSceneFile("Order.SSS", &progress);

  // Materials, then lights, geometry and cameras, each wrapped by its hooks (patterns in text order).
  const std::vector<std::string> expected = {"1", "0", "1", "0", "1", "0", "1", "g1", "0", "g0",
                                             "1", "g1", "0", "g0", "1", "0"};
  EXPECT_EQ(hooks, expected);
  ASSERT_EQ(progress.calls.size(), 7u);
  // The index counts from 0 and the last call is (6, 7), so a handler gets no call with index
  // equal to total.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(progress.calls[i], std::make_pair(i, 7));
  EXPECT_FALSE(scene_->IsParsed("Order.SSS"));

  ASSERT_NE(scene_->GetGeomObject("G2"), nullptr);
  EXPECT_EQ(scene_->GetGeomObject("G2")->GetParent(), scene_->GetGeomObject("G1"));
  EXPECT_EQ(scene_->GetGeomObject("G1")->GetParent(), scene_->GetRoot());
  EXPECT_NE(scene_->FindMaterial("M2"), nullptr);
  EXPECT_EQ(scene_->GetDefaultCamera(), scene_->GetCamera("C1"));
  EXPECT_EQ(scene_->GetCamera("G1"), nullptr);  // the kind must match
  EXPECT_EQ(scene_->GetObject("G1"), scene_->GetGeomObject("G1"));
  ASSERT_EQ(scene_->GetLights().size(), 1u);
  EXPECT_TRUE(scene_->GetLights()[0]->m_bEnabled);
  EXPECT_EQ(scene_->GetRenderQueue().GetParts().size(), 1u);  // only G1 has a part

  std::vector<std::string> visited;
  // The visit goes by name and not by load order: L1 was loaded before G1 yet comes last.
  scene_->ForEachObjectMatching(".*", [&](Object* o) { visited.push_back(o->GetName()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"C1", "G1", "G2", "L1"}));
}

TEST_F(SceneTest, LoadingAFileTwiceReportsEveryObjectAndRemovedLightsLeaveTheLists) {
  SceneBuilder b;
  b.AddMaterial("Shared").SetDiffuse({0.5f, 0.5f, 0.5f, 1});
  b.AddGeomObject("Thing");
  b.AddLight("Lamp", LightType::Point);
  Write(b, "Twice.SSS");
  scene_->LoadSceneFile("Twice.SSS", nullptr);
  // Both pointers are taken before the second load to tell old objects from new ones: Thing must
  // remain the first, while the material's name passes to another.
  Material* first = scene_->FindMaterial("Shared");
  Object* thing = scene_->GetObject("Thing");
  LogMark mark;
  scene_->LoadSceneFile("Twice.SSS", nullptr);
  EXPECT_NE(mark.Text().find("ERROR: object \"Thing\" already exists in the scene!\n"), std::string::npos);
  EXPECT_NE(mark.Text().find("ERROR: object \"Lamp\" already exists in the scene!\n"), std::string::npos);
  EXPECT_EQ(scene_->GetObject("Thing"), thing);
  EXPECT_NE(scene_->FindMaterial("Shared"), first);  // the later material takes the name
  EXPECT_EQ(scene_->GetLights().size(), 1u);

  Light* lamp = scene_->GetLight("Lamp");
  // Fills the list of active lights, so that the removal below has something to take out of that
  // list too.
  scene_->GetLightList()->ApplyToDevice();
  ASSERT_EQ(scene_->GetLightList()->GetActiveLights().size(), 1u);
  scene_->RemoveObject(lamp);
  EXPECT_EQ(scene_->GetLight("Lamp"), nullptr);
  EXPECT_TRUE(scene_->GetLightList()->GetLights().empty());
  EXPECT_TRUE(scene_->GetLightList()->GetActiveLights().empty());
  EXPECT_TRUE(scene_->GetLights().empty());
  delete lamp;  // no longer the scene's
}

TEST_F(SceneTest, NamesParentsAndPrefixes) {
  SceneBuilder first;
  first.AddGeomObject("Holder");
  first.AddGeomObject("Camera01");
  // Both prefixes make a billboard, but only bb_ makes it axial, as the checks further down show.
  first.AddGeomObject("bb_Tree").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  first.AddGeomObject("bb2_Bush").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  first.AddGeomObject("WallOccluder").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  first.AddGeomObject("EmptyOccluder");
  Write(first, "First.SSS");
  SceneBuilder second;
  second.AddGeomObject("Holder");  // the same name again: reported, not registered
  second.AddGeomObject("Child").SetParent("Holder");
  second.AddGeomObject("Orphan").SetParent("Nobody");
  // The name belongs to a geometry object of the first file, so this camera is built but not
  // registered.
  second.AddCamera("Camera01");
  Write(second, "Second.SSS");

  scene_->LoadSceneFile("First.SSS", nullptr);
  Object* firstHolder = scene_->GetObject("Holder");
  LogMark mark;
  scene_->LoadSceneFile("Second.SSS", nullptr);
  EXPECT_NE(mark.Text().find("ERROR: object \"Holder\" already exists in the scene!\n"), std::string::npos);
  EXPECT_NE(mark.Text().find("ERROR: object \"Camera01\" already exists in the scene!\n"), std::string::npos);
  EXPECT_EQ(scene_->GetObject("Holder"), firstHolder);
  // Parents come from the same file first: the child hangs under the second (unregistered) holder.
  Object* child = scene_->GetObject("Child");
  ASSERT_NE(child, nullptr);
  // A parent that is not the first holder, yet bears its name and hangs under the root, must be
  // the second one: an object refused by name still takes its place in the tree.
  EXPECT_NE(child->GetParent(), firstHolder);
  EXPECT_EQ(child->GetParent()->GetName(), "Holder");
  EXPECT_EQ(child->GetParent()->GetParent(), scene_->GetRoot());
  EXPECT_EQ(scene_->GetObject("Orphan")->GetParent(), scene_->GetRoot());
  // The first camera ever built becomes the default one, even though its name was taken and it is not
  // registered.
  ASSERT_NE(scene_->GetDefaultCamera(), nullptr);
  EXPECT_EQ(scene_->GetDefaultCamera()->GetName(), "Camera01");
  EXPECT_EQ(scene_->GetCamera("Camera01"), nullptr);

  EXPECT_TRUE(scene_->GetObject("bb_Tree")->m_bBillboard);
  EXPECT_TRUE(scene_->GetObject("bb_Tree")->m_bBillboardAxial);
  EXPECT_TRUE(scene_->GetObject("bb2_Bush")->m_bBillboard);
  EXPECT_FALSE(scene_->GetObject("bb2_Bush")->m_bBillboardAxial);
  EXPECT_FALSE(scene_->GetGeomObject("WallOccluder")->m_bVisible);
  EXPECT_TRUE(scene_->GetGeomObject("EmptyOccluder")->m_bVisible);  // no part: an ordinary object

  LogMark missing;
  scene_->LoadSceneFile("Nowhere.SSS", nullptr);
  EXPECT_NE(missing.Text().find("FAILED to load scene file: Nowhere.SSS\n"), std::string::npos);
}

TEST_F(SceneTest, AmbientAndLightExclusions) {
  SceneBuilder b;
  // In 8 bits 0.5 becomes 0x80 and 0.25 becomes 0x40, 1.5 is held at 0xFF, and alpha comes out as
  // 0xFF although 0 is given: 0xFF8040FF.
  b.SetAmbient({0.5f, 0.25f, 1.5f, 0}).ExcludeFromAmbient("Dark");
  b.AddGeomObject("Bright");
  b.AddGeomObject("Dark");
  // The exclusion is written on the light but, after loading, is found on the object as a pointer
  // to that light.
  b.AddLight("Lamp", LightType::Point).ExcludeObject("Bright");
  Write(b, "Ambient.SSS");
  scene_->LoadSceneFile("Ambient.SSS", nullptr);
  EXPECT_EQ(scene_->GetAmbient(), D3DCOLOR(0xFF8040FF));
  GeomObject* bright = scene_->GetGeomObject("Bright");
  GeomObject* dark = scene_->GetGeomObject("Dark");
  EXPECT_TRUE(bright->m_bSceneAmbient);
  EXPECT_EQ(bright->m_AmbientColor, D3DCOLOR(0xFF8040FF));
  EXPECT_FALSE(dark->m_bSceneAmbient);
  ASSERT_EQ(bright->m_ExcludedLights.size(), 1u);
  EXPECT_EQ(bright->m_ExcludedLights[0], scene_->GetLight("Lamp"));
  EXPECT_TRUE(bright->m_bHasExcludedLights);
  EXPECT_TRUE(dark->m_ExcludedLights.empty());
}

TEST_F(SceneTest, TexturesFromTheFolderBesideTheSceneFileOnlyWhileItLoads) {
  // The result is ignored because the folder may remain from an earlier run. Its name is that of
  // the scene file with .textures in place of .SSS, which ties it to the scene.
  CreateDirectoryA("Folder.textures", nullptr);
  ASSERT_TRUE(WriteBytesToFile("Folder.textures\\OnlyHere.tga", MakeSolidTgaImage(4, 4, 0xFF00FF00)));
  SceneBuilder b;
  b.AddMaterial("Painted").AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("OnlyHere.tga"));
  Write(b, "Folder.SSS");
  scene_->LoadSceneFile("Folder.SSS", nullptr);
  Material* material = scene_->FindMaterial("Painted");
  ASSERT_NE(material, nullptr);
  EXPECT_TRUE(material->m_Effect.m_MapBindings[MaterialMapID_Diffuse].m_bPresent);
  EXPECT_EQ(scene_->GetTextureCache().GetCount(), 1u);
  // The folder counts only during the load, so opening the same name afterwards must give null.
  // Should it open after all, the file is closed again.
  Storage::IStorageFile* file = Storage::GetMainStorage()->OpenFile("OnlyHere.tga");
  EXPECT_EQ(file, nullptr);
  if (file) Storage::GetMainStorage()->CloseFile(file);
}

TEST_F(SceneTest, BadRecordsAreLeftOutAndTheRestLoads) {
  SceneBuilder b;
  b.AddMaterial("Broken").SetMetadata("{not json");
  b.AddMaterial("Fine");
  b.AddGeomObject("BadObject").SetMetadata("[1, 2");
  b.AddGeomObject("GoodObject");
  b.AddCamera("Cam");
  Write(b, "Bad.SSS");
  LogMark mark;
  scene_->LoadSceneFile("Bad.SSS", nullptr);
  EXPECT_NE(mark.Text().find("ERROR: material Broken of scene file Bad.SSS is left out"), std::string::npos);
  EXPECT_NE(mark.Text().find("ERROR: object BadObject of scene file Bad.SSS is left out"), std::string::npos);
  EXPECT_EQ(scene_->FindMaterial("Broken"), nullptr);
  EXPECT_NE(scene_->FindMaterial("Fine"), nullptr);
  EXPECT_EQ(scene_->GetObject("BadObject"), nullptr);
  EXPECT_NE(scene_->GetObject("GoodObject"), nullptr);
  // Cameras are loaded after geometry, so this also shows that the bad object did not end the
  // load.
  EXPECT_NE(scene_->GetDefaultCamera(), nullptr);
}

TEST_F(SceneTest, ATruncatedFileLoadsWhatWasRead) {
  // The file ends in the middle of one of four rocks: the rocks before are whole, the cut one is either
  // whole as far as its mesh goes or has its mesh refused with a line naming it, and none come after.
  SceneBuilder b;
  b.AddMaterial("Early");
  // Different names and positions keep the records distinct, which the byte search below relies
  // on.
  for (int i = 0; i < 4; ++i)
    b.AddGeomObject("Rock" + std::to_string(i))
        .SetMatrix(Matrix4::Translation(float(i), 0, 0))
        .AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  const std::string bytes = b.Serialize();
  const size_t cut = bytes.size() * 3 / 4;
  // The rocks whose records end before the cut.
  ScenePack::Scene full;
  ASSERT_TRUE(full.ParseFromString(bytes));
  int whole = 0;
  for (int i = 0; i < 4; ++i) {
    // The search relies on a record serialized alone having the same bytes as inside the file. It
    // counts as whole when it ends at or before the cut. As the rocks follow one another, whole
    // ends as the number of intact rocks and so also as the index of the cut one.
    const std::string record = full.geomobject(i).SerializeAsString();
    const size_t at = bytes.find(record);
    ASSERT_NE(at, std::string::npos);
    if (at + record.size() <= cut) whole = i + 1;
  }
  // With all four rocks intact the test would check nothing about a cut record.
  ASSERT_LT(whole, 4);
  ASSERT_TRUE(WriteBytesToFile("Cut.SSS", bytes.substr(0, cut)));
  LogMark mark;
  scene_->LoadSceneFile("Cut.SSS", nullptr);
  const std::string log = mark.Text();
  EXPECT_NE(log.find("FAILED to parse scene file: Cut.SSS\n"), std::string::npos);
  EXPECT_NE(scene_->FindMaterial("Early"), nullptr);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "Rock" + std::to_string(i);
    GeomObject* rock = scene_->GetGeomObject(name);
    if (i < whole) {
      ASSERT_NE(rock, nullptr) << name;
      ASSERT_EQ(rock->GetPartCount(), 1u) << name;
      // A box has 6 faces of 2 triangles and 4 vertices each, hence 12 triangles here and 24
      // vertices below.
      EXPECT_EQ(rock->m_Parts[0]->GetTriangleCount(), 12u) << name;
    } else if (i == whole && rock) {
      // The cut rock may also be missing altogether, which passes without a check. If it exists,
      // each of its meshes is either complete or empty with a log line naming the object; a partly
      // filled mesh fails.
      for (const RefPtr<Mesh>& mesh : rock->m_Parts) {
        const bool complete = mesh->GetVertexCount() == 24 && mesh->GetTriangleCount() == 12;
        const bool refused = mesh->GetTriangleCount() == 0 && log.find("of object " + name + " skipped") != std::string::npos;
        EXPECT_TRUE(complete || refused) << name << ": " << mesh->GetVertexCount() << " vertices, "
                                         << mesh->GetTriangleCount() << " triangles\n" << log;
      }
    } else if (i > whole) {
      EXPECT_EQ(rock, nullptr) << name;
    }
  }
  // The loaded objects take their places when the tree is updated, and draw.
  scene_->GetRoot()->Update();
  for (int i = 0; i < whole; ++i)
    EXPECT_EQ(scene_->GetGeomObject("Rock" + std::to_string(i))->GetWorldMatrix()._41, float(i));
  ASSERT_EQ(device_.Get()->BeginScene(), D3D_OK);
  // Includes the cut rock if it was loaded, so an object whose mesh was refused goes through
  // drawing too.
  for (int i = 0; i <= whole && i < 4; ++i)
    if (GeomObject* rock = scene_->GetGeomObject("Rock" + std::to_string(i))) rock->RenderMesh(device_.Get(), 0);
  device_.Get()->EndScene();
}

TEST_F(SceneTest, AParentCycleIsRefusedAndItsObjectsHangUnderTheRoot) {
  SceneBuilder b;
  // A goes under B, so B under A is refused, and C goes under A. In the longer ring X goes under Z
  // and Y under X, which leaves Z under Y as the refused link. The resulting branches are B, A, C,
  // then Self alone, then Z, X, Y, each starting at the root.
  b.AddGeomObject("A").SetParent("B");
  b.AddGeomObject("B").SetParent("A");
  b.AddGeomObject("C").SetParent("A");
  b.AddGeomObject("Self").SetParent("Self");
  b.AddGeomObject("X").SetParent("Z");  // a longer ring: X under Z, Y under X, Z under Y
  b.AddGeomObject("Y").SetParent("X");
  b.AddGeomObject("Z").SetParent("Y");
  Write(b, "Cycle.SSS");
  LogMark mark;
  scene_->LoadSceneFile("Cycle.SSS", nullptr);
  const std::string log = mark.Text();
  // Name order links A under B first; B under A would close the ring.
  EXPECT_NE(log.find("ERROR: object \"B\" cannot hang under \"A\", which hangs under it; it hangs under the root\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ERROR: object \"Self\" cannot hang under \"Self\", which hangs under it; it hangs under the root\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ERROR: object \"Z\" cannot hang under \"Y\""), std::string::npos) << log;
  // Every object is reached once from the root, and a walk from any of them ends.
  std::map<std::string, int> reached;
  // A ring cut off from the root would leave its objects at 0, and an object linked twice would
  // count 2.
  scene_->GetRoot()->ForEachDescendant([&](Object* o) { ++reached[o->GetName()]; });
  for (const char* name : {"A", "B", "C", "Self", "X", "Y", "Z"}) ASSERT_EQ(reached[name], 1) << name;
  EXPECT_EQ(scene_->GetObject("A")->GetParent(), scene_->GetObject("B"));
  EXPECT_EQ(scene_->GetObject("B")->GetParent(), scene_->GetRoot());
  EXPECT_EQ(scene_->GetObject("C")->GetParent(), scene_->GetObject("A"));
  EXPECT_EQ(scene_->GetObject("Self")->GetParent(), scene_->GetRoot());
  int below = 0;
  scene_->GetObject("B")->ForEachDescendant([&](Object*) { ++below; });
  EXPECT_EQ(below, 2);
}

TEST_F(SceneTest, StaticObjectPass) {
  SceneBuilder b;
  // Rock and Pebble are the pair that gets marked. The others each differ in one respect: Group
  // has no mesh, Grouped hangs under Group, bb_Sign is a billboard, Bone is named by a skinned
  // mesh, and Skinned is that mesh's object.
  b.AddGeomObject("Rock").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  b.AddGeomObject("Pebble").SetParent("Rock").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  b.AddGeomObject("Group");
  b.AddGeomObject("Grouped").SetParent("Group").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  b.AddGeomObject("bb_Sign").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  b.AddGeomObject("Bone").AddMesh(MeshBuilder::Box({0, 0, 0}, {1, 1, 1}));
  MeshBuilder skinned = MeshBuilder::Box({0, 0, 0}, {1, 1, 1}, Fvf::kSkinnedTex1);
  // The second bone names no object in the file, so loading and the static pass also meet a bone
  // that cannot be found.
  skinned.AddBone("Bone", 0).AddBone("NoSuchBone", 1);
  b.AddGeomObject("Skinned").AddMesh(skinned);
  Write(b, "Static.SSS");
  scene_->LoadSceneFile("Static.SSS", nullptr);
  scene_->GetRoot()->Update();
  // Runs after Update has set the world matrices, because a marked object keeps the matrix it has
  // at that moment.
  scene_->GetStaticObjectBounds()->BuildAll();
  auto isStatic = [&](const char* name) { return scene_->GetObject(name)->IsStatic(); };
  EXPECT_TRUE(isStatic("Rock"));
  EXPECT_TRUE(isStatic("Pebble"));
  EXPECT_FALSE(isStatic("Group"));
  EXPECT_FALSE(isStatic("Grouped"));  // its root-level ancestor is not marked
  EXPECT_FALSE(isStatic("bb_Sign"));
  EXPECT_FALSE(isStatic("Bone"));
  EXPECT_FALSE(isStatic("Skinned"));

  // A marked object keeps its world matrix until it is moved.
  GeomObject* rock = scene_->GetGeomObject("Rock");
  // Writing through the reference does not lift the mark, so the next Update leaves the world x at
  // 0 and not 5.
  D3DXMatrixTranslation(&rock->GetLocalMatrix(), 5, 0, 0);
  scene_->GetRoot()->Update();
  EXPECT_EQ(rock->GetWorldMatrix()._41, 0.0f);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 7, 0, 0);
  // Moving through SetWorldMatrix does lift the mark, both on the object and on Pebble, which
  // hangs under it.
  rock->SetWorldMatrix(moved);
  EXPECT_FALSE(isStatic("Rock"));
  EXPECT_FALSE(isStatic("Pebble"));
}

}  // namespace
