// The sun rays: the first frame's fill, spawn checks, the fade and the camera's dimming near a ray's
// axis, with the equal-distance and zero-time cases that must not divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Engine/GeomObject.h"
#include "Engine/Object.h"
#include "Engine/TuningControl.h"
#include "SeaLife/SunRays.h"
#include "SeaLifeTestUtil.h"

using SeaLifeTest::FixedClockTest;

namespace {

// The fixture owns the ray objects, while the controller gets only raw pointers to them; objects_
// outlives the controllers, which are local to the tests. The controller tests add rays, set
// limits by tuning or by hand and call Update with a camera. The fade and distance tests work on a
// single SunRay without a controller, so that its numbers can be checked by hand.
class SunRays : public FixedClockTest {
 protected:
  // The vector may grow and move its unique_ptrs, but the objects stay where they are on the heap,
  // so the pointers already given to the controller remain valid.
  void AddRays(SunRayController& controller, int count) {
    for (int i = 0; i < count; ++i) {
      objects_.emplace_back(new GeomObject("bb_Ray_" + std::to_string(i)));
      controller.AddRay(objects_.back().get());
    }
  }
  // Counts from the rays' own flags, independently of the controller's running count, so that the
  // tests can hold one against the other.
  static int Lit(const SunRayController& controller) {
    int lit = 0;
    for (const SunRay& ray : controller.rays) lit += ray.active ? 1 : 0;
    return lit;
  }
  std::vector<std::unique_ptr<GeomObject>> objects_;
};

TEST_F(SunRays, EnoughRaysForTheMinimumAreAllLitOnTheFirstFrame) {
  SunRayController controller;
  AddRays(controller, 12);
  TuningControl tuning;
  // A minimum of 200 is far more than the 12 rays there are, so the first update has to stop at
  // the number of rays.
  ASSERT_TRUE(tuning.LoadFromText("SunRays.NumSimulateousRays.Min 200\nSunRays.NumSimulateousRays.Max 200\n"
                                  "SunRays.LifeTime.Min 100\nSunRays.LifeTime.Max 200\n"));
  controller.RegisterTuning(tuning);
  EXPECT_FALSE(objects_[0]->IsVisible());  // hidden when added
  Object camera("Camera");
  controller.Update(&camera);
  EXPECT_EQ(controller.GetActiveCount(), 12);
  EXPECT_EQ(Lit(controller), 12);
  EXPECT_GE(controller.spawnInterval, 1);
  EXPECT_LE(controller.spawnInterval, 3);
}

TEST_F(SunRays, WithNoMinimumRaysComeOnePerSpawnCheck) {
  SunRayController controller;
  AddRays(controller, 10);
  controller.numRaysMin = 0;
  controller.numRaysMax = 4;
  // Equal bounds give one fixed life time, and a long one, so the count can settle at the maximum
  // instead of falling as rays go out.
  controller.lifeTimeMin = controller.lifeTimeMax = 1000;
  Object camera("Camera");
  int checks = 0;
  float lastInterval = -1;
  for (int frame = 0; frame < 500; ++frame) {
    controller.Update(&camera);
    // A changed interval is taken as the sign of a spawn check. Starting from -1 makes the first
    // update count as one.
    if (controller.spawnInterval != lastInterval) ++checks, lastInterval = controller.spawnInterval;
    EXPECT_EQ(controller.GetActiveCount(), Lit(controller));
    EXPECT_LE(controller.GetActiveCount(), std::min(checks, 4));
    Advance();
  }
  EXPECT_EQ(controller.GetActiveCount(), 4);
  // More checks than the four allowed rays shows that the maximum stopped the count, not a lack of
  // chances to spawn.
  EXPECT_GT(checks, 5);
}

TEST_F(SunRays, TheFadeRisesShinesAndFallsWithoutDividingByZero) {
  GeomObject object("bb_Ray_1");
  SunRay ray(&object);
  // For show 4, hide 4 and life 20: at t = 2 the fade is 2/4 = 0.5, and at t = 19 it is (20 -
  // 19)/4 = 0.25. With 6, 6 and 8 the windows overlap: at t = 3 the fade-in would give 3/6, but
  // the fade-out gives (8 - 3)/6 and wins.
  struct Case {
    float show, hide, life, t, fade;
    bool lit;
  } cases[] = {
      {4, 4, 20, 2, 0.5f, true},   {4, 4, 20, 10, 1, true}, {4, 4, 20, 19, 0.25f, true},
      {4, 4, 20, 20, 1, false},    {0, 0, 20, 0, 1, true},  {0, 0, 20, 20.5f, 1, false},
      {6, 6, 8, 3, 5.0f / 6, true},  // the fade-out decides inside the fade-in window
  };
  for (const Case& c : cases) {
    ray.showTime = c.show, ray.hideTime = c.hide, ray.lifeTime = c.life;
    // Preset to true, so an expired case passes only if Fade itself clears it.
    bool lit = true;
    const float fade = ray.Fade(c.t, &lit);
    EXPECT_EQ(lit, c.lit) << c.t;
    // Once a ray has expired its fade value is not compared, only required to be finite.
    if (c.lit) {
      EXPECT_NEAR(fade, c.fade, 1e-5f) << c.t;
    }
    EXPECT_TRUE(std::isfinite(fade));
  }
}

TEST_F(SunRays, TheCameraNearARaysAxisDimsIt) {
  GeomObject object("bb_Ray_1");
  SunRay ray(&object);
  ray.hideDistanceMin = 180;
  ray.hideDistanceMax = 240;
  // The last vector has length 2, so the result is 100 only if that length is divided out; the
  // bare cross product would give 200. The height of 50 along the axis does not count.
  EXPECT_FLOAT_EQ(SunRay::AxisDistance(D3DXVECTOR3(100, 0, 50), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 2)), 100);
  EXPECT_FLOAT_EQ(SunRay::AxisDistance(D3DXVECTOR3(0, 0, 50), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1)), 0);
  EXPECT_FLOAT_EQ(ray.DistanceFactor(100), 0);
  // Halfway through the band: (210 - 180) / (240 - 180) = 0.5.
  EXPECT_FLOAT_EQ(ray.DistanceFactor(210), 0.5f);
  EXPECT_FLOAT_EQ(ray.DistanceFactor(300), 1);
  ray.hideDistanceMin = ray.hideDistanceMax = 200;  // no band: hidden below, shown from there on
  EXPECT_FLOAT_EQ(ray.DistanceFactor(199), 0);
  EXPECT_FLOAT_EQ(ray.DistanceFactor(200), 1);

  // A lit ray whose axis the camera stands on stays lit with alpha 0 and keeps its clock.
  ray.hideDistanceMin = 180, ray.hideDistanceMax = 240;
  ray.active = true;
  ray.lifeTime = 100;
  ray.maxOpacity = 0.5f;
  Object camera("Camera");
  ray.Update(&camera);
  EXPECT_TRUE(ray.active);
  EXPECT_TRUE(object.IsVisible());
  EXPECT_FLOAT_EQ(ray.lastAlpha, 0);
}

TEST_F(SunRays, TuningReachesEveryRayAndOrdersTheDistances) {
  SunRayController controller;
  AddRays(controller, 3);
  TuningControl tuning;
  // The minimum is given above the maximum; the two must come out swapped, as 180 and 240, or the
  // band would have a negative width.
  ASSERT_TRUE(tuning.LoadFromText("SunRays.MaxOpacity 0.5\nSunRays.HideCameraDistance.Min 240\n"
                                  "SunRays.HideCameraDistance.Max 180\n"));
  controller.RegisterTuning(tuning);
  for (const SunRay& ray : controller.rays) {
    EXPECT_FLOAT_EQ(ray.maxOpacity, 0.5f);
    EXPECT_FLOAT_EQ(ray.hideDistanceMin, 180);
    EXPECT_FLOAT_EQ(ray.hideDistanceMax, 240);
  }
  EXPECT_FLOAT_EQ(controller.lifeTimeMin, 14);  // the code's defaults for keys the text lacks
  EXPECT_EQ(controller.numRaysMax, 9);
}

TEST_F(SunRays, TheTuningHandlersGoWithTheController) {
  TuningControl tuning;
  const size_t before = tuning.GetHandlerCount();
  {
    // The inner scope destroys the controller while the tuning lives on, which is the order in
    // which leftover handlers would point into freed rays.
    SunRayController controller;
    AddRays(controller, 3);
    controller.RegisterTuning(tuning);
    EXPECT_EQ(tuning.GetHandlerCount(), before + 6);
  }
  // Fatal on purpose: with a handler left behind, the notification below would write through a
  // dangling pointer.
  ASSERT_EQ(tuning.GetHandlerCount(), before) << "handlers into the freed rays stay behind";
  *tuning.GetValuePtr("SunRays.MaxOpacity") = 0.3f;
  tuning.NotifyChange("SunRays.MaxOpacity", 0.3f);  // reaches nothing
}

}  // namespace
