// The whole sea life on the project's content, frame by frame on the testing clock: the fish, schools,
// shark and turtle swim under water inside their aquarium, the birds fly above the lagoon, the plankton
// stays under the surface, everything moves between frames, and two runs from one seed are identical.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SeaLife/AquaFish.h"
#include "SeaLife/BoidFlock.h"
#include "SeaLife/FishSchool.h"
#include "SeaLife/Shark.h"
#include "SeaLifeTestUtil.h"
#include "SeaLifeWorld.h"

namespace {

// Each test builds a whole SeaLifeWorld, steps it with Frame() and then reads the state of its
// parts directly. The long run latches things that need to happen only once while it steps, and
// checks places and movement after the last frame. Heads() reduces a world to a plain list of
// positions, which serves both to find movement between two frames and to compare two runs
// exactly.
class SeaLifeFrame : public SeaLifeTest::FixedClockTest {};

// The order is fixed: fish, birds, then the shark if the world has one. Callers compare two lists
// index by index, so this holds only while no creature is added or removed between the calls.
std::vector<D3DXVECTOR3> Heads(SeaLifeTest::SeaLifeWorld& world) {
  std::vector<D3DXVECTOR3> heads;
  for (CAquaFish* fish : world.m_Fish.m_Fishes.m_Fish) heads.push_back(fish->m_vHead);
  for (const auto& bird : world.m_Birds.GetFlock()->GetBoids()) heads.push_back(bird->position);
  if (world.m_Fish.m_pShark) heads.push_back(*world.m_Fish.m_pShark->m_pRoot->GetPosition());
  return heads;
}

TEST_F(SeaLifeFrame, EverythingSwimsOrFliesWhereItBelongsAndMoves) {
  // Set before the world is built, so that messages logged during loading are searched too.
  SeaLifeTest::LogMark mark;
  SeaLifeTest::SeaLifeWorld world(4);
  const TBox aquarium = world.m_Fish.m_Fishes.m_Grid.GetBox();
  ASSERT_GE(world.m_Fish.m_Fishes.m_Fish.size(), 9u);  // three templates of 3 to 7 clones
  ASSERT_NE(world.m_Fish.m_pShark, nullptr);
  ASSERT_NE(world.m_Fish.m_pTurtle, nullptr);
  EXPECT_EQ(world.m_Fish.m_pShark->m_SpineBones.size(), 12u);
  ASSERT_EQ(world.m_Birds.GetFlock()->GetCount(), 7);
  EXPECT_EQ(world.m_Fish.m_Fishes.m_nMaxSchools, 8);

  bool sharkSwam = false, turtleSwam = false;
  size_t mostSchools = 0;
  std::vector<D3DXVECTOR3> before;
  for (int frame = 0; frame < 750; ++frame) {
    world.Frame();
    // Latched with "or", because a path may be between two crossings when the run ends; having
    // started in one frame is enough.
    sharkSwam = sharkSwam || world.m_Fish.m_pShark->m_Path.m_bStarted;
    turtleSwam = turtleSwam || world.m_Fish.m_pTurtle->m_Path.m_bStarted;
    size_t started = 0;
    for (CFishSchool* school : world.m_Fish.m_Fishes.m_Schools) started += school->IsStarted() ? 1 : 0;
    mostSchools = std::max(mostSchools, started);
    // Frame 748 is the last but one of 750, so this list and the one taken after the loop are
    // exactly one update apart.
    if (frame == 748) before = Heads(world);
  }
  for (CAquaFish* fish : world.m_Fish.m_Fishes.m_Fish) {
    EXPECT_TRUE(SeaLifeTest::Inside(fish->m_vHead, aquarium, 6)) << fish->m_Body.m_pRoot->GetName();
    EXPECT_LT(fish->m_vHead.z, 0);
  }
  for (CFishSchool* school : world.m_Fish.m_Fishes.m_Schools) {
    if (!school->IsStarted()) continue;
    for (CSchoolFish* member : school->GetMembers()) EXPECT_LT(member->m_Body.m_vPosition.z, 0);
  }
  for (const auto& bird : world.m_Birds.GetFlock()->GetBoids()) {
    EXPECT_GT(bird->position.z, 200);  // above the lagoon
    EXPECT_TRUE(std::isfinite(bird->position.x));
  }
  for (const PlanktonParticle& p : world.m_Plankton.GetParticles()) ASSERT_LE(p.renderPosition.z, 0);
  EXPECT_GT(world.m_Plankton.GetCount(), 500u);
  EXPECT_TRUE(sharkSwam);
  EXPECT_TRUE(turtleSwam);
  EXPECT_GT(mostSchools, 0u);

  const std::vector<D3DXVECTOR3> after = Heads(world);
  ASSERT_EQ(after.size(), before.size());
  int moved = 0;
  for (size_t i = 0; i < after.size(); ++i) moved += after[i] != before[i] ? 1 : 0;
  // With 9 fish, 7 birds and the shark there are 17 heads, and at least 16 must have moved in that
  // one update.
  EXPECT_GE(moved, int(after.size()) - 1);  // a swimmer may just be planning its next crossing
  for (const char* missing : {"FAILED to find fish", "FAILED to find shark", "FAILED to find geom object",
                              "FAILED to find object", "start direction not found", "no Finish Point"})
    EXPECT_EQ(mark.Text().find(missing), std::string::npos) << mark.Text();
}

TEST_F(SeaLifeFrame, TwoRunsFromOneSeedAreIdentical) {
  std::vector<D3DXVECTOR3> runs[2];
  for (int run = 0; run < 2; ++run) {
    // The clock is shared by both runs. Without this reset the second world would start at the
    // time where the first one stopped.
    GetGlobalTimer()->SetTime(0);
    SeaLifeTest::SeaLifeWorld world(4, 11);
    for (int frame = 0; frame < 200; ++frame) world.Frame();
    runs[run] = Heads(world);
  }
  // The vectors are compared exactly, without a tolerance, so even a rounding difference between
  // the runs fails.
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(SeaLifeFrame, LowQualityHasNoSharkOrTurtleAndFewerFish) {
  SeaLifeTest::SeaLifeWorld world(1);
  EXPECT_EQ(world.m_Fish.m_pShark, nullptr);
  EXPECT_EQ(world.m_Fish.m_pTurtle, nullptr);
  EXPECT_LE(world.m_Fish.m_Fishes.m_Fish.size(), 8u);  // 4..7 and 3..5 halved
  EXPECT_EQ(world.m_Birds.GetFlock()->GetCount(), 4);
  // Nothing is checked after these frames: they show that an update gets through with the shark
  // and turtle pointers null.
  for (int frame = 0; frame < 50; ++frame) world.Frame();
}

}  // namespace
