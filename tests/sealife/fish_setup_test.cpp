// The fish set-up from a scene: template kinds, clone ranges (limits, halving, a range that ends below
// its start), the even use of start dummies, clones and school pools, and the shark and the turtle only
// from graphics quality 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Engine/GeomObject.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "Scene.pb.h"
#include "SeaLife/AquaFish.h"
#include "SeaLife/FishBody.h"
#include "SeaLife/FishSetup.h"
#include "SeaLife/Shark.h"
#include "SeaLifeTestUtil.h"

#ifdef GetObject
#undef GetObject
#endif

namespace SA = SceneAuthoring;

namespace {

// The kind stands between "Fish_" and the number, with or without an underscore before the digits:
// "Fish_large_03" gives "large" and "Fish_angel01" gives "angel". Anything after the number, a
// prefix before "Fish_" or an empty kind means the object is no template, so a template's body
// mesh is not taken for a fish of its own.
TEST(FishSetupRules, TheKindIsTheTemplateNamesFirstGroup) {
  struct Case {
    const char* name;
    bool fish;
    const char* kind;
  } cases[] = {{"Fish_large_03", true, "large"},   {"Fish_angel01", true, "angel"},
               {"Fish_medium_12", true, "medium"}, {"Fish_large_03_body", false, ""},
               {"under_fish_small01", false, ""},  {"Fish_", false, ""}};
  for (const Case& c : cases) {
    std::string kind;
    EXPECT_EQ(CFishSetup::FishKind(c.name, &kind), c.fish) << c.name;
    // The string is compared only for accepted names; what FishKind leaves in it after a refusal
    // is not part of the contract.
    if (c.fish) {
      EXPECT_EQ(kind, c.kind) << c.name;
    }
  }
}

// Both ends are cut to 0..100 and turned into whole numbers, and at qualities 1 and 2 they are
// halved, rounding down: 4..7 at quality 2 gives 2..3, and 3..5 at quality 1 gives 1..2. Qualities
// 3 and 4 keep the full range. An end below its start is raised to it, so 5..4.5 becomes 5..5.
TEST(FishSetupRules, CloneRangesAreLimitedHalvedAndNeverEndBelowTheirStart) {
  struct Case {
    float from, to;
    int quality, outFrom, outTo;
  } cases[] = {
      {4, 7, 4, 4, 7}, {4, 7, 2, 2, 3}, {3, 5, 1, 1, 2}, {250, 300, 4, 100, 100},
      {-3, 2, 4, 0, 2}, {6, 2, 4, 6, 6},  // To below From: From alone
      {5, 4.5f, 3, 5, 5},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output that CloneRange leaves unwritten fails the test.
    int from = -1, to = -1;
    CFishSetup::CloneRange(c.from, c.to, c.quality, &from, &to);
    EXPECT_EQ(from, c.outFrom) << c.from << ".." << c.to << " q" << c.quality;
    EXPECT_EQ(to, c.outTo) << c.from << ".." << c.to << " q" << c.quality;
  }
}

TEST(FishSetupRules, StartDummiesAreUsedEvenlyAndNeverTwiceInARow) {
  // A fixed seed makes picks drawn from rand() repeat from run to run.
  srand(2);
  CFishSetup setup;
  // This vector owns the dummies and setup gets raw pointers only. m_StartPoints and
  // m_StartPointUses run in parallel: each dummy needs its use count at the same index.
  std::vector<std::unique_ptr<Object>> dummies;
  for (int i = 0; i < 3; ++i) {
    dummies.emplace_back(new Object("Dummy_fishstart0" + std::to_string(i)));
    setup.m_StartPoints.push_back(dummies.back().get());
    setup.m_StartPointUses.push_back(0);
  }
  // -1 is also the "no dummy" result, so the first comparison checks that a dummy was found at
  // all.
  int last = -1;
  for (int fish = 0; fish < 7; ++fish) {
    const int pick = setup.ChooseStartPoint();
    EXPECT_NE(pick, last);
    last = pick;
    // Dummies excluded during one pick must not stay excluded for the next fish.
    EXPECT_TRUE(setup.m_ExcludedStartPoints.empty());
  }
  std::vector<int> uses = setup.m_StartPointUses;
  std::sort(uses.begin(), uses.end());
  // Seven picks over three dummies can only be even as 2 + 2 + 3. The counts are sorted because it
  // does not matter which dummy gets the third use.
  EXPECT_EQ(uses, (std::vector<int>{2, 2, 3}));

  CFishSetup none;
  EXPECT_EQ(none.ChooseStartPoint(), -1);  // no dummies: no modulus by zero
}

// A small aquarium scene: the box, three start dummies, one fish template with a two-key body, one
// small-fish template, and optionally the shark's and the turtle's objects.
class FishScene : public SeaLifeTest::FixedClockTest {
 protected:
  // Builds an object the way a scene file delivers it: the builder fills a record and GeomObject
  // is constructed from that. A null parent hangs it under the scene's root.
  GeomObject* AddGeometry(const std::string& name, const std::vector<SA::MeshBuilder>& meshes, Object* parent,
                          const D3DXVECTOR3& position = D3DXVECTOR3(0, 0, 0), bool twoKeys = false) {
    SA::GeomObjectBuilder builder(name);
    builder.SetMatrix(SA::Matrix4::Translation(position.x, position.y, position.z));
    for (const SA::MeshBuilder& mesh : meshes) builder.AddMesh(mesh);
    // The second key, at time 1000, repeats the same meshes, so the body has key shapes to play
    // while its size stays the same for the length check.
    if (twoKeys) builder.AddMeshFrame(1000, meshes);
    ScenePack::GeomObject record;
    builder.WriteTo(&record);
    GeomObject* object = new GeomObject(record, nullptr);
    (parent ? parent : scene_.GetRoot())->AddChild(object);
    // Build runs no scene update, so the world matrix is set by hand. A child takes its parent's
    // world matrix as it is now, which means parents must be added before their children.
    object->GetWorldMatrix() = object->GetLocalMatrix();
    if (parent) object->GetWorldMatrix() = object->GetLocalMatrix() * parent->GetWorldMatrix();
    // The hierarchy and the scene's own register are filled separately, so every object here goes
    // through both AddChild and AddObject.
    scene_.AddObject(object);
    return object;
  }
  // Without animals the shark and turtle objects are left out, without startPoints the fish start
  // dummies. Call it before InitFishes, which looks the objects up.
  void Build(bool animals, bool startPoints = true) {
    AddGeometry("Aquabox01", {SA::MeshBuilder::Box({-300, -300, -150}, {300, 300, -5})}, nullptr);
    // The dummies stand at x = -100, 0 and 100, all at z = -60, the height at which the fish are
    // later expected to start.
    for (int i = 0; i < (startPoints ? 3 : 0); ++i)
      AddGeometry("Dummy_fishstart0" + std::to_string(i + 1), {}, nullptr, D3DXVECTOR3(-100.0f + 100 * i, 0, -60));
    // The template itself has no mesh; its shape is in the child body, so cloning has to take the
    // descendants along.
    GeomObject* fish = AddGeometry("Fish_medium_01", {}, nullptr);
    // The box is 12 long in x. A fish's length is checked as 12 times its scale factor, so a
    // change here must be made there too.
    AddGeometry("medium01_body", {SA::MeshBuilder::Box({-12, -2, -3}, {0, 2, 3})}, fish, D3DXVECTOR3(0, 0, 0), true);
    GeomObject* small = AddGeometry("under_fish_small01", {SA::MeshBuilder::Box({-2, -0.5f, -1}, {0, 0.5f, 1})}, nullptr);
    (void)small;
    if (animals) {
      AddGeometry("under_Shark01", {SA::MeshBuilder::Box({-40, -5, -5}, {0, 5, 5})}, nullptr);
      Object* root = new Object("Shark_Dummy01");
      scene_.GetRoot()->AddChild(root);
      scene_.AddObject(root);
      // Three spine bones, the number the shark's body modifier is expected to collect.
      for (int i = 1; i <= 3; ++i) {
        Object* bone = new Object("Shark_spine_bone0" + std::to_string(i));
        root->AddChild(bone);
        scene_.AddObject(bone);
      }
      AddGeometry("under_Turtle_01", {SA::MeshBuilder::Box({-10, -10, -3}, {10, 10, 3})}, nullptr);
      Object* turtle = new Object("Turtle_Dummy01");
      scene_.GetRoot()->AddChild(turtle);
      scene_.AddObject(turtle);
      for (int i = 0; i < 2; ++i) {
        Object* start = new Object("Dummy_start_shark0" + std::to_string(i));
        // Row 3 of the matrix holds the translation, so the two shark starts lie at x = -100 and x
        // = 100.
        start->GetWorldMatrix()(3, 0) = 200.0f * float(i) - 100;
        scene_.GetRoot()->AddChild(start);
        scene_.AddObject(start);
      }
    }
  }
  // Fixture members outlive the CFishSetup local to each test, so the set-up can still reach the
  // scene and the tuning while it is released.
  Scene scene_{nullptr};
  TuningControl tuning_;
};

// A school member's body blends its key shapes into its vertex buffer every frame: that buffer must be
// a dynamic one, which takes the frame's upload without waiting for the draws of earlier frames.
TEST_F(FishScene, APlainBodyPlaysItsKeyShapesFromADynamicBuffer) {
  GeomObject* model =
      AddGeometry("under_fish_small02", {SA::MeshBuilder::Box({-2, -0.5f, -1}, {0, 0.5f, 1})}, nullptr, D3DXVECTOR3(0, 0, 0), true);
  ASSERT_FALSE(model->GetParts().empty());
  ASSERT_TRUE(model->GetParts()[0]->m_pVertexBuffer);
  // The buffer is not dynamic before Bind, which shows that the flag found afterwards comes from
  // Bind.
  EXPECT_FALSE(model->GetParts()[0]->m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC);
  CFishBody body;
  body.Bind(1, &scene_, "under_fish_small02", true);
  ASSERT_TRUE(body.IsBound());
  // The buffer is read from the model again, not through a pointer kept from before Bind, so the
  // check also holds if Bind replaces the buffer.
  EXPECT_TRUE(model->GetParts()[0]->m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC);
  body.Release();
}

TEST_F(FishScene, TemplatesAreClonedIntoFishAndPoolsAndTheAnimalsComeFromQualityTwo) {
  Build(true);
  ASSERT_TRUE(tuning_.LoadFromText("Fishes.medium.NumClones.From 4\nFishes.medium.NumClones.To 7\n"
                                   "Fishes.NumSchools1 1\nFishes.Shark.Speed 40\n"));
  CFishSetup setup;
  setup.InitFishes(&scene_, tuning_, 1);
  ASSERT_EQ(setup.m_FishesByKind.count("medium"), 1u);
  const auto& fish = setup.m_FishesByKind["medium"];
  EXPECT_GE(fish.size(), 2u);  // 4..7 halved below quality 3
  EXPECT_LE(fish.size(), 3u);
  // Fish clones are numbered from _01. The template stays in the scene but hidden, as does the box
  // that only marks out the aquarium.
  EXPECT_NE(scene_.GetObject("Fish_medium_01_01"), nullptr);
  EXPECT_NE(scene_.GetObject("medium01_body_01"), nullptr);  // the clone's descendants share its ending
  EXPECT_FALSE(scene_.GetGeomObject("Fish_medium_01")->IsVisible());
  EXPECT_FALSE(scene_.GetGeomObject("Aquabox01")->IsVisible());
  for (const auto& f : fish) {
    EXPECT_TRUE(f->m_Body.IsBound());
    EXPECT_FLOAT_EQ(f->m_vStartPosition.z, -60);
    EXPECT_NEAR(f->m_fLength, 12 * f->m_Body.m_fScaleFactor, 1e-3f);
  }
  // The same fish are reachable by kind and through the container that updates them; with a single
  // kind both counts agree.
  EXPECT_EQ(setup.m_Fishes.m_Fish.size(), fish.size());
  EXPECT_EQ(setup.m_Fishes.m_nMaxSchools, 1);
  // The school pool holds 15 clones numbered from _00, so _14 is the last and _15 must not exist.
  EXPECT_EQ(setup.m_Fishes.m_SchoolTemplates["under_fish_small01"], 15);
  EXPECT_NE(scene_.GetObject("under_fish_small01_00"), nullptr);
  EXPECT_NE(scene_.GetObject("under_fish_small01_14"), nullptr);
  EXPECT_EQ(scene_.GetObject("under_fish_small01_15"), nullptr);
  EXPECT_TRUE(setup.m_Fishes.m_Grid.HasCells());
  EXPECT_EQ(setup.m_pShark, nullptr);  // quality 1: no shark, no turtle
  EXPECT_EQ(setup.m_pTurtle, nullptr);

  // The clock has to move before each update, or the fish would see no time pass.
  for (int frame = 0; frame < 200; ++frame) {
    Advance();
    setup.UpdateSwimmers();
    setup.UpdateFishes();
  }
  for (const auto& f : fish) EXPECT_GT(f->m_fDistance, 10);
  setup.Release();
}

TEST_F(FishScene, AtQualityTwoTheSharkGetsItsBonesSpeedAndStartPoints) {
  Build(true);
  ASSERT_TRUE(tuning_.LoadFromText("Fishes.Shark.Speed 40\nFishes.Shark.BodyAnimation.Attenuation 0.008\n"));
  // The mark is set before InitFishes so that the text searched below includes what the set-up
  // logs.
  SeaLifeTest::LogMark mark;
  CFishSetup setup;
  setup.InitFishes(&scene_, tuning_, 2);
  ASSERT_NE(setup.m_pShark, nullptr);
  EXPECT_EQ(setup.m_pShark->m_SpineBones.size(), 3u);
  EXPECT_FLOAT_EQ(setup.m_pShark->m_fSpeed, 40);
  // The longer tuning key has to reach the modifier that bends the spine, not the shark itself.
  EXPECT_FLOAT_EQ(setup.m_pShark->m_pBodyModifier->m_fAttenuation, 0.008f);
  EXPECT_EQ(setup.m_pShark->m_Path.m_StartPoints.size(), 2u);
  ASSERT_NE(setup.m_pTurtle, nullptr);
  EXPECT_FLOAT_EQ(setup.m_pTurtle->m_fSpeed, 20);  // the code's default
  for (const char* missing : {"FAILED to find shark", "FAILED to find geom object", "FAILED to find object"})
    EXPECT_EQ(mark.Text().find(missing), std::string::npos) << missing;
  setup.Release();
}

// Quality 4 would allow both animals, so their absence here comes from the missing objects alone.
TEST_F(FishScene, MissingAnimalsAreLoggedAndLeftOut) {
  Build(false);
  SeaLifeTest::LogMark mark;
  CFishSetup setup;
  setup.InitFishes(&scene_, tuning_, 4);
  EXPECT_EQ(setup.m_pShark, nullptr);
  EXPECT_EQ(setup.m_pTurtle, nullptr);
  EXPECT_NE(mark.Text().find("FAILED to find shark body geom object: under_Shark01\n"), std::string::npos);
  EXPECT_NE(mark.Text().find("FAILED to find geom object: under_Turtle_01\n"), std::string::npos);
  setup.UpdateSwimmers();  // nothing to move, nothing to dereference
  setup.Release();
}

TEST_F(FishScene, WithoutStartPointsTheFishStartInsideTheAquariumAndSwim) {
  Build(false, false);
  SeaLifeTest::LogMark mark;
  CFishSetup setup;
  setup.InitFishes(&scene_, tuning_, 4);
  EXPECT_NE(mark.Text().find("No fish start points (Dummy_fishstart*) in the scene: the fish start at free places "
                             "of the aquarium\n"),
            std::string::npos)
      << mark.Text();
  // operator[] would add an empty entry for a missing kind, hence the check that there are fish
  // before the loops.
  const auto& fish = setup.m_FishesByKind["medium"];
  ASSERT_FALSE(fish.empty());
  const TBox& box = setup.m_Fishes.m_Grid.GetBox();
  for (const auto& f : fish) {
    EXPECT_TRUE(SeaLifeTest::Inside(f->m_vStartPosition, box, 0))
        << f->m_vStartPosition.x << ", " << f->m_vStartPosition.y << ", " << f->m_vStartPosition.z;
    // Lying inside the box is not enough: the place around the start must also be free in the
    // grid.
    EXPECT_FALSE(setup.m_Fishes.m_Grid.IsBlocked(BoxAround(f->m_vStartPosition, 1)));
  }
  for (int frame = 0; frame < 200; ++frame) {
    Advance();
    setup.UpdateSwimmers();
    setup.UpdateFishes();
  }
  for (const auto& f : fish) EXPECT_GT(f->m_fDistance, 10) << "a fish never moved";
  setup.Release();
}

TEST_F(FishScene, ScaleFactorsAreKeptWithinTheirBoundsAndTheSetUpEnds) {
  // Infinity is written straight into the tuning values, before InitFishes reads them. The cut to
  // 100 keeps the fish's length finite, and the test can only pass if the set-up returns.
  Build(false);
  *tuning_.GetValuePtrWithDefault("Fishes.medium.ScaleFactor.From", 1) = INFINITY;
  *tuning_.GetValuePtrWithDefault("Fishes.medium.ScaleFactor.To", 1) = INFINITY;
  SeaLifeTest::LogMark mark;
  CFishSetup setup;
  setup.InitFishes(&scene_, tuning_, 4);
  for (int frame = 0; frame < 20; ++frame) {
    Advance();
    setup.UpdateSwimmers();
  }
  EXPECT_NE(mark.Text().find("Fishes.medium.ScaleFactor.From inf is outside 0.01..100 and was cut to 100\n"),
            std::string::npos)
      << mark.Text();
  for (const auto& f : setup.m_FishesByKind["medium"]) {
    EXPECT_FLOAT_EQ(f->m_Body.m_fScaleFactor, 100);
    EXPECT_TRUE(std::isfinite(f->m_fLength));
  }
  setup.Release();
}

TEST_F(FishScene, TheTuningHandlersGoWhenTheSeaLifeIsReleased) {
  Build(true);
  // Counted after Build and before InitFishes, so the difference is what the set-up registers.
  const size_t before = tuning_.GetHandlerCount();
  CFishSetup setup;
  setup.InitFishes(&scene_, tuning_, 4);
  ASSERT_NE(setup.m_pShark, nullptr);
  // Without this check the equal counts after Release would also hold for a set-up that registered
  // nothing.
  EXPECT_GT(tuning_.GetHandlerCount(), before);
  setup.Release();
  // An ASSERT, because the notification below must not run while handlers into released objects
  // remain.
  ASSERT_EQ(tuning_.GetHandlerCount(), before) << "handlers into the released fish and materials stay behind";
  tuning_.NotifyChange("Caustic.AnimationSpeed", 12);  // reaches nothing
}

}  // namespace
