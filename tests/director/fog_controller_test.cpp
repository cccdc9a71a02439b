// The fog controller: its tuning keys, the heading blend round the ring, the pitch bands with their
// clamp, the view angles of a camera, and the heading tables and colour conversion the scene fog shares.
#include <gtest/gtest.h>

#include <cmath>

#include "Director/FogController.h"
#include "Engine/Camera.h"
#include "Engine/TuningControl.h"

namespace {

// Factor pi / 180. The case tables and the tuning text are in degrees, while the angles passed to
// the controller and read back from it are in radians.
const float kDeg = 0.017453292f;

// Red rises and green falls by 0.1 per index, so the eight ring points all differ and a blend of
// the wrong pair shows in two channels. Point 2, for example, is (0.2, 0.8, 0.5, 1).
D3DXCOLOR PointColor(int i) { return D3DXCOLOR(0.1f * float(i), 1.0f - 0.1f * float(i), 0.5f, 1.0f); }

// A tuning text that gives the "Default" controller distinct points and the bands of `lowMin`..`lowMax`
// and `highMin`..`highMax` degrees.
std::string FogText(float start, float lowMin, float lowMax, float highMin, float highMax) {
  std::string text = "Fog.Controller.StartAngle " + std::to_string(start) + "\n";
  for (int i = 0; i < 8; ++i) {
    // The key keeps the point's nominal angle, 0 to 315, whatever `start` is; the start angle has
    // its own key and turns the whole ring.
    const std::string point = "Fog.Controller.Points." + std::to_string(45 * i);
    D3DXCOLOR c = PointColor(i);
    text += point + ".Color_Default.R " + std::to_string(c.r) + "\n";
    text += point + ".Color_Default.G " + std::to_string(c.g) + "\n";
    text += point + ".Color_Default.B " + std::to_string(c.b) + "\n";
    // Point i gets density 0.001 * (i + 1), so point 0 is not zero. std::to_string writes six
    // decimals, which is enough for these values.
    text += point + ".Density_Default " + std::to_string(0.001f * float(i + 1)) + "\n";
  }
  const struct {
    // The two bands differ in grey and in density, so a result tells which of them pulled on it.
    const char* band;
    float lo, hi, grey, density;
  } bands[] = {{"HorizLowAngle", lowMin, lowMax, 0.2f, 0.5f}, {"HorizHiAngle", highMin, highMax, 0.9f, 0.25f}};
  for (const auto& b : bands) {
    const std::string key = std::string("Fog.Controller.") + b.band + ".";
    text += key + "MinAngle " + std::to_string(b.lo) + "\n" + key + "MaxAngle " + std::to_string(b.hi) + "\n";
    // Only R, G and B are written, for the points as for the bands. The tests still expect an
    // alpha of 1 in the blended colour.
    for (const char* channel : {"R", "G", "B"}) text += key + "Color_Default." + channel + " " + std::to_string(b.grey) + "\n";
    text += key + "Density_Default " + std::to_string(b.density) + "\n";
  }
  return text;
}

// Alpha is compared like the other channels. `what` names the table row in the failure message,
// since the callers run this in loops.
void ExpectColorNear(const D3DXCOLOR& actual, const D3DXCOLOR& expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

TEST(FogAngles, WrapRangeAndBlendFactor) {
  EXPECT_NEAR(WrapAngle(-0.5f), kTwoPi - 0.5f, 1e-5f);
  EXPECT_NEAR(WrapAngle(kTwoPi + 1), 1, 1e-5f);
  // The wrapped range is half open: a full turn becomes 0 and does not stay at 2 pi.
  EXPECT_FLOAT_EQ(WrapAngle(kTwoPi), 0);
  EXPECT_TRUE(IsAngleInRange(1, 1, 2));  // both bounds inclusive
  EXPECT_TRUE(IsAngleInRange(2, 1, 2));
  EXPECT_FALSE(IsAngleInRange(2.1f, 1, 2));
  // The lower bound 6.0 is above the upper bound 0.5, so the range runs through 2 pi, and 0.1 lies
  // in its part after the turn.
  EXPECT_TRUE(IsAngleInRange(0.1f, 6.0f, 0.5f));  // a range over the turn
  // The span from 315 to 0 is measured forwards through the turn: it is 45 degrees wide and 359
  // lies 44 into it.
  EXPECT_NEAR(AngleBlendFactor(359 * kDeg, 315 * kDeg, 0), 44.0f / 45, 1e-4f);
  EXPECT_FLOAT_EQ(AngleBlendFactor(1, 2, 2), 0);  // coinciding points: no division by zero
}

// The variant name becomes a suffix of the colour and density keys. With an empty variant the
// suffix goes, and the points' channels sit directly under the point (Custom.Points.45.R), while
// the bands keep their Color level (Custom.HorizLowAngle.Color.B).
TEST(FogController, InitRegistersTheKeysOfTheVariant) {
  TuningControl tuning;
  FogController named, plain;
  named.Init(tuning, "Fog.Controller", "Default");
  plain.Init(tuning, "Custom", "");
  for (const char* key : {"Fog.Controller.StartAngle", "Fog.Controller.Points.45.Color_Default.G",
                          "Fog.Controller.Points.315.Density_Default", "Fog.Controller.HorizHiAngle.Color_Default.R",
                          "Fog.Controller.HorizHiAngle.Density_Default", "Fog.Controller.HorizLowAngle.MaxAngle",
                          "Custom.Points.45.R", "Custom.Points.0.Density", "Custom.HorizLowAngle.Color.B",
                          "Custom.HorizHiAngle.Density"})
    EXPECT_TRUE(tuning.Exists(key)) << key;
  EXPECT_EQ(named.GetPoints().size(), 8u);
  // The bands' angles carry no variant suffix; only their colour and density do.
  EXPECT_FALSE(tuning.Exists("Fog.Controller.HorizHiAngle.MinAngle_Default"));
}

TEST(FogController, BlendsTheTwoPointsAroundTheHeading) {
  struct Case {
    float start, heading;  // degrees
    int from, to;
    float t;
  };
  const Case cases[] = {
      {0, 90, 2, 3, 0},           // exactly on a point: that point (the first matching pair wins)
      {0, 100, 2, 3, 10.0f / 45},
      {0, 359, 7, 0, 44.0f / 45},  // the last pair, 315 to 0, is reached without a range test
      {30, 10, 7, 0, 25.0f / 45},  // point 7 at 345, point 0 at 30
      {30, 80, 1, 2, 5.0f / 45},
  };
  for (const Case& c : cases) {
    TuningControl tuning;
    // Bands at 100 degrees are out of reach of any pitch, so the result comes from the ring alone.
    // The text is loaded before Init, so that the values are there when the controller registers
    // its keys.
    ASSERT_TRUE(tuning.LoadFromText(FogText(c.start, 100, 100, 100, 100)));
    FogController fog;
    fog.Init(tuning, "Fog.Controller", "Default");
    fog.Evaluate(c.heading * kDeg, 0);
    const std::string what = std::to_string(c.start) + "/" + std::to_string(c.heading);
    // In the last row the start angle 30 puts point 1 at 75 and point 2 at 120. Heading 80 is then
    // 5/45 of the way, and red is 0.1 + 0.1 * 5/45, about 0.111.
    ExpectColorNear(fog.GetResultColor(), PointColor(c.from) * (1 - c.t) + PointColor(c.to) * c.t, what);
    EXPECT_NEAR(fog.GetResultDensity(), 0.001f * ((c.from + 1) * (1 - c.t) + (c.to + 1) * c.t), 1e-6f) << what;
  }
}

TEST(FogController, PitchBandsPullTowardsTheirColourWithinZeroToOne) {
  struct Case {
    float lowMin, lowMax, highMin, highMax, pitch;  // degrees; pitch is positive below the horizon
    float t;
    bool high;
  };
  // The weight is (|pitch| - min) / (max - min), held between 0 and 1, and the sign of the pitch
  // picks the band. Pitch 20 in 10..30 gives 10/20 = 0.5; pitch 40 in 30..10 would give 10/-20 =
  // -0.5 and becomes 0.
  const Case cases[] = {
      {100, 100, 100, 100, 89, 0, false},   // the shipped bands never apply
      {100, 100, 100, 100, -89, 0, false},
      {10, 30, 10, 30, 20, 0.5f, false},    // half way into the low band
      {10, 30, 10, 30, -20, 0.5f, true},
      {10, 30, 10, 30, 45, 1, false},       // beyond the band's maximum: fully the band
      {10, 10, 10, 10, 10.5f, 1, false},    // equal minimum and maximum: fully, once past
      {30, 10, 30, 10, 40, 0, false},       // maximum below minimum: the weight stays at 0, not below
      {30, 10, 30, 10, -40, 0, true},
  };
  for (const Case& c : cases) {
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadFromText(FogText(0, c.lowMin, c.lowMax, c.highMin, c.highMax)));
    FogController fog;
    fog.Init(tuning, "Fog.Controller", "Default");
    // Heading 0 with start angle 0 is exactly point 0, so the colour being pulled is PointColor(0)
    // and its density 0.001.
    fog.Evaluate(0, c.pitch * kDeg);
    const float grey = c.t > 0 ? (c.high ? 0.9f : 0.2f) : 0;
    const float bandDensity = c.high ? 0.25f : 0.5f;
    const std::string what = std::to_string(c.pitch) + " in " + std::to_string(c.lowMin) + ".." + std::to_string(c.lowMax);
    ExpectColorNear(fog.GetResultColor(), PointColor(0) * (1 - c.t) + D3DXCOLOR(grey, grey, grey, 1) * c.t, what);
    // Half way into the low band this is 0.0005 + 0.25 = 0.2505.
    EXPECT_NEAR(fog.GetResultDensity(), 0.001f * (1 - c.t) + bandDensity * c.t, 1e-6f) << what;
    EXPECT_NEAR(fog.GetResultColor().a, 1.0f, 1e-6f) << what;
  }
}

TEST(FogController, StartAngleAndPointChangesKeepTheRingInStep) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadFromText(FogText(0, 100, 100, 100, 100)));
  FogController fog;
  fog.Init(tuning, "Fog.Controller", "Default");
  // The assignment writes the stored value and also yields the 30 that is passed on, so the store
  // and the notification agree.
  tuning.NotifyChange("Fog.Controller.StartAngle", (*tuning.GetValuePtr("Fog.Controller.StartAngle") = 30));
  // Point 7 moves from 315 to 315 + 30 = 345 degrees.
  EXPECT_NEAR(fog.GetPoints()[7].angle, 345 * kDeg, 1e-4f);
  EXPECT_NEAR(fog.GetStartAngle(), 30 * kDeg, 1e-6f);
  *tuning.GetValuePtr("Fog.Controller.Points.90.Color_Default.R") = 0.75f;
  // This call carries only the key, so the new value has to be in the store before it.
  tuning.NotifyName("Fog.Controller.Points.90.Color_Default.R");
  EXPECT_NEAR(fog.GetPoints()[2].angle, 120 * kDeg, 1e-4f);  // 90 plus the start angle, still
  EXPECT_NEAR(fog.GetPoints()[2].color.r, 0.75f, 1e-6f);

  FogController empty;  // never initialised: no points, only the band blend
  empty.SetHorizLowAngle(0, 10 * kDeg, D3DXCOLOR(1, 1, 1, 1));
  empty.SetHorizLowDensity(1);
  empty.Evaluate(1, 5 * kDeg);
  // Without points the blend starts from zero in all four channels. Pitch 5 in a band of 0..10 has
  // weight 0.5, so alpha too is only 0.5 here.
  ExpectColorNear(empty.GetResultColor(), D3DXCOLOR(0.5f, 0.5f, 0.5f, 0.5f), "no points");
  EXPECT_NEAR(empty.GetResultDensity(), 0.5f, 1e-6f);
}

TEST(FogController, ReadsHeadingAndPitchFromTheCameraView) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadFromText(FogText(0, 100, 100, 100, 100)));
  FogController fog;
  fog.Init(tuning, "Fog.Controller", "Default");
  // Starting from -1 shows that the zeros expected below were really written.
  float heading = -1, pitch = -1;
  fog.GetViewAngles(&heading, &pitch);  // no camera yet: level, north
  EXPECT_EQ(heading, 0);
  EXPECT_EQ(pitch, 0);

  // A camera looks along the negated third row of its world matrix; this one along -Y.
  Camera camera("Camera01");
  // The third row is (0, 1, 0), so the view goes along -Y. The position (5, 6, 7) must have no
  // effect on the angles.
  D3DXMATRIX world(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 5, 6, 7, 1);
  camera.SetWorldMatrix(world);
  fog.SetCamera(&camera);
  // Either angle can be left out by passing null, as the pitch is here.
  fog.GetViewAngles(&heading, nullptr);
  EXPECT_NEAR(heading, 90 * kDeg, 1e-4f);
  D3DXCOLOR color;
  // No Evaluate call is made here: the controller takes the angles from its camera. Heading 90 is
  // point 2, hence the density 0.003 below.
  fog.GetFogColor(&color);
  ExpectColorNear(color, PointColor(2), "looking along -Y");
  EXPECT_NEAR(fog.GetFogDensity(), 0.003f, 1e-6f);

  // Tilted 30 degrees down.
  D3DXVECTOR3 forward(0, -cosf(30 * kDeg), -sinf(30 * kDeg)), up(0, -sinf(30 * kDeg), cosf(30 * kDeg));
  D3DXMATRIX tilted(1, 0, 0, 0, up.x, up.y, up.z, 0, -forward.x, -forward.y, -forward.z, 0, 0, 0, 0, 1);
  // The controller was given the camera's address, so it sees the new matrix without another
  // SetCamera. The forward vector's z is -0.5, below the horizon, which counts as positive pitch.
  camera.SetWorldMatrix(tilted);
  fog.GetViewAngles(&heading, &pitch);
  EXPECT_NEAR(heading, 90 * kDeg, 1e-4f);
  EXPECT_NEAR(pitch, 30 * kDeg, 1e-4f);
}

TEST(FogHeadingTable, SegmentAndBlendFollowTheStartAngle) {
  struct Case {
    float start, heading;
    int index;
    float t;
  };
  // Heading 10 with start 30 is -20, wrapped 340, and 340/45 gives segment 7 with 25/45 left over;
  // heading -350 is the same direction. Two turns plus 90 is expected as the end of segment 1,
  // which blends to the same entry as the start of segment 2.
  const Case cases[] = {{0, 0, 0, 0}, {0, 22.5f, 0, 0.5f}, {0, 359, 7, 44.0f / 45}, {30, 10, 7, 25.0f / 45},
                        {30, -350, 7, 25.0f / 45}, {0, 720 + 90, 1, 1}};
  D3DXCOLOR table[8];
  for (int i = 0; i < 8; ++i) table[i] = PointColor(i);
  for (const Case& c : cases) {
    HeadingSegment s = FindHeadingSegment(c.heading * kDeg, c.start * kDeg);
    EXPECT_EQ(s.index, c.index) << c.start << "/" << c.heading;
    EXPECT_NEAR(s.t, c.t, 1e-4f) << c.start << "/" << c.heading;
    // The entry after 7 is 0, hence the remainder by 8.
    ExpectColorNear(BlendHeadingTable(table, c.heading * kDeg, c.start * kDeg),
                    table[c.index] * (1 - c.t) + table[(c.index + 1) % 8] * c.t, "table");
  }
}

TEST(FogColor, ChannelsBecomeBytesByTheRoundingRule) {
  const struct {
    float channel;
    BYTE byte;
  } cases[] = {{1.0f, 255}, {1.5f, 255}, {0.0f, 0}, {-0.2f, 0}, {0.5f, 128}, {0.001f, 0}, {0.998f, 254}};
  for (const auto& c : cases) EXPECT_EQ(ColorChannelToByte(c.channel), c.byte) << c.channel;
  // Alpha is the top byte, followed by red, green and blue: FF, FF, 80, 00.
  EXPECT_EQ(ToD3DColor(D3DXCOLOR(1.0f, 0.5f, 0.0f, 1.0f)), D3DCOLOR(0xFFFF8000));
}

}  // namespace
