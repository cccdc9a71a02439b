// The bird flock: frame splitting, the steering rules on small flocks (coinciding birds among them),
// level flight, the drawn orientation, and the set-up's bird counts and clones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine/GeomObject.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"
#include "SeaLife/BoidFlock.h"
#include "SeaLife/BoidsSetup.h"
#include "SeaLife/FramePlaces.h"
#include "SeaLifeTestUtil.h"

#ifdef GetObject
#undef GetObject
#endif

using SeaLifeTest::FixedClockTest;

namespace {

// The fixed clock for tests that move birds; those that only compute a value use plain TEST.
class Flock : public FixedClockTest {};

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// 0.35 gives three full steps of 0.1 and the rest, 0.05. 0.7 would need seven steps but only five
// are allowed, so it is shared out as 5 x 0.14: the step grows past the maximum and no time is
// lost. An empty frame still gives one step of 0.
TEST(FlockSteps, AFrameIsSplitIntoStepsOfAtMostTheMaximumDelta) {
  CBoidFlock flock(nullptr);
  flock.SetSmoothedUpdate(true);
  flock.SetMaxUpdateDelta(0.1f);
  flock.SetMaxUpdates(5);
  struct Case {
    float frame;
    std::vector<float> steps;
  } cases[] = {
      {0.35f, {0.1f, 0.1f, 0.1f, 0.05f}},
      {0.7f, {0.14f, 0.14f, 0.14f, 0.14f, 0.14f}},
      {0.05f, {0.05f}},
      {0, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<float> steps = flock.SplitFrame(c.frame);
    // Must stop on a mismatch, since the loop below indexes the expected steps by the actual
    // count.
    ASSERT_EQ(steps.size(), c.steps.size()) << c.frame;
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.steps[i], 1e-5f) << c.frame;
  }
  // Without smoothing the frame stays whole, however long it is.
  flock.SetSmoothedUpdate(false);
  EXPECT_EQ(flock.SplitFrame(0.7f).size(), 1u);
}

TEST_F(Flock, CoincidingBirdsKeepTheFlockAlive) {
  CBoidFlock flock(nullptr);
  // Birds can be added without scene objects; the steering and the matrices work on the boid's own
  // data.
  for (int i = 0; i < 3; ++i) flock.AddBoid(nullptr, nullptr);
  for (int i = 0; i < 3; ++i) {
    flock.GetBoid(i)->position = D3DXVECTOR3(5, 5, 5);  // all in one place, also on the centre of mass
    flock.GetBoid(i)->direction = D3DXVECTOR3(0, 0, 1);  // and straight up
  }
  // Coinciding birds have zero distance to each other and to the centre of mass, and a vertical
  // heading has no level part, so each normalisation on the way meets a zero vector. One NaN would
  // spread to every later step.
  for (int step = 0; step < 50; ++step) flock.Step(0.05f);
  for (int i = 0; i < 3; ++i) {
    const CBoid& b = *flock.GetBoid(i);
    ASSERT_TRUE(Finite(b.position));
    ASSERT_TRUE(Finite(b.direction));
    EXPECT_NEAR(D3DXVec3Length(&b.direction), 1, 1e-4f);
    for (int e = 0; e < 16; ++e) ASSERT_TRUE(std::isfinite(b.world[e]));
  }
  EXPECT_TRUE(Finite(flock.GetCentreOfMass()));
}

TEST_F(Flock, ALoneBirdIsSteeredOnlyBackIntoItsArea) {
  CBoidFlock flock(nullptr);
  CBoid* bird = flock.AddBoid(nullptr, nullptr);
  bird->position = D3DXVECTOR3(0, 0, 0);
  bird->direction = D3DXVECTOR3(1, 0, 0);
  bird->zAxisMovementFactor = 1;
  flock.Step(0.1f);  // inside the area and on its own centre of mass: nothing turns it
  EXPECT_NEAR(bird->direction.x, 1, 1e-6f);
  // 10 units in a step of 0.1 s: the default speed is 100 units a second.
  EXPECT_NEAR(bird->position.x, 10, 1e-4f);
  bird->position = D3DXVECTOR3(0, 1000, 0);  // far outside: turned back toward the centre
  flock.Step(0.1f);
  EXPECT_LT(bird->direction.x, 1);
  // The bird lies at y = 1000, so the way back to the area has a negative y.
  EXPECT_LT(bird->direction.y, 0);
}

TEST_F(Flock, SeparationPushesNearBirdsApartAndNoZMotionKeepsTheHeight) {
  CBoidFlock flock(nullptr);
  CBoid* a = flock.AddBoid(nullptr, nullptr);
  CBoid* b = flock.AddBoid(nullptr, nullptr);
  for (CBoid* bird : {a, b}) {
    bird->direction = D3DXVECTOR3(0, 1, 0);
    // With the centre-of-mass and flock-direction factors at 0, separation is the rule under test.
    bird->collisionFactor = 10;
    bird->centerOfMassFactor = 0;
    bird->flockDirectionFactor = 0;
    // A factor of 0 takes the vertical part out of the motion, so the height stays exactly 100.
    bird->zAxisMovementFactor = 0;
  }
  a->position = D3DXVECTOR3(-1, 0, 100);
  b->position = D3DXVECTOR3(1, 0, 100);
  for (int step = 0; step < 20; ++step) flock.Step(0.05f);
  // Both birds head along +y from 2 apart in x, so the gap can only widen by being steered apart.
  EXPECT_GT(b->position.x - a->position.x, 2);
  EXPECT_FLOAT_EQ(a->position.z, 100);
  EXPECT_FLOAT_EQ(b->position.z, 100);
}

TEST_F(Flock, TheDrawnMatrixMapsTheModelToSideForwardAndUp) {
  CBoidFlock flock(nullptr);
  CBoid* bird = flock.AddBoid(nullptr, nullptr);
  // Heading along +y with z up lines the model's axes up with the world's, so the expected
  // rotation is the identity.
  bird->direction = D3DXVECTOR3(0, 1, 0);
  bird->position = D3DXVECTOR3(3, 4, 5);
  // The delay outlasts the 0.1 s step; the matrix must be filled all the same, or a waiting bird
  // would be drawn without a valid place.
  bird->startDelay = 10;  // not steered yet, but placed
  flock.Step(0.1f);
  EXPECT_FLOAT_EQ(bird->world(1, 1), 1);  // model y: forward
  EXPECT_FLOAT_EQ(bird->world(2, 2), 1);  // model z: up
  EXPECT_FLOAT_EQ(bird->world(0, 0), 1);  // model x: the side, forward x up
  EXPECT_FLOAT_EQ(bird->world(3, 2), 5);
}

// The quality indexes the five counts directly. Outside 0..4 the answer is 0 instead of a read
// past the array, and a negative count is raised to 0.
TEST(FlockCounts, TheQualityPicksItsBirdCount) {
  const float shipped[5] = {0, 4, 5, 6, 7};
  struct Case {
    int quality, birds;
  } cases[] = {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(CBoidsSetup::BirdCount(shipped, c.quality), c.birds) << c.quality;
  const float negative[5] = {-3, 0, 0, 0, 0};
  EXPECT_EQ(CBoidsSetup::BirdCount(negative, 0), 0);
}

// At 90 degrees the half height of the view equals the depth. At depth 500 a bird 250 up is
// halfway from the middle to the top, so y = 50 - 25 = 25; one 900 up is beyond the edge.
TEST(FlockOnScreen, ABirdsPlaceInTheFrameOrNoneWhenBehindOrOutside) {
  D3DXMATRIX view, projection;  // from (0, 0, 0) looking along +x, z up, 90 degrees across a square frame
  const D3DXVECTOR3 eye(0, 0, 0), at(1, 0, 0), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 1.5707963f, 1, 1, 10000);
  // Row vectors: the view is applied first, then the projection.
  const D3DXMATRIX viewProjection = view * projection;
  struct Case {
    D3DXVECTOR3 bird;
    bool inView;
    float x, y;
  } cases[] = {
      {{500, 0, 0}, true, 50, 50},     // straight ahead: the middle
      {{500, 0, 250}, true, 50, 25},   // higher: nearer the top
      {{-500, 0, 0}, false, 0, 0},     // behind the camera
      {{500, 0, 900}, false, 0, 0},    // above the frame
  };
  for (const Case& c : cases) {
    D3DXVECTOR2 p;
    ASSERT_EQ(ProjectToFrame(c.bird, viewProjection, 100, 100, &p), c.inView) << c.bird.z;
    if (!c.inView) continue;
    EXPECT_NEAR(p.y, c.y, 0.5f);
    // Only the distance from the middle is compared, so the test does not fix which side is left.
    EXPECT_NEAR(std::fabs(p.x - 50), std::fabs(c.x - 50), 0.5f);
  }
}

TEST_F(Flock, TheSetUpClonesBird01IntoTheFlockAndAppliesTheTuning) {
  Scene scene(nullptr);
  GeomObject* bird = new GeomObject("Bird01");
  scene.GetRoot()->AddChild(bird);
  scene.AddObject(bird);
  TuningControl tuning;
  // The tuning keys count from 1 and the quality from 0, so quality 4 reads NumBoids_5.
  ASSERT_TRUE(tuning.LoadFromText("Boids.NumBoids_5 7\nBoids.AreaPosition.z 500\nBoids.AreaDimension.x 500\n"
                                  "Boids.AreaDimension.y 500\nBoids.AreaDimension.z 500\nBoids.SetToAll.Speed 100\n"
                                  "Boids.MaxUpdates 5\nBoids.MaxUpdateDelta 0.1\nBoids.SetUsageSmoothedUpdate 1\n"));
  CBoidsSetup boids;
  boids.InitBoids(&scene, tuning, 4);
  ASSERT_EQ(boids.GetFlock()->GetCount(), 7);
  // The template is hidden and not one of the birds, so seven birds are the clones Bird02 to
  // Bird08.
  EXPECT_NE(scene.GetObject("Bird02"), nullptr);
  EXPECT_NE(scene.GetObject("Bird08"), nullptr);
  EXPECT_EQ(scene.GetObject("Bird09"), nullptr);
  EXPECT_FALSE(bird->IsVisible());
  for (const auto& b : boids.GetFlock()->GetBoids()) {
    EXPECT_FLOAT_EQ(b->speed, 100);
    EXPECT_TRUE(b->noise);
  }
  for (int frame = 0; frame < 100; ++frame) {
    Advance();
    boids.UpdateBoids();
  }
  for (const auto& b : boids.GetFlock()->GetBoids()) EXPECT_TRUE(Finite(b->position));

  // Without Bird01 the set-up logs the error and still leaves a flock, an empty one, for callers
  // to use.
  Scene empty(nullptr);
  SeaLifeTest::LogMark mark;
  CBoidsSetup none;
  none.InitBoids(&empty, tuning, 4);
  EXPECT_EQ(none.GetFlock()->GetCount(), 0);
  EXPECT_NE(mark.Text().find("Error while generating boids. no bat instance with name Bird01.\n"), std::string::npos);
}

}  // namespace
