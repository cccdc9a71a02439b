// Individual fish motion: the speed machine, the trajectory's segments, backing flags, point factors and
// facing, the speed bands and bend limit, and a long swim that stays in the aquarium.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "SeaLife/AquaFish.h"
#include "SeaLife/FishSpeedController.h"
#include "SeaLife/FishTrajectory.h"
#include "SeaLifeTestUtil.h"

using SeaLifeTest::FixedClockTest;

namespace {

class FishMotion : public FixedClockTest {};

TEST_F(FishMotion, AboutThreeCruiseSpellsInFourEndInASlowDown) {
  CFishSpeedController speed;
  int accelerations = 0, decelerations = 0;
  int lastMode = speed.m_nMode;
  for (int frame = 0; frame < 200000 && accelerations + decelerations < 400; ++frame) {
    Advance();
    speed.Update();
    if (lastMode == CFishSpeedController::ModeCruise && speed.m_nMode != lastMode)
      (speed.m_nMode == CFishSpeedController::ModeAcceleration ? accelerations : decelerations)++;
    lastMode = speed.m_nMode;
  }
  ASSERT_EQ(accelerations + decelerations, 400);
  EXPECT_NEAR(double(decelerations) / 400, 0.75, 0.07);
}

TEST_F(FishMotion, ABurstRampsUpHoldsAndReturnsToTheBaseSpeed) {
  CFishSpeedController speed;
  TFishSpeedParameters& p = speed.m_Parameters;
  p.AccelerationAccelTimeFrom = p.AccelerationAccelTimeTo = 0.4f;
  p.AccelerationNormalTimeFrom = p.AccelerationNormalTimeTo = 0.4f;
  p.AccelerationDecelTimeFrom = p.AccelerationDecelTimeTo = 0.4f;
  p.AccelerationSpeedFrom = p.AccelerationSpeedTo = 100;
  speed.m_nMode = CFishSpeedController::ModeAcceleration;
  speed.m_fBaseSpeed = 20;
  float peak = 0;
  EXPECT_FLOAT_EQ(speed.Update(), 20);  // the draws
  for (int frame = 0; frame < 60 && speed.m_nMode == CFishSpeedController::ModeAcceleration; ++frame) {
    Advance();
    const float v = speed.Update();
    EXPECT_GE(v, 20 - 1e-3f);
    EXPECT_LE(v, 100 + 1e-3f);
    peak = std::max(peak, v);
  }
  EXPECT_FLOAT_EQ(peak, 100);
  EXPECT_EQ(speed.m_nMode, CFishSpeedController::ModeCruise);
}

TEST_F(FishMotion, ASlowDownEndsWithTheTailBeatBackAtExactlyOne) {
  CFishSpeedController speed;
  CFishBody body;
  speed.m_pBody = &body;
  TFishSpeedParameters& p = speed.m_Parameters;
  p.DecelerationAccelTimeFrom = p.DecelerationAccelTimeTo = 0;  // no ramp: no division by zero either
  p.DecelerationNormalTimeFrom = p.DecelerationNormalTimeTo = 0;
  speed.m_nMode = CFishSpeedController::ModeDeceleration;
  speed.m_fBaseSpeed = 30;
  float most = 0;
  for (int frame = 0; frame < 100 && speed.m_nMode == CFishSpeedController::ModeDeceleration; ++frame) {
    const float v = speed.Update();
    EXPECT_TRUE(std::isfinite(v));
    most = std::max(most, body.GetAnimationMultiplier());
    Advance();
  }
  EXPECT_EQ(speed.m_nMode, CFishSpeedController::ModeCruise);
  EXPECT_GT(most, 1.5f);
  EXPECT_EQ(body.GetAnimationMultiplier(), 1.0f);
}

// Points of a path and what each new segment and turn point must get.
TEST_F(FishMotion, SegmentsFlagReversalsAndTurnPointsGetTheirSpeedFactors) {
  CFishTrajectory path;
  const D3DXVECTOR3 points[] = {
      {0, 0, 0}, {10, 0, 0}, {20, 0, 0},  // straight
      {30, 10, 0},                        // a 45 degree turn at (20, 0, 0)
      {20, 10, 0},                        // a reversal at (30, 10, 0)
      {10, 10, 0},                        // straight on after the reversal
  };
  for (const D3DXVECTOR3& p : points) path.AddPoint(p);
  ASSERT_EQ(path.m_Segments.size(), 4u);
  EXPECT_FALSE(path.m_Segments[0].backing);  // the first segment never backs
  EXPECT_FALSE(path.m_Segments[1].backing);
  EXPECT_FALSE(path.m_Segments[2].backing);  // (20,0) to (30,10): the reversal comes after it
  EXPECT_TRUE(path.m_Segments[3].backing);   // (30,10) to (20,10): after a turn of more than 90 degrees
  for (size_t i = 1; i < path.m_Segments.size(); ++i)
    EXPECT_FLOAT_EQ(path.m_Segments[i].start, path.m_Segments[i - 1].end);

  const TrajectoryPoint& straight = path.m_Points[1];
  EXPECT_EQ(straight.slow, 1);
  EXPECT_EQ(straight.cap, 700);
  const TrajectoryPoint& bend = path.m_Points[2];  // 45 degrees: D = 0.707
  EXPECT_FLOAT_EQ(bend.slow, 1.1f);
  EXPECT_FLOAT_EQ(bend.middle, 0.9f);
  EXPECT_FLOAT_EQ(bend.fast, 0.7f);
  const TrajectoryPoint& reversal = path.m_Points[3];
  EXPECT_GE(reversal.cap, 10);
  EXPECT_LE(reversal.cap, 20);
  const TrajectoryPoint& backing = path.m_Points[4];  // on the backing segment
  EXPECT_GE(backing.cap, 15);
  EXPECT_LE(backing.cap, 25);

  CFishTrajectory sharp;
  for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(20, 0, 0),
                               D3DXVECTOR3(22, 9, 0)})
    sharp.AddPoint(p);
  EXPECT_FLOAT_EQ(sharp.m_Points[2].slow, 1.75f);  // about 77 degrees: D < 0.5
  EXPECT_FLOAT_EQ(sharp.m_Points[2].fast, 0.4f);
}

TEST_F(FishMotion, TheBodyFacesAgainstTheMotionOnABackingSegment) {
  CFishTrajectory path;
  for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(20, 0, 0),
                               D3DXVECTOR3(30, 0, 0), D3DXVECTOR3(40, 0, 0)})
    path.AddPoint(p);
  path.m_vDirection = D3DXVECTOR3(1, 0, 0);
  const D3DXVECTOR3 ahead = path.FacingAt(15);
  EXPECT_FLOAT_EQ(ahead.x, 1);
  path.m_Segments[1].backing = true;
  const D3DXVECTOR3 back = path.FacingAt(15);
  EXPECT_FLOAT_EQ(back.x, -1);
}

TEST_F(FishMotion, SpeedBandsAndTheBendLimit) {
  TrajectoryPoint point;
  point.slow = 1.75f, point.middle = 0.8f, point.fast = 0.4f;
  struct Case {
    float speed, factor;
  } cases[] = {{10, 1.75f}, {70, 1.75f}, {70.01f, 0.8f}, {233, 0.8f}, {233.5f, 0.4f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(CAquaFish::BandFactor(point, c.speed), c.factor) << c.speed;
  EXPECT_FLOAT_EQ(CAquaFish::StepBend(0, 1, 1, 0.04f), 0.04f);
  EXPECT_FLOAT_EQ(CAquaFish::StepBend(0.5f, -1, 1, 0.1f), 0.4f);
  EXPECT_FLOAT_EQ(CAquaFish::StepBend(0.2f, 0.21f, 1, 0.1f), 0.21f);
}

TEST_F(FishMotion, OldPointsAreDroppedOnlyBehindTheReservedOnes) {
  CAquariumGrid grid;
  SeaLifeTest::InitOpenGrid(grid, 300);
  CFishTrajectory path;
  path.m_pGrid = &grid;
  path.m_vExtents = D3DXVECTOR3(6, 2, 2);
  path.m_vPosition = D3DXVECTOR3(0, 0, 0);
  path.m_vDirection = D3DXVECTOR3(1, 0, 0);
  path.Extend(0);
  for (int i = 0; i < 30; ++i) {
    const size_t before = path.m_Points.size();
    const int reserved = path.m_nFirstReservedPoint;
    path.Extend(0);  // at distance 0 nothing lies behind the fish: nothing may be dropped
    EXPECT_EQ(path.m_Points.size(), before + 1);
    EXPECT_LE(path.m_nFirstReservedPoint, std::max(reserved, 1));
  }
}

// A fish's path planned and walked for a long time stays inside its aquarium, however it turns.
TEST_F(FishMotion, ALongSwimStaysInTheAquarium) {
  CAquariumGrid grid;
  const TBox box{D3DXVECTOR3(-150, -150, -60), D3DXVECTOR3(150, 150, 60)};
  grid.Init(box, D3DXVECTOR3(3, 3, 3));
  grid.MarkBox({D3DXVECTOR3(-30, -30, -60), D3DXVECTOR3(30, 30, 60)}, true, true);  // a rock in the middle
  CAquaFish fish;
  fish.m_vStartPosition = D3DXVECTOR3(100, 100, 0);
  fish.m_Trajectory.m_vExtents = D3DXVECTOR3(8, 3, 4);
  fish.m_fLength = 16;
  fish.FindStartDirection(&grid);
  for (int frame = 0; frame < 3000; ++frame) {
    Advance();
    fish.Update();
    // A coordinate maps to its cell truncated toward zero, so the first cell also covers one cell width
    // below the box: the head may stray that far (plus half its width) on the lower sides.
    ASSERT_TRUE(SeaLifeTest::Inside(fish.m_vHead, box, 3 + 1.5f)) << "frame " << frame;
    ASSERT_TRUE(std::isfinite(fish.m_fBendAngle));
  }
  EXPECT_GT(fish.m_fDistance, 1000);
}

}  // namespace
