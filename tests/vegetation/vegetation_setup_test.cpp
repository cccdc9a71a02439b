// The director's side of the vegetation: the grass level by quality, the generation record and its clamps,
// the wind keys reaching every patch, the rebuild, the far-to-near patches; the palm bends and their keys;
// the coral sway.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Engine/Camera.h"
#include "Engine/Noise.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"
#include "GrassFixture.h"
#include "Vegetation/CoralSway.h"
#include "Vegetation/GrassSetup.h"
#include "Vegetation/PalmBends.h"

using namespace VegetationTest;

namespace {

// Fixture for the grass, palm and coral tests. Each test builds the users it needs (setup, bends
// or sway) over one scene and one tuning tree. The tree is a plain member, so it outlives all
// three of them.
class VegetationSetupTest : public GrassFixture {
 public:
  void SetUp() override {
    GrassFixture::SetUp();
    scene.reset(new Scene(nullptr));
  }
  void TearDown() override {
    // The users go before the scene: dropping the bends or the sway takes their modifiers off the
    // scene's objects, as tests below check, so those objects must still exist then.
    setup.reset();
    bends.reset();
    sway.reset();
    scene.reset();
    GrassFixture::TearDown();
  }
  GeomObject* AddToScene(const std::string& name, const SA::MeshBuilder& mesh, float x = 0) {
    SA::GeomObjectBuilder builder(name);
    builder.SetMatrix(SA::Matrix4::Translation(x, 0, 0));
    builder.AddMesh(mesh);
    // The unique_ptr gives the object up here, and the caller gets a plain pointer. A test that
    // takes the object out of the scene again has to delete it itself, as the coral test does.
    GeomObject* object = MakeObject(builder).release();
    scene->AddObject(object);
    return object;
  }
  // Built on first use, so a test can fill the scene and load the tuning text before the setup
  // exists. Later calls return the same one.
  CGrassSetup& Grass() {
    if (!setup) setup.reset(new CGrassSetup(scene.get(), &tuning, device.m_Caps));
    return *setup;
  }
  // A patch of the fixture's over a ground at (x, 0, 2), given to the setup's renderer.
  GrassGenerator* AddPatch(std::unique_ptr<GeomObject>& ground, float x) {
    SA::GeomObjectBuilder builder("Ground");
    builder.SetMatrix(SA::Matrix4::Translation(x, 0, 2));
    builder.AddMesh(SA::MeshBuilder::Grid(0, 0, 100, 100, 1, 1));
    ground = MakeObject(builder);
    parameters.m_pSurface = ground.get();
    // The renderer must exist already: call Init with a quality that has grass (1 to 4) before
    // adding a patch, since with quality 0 GetRenderer gives null and the AddGenerator call below
    // would dereference it.
    std::unique_ptr<GrassGenerator> patch(new GrassGenerator(Grass().GetRenderer(), nullptr, device.m_Caps));
    EXPECT_TRUE(patch->Create(parameters));
    // Taken before the move, which leaves patch empty. The renderer owns the patch from then on,
    // so this pointer is good only until a rebuild drops the patches.
    GrassGenerator* raw = patch.get();
    Grass().GetRenderer()->AddGenerator(std::move(patch));
    return raw;
  }
  void Change(const std::string& key, float value) {
    *tuning.GetValuePtr(key) = value;
    // The value is stored before the notification, so a listener that reads the tree sees the new
    // number. Bound values, such as the palms' modifiers, follow this call without any further
    // step.
    tuning.NotifyChange(key, value);
  }

  std::unique_ptr<Scene> scene;
  TuningControl tuning;
  std::unique_ptr<CGrassSetup> setup;
  std::unique_ptr<CPalmBends> bends;
  std::unique_ptr<CCoralSway> sway;
};

TEST(GrassLevelTest, TheQualityChoosesTheDensity) {
  const int qualities[] = {-1, 0, 1, 2, 3, 4, 5};
  // Matched to the qualities by index: 1 and 2 give low, 3 and 4 give high, and a number outside
  // that range on either side gives no grass. At i = 3, for example, quality 2 must give kLow.
  const CGrassSetup::Level levels[] = {CGrassSetup::kNoGrass, CGrassSetup::kNoGrass, CGrassSetup::kLow,
                                       CGrassSetup::kLow,     CGrassSetup::kHigh,    CGrassSetup::kHigh,
                                       CGrassSetup::kNoGrass};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(CGrassSetup::LevelForQuality(qualities[i]), levels[i]) << qualities[i];
  // The prefix ends in a dot because the plane's name and the field are appended to it, as in
  // Grass.Generation.Low.Grass_plane01.WidthCells.
  EXPECT_EQ(CGrassSetup::KeyPrefix(CGrassSetup::kLow), "Grass.Generation.Low.");
  EXPECT_EQ(CGrassSetup::KeyPrefix(CGrassSetup::kHigh), "Grass.Generation.High.");
}

TEST_F(VegetationSetupTest, TheGenerationRecordIsTruncatedAndClamped) {
  struct Case {
    const char* key;
    float value;
    // Reads one field as a float, so integer and float fields go through the same comparison.
    std::function<float(const GrassParameters&)> field;
    float expected;
  };
  // Fractions are cut toward zero, so -3.5 cells become -3 and not -4. The two scales are
  // percentages: 15 reads as 0.15. MinHeight is held to 0..255, MaxScaleDelta to at most 1,
  // TotalScale to at least 0 and the sub-area counts to at least 1, while cell counts may stay
  // negative. NaN becomes 0, and a number too large for an int stops at INT32_MAX.
  const Case cases[] = {
      {"MinHeight", 300, [](const GrassParameters& p) { return float(p.m_nMinHeight); }, 255},
      {"MinHeight", -5, [](const GrassParameters& p) { return float(p.m_nMinHeight); }, 0},
      {"MinHeight", 70.9f, [](const GrassParameters& p) { return float(p.m_nMinHeight); }, 70},
      {"MaxScaleDelta", 150, [](const GrassParameters& p) { return p.m_fMaxScaleDelta; }, 1},
      {"MaxScaleDelta", 15, [](const GrassParameters& p) { return p.m_fMaxScaleDelta; }, 0.15f},
      {"TotalScale", -10, [](const GrassParameters& p) { return p.m_fTotalScale; }, 0},
      {"TotalScale", 120, [](const GrassParameters& p) { return p.m_fTotalScale; }, 1.2f},
      {"WidthSubAreas", 0, [](const GrassParameters& p) { return float(p.m_nWidthSubAreas); }, 1},
      {"HeightSubAreas", 2.7f, [](const GrassParameters& p) { return float(p.m_nHeightSubAreas); }, 2},
      {"HeightCells", 19.9f, [](const GrassParameters& p) { return float(p.m_nHeightCells); }, 19},
      {"WidthCells", -3.5f, [](const GrassParameters& p) { return float(p.m_nWidthCells); }, -3},
      {"GrassPerCell", std::numeric_limits<float>::quiet_NaN(),
       [](const GrassParameters& p) { return float(p.m_nGrassPerCell); }, 0},
      {"GrassPerCell", 1e20f, [](const GrassParameters& p) { return float(p.m_nGrassPerCell); }, float(INT32_MAX)},
  };
  // The tree is not reset between cases, so a key keeps the last value written to it; each case
  // therefore checks just the field it set.
  for (const Case& c : cases) {
    *tuning.GetValuePtr(std::string("Grass.Generation.High.Grass_plane01.") + c.key) = c.value;
    // The record is read afresh from the tree on each pass and needs no Init.
    const GrassParameters p = Grass().ReadGenerationParameters(CGrassSetup::kHigh, "Grass_plane01");
    EXPECT_FLOAT_EQ(c.field(p), c.expected) << c.key << " " << c.value;
  }
}

TEST_F(VegetationSetupTest, EachLevelReadsItsOwnKeysAndBothAreDeclared) {
  // Keys written with a leading # load as hidden leaves, and they stay hidden until the setup
  // declares them.
  ASSERT_TRUE(tuning.LoadFromText("#Grass.Generation.Low.Grass_plane01.WidthCells 30\n"
                                  "#Grass.Generation.High.Grass_plane01.WidthCells 40\n"));
  EXPECT_TRUE(tuning.FindLeaf("Grass.Generation.Low.Grass_plane01.WidthCells").IsHidden());
  Grass().DeclareGenerationKeys("Grass_plane01");
  for (const char* level : {"Low", "High"}) {
    // MinHeight is not in the text at all, so finding it visible and requested shows that
    // declaring covers fields beyond those loaded, and does so for both levels.
    TuningControl::CLeaf& leaf = tuning.FindLeaf(std::string("Grass.Generation.") + level + ".Grass_plane01.MinHeight");
    EXPECT_FALSE(leaf.IsHidden()) << level;
    EXPECT_TRUE(leaf.GetValue(0).m_bRequested) << level;
  }
  EXPECT_FALSE(tuning.FindLeaf("Grass.Generation.High.Grass_plane01.WidthCells").IsHidden());
  // Different numbers, 30 and 40, would show up a level reading the other one's keys.
  EXPECT_EQ(Grass().ReadGenerationParameters(CGrassSetup::kLow, "Grass_plane01").m_nWidthCells, 30);
  EXPECT_EQ(Grass().ReadGenerationParameters(CGrassSetup::kHigh, "Grass_plane01").m_nWidthCells, 40);
}

TEST_F(VegetationSetupTest, WithoutGrassTheGroundAndTheTuftAreHidden) {
  GeomObject* plane = AddToScene("Grass_plane01", SA::MeshBuilder::Grid(0, 0, 10, 10, 1, 1));
  GeomObject* sample = AddToScene("Grass_sample01", MakeBlade());
  GeomObject* child = AddToScene("Grass_sample01_child", MakeBlade());
  // AddToScene hangs every object under the scene's root, so the child is taken off there before
  // it becomes the tuft's.
  scene->GetRoot()->RemoveChild(child);
  sample->AddChild(child);
  LogWatch log;
  Grass().Init(0);
  EXPECT_EQ(Grass().GetRenderer(), nullptr);
  EXPECT_FALSE(plane->m_bVisible);
  EXPECT_FALSE(sample->m_bVisible);
  // The child has a visibility flag of its own, so hiding the tuft has to reach down to its
  // children.
  EXPECT_FALSE(child->m_bVisible);
  EXPECT_EQ(log.Text(), "");
  // This is a generation key, the kind that rebuilds the patches when there is grass. With quality
  // 0 no renderer may appear.
  Grass().OnTuningChanged("Grass.Generation.Low.Grass_plane01.WidthCells");
  EXPECT_EQ(Grass().GetRenderer(), nullptr) << "a change only repeats the decision";
}

TEST_F(VegetationSetupTest, AFailedPatchLeavesARendererWithoutPatches) {
  AddToScene("Grass_plane01", SA::MeshBuilder::Grid(0, 0, 10, 10, 1, 1));
  LogWatch log;
  Grass().Init(3);  // no tuft in the scene, no keys in the tuning tree
  // Quality 3 asks for grass, so the renderer exists even though its patch failed. Callers have to
  // expect an empty patch list as well as the null renderer of quality 0.
  ASSERT_NE(Grass().GetRenderer(), nullptr);
  EXPECT_TRUE(Grass().GetRenderer()->GetGenerators().empty());
  EXPECT_NE(log.Text().find("Error while generating grass. Grass instance is NULL.\n"), std::string::npos)
      << log.Text();
  Camera camera("Camera");
  Grass().Render(&camera);  // nothing to draw, and nothing breaks
  EXPECT_EQ(Camera::GetCurrent(), &camera) << "the camera is still applied";
}

TEST_F(VegetationSetupTest, WindKeysReachEveryPatchAtOnceAndGenerationKeysRebuild) {
  ASSERT_TRUE(tuning.LoadFromText("Grass.WaveSpeed.X 0.3\nGrass.WaveDirX.W 0.048\nGrass.UseFrustumCulling 1\n"
                                  "Grass.UseSoftGrass 1\nGrass.UseDoublePassRendering 1\n"
                                  "Grass.Generation.ForceDebugRecreate 0\n"));
  // The scene has no grass plane or tuft, so Init yields a renderer without patches, and the two
  // added below are the only ones.
  Grass().Init(2);
  std::unique_ptr<GeomObject> ground1, ground2;
  GrassGenerator* a = AddPatch(ground1, 0);
  GrassGenerator* b = AddPatch(ground2, 500);
  // The patches were added after Init, so the current key values are pushed to them here.
  Grass().ApplyParameters();
  for (GrassGenerator* patch : {a, b}) {
    EXPECT_FLOAT_EQ(patch->m_Wave.m_Speed.x, 0.3f);
    EXPECT_FLOAT_EQ(patch->m_Wave.m_DirectionX.w, 0.048f);
    EXPECT_TRUE(patch->m_bUseFrustumCulling && patch->m_bSoftGrass && patch->m_bEnableRequest);
    EXPECT_FALSE(patch->m_bUseDoublePass) << "1 leaves double-pass drawing off";
  }
  // Cleared by hand to show that a change of a wind key writes the whole set of parameters again,
  // not just the key that changed.
  a->m_bEnableRequest = false;
  Change("Grass.WaveSpeed.X", 0.9f);
  Grass().OnTuningChanged("Grass.WaveSpeed.X");
  EXPECT_FLOAT_EQ(a->m_Wave.m_Speed.x, 0.9f);
  EXPECT_FLOAT_EQ(b->m_Wave.m_Speed.x, 0.9f);
  EXPECT_TRUE(a->m_bEnableRequest);
  *tuning.GetValuePtr("Grass.UseDoublePassRendering") = 2;
  Grass().OnTuningChanged("Grass.UseDoublePassRendering");
  EXPECT_TRUE(a->m_bUseDoublePass) << "2 switches it on";

  // The editor's button: the patches are built anew (here, with no tuft in the scene, none), and the
  // button reads 0 again.
  Change("Grass.Generation.ForceDebugRecreate", 1);
  // Watching starts after the patches were made, so the text found below comes from the rebuild.
  LogWatch log;
  Grass().OnTuningChanged("Grass.Generation.ForceDebugRecreate");
  // The renderer's patches are gone from here on, so a and b must not be used any more.
  EXPECT_NE(log.Text().find("Deleting surface.\n"), std::string::npos) << "the old patches went";
  ASSERT_NE(Grass().GetRenderer(), nullptr);
  EXPECT_TRUE(Grass().GetRenderer()->GetGenerators().empty());
  EXPECT_EQ(*tuning.GetValuePtr("Grass.Generation.ForceDebugRecreate"), 0);
}

TEST_F(VegetationSetupTest, PatchesAreDrawnFarthestFirst) {
  Grass().Init(2);
  std::unique_ptr<GeomObject> ground1, ground2, ground3;
  // Added as near, far, middle, so neither the order of adding nor its reverse would pass for the
  // sorted one.
  GrassGenerator* close = AddPatch(ground1, 0);
  GrassGenerator* distant = AddPatch(ground2, 1000);
  GrassGenerator* middle = AddPatch(ground3, 400);
  Camera camera("Camera");
  // _43 is the z translation, which puts the camera at (0, 0, 100). The grounds lie at z = 2, so
  // the distances are 98 for x = 0, about 412 for x = 400 and about 1005 for x = 1000.
  camera.m_WorldMatrix._43 = 100;
  Grass().Render(&camera);
  // Render sorts the renderer's own list in place. The owning pointers change places but the
  // patches stay where they are, so close, distant and middle remain valid.
  const std::vector<std::unique_ptr<GrassGenerator>>& order = Grass().GetRenderer()->GetGenerators();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].get(), distant);
  EXPECT_EQ(order[1].get(), middle);
  EXPECT_EQ(order[2].get(), close);
  EXPECT_FLOAT_EQ(close->m_fDistance, 98);
  EXPECT_EQ(middle->m_vSurfacePosition, D3DXVECTOR3(400, 0, 2));
  EXPECT_EQ(middle->m_vCameraPosition, D3DXVECTOR3(0, 0, 100));
}

// A trunk of 200 along its own +y, in 10 rows.
SA::MeshBuilder Trunk() { return SA::MeshBuilder::Grid(-5, 0, 5, 200, 1, 10); }

// The position of the trunk's top vertex that rests at x = -5: of the top row (y above 150), the one with
// the smallest x, bent or not (the loader may reorder vertices).
D3DXVECTOR3 Top(GeomObject* trunk) {
  Mesh& mesh = *trunk->m_Parts[0];
  // The large x is a start value that any real vertex beats. It comes back unchanged if no vertex
  // lies above 150.
  D3DXVECTOR3 best(1e9f, 0, 0);
  for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i) {
    D3DXVECTOR3 p;
    // The position is the first three floats (12 bytes) of each vertex; the stride steps over the
    // rest of its data.
    memcpy(&p, mesh.m_pVertexBuffer->m_Data + i * mesh.GetStride(), 12);
    if (p.y > 150 && p.x < best.x) best = p;
  }
  return best;
}

TEST_F(VegetationSetupTest, EveryTrunkGetsItsBendBoundToItsKeys) {
  // The first two names have two digits, an underscore and two digits after Palm. The others break
  // that form with a single digit, a trailing letter and a word, and must get no bend.
  for (const char* name : {"Palm01_01", "Palm02_12", "Palm1_01", "Palm01_01a", "Palm_leaf01"})
    AddToScene(name, Trunk());
  ASSERT_TRUE(tuning.LoadFromText("#PalmBends.Palm01_01.Length 206\n#PalmBends.Palm01_01.Shift 10\n"
                                  "#PalmBends.Palm01_01.Strength 0.1\n#PalmBends.Palm01_01.Frequency 0.3\n"));
  bends.reset(new CPalmBends);
  bends->Attach(*scene, tuning);
  ASSERT_EQ(bends->GetBends().size(), 2u);
  EXPECT_EQ(bends->GetBends()[0]->m_pTrunk->GetName(), "Palm01_01");
  EXPECT_EQ(bends->GetBends()[1]->m_pTrunk->GetName(), "Palm02_12");
  for (const char* name : {"Palm1_01", "Palm01_01a", "Palm_leaf01"})
    EXPECT_TRUE(scene->GetGeomObject(name)->GetModifiers().empty()) << name;
  const NoiseBendModifier& first = *bends->GetBends()[0]->m_pModifier;
  // Shift ends up as the noise phase and Strength as the amplitude.
  EXPECT_FLOAT_EQ(first.m_Bend.m_fLength, 206);
  EXPECT_FLOAT_EQ(first.m_fNoisePhase, 10);
  EXPECT_FLOAT_EQ(first.m_fAmplitude, 0.1f);
  EXPECT_FLOAT_EQ(first.m_fFrequency, 0.3f);
  // Axis 1 is y, along the trunk, and axis 0 is x, the direction in which it leans.
  EXPECT_EQ(first.m_Bend.m_nBendAxis, 1);
  EXPECT_EQ(first.m_Bend.m_nDisplacedAxis, 0);
  EXPECT_FALSE(first.m_Bend.m_bNegativeSide);
  EXPECT_TRUE(tuning.Exists("PalmBends.Palm02_12.Frequency")) << "a palm the text lacks gets its keys at 0";
  EXPECT_EQ(bends->GetBends()[1]->m_pModifier->m_fAmplitude, 0);
  // No second Attach is needed, and a negative frequency passes through without a clamp.
  Change("PalmBends.Palm01_01.Frequency", -0.1f);
  EXPECT_FLOAT_EQ(first.m_fFrequency, -0.1f);
  GeomObject* palm = scene->GetGeomObject("Palm01_01");
  ASSERT_EQ(palm->GetModifiers().size(), 1u);
  // The palm was looked up before this, and first, a reference into the bends, is not read after
  // it.
  bends.reset();
  EXPECT_TRUE(palm->GetModifiers().empty()) << "the bends leave with their owner";
}

TEST_F(VegetationSetupTest, ABendWithoutLengthOrStrengthLeavesItsTrunkAlone) {
  GeomObject* palm = AddToScene("Palm01_04", Trunk());
  // Taken before Attach, so it is the undeformed position that the cases compare with.
  const D3DXVECTOR3 rest = Top(palm);
  bends.reset(new CPalmBends);
  bends->Attach(*scene, tuning);
  std::shared_ptr<CPalmBends::Bend> bend = bends->GetBends()[0];
  struct Case {
    const char* what;
    float length, strength;
    bool bends;
  };
  const Case cases[] = {
      {"strength 0", 200, 0, false},
      {"length 0 and strength 0.2: nothing to divide by", 0, 0.2f, false},
      {"the length given later: the kept strength bends it", 200, 0.2f, true},
  };
  for (const Case& c : cases) {
    // The cases build on one another through the same modifier: the third keeps the strength of
    // the second and changes only the length, from 0 to 200.
    Change("PalmBends.Palm01_04.Length", c.length);
    Change("PalmBends.Palm01_04.Strength", c.strength);
    Change("PalmBends.Palm01_04.Frequency", 0.3f);
    Change("PalmBends.Palm01_04.Shift", 0.5f);  // off the lattice, where the noise is 0
    for (float t : {0.7f, 2.9f}) {
      // Setting the clock by hand makes the noise repeatable. Update then applies the modifier to
      // the mesh, so it has to come before Top reads the vertices.
      bend->m_pModifier->m_Clock.SetTime(t);
      palm->Update();
      const D3DXVECTOR3 top = Top(palm);
      // A division by a zero length would show up here as an infinity or NaN, before the positions
      // are compared.
      ASSERT_TRUE(std::isfinite(top.x) && std::isfinite(top.y)) << c.what;
      const float amount = Noise3D(0.3f * t, 0.5f, 0) * 0.2f;
      if (c.bends) {
        // The arc of radius R = length / amount: the top at 200 moves by R (1 - cos(200 / R)) in x.
        const float r = 200 / amount;
        // The vertex rests 5 to the side of the bend's axis, hence the last term. For an amount of
        // -0.1, R is -2000 and the angle 0.1, so x goes from -5 to about -5 - 9.99 + 0.02 =
        // -14.97. The sign of the lean comes from R, as the cosine is even.
        EXPECT_NEAR(top.x, rest.x + r * (1 - cosf(200 / r)) - (-5) * (1 - cosf(200 / r)), 1e-2f) << c.what << " " << t;
        // Without this, a bend too small to notice would pass within the tolerance above. The
        // shift is roughly 100 times the amount.
        EXPECT_GT(std::fabs(top.x - rest.x), 0.05f) << c.what;
      } else {
        // Compared exactly: the vertices must come out unchanged, not just close.
        EXPECT_EQ(top, rest) << c.what << " " << t;
      }
    }
  }
}

TEST_F(VegetationSetupTest, TheCoralSwaysOnlyAtTheHighQualities) {
  GeomObject* coral = AddToScene("under_Coral3_09", Trunk());
  struct Case {
    int quality;
    size_t modifiers;
  };
  for (const Case& c : {Case{2, 0}, Case{3, 1}, Case{4, 1}}) {
    LogWatch log;
    sway.reset(new CCoralSway);
    sway->Attach(*scene, c.quality);
    EXPECT_EQ(sway->GetModifiers().size(), c.modifiers) << c.quality;
    EXPECT_EQ(coral->GetModifiers().size(), c.modifiers) << c.quality;
    // Too low a quality is no error: with quality 2 the coral is skipped without a message.
    EXPECT_EQ(log.Text(), "") << c.quality;
    if (c.modifiers) {
      // These are the values Attach leaves, before any Update has read the tuning keys.
      EXPECT_FLOAT_EQ(sway->GetModifiers()[0]->m_fLength, 100);
      EXPECT_FLOAT_EQ(sway->GetModifiers()[0]->m_fPhase, 3.1415927f);
    }
    sway.reset();
    EXPECT_TRUE(coral->GetModifiers().empty());
  }
  // Removed from the scene before it is deleted, so that the scene holds no pointer to a dead
  // object at TearDown.
  scene->RemoveObject(coral);
  delete coral;
  LogWatch log;
  sway.reset(new CCoralSway);
  sway->Attach(*scene, 4);
  EXPECT_EQ(log.Text(), "Error while initializing corals no object with name under_Coral3_09.\n");
  sway->Update(tuning, 10);  // nothing to sway
}

TEST_F(VegetationSetupTest, TheCoralsPhaseFollowsNoise) {
  AddToScene("under_Coral3_09", Trunk());
  ASSERT_TRUE(tuning.LoadFromText("#Corals.temp.length 10\n#Corals.temp.freq 0.1\n#Corals.temp.angle 0\n"
                                  "#Corals.temp.scale 8\n"));
  sway.reset(new CCoralSway);
  sway->Attach(*scene, 3);
  // Update changes this modifier in place, so one reference serves all the times below.
  const GrassModifier& modifier = *sway->GetModifiers()[0];
  for (double t : {0.0, 12.5, 100.25, 3600.75}) {
    sway->Update(tuning, t);
    // At t = 12.5 this is about 1.25. Multiplying in float instead could round differently at
    // large times such as 3600.75 and shift the noise.
    const float x = float(double(0.1f) * t);  // the product in double precision, stored as a float
    EXPECT_FLOAT_EQ(modifier.m_fLength, 10);
    EXPECT_FLOAT_EQ(modifier.m_fPhase, Noise3D(x, x, x) * 8) << t;
    // The noise may go slightly beyond 1 in size, so the bound is a little above the scale of 8.
    EXPECT_LE(std::fabs(modifier.m_fPhase), 8.5f);
  }
  Change("Corals.temp.scale", 0);
  // The keys are read again on each Update. At 55.5 the noise input is about 5.55, not a whole
  // number, so the 0 comes from the scale and not from a lattice point.
  sway->Update(tuning, 55.5);
  EXPECT_EQ(modifier.m_fPhase, 0) << "no scale and no angle: the sway stops";
}

}  // namespace
