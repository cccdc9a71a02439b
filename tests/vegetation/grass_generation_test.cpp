// Grass generation: the record's checks, the device limits, placement against a known height map, the
// areas and their boxes, the baked copies and indices, and the failures that end a patch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GrassFixture.h"
#include "Vegetation/SurfaceGrid.h"

using namespace VegetationTest;

namespace {

// TEST_F uses the class name it is given as the suite's name. The alias gives this suite its own
// name while using the fixture unchanged, and serves as the parameter type of the failure cases
// below.
typedef GrassFixture GrassGenerationTest;

// Check stops at the first fault, so the order of its tests is part of what is fixed here. The
// case with height cells and width sub areas both 0 shows it: just the height cells are reported.
TEST_F(GrassGenerationTest, TheRecordIsCheckedInOrderAndOnlyTheFirstFailureIsReported) {
  struct Case {
    const char* what;
    std::function<void(GrassParameters&)> change;
    std::string logged;
  };
  const std::string prefix = "Error while generating grass. ";
  const Case cases[] = {
      {"a good record", [](GrassParameters&) {}, ""},
      {"no tuft", [](GrassParameters& p) { p.m_pInstance = nullptr; }, prefix + "Grass instance is NULL.\n"},
      {"no ground", [](GrassParameters& p) { p.m_pSurface = nullptr; }, prefix + "Grass surface is NULL.\n"},
      {"height cells 0 and width sub areas 0",
       [](GrassParameters& p) {
         p.m_nHeightCells = 0;
         p.m_nWidthSubAreas = 0;
       },
       prefix + "Surface height cells must be > 0. \n"},
      {"negative width cells", [](GrassParameters& p) { p.m_nWidthCells = -1; },
       prefix + "Surface width cells must be > 0. \n"},
      {"no grass per cell", [](GrassParameters& p) { p.m_nGrassPerCell = 0; }, prefix + "Grasses per cell must be > 0. \n"},
      {"no map and no file",
       [](GrassParameters& p) {
         // The map in memory has to go first. While the record holds one, the file name is not
         // used: the good record names Map.tga, which the fixture keeps only in memory, and logs
         // nothing.
         p.ReleaseHeightMap();
         p.m_strHeightMapName = "Missing.jpg";
       },
       prefix + "Failed to open file for height map \"Missing.jpg\"\n" + prefix + "Failed to load height map. \n"},
      {"no width sub areas", [](GrassParameters& p) { p.m_nWidthSubAreas = 0; },
       prefix + "Width sub areas must be greater than 0. \n"},
      {"no height sub areas", [](GrassParameters& p) { p.m_nHeightSubAreas = -3; },
       prefix + "Height sub areas must be greater than 0. \n"},
      {"min height 256", [](GrassParameters& p) { p.m_nMinHeight = 256; },
       prefix + "Grass min height must be in range [0..255].\n"},
      {"min height -1", [](GrassParameters& p) { p.m_nMinHeight = -1; },
       prefix + "Grass min height must be in range [0..255].\n"},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy of the record's fields, so one fault does not leak into the
    // next case.
    GrassParameters record = parameters;
    c.change(record);
    LogWatch log;
    // Check must succeed exactly when no message is expected, and the log is compared whole, so an
    // extra line fails the test too.
    EXPECT_EQ(record.Check(), c.logged.empty()) << c.what;
    EXPECT_EQ(log.Text(), c.logged) << c.what;
  }
}

// The count is the smallest of what is wanted, what the vertex indices reach, what the primitive
// limit allows and the fixed cap on tufts. Wide indices need both a device that takes them and a
// wanted patch that exceeds 16 bits.
TEST(GrassLimitTest, TheDeviceLimitsTheTuftsAndChoosesTheIndexSize) {
  struct Case {
    const char* what;
    DWORD maxVertexIndex, maxPrimitives;
    int wanted, vertices, triangles;
    int count;
    bool wide;
  };
  // Worked through: 65535 / 100 gives 655 tufts, 1048575 / 100 gives 10485, and 30000 / 50 gives
  // 600. In that last case 600 x 100 vertices would fit 16 bits, yet the indices are wide, because
  // the size is chosen from the 2400 wanted. A tuft without vertices must yield 0 instead of a
  // division by zero.
  const Case cases[] = {
      {"fits", 65535, 1000000, 600, 100, 50, 600, false},
      {"16-bit device: 655 tufts of 100 vertices", 65535, 1000000, 2400, 100, 50, 655, false},
      {"a larger device switches to 32-bit indices", 1048575, 1000000, 11200, 100, 50, 10485, true},
      {"32-bit, wanted below the device's limit", 1048575, 1000000, 2400, 100, 50, 2400, true},
      {"the primitive limit", 1048575, 30000, 2400, 100, 50, 600, true},
      {"the primitive limit alone", 65535, 1000, 100, 10, 50, 20, false},
      {"a tuft without vertices", 65535, 1000000, 100, 0, 0, 0, false},
      {"nothing wanted", 65535, 1000000, 0, 100, 50, 0, false},
      {"a device without limits still gets no more than the frame can use", 0xFFFFFFFF, 0xFFFFFFFF, 930000, 4, 2,
       kMaxGrassTufts, true},
  };
  for (const Case& c : cases) {
    // Everything but the two limits is zero, so the result may not depend on any other capability.
    D3DCAPS9 caps = {};
    caps.MaxVertexIndex = c.maxVertexIndex;
    caps.MaxPrimitiveCount = c.maxPrimitives;
    const GrassCountLimit limit = LimitGrassCount(c.wanted, c.vertices, c.triangles, caps);
    EXPECT_EQ(limit.m_nCount, c.count) << c.what;
    EXPECT_EQ(limit.m_b32BitIndices, c.wide) << c.what;
  }
}

// The threshold is compared with the red value of the map, and an accepted tuft takes its size
// from the same value. The cases probe both ends of the range and an exact match.
TEST_F(GrassGenerationTest, TuftsGrowWhereTheHeightMapAllowsAndTakeItsHeightAsTheirSize) {
  struct Case {
    int minHeight;
    const char* what;
    // Whether a tuft may stand at (x, y) and the map value there (0..255).
    std::function<bool(float, float)> allowed;
  };
  // The height map again, but in ground coordinates. Image rows run downwards while y runs
  // upwards, so the rows with y < 4 in the fixture's map are the half with y > 50 here.
  auto red = [](float x, float y) { return x < 50 ? (y > 50 ? 0 : 90) : (y > 50 ? 255 : 150); };
  const Case cases[] = {
      {100, "the shipped low threshold", [&](float x, float y) { return red(x, y) >= 100; }},
      {255, "255 keeps only full red", [&](float x, float y) { return red(x, y) == 255; }},
      {150, "a value of exactly the threshold is accepted", [&](float x, float y) { return red(x, y) >= 150; }},
      {0, "black never gets grass, even at 0", [&](float x, float y) { return red(x, y) > 0; }},
  };
  for (const Case& c : cases) {
    parameters.m_nMinHeight = c.minHeight;
    // The same seed for each case makes the random placement repeatable and independent of the
    // cases before it.
    srand(7);
    const std::unique_ptr<GrassGenerator> generator = Generate();
    ASSERT_TRUE(generator) << c.what;
    const std::vector<Copy> copies = Copies(*generator);
    // Refused spots do not lower the count. At threshold 255 three quarters of the ground are
    // barred, and there are still 200 tufts.
    EXPECT_EQ(int(copies.size()), 200) << c.what << ": 2 per cell over 10 x 10 cells";
    int perRegion[4] = {};
    for (const Copy& copy : copies) {
      ASSERT_TRUE(c.allowed(copy.x, copy.y)) << c.what << ": a tuft at " << copy.x << ", " << copy.y;
      EXPECT_FLOAT_EQ(copy.z, 0) << "the root stands on the ground (z 2, the patch drawn from there)";
      // For example, 150 gives 150 / 255 x 1.5 = 0.882 and full red gives 1.5.
      EXPECT_NEAR(copy.scale, red(copy.x, copy.y) / 255.0f * 1.5f, 1e-5f) << "no scale delta: map value x total";
      // Two bits form the region: 2 for the right half, 1 for the upper. So region 0 has red 90,
      // region 1 is black, region 2 has 150 and region 3 has 255.
      ++perRegion[(copy.x >= 50 ? 2 : 0) + (copy.y > 50 ? 1 : 0)];
    }
    for (int region = 0; region < 4; ++region) {
      const float x = region >= 2 ? 75 : 25, y = region % 2 ? 75 : 25;
      if (c.allowed(x, y)) {
        // Guards against tufts crowding into one allowed region. Even with three regions open, an
        // even spread would give each about 67.
        EXPECT_GT(perRegion[region], 10) << c.what << ": region " << region;
      }
    }
  }
}

// With the threshold at 255 all tufts stand on full red, so the map contributes a factor of 1 and
// differences in size come from the delta alone. The sizes may then lie between 0 and the total
// scale of 1.5.
TEST_F(GrassGenerationTest, ScaleDeltaShrinksTuftsAtRandom) {
  parameters.m_fMaxScaleDelta = 1;
  parameters.m_nMinHeight = 255;
  const std::unique_ptr<GrassGenerator> generator = Generate();
  ASSERT_TRUE(generator);
  // Both start values are chosen to be replaced: 10 is above any possible scale, and 0 is the
  // lower end of the range.
  float smallest = 10, largest = 0;
  for (const Copy& copy : Copies(*generator)) {
    smallest = std::min(smallest, copy.scale);
    largest = std::max(largest, copy.scale);
  }
  EXPECT_GE(smallest, 0);
  // The bounds near both ends show that the whole range is used; 200 random tufts are enough to
  // come close to each.
  EXPECT_LT(smallest, 0.2f);
  EXPECT_LE(largest, 1.5f);
  EXPECT_GT(largest, 1.3f);
}

TEST_F(GrassGenerationTest, EmptyAreasGoAndTheOthersGetTheirBoxes) {
  const std::unique_ptr<GrassGenerator> generator = Generate();
  ASSERT_TRUE(generator);
  // Areas are made along x first: (0..50, 0..50), (0..50, 50..100), (50..100, 0..50), (50..100, 50..100);
  // the two over x < 50 got nothing (black, and 90 below the threshold).
  const std::vector<GrassArea>& areas = generator->GetAreas();
  ASSERT_EQ(areas.size(), 2u);
  // Dropping the empty areas keeps the order of the others, so the lower right area comes first
  // and the upper right one second.
  EXPECT_FLOAT_EQ(areas[0].m_fX0, 50);
  EXPECT_FLOAT_EQ(areas[0].m_fY1, 50);
  EXPECT_FLOAT_EQ(areas[1].m_fY0, 50);
  // The counts outlive the entries, because drawing works out its index ranges from them.
  EXPECT_EQ(areas[0].m_nCount + areas[1].m_nCount, 200);
  EXPECT_TRUE(areas[0].m_Entries.empty()) << "the entries go once the patch is baked";
  // The tuft is 2 x 0 x 4: boxes grow by 1 each way and reach 4 above the highest root.
  const D3DXVECTOR3* box = areas[1].m_Corners;
  // Corners 0 to 3 form the bottom and 4 to 7 the top, both going round from the lowest x and y.
  // Here 50 - 1 = 49, 100 + 1 = 101, and the top is 2 + 4 = 6.
  EXPECT_EQ(box[0], D3DXVECTOR3(49, 49, 2));
  EXPECT_EQ(box[2], D3DXVECTOR3(101, 101, 2));
  EXPECT_EQ(box[4], D3DXVECTOR3(49, 49, 6));
  EXPECT_EQ(box[7], D3DXVECTOR3(49, 101, 6));
  const D3DXVECTOR3* patch = generator->GetPatchCorners();
  // The patch's box covers the whole ground, including the left half whose areas were dropped.
  EXPECT_EQ(patch[0], D3DXVECTOR3(-1, -1, 2));
  EXPECT_EQ(patch[6], D3DXVECTOR3(101, 101, 6));
}

TEST_F(GrassGenerationTest, CopiesAreTurnedAndScaledAboutTheirRootAndIndexedOneAfterAnother) {
  const std::unique_ptr<GrassGenerator> generator = Generate();
  ASSERT_TRUE(generator);
  EXPECT_EQ(generator->GetOutputStride(), 36u);
  EXPECT_EQ(generator->GetOutputIndexFormat(), D3DFMT_INDEX16);
  // 200 tufts of 4 vertices and 2 triangles each; 6 indices of 2 bytes per tuft make 2400 bytes.
  EXPECT_EQ(generator->GetTotalVertices(), 800);
  EXPECT_EQ(generator->GetTotalTriangles(), 400);
  EXPECT_EQ(generator->GetTotalIndexBytes(), 200u * 6 * 2);
  const uint8_t* vertices = generator->GetVertexBuffer()->m_Data;
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(generator->GetIndexBuffer()->m_Data);
  const std::vector<uint16_t> tuftIndices = TuftIndices();
  ASSERT_EQ(tuftIndices.size(), 6u);
  const int root = TuftVertex(0, 0, 0), tip = TuftVertex(0, 0, 4), side = TuftVertex(2, 0, 0);
  const int farTip = TuftVertex(2, 0, 4);
  ASSERT_TRUE(root >= 0 && tip >= 0 && side >= 0 && farTip >= 0);
  // The first two copies and the last: the step from one to the next, and the far end of the
  // buffers.
  for (int k : {0, 1, 199}) {
    // Nine floats are one baked vertex of 36 bytes: position, normal, u, v and scale. Four of them
    // make up one copy.
    float v[4][9];
    memcpy(v, vertices + size_t(k) * 4 * 36, sizeof v);
    const float s = v[root][8];
    // The tip above the root: 4 x scale up, still upright; the far root corner 2 x scale away, level.
    EXPECT_NEAR(v[tip][2] - v[root][2], 4 * s, 1e-4f);
    EXPECT_NEAR(v[tip][0], v[root][0], 1e-4f);
    // The angle of the turn is random, so the length in the ground plane is checked rather than x
    // and y by themselves.
    EXPECT_NEAR(std::hypot(v[side][0] - v[root][0], v[side][1] - v[root][1]), 2 * s, 1e-4f);
    EXPECT_NEAR(v[side][2], v[root][2], 1e-5f);
    // The normal turned with the tuft: still level and of unit length.
    EXPECT_NEAR(v[side][5], 0, 1e-5f);
    EXPECT_NEAR(std::hypot(v[side][3], v[side][4]), 1, 1e-5f);
    // Texture coordinates u, v of the tuft, then the scale.
    EXPECT_FLOAT_EQ(v[farTip][6], 1);
    EXPECT_FLOAT_EQ(v[farTip][7], 0);
    EXPECT_FLOAT_EQ(v[farTip][8], s);
    // Each copy repeats the tuft's own index order, moved on by its first vertex. Copy 199 starts
    // at 199 x 4 = 796 and so ends at vertex 799, the last one.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[k * 6 + i], tuftIndices[size_t(i)] + 4 * k) << "copy " << k;
  }
}

// 16-bit indices reach 65535 / 4 = 16383 tufts of four vertices. The same wish is tried on a
// device that takes more and on one that does not.
TEST_F(GrassGenerationTest, ADeviceTakingLargeIndicesGetsThirtyTwoBitOnes) {
  parameters.m_nGrassPerCell = 200;  // 20000 wanted: more than 65535 / 4
  const std::unique_ptr<GrassGenerator> generator = Generate();
  ASSERT_TRUE(generator);
  EXPECT_EQ(generator->GetOutputIndexFormat(), D3DFMT_INDEX32);
  const int copies = generator->GetTotalVertices() / 4;
  EXPECT_GT(copies, 16383);
  EXPECT_EQ(generator->GetTotalIndexBytes(), UINT(copies) * 6 * 4) << "twice the bytes of 16-bit indices";
  const uint32_t* indices = reinterpret_cast<const uint32_t*>(generator->GetIndexBuffer()->m_Data);
  const int last = copies - 1;
  const std::vector<uint16_t> tuftIndices = TuftIndices();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[last * 6 + i], tuftIndices[size_t(i)] + uint32_t(4 * last));
  // Proof that wide indices are needed: this value would wrap round in 16 bits and point into an
  // early copy.
  EXPECT_GT(indices[last * 6], 65535u);

  // Generate reads the caps anew, so changing them here affects just the second patch, which is
  // cut to 16383 tufts instead of failing.
  device.m_Caps.MaxVertexIndex = 65535;
  const std::unique_ptr<GrassGenerator> narrow = Generate();
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->GetOutputIndexFormat(), D3DFMT_INDEX16);
  EXPECT_EQ(narrow->GetTotalVertices(), 16383 * 4);
}

TEST_F(GrassGenerationTest, AGrassCountBeyondWhatTheFrameCanUseIsCutWithALogLine) {
  parameters.m_nGrassPerCell = 100000;  // ten million tufts over 10 x 10 cells
  // With these caps the device would allow 16777215 / 4 = 4194303 tufts by vertices and 8388607 by
  // triangles. Both lie far above 100000, so the fixed cap decides and not the device.
  device.m_Caps.MaxVertexIndex = 0xFFFFFF;
  device.m_Caps.MaxPrimitiveCount = 0xFFFFFF;
  LogWatch log;
  const std::unique_ptr<GrassGenerator> generator = Generate();
  ASSERT_TRUE(generator);
  EXPECT_LE(generator->GetTotalVertices() / 4, kMaxGrassTufts);
  EXPECT_NE(log.Text().find("10000000 tufts asked for (100000 per cell), 100000 placed at most\n"), std::string::npos)
      << log.Text();
}

// Each case breaks one thing after a fresh SetUp, and Generate must then return null with the
// reason in the log. The changes take the test itself, since some replace the fixture's objects.
TEST_F(GrassGenerationTest, FailuresEndThePatch) {
  struct Case {
    const char* what;
    std::function<void(GrassGenerationTest&)> change;
    const char* logged;
  };
  const Case cases[] = {
      {"a tuft of two meshes",
       [](GrassGenerationTest& t) {
         SA::GeomObjectBuilder b("Tuft");
         b.AddMesh(MakeBlade()).AddMesh(MakeBlade());
         t.tuft = MakeObject(b);
         // Replacing the tuft destroys the old object, so the record's plain pointer has to be
         // aimed at the new one.
         t.parameters.m_pInstance = t.tuft.get();
       },
       "Error while generating grass. Grass sample(\"Tuft\") has wrong number of meshes. One mesh required.\n"},
      {"a tuft of another vertex format",
       [](GrassGenerationTest& t) {
         SA::GeomObjectBuilder b("Tuft");
         b.AddMesh(MakeBlade(SA::Fvf::kPositionNormalTex2));
         t.tuft = MakeObject(b);
         t.parameters.m_pInstance = t.tuft.get();
       },
       "Error while generating grass. Wrong vertex format.\n"},
      {"a map too dark for the threshold",
       [](GrassGenerationTest& t) {
         t.parameters.m_nMinHeight = 255;
         // All 64 texels get red 128, below the threshold of 255. No spot can be accepted, so the
         // search has to give up and report it.
         t.heightMap->m_Surface.m_Texels.assign(64, 0xFF808080u);
       },
       "Error while generating grass. No grass were added to surface \"Grass_plane01\". \n"},
      {"a ground without geometry",
       [](GrassGenerationTest& t) {
         t.ground = MakeObject(SA::GeomObjectBuilder("Grass_plane01"));
         t.parameters.m_pSurface = t.ground.get();
       },
       "Error while generating grass. Unable to generate surface.\n"},
      {"no ground", [](GrassGenerationTest& t) { t.parameters.m_pSurface = nullptr; },
       "Error while generating grass. Bad parameters passed.\n"},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) {  // each case starts from the fixture's objects
      // Called by hand between the cases. The test framework runs the SetUp before the first case
      // and the TearDown after the last, so the calls stay paired.
      TearDown();
      SetUp();
    }
    first = false;
    c.change(*this);
    LogWatch log;
    EXPECT_FALSE(Generate()) << c.what;
    // Looked for anywhere in the log, because warnings about materials and light maps may come
    // before the error.
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.what << "\n" << log.Text();
  }
}

TEST_F(GrassGenerationTest, WarningsDoNotStopIt) {
  LogWatch log;
  const std::unique_ptr<GrassGenerator> generator = Generate();
  EXPECT_TRUE(generator);
  // The test's objects use the default material, which has no maps.
  EXPECT_NE(log.Text().find("Warning. Diffuse and alpha textures must be in one map in grass instance material.\n"),
            std::string::npos);
  EXPECT_NE(log.Text().find("Warning. Grass surface must have a lightmap.\n"), std::string::npos);
  EXPECT_NE(log.Text().find("Warning. No lightmap on grass surface. \"Grass_plane01\"\n"), std::string::npos);
  // The ground does have exactly one mesh, so this warning must stay away: the warnings depend on
  // the objects and are not simply all printed.
  EXPECT_EQ(log.Text().find("Warning. Grass surface must contain one mesh."), std::string::npos);
}

// The file is found by the ground's name with .bin added, so it has to be mounted before Generate
// runs.
TEST_F(GrassGenerationTest, AStoredSurfaceFileTakesThePlaceOfTheRays) {
  // A stored grid at height 7 over the same rectangle: the tufts stand on it, not on the plane (z 2).
  std::string file;
  const float header[6] = {100, 100, 0, 0, 0, 0};
  // These count cells, not points: 1 x 1 cells have 2 x 2 corner points, hence the four records
  // below.
  const int32_t counts[2] = {1, 1};
  file.append(reinterpret_cast<const char*>(header), sizeof header);
  file.append(reinterpret_cast<const char*>(counts), sizeof counts);
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 0; j < 2; ++j) {
      // A record is four 32-bit integers, beginning with the point's two grid numbers, followed by
      // its height as a float: 20 bytes. The whole file is 24 + 8 + 4 x 20 = 112 bytes.
      const int32_t record[4] = {i, j, 0, 0};
      const float z = 7;
      file.append(reinterpret_cast<const char*>(record), sizeof record);
      file.append(reinterpret_cast<const char*>(&z), 4);
    }
  MountedMemoryStorage storage;
  storage.Put("Grass_plane01.bin", file);
  const std::unique_ptr<GrassGenerator> generator = Generate();
  ASSERT_TRUE(generator);
  // Roots are stored relative to the ground's own position: 7 - 2 = 5.
  for (const Copy& copy : Copies(*generator)) ASSERT_FLOAT_EQ(copy.z, 5);
  EXPECT_FLOAT_EQ(generator->GetSurfaceGrid()->GetHighestHeight(), 7);
}

// Ownership decides: a grid the patch made itself is deleted with it, while one passed in through
// the record stays with the caller. The log line of the deletion tells the two apart.
TEST_F(GrassGenerationTest, DestroyFreesTheGridItMadeButNotOneItWasGiven) {
  {
    std::unique_ptr<GrassGenerator> generator = Generate();
    ASSERT_TRUE(generator);
    LogWatch log;
    generator->Destroy();
    EXPECT_EQ(log.Text(), "Deleting surface.\n");
    EXPECT_FALSE(generator->IsReady());
    EXPECT_TRUE(generator->GetAreas().empty());
    // The destructor runs after an explicit Destroy and must find nothing left to free.
    generator.reset();
    EXPECT_EQ(log.Text(), "Deleting surface.\n") << "once";
  }
  // Declared before the patch that uses it, so it outlives that patch.
  CSurfaceGrid grid;
  ASSERT_TRUE(grid.Generate(ground.get(), 4, 4));
  parameters.m_pSurfaceGrid = &grid;
  std::unique_ptr<GrassGenerator> generator = Generate();
  ASSERT_TRUE(generator);
  EXPECT_EQ(generator->GetSurfaceGrid(), &grid);
  LogWatch log;
  generator.reset();
  EXPECT_EQ(log.Text(), "");
  // The grid can still be used after the patch is gone, which an empty log alone would not prove.
  EXPECT_TRUE(grid.IsReady());
}

}  // namespace
