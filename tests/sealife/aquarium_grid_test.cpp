// The aquarium grid: cell counts, marking rules, box tests, ray reach, the free-direction search and
// random start points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Engine/MathUtils.h"
#include "Engine/Object.h"
#include "SeaLife/AquariumGrid.h"
#include "SeaLifeTestUtil.h"

using SeaLifeTest::InitOpenGrid;

namespace {

// Takes the minimum corner first, then the maximum. The corners are not sorted, so a test can pass
// an inverted box on purpose.
TBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return {D3DXVECTOR3(x0, y0, z0), D3DXVECTOR3(x1, y1, z1)};
}

// Each axis is counted on its own and the fraction is dropped: 10 / 3 gives 3, 7 / 3 gives 2, and
// 2 / 3 gives 0. A cell size of 0 yields no cells on that axis, and the sign of the size is
// ignored, so -5 over 10 still gives 2.
TEST(AquariumGrid, CountsAreTheExtentOverTheCellSizeTruncated) {
  struct Case {
    TBox box;
    D3DXVECTOR3 cell;
    int nx, ny, nz;
  } cases[] = {
      {Box(0, 0, 0, 10, 7, 3), D3DXVECTOR3(3, 3, 3), 3, 2, 1},
      {Box(0, 0, 0, 10, 7, 2), D3DXVECTOR3(3, 3, 3), 3, 2, 0},  // thinner than a cell
      {Box(0, 0, 0, 10, 10, 10), D3DXVECTOR3(0, 5, 5), 0, 2, 2},  // a cell size of 0
      {Box(0, 0, 0, 10, 10, 10), D3DXVECTOR3(-5, 5, 5), 2, 2, 2},
  };
  for (const Case& c : cases) {
    CAquariumGrid grid;
    grid.Init(c.box, c.cell);
    EXPECT_EQ(grid.GetCount(0), c.nx);
    EXPECT_EQ(grid.GetCount(1), c.ny);
    EXPECT_EQ(grid.GetCount(2), c.nz);
  }
}

TEST(AquariumGrid, AGridWithoutCellsBlocksEverythingAndMarksNothing) {
  // The first size leaves 3 x 3 x 0 cells, the second none on any axis. One axis without cells is
  // enough to make the whole grid count as empty.
  for (const D3DXVECTOR3& cell : {D3DXVECTOR3(3, 3, 3), D3DXVECTOR3(0, 0, 0)}) {
    CAquariumGrid grid;
    grid.Init(Box(0, 0, 0, 10, 10, 2), cell);
    EXPECT_FALSE(grid.HasCells());
    grid.MarkBox(Box(1, 1, 0, 2, 2, 1), true, true);  // writes nothing, and nowhere out of bounds
    EXPECT_TRUE(grid.IsBlocked(Box(1, 1, 0.5f, 2, 2, 1)));
    TPlacedDirection from{D3DXVECTOR3(5, 5, 1), D3DXVECTOR3(1, 0, 0)};
    EXPECT_EQ(grid.FreeDistance(from, 0, 0, D3DXVECTOR3(1, 1, 1), 1, 5), 0);
    TPlacedDirection out;
    EXPECT_FALSE(grid.FindNextPoint(&out, from, D3DXVECTOR3(4, 2, 2), 180, 50));
  }
  // Being blocked is also the state before Init, so a caller that asks too early is refused.
  CAquariumGrid never;  // never initialised
  EXPECT_TRUE(never.IsBlocked(Box(0, 0, 0, 1, 1, 1)));
}

// Each case marks the same cell twice and checks what the second call leaves. Set without
// permanent reserves a cell and a later clearing call frees it again; set with permanent blocks
// it, and neither clearing nor reserving changes that.
TEST(AquariumGrid, MarkingNeverFreesOrDowngradesBlockedCells) {
  struct Case {
    bool firstSet, firstPermanent, set, permanent;
    int expected;
  } cases[] = {
      {false, false, true, false, CAquariumGrid::CellReserved},
      {false, false, true, true, CAquariumGrid::CellBlocked},
      {true, false, false, false, CAquariumGrid::CellFree},
      {true, false, true, true, CAquariumGrid::CellBlocked},
      {true, true, false, false, CAquariumGrid::CellBlocked},
      {true, true, true, false, CAquariumGrid::CellBlocked},
  };
  for (const Case& c : cases) {
    CAquariumGrid grid;
    InitOpenGrid(grid, 15);
    // The grid starts at -15 with cells of 3, so 1 and 2 fall at 16 / 3 and 17 / 3, both in cell
    // 5.
    const TBox cell = Box(1, 1, 1, 2, 2, 2);
    grid.MarkBox(cell, c.firstSet, c.firstPermanent);
    grid.MarkBox(cell, c.set, c.permanent);
    EXPECT_EQ(grid.GetCell(5, 5, 5), c.expected);
    // The neighbour covers -3 to 0 and must stay untouched, which shows that marking does not
    // spill over.
    EXPECT_EQ(grid.GetCell(4, 5, 5), CAquariumGrid::CellFree);
  }
}

TEST(AquariumGrid, BoxesOutsideAreClampedWhenMarkedAndBlockedWhenTested) {
  CAquariumGrid grid;
  InitOpenGrid(grid, 15);  // 10 cells a side
  // Both corners clamp to index 9 on every axis, so a box wholly outside still reserves the
  // nearest corner cell.
  grid.MarkBox(Box(100, 100, 100, 120, 120, 120), true, false);
  EXPECT_EQ(grid.GetCell(9, 9, 9), CAquariumGrid::CellReserved);
  EXPECT_EQ(grid.GetCell(8, 9, 9), CAquariumGrid::CellFree);
  EXPECT_TRUE(grid.IsBlocked(Box(10, 10, 10, 16, 11, 11)));  // leaves the grid on x
  EXPECT_TRUE(grid.IsBlocked(Box(14, 14, 14, 14.5f, 14.5f, 14.5f)));  // the reserved corner cell
  // Spans cells 4 and 5 on each axis, all of them free.
  EXPECT_FALSE(grid.IsBlocked(Box(-1, -1, -1, 1, 1, 1)));
  EXPECT_FALSE(grid.IsBlocked(Box(2, 2, 2, 1, 1, 1)));  // an empty range covers no cell
}

TEST(AquariumGrid, FreeDistanceStepsUntilTheFirstBlockedSample) {
  CAquariumGrid grid;
  InitOpenGrid(grid, 30);
  // The wall begins at cell (12 + 30) / 3 = 14 on x.
  grid.MarkBox(Box(12, -30, -30, 30, 30, 30), true, true);  // a wall from x = 12
  const TPlacedDirection from{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)};
  const D3DXVECTOR3 small(1, 1, 1);
  EXPECT_FLOAT_EQ(grid.FreeDistance(from, 0, 0, small, 4, 40), 8);    // 4 and 8 free, 12 blocked
  EXPECT_FLOAT_EQ(grid.FreeDistance(from, 180, 0, small, 4, 20), 20);  // turned round: open water
  EXPECT_FLOAT_EQ(grid.FreeDistance(from, 0, 0, small, 50, 40), 40);   // a step beyond the maximum
  EXPECT_FLOAT_EQ(grid.FreeDistance(from, 0, 0, small, 0, 40), 0);     // no step: no reach, no endless walk
  const TPlacedDirection atWall{D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(1, 0, 0)};
  // The first sample is at 13, already inside the wall, so no step counts.
  EXPECT_FLOAT_EQ(grid.FreeDistance(atWall, 0, 0, small, 3, 30), 0);
}

TEST(AquariumGrid, TheSearchKeepsThePitchWithinFortyFiveDegreesAndTheStepWithinTheLength) {
  CAquariumGrid grid;
  InitOpenGrid(grid, 150);
  srand(3);
  const D3DXVECTOR3 extents(6, 2, 2);
  for (int i = 0; i < 200; ++i) {
    // 0.7 radians is about 40 degrees, so every start heading is already within the pitch limit.
    const float pitch = RandomRange(-0.7f, 0.7f), yaw = RandomRange(-3, 3);
    const TPlacedDirection from{D3DXVECTOR3(RandomRange(-50, 50), RandomRange(-50, 50), RandomRange(-50, 50)),
                                VectorFromAngles(yaw, pitch)};
    TPlacedDirection out;
    // The starts lie at least 100 from every wall, so in open water the search has no reason to
    // fail.
    ASSERT_TRUE(grid.FindNextPoint(&out, from, extents, 180, 50));
    float outYaw, outPitch;
    AngleFromVector(out.direction, &outYaw, &outPitch);
    // The extra degree absorbs rounding in the conversion from angles to a vector and back.
    EXPECT_LE(std::fabs(outPitch * kRadiansToDegrees), 46.0f);
    const D3DXVECTOR3 step = out.position - from.position;
    EXPECT_LE(D3DXVec3Length(&step), extents.x + 1e-3f);
  }
}

TEST(AquariumGrid, TheSearchTurnsAwayFromAWallAndFailsWhenBoxedIn) {
  CAquariumGrid grid;
  InitOpenGrid(grid, 60);
  grid.MarkBox(Box(20, -60, -60, 60, 60, 60), true, true);
  srand(5);
  const TPlacedDirection facingWall{D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(1, 0, 0)};
  TPlacedDirection out;
  ASSERT_TRUE(grid.FindNextPoint(&out, facingWall, D3DXVECTOR3(6, 2, 2), 180, 50));
  // For a unit heading, 0.95 is the cosine of about 18 degrees, so the swimmer must have turned at
  // least that far from the wall.
  EXPECT_LT(out.direction.x, 0.95f);  // it has turned
  EXPECT_LT(out.position.x, 20);

  CAquariumGrid cell;
  InitOpenGrid(cell, 60);
  // Blocks every cell, including the one the swimmer is in, so no direction can be free.
  cell.MarkBox(Box(-60, -60, -60, 60, 60, 60), true, true);
  EXPECT_FALSE(cell.FindNextPoint(&out, facingWall, D3DXVECTOR3(6, 2, 2), 180, 50));
}

// Runs `action` on a thread of its own; false when it did not end within `milliseconds` (the thread is
// then ended by force, so that the test program goes on).
bool EndsWithin(void (*action)(), DWORD milliseconds) {
  // The thread receives a single void pointer, so the function pointer travels as that argument
  // and is cast back inside the thread.
  HANDLE thread = CreateThread(
      nullptr, 0, [](void* p) -> DWORD { reinterpret_cast<void (*)()>(p)(); return 0; },
      reinterpret_cast<void*>(action), 0, nullptr);
  if (!thread) return false;
  // Any other wait result, a timeout or a failed wait, counts as not ended.
  const bool ended = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
  if (!ended) TerminateThread(thread, 1);
  CloseHandle(thread);
  return ended;
}

TEST(AquariumGrid, TheSearchEndsForASwimmerOfAnyLength) {
  static const float lengths[] = {INFINITY, 1e30f, -INFINITY, NAN, 0, 6};
  // EndsWithin takes a plain function pointer, so the lambda can't capture anything; the length
  // reaches it through this static, written before the thread starts.
  static float length = 0;
  for (float l : lengths) {
    length = l;
    EXPECT_TRUE(EndsWithin(
        [] {
          CAquariumGrid grid;
          InitOpenGrid(grid, 60);
          grid.MarkBox(Box(-60, -60, -60, 60, 60, 60), true, true);  // boxed in: the fallback rings run
          const TPlacedDirection from{D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(1, 0, 0)};
          TPlacedDirection out;
          // The Microsoft runtime keeps the state of rand per thread, so seeding in the test's own
          // thread would not reach this search.
          srand(3);
          EXPECT_FALSE(grid.FindNextPoint(&out, from, D3DXVECTOR3(length, 2, 2), 180, 50));
        },
        20000))
        << "the search for a swimmer " << l << " long did not end";
  }
}

TEST(AquariumGrid, AGridOfTooManyCellsGetsCoarserCellsAndALogLine) {
  CAquariumGrid grid;
  LogMark mark;
  grid.Init({D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(12000, 12000, 3000)}, D3DXVECTOR3(3, 3, 3));  // 4000 x 4000 x 1000
  const size_t cells = size_t(grid.GetCount(0)) * size_t(grid.GetCount(1)) * size_t(grid.GetCount(2));
  // The limit is 2^24 = 16777216 cells, against 16 billion asked for. Equal coarsening by about
  // 9.84 on each axis would give roughly 406 x 406 x 101, just below it. The next check, at half
  // the limit, catches a grid made needlessly coarse.
  EXPECT_LE(cells, size_t(1) << 24);
  EXPECT_GT(cells, size_t(1) << 23) << "cut far more than needed";
  EXPECT_NEAR(double(grid.GetCount(0)) / grid.GetCount(2), 4.0, 0.1) << "the axes keep their proportions";
  EXPECT_NE(mark.Text().find("The aquarium grid of 4000 x 4000 x 1000 cells is cut to "), std::string::npos)
      << mark.Text();
  // The whole box is still gridded: its far corner lies in the last cell.
  grid.MarkBox(Box(11999, 11999, 2999, 12000, 12000, 3000), true, true);
  EXPECT_EQ(grid.GetCell(grid.GetCount(0) - 1, grid.GetCount(1) - 1, grid.GetCount(2) - 1), CAquariumGrid::CellBlocked);

  CAquariumGrid shipped;  // the shipped aquarium's size keeps its cells
  // A fresh mark is needed, as the line logged for the first grid would otherwise be found here.
  LogMark quiet;
  shipped.Init({D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(800, 1250, 168)}, D3DXVECTOR3(3, 3, 3));
  // 800 / 3 truncates to 266; with 416 and 56 on the other axes that makes about 6.2 million
  // cells, under the limit.
  EXPECT_EQ(shipped.GetCount(0), 266);
  EXPECT_EQ(quiet.Text().find("aquarium grid"), std::string::npos);
}

TEST(AquariumGrid, RandomStartPointsKeepAwayFromTheWallsAndTheCamera) {
  CAquariumGrid grid;
  InitOpenGrid(grid, 1000, 50);
  srand(11);
  D3DXVECTOR3 p;
  ASSERT_TRUE(grid.RandomStartPoint(100, &p));  // no camera: the first draw
  // The margin of 100 is taken off each wall at 1000, which leaves 900.
  EXPECT_TRUE(SeaLifeTest::Inside(p, Box(-900, -900, -900, 900, 900, 900), 0));

  Object camera("Camera");
  grid.SetCamera(&camera);  // at the centre
  for (int i = 0; i < 20; ++i)
    if (grid.RandomStartPoint(100, &p)) {
      const float d = D3DXVec3Length(&p);
      // The required distance is 500 plus the margin of 100.
      EXPECT_GE(d, 600.0f);
    }
  CAquariumGrid small;
  InitOpenGrid(small, 200, 50);
  small.SetCamera(&camera);
  // With a margin of 10 the points stay within 190 on each axis, so even a corner is only about
  // 329 from the camera. The call must give up and return false instead of drawing for ever.
  EXPECT_FALSE(small.RandomStartPoint(10, &p));  // nothing in reach is 510 from the centre
}

}  // namespace
