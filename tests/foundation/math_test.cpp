// Random numbers, angle conversions, box tests, vertex layouts and Catmull-Rom spans against known values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Engine/CatmullRom.h"
#include "Engine/Log.h"
#include "Engine/MathUtils.h"

namespace {

// Compares the math helpers with values worked out by hand, by closed formulas or by a second
// implementation in double precision. Random tests seed the C generator again to replay the same
// draws, which shows both the formula and how many numbers a call uses up. Angle, box and vertex
// layout tests run tables of cases with the borders among them. The spline tests rebuild the curve
// through Cubic and then walk a span by shares of its length, where GetDirection depends on the
// GetPoint call before it.
const float kPi = 3.14159265f;

// Compares component by component; a tolerance of 0 demands equal values.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(RandomNumbers, GaussianIsStandardNormalBoundedAndDrawsTwoNumbers) {
  srand(12345);
  const int n = 40000;
  double sum = 0, squares = 0, largest = 0;
  for (int i = 0; i < n; ++i) {
    float g = RandomGaussian();
    sum += g;
    squares += double(g) * g;
    largest = std::max(largest, std::fabs(double(g)));
  }
  double mean = sum / n;
  // The mean of 40000 standard normal values has a standard error of 1/200 = 0.005, so the
  // tolerance is six times that.
  EXPECT_NEAR(mean, 0, 0.03);
  EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 1, 0.03);
  EXPECT_LE(largest, 4.2919);
  // About 0.27% of normal values lie beyond 3, roughly 108 of these 40000, so a largest value
  // below 3 would mean the tails are missing.
  EXPECT_GT(largest, 3);

  srand(99);
  for (int i = 0; i < 4; ++i) rand();
  int fifth = rand();
  // From the same seed, two Gaussians must leave the generator where four plain draws left it, so
  // that the next number is the fifth in both runs.
  srand(99);
  RandomGaussian();
  RandomGaussian();
  EXPECT_EQ(rand(), fifth);

  // The ends: u1 at its smallest gives the largest radius, u2 at 0 the cosine 1.
  float r = float(std::sqrt(-2.0 * std::log(0.0001)));
  EXPECT_NEAR(r, 4.29193, 1e-4);
}

TEST(RandomNumbers, RangeScalesOneDraw) {
  srand(7);
  int r = rand();
  srand(7);
  // The same seed gives the call the draw r. The divisor 32767 is the largest value of rand()
  // here, so both ends of the range can occur: r = 0 gives 2 and r = 32767 gives 4.
  EXPECT_FLOAT_EQ(RandomRange(2, 4), 2 + float(r) / 32767.0f * 2);
  for (int i = 0; i < 1000; ++i) {
    float v = RandomRange(-1, 1);
    EXPECT_GE(v, -1);
    EXPECT_LE(v, 1);
  }
}

TEST(Angles, DirectionsGiveYawAndPitch) {
  struct Case {
    D3DXVECTOR3 d;
    float yaw, pitch;
  } cases[] = {
      {{1, 0, 0}, 0, 0},
      {{0, 0, 1}, 0, -kPi / 2},   // no horizontal part: the yaw is 0
      {{0, 0, -1}, 0, kPi / 2},   // pointing down is a positive pitch
      {{-1, 0, 0}, kPi, 0},
      {{0, -1, 0}, -kPi / 2, 0},
      {{0, 1, 0}, kPi / 2, 0},
      {{3, 3, 0}, kPi / 4, 0},    // the yaw needs no unit vector
      {{-1, -1, 0}, 5 * kPi / 4, 0},
      {{0.5f, 0, 1.5f}, 0, 0},    // |z| > 1 has no pitch
  };
  // The yaw runs from -pi/2 to 3pi/2 rather than from -pi to pi: (-1, -1, 0) gives pi/4 + pi =
  // 5pi/4, where atan2 would give -3pi/4.
  for (const Case& c : cases) {
    // Neither angle can come out as -100, so an output left unwritten fails the comparison.
    float yaw = -100, pitch = -100;
    DirectionToAngles(c.d, &yaw, &pitch);
    EXPECT_NEAR(yaw, c.yaw, 1e-6) << c.d.x << " " << c.d.y << " " << c.d.z;
    EXPECT_NEAR(pitch, c.pitch, 1e-6) << c.d.x << " " << c.d.y << " " << c.d.z;
  }
  float only = 0;
  // Either output may be null when just the other angle is wanted.
  DirectionToAngles(D3DXVECTOR3(0, 1, 0), &only, nullptr);
  EXPECT_NEAR(only, kPi / 2, 1e-6);
  DirectionToAngles(D3DXVECTOR3(0, 0, -1), nullptr, &only);
  EXPECT_NEAR(only, kPi / 2, 1e-6);
  float yaw, pitch;
  AngleFromVector(D3DXVECTOR3(-1, 0, 0), &yaw, &pitch);
  EXPECT_NEAR(yaw, kPi, 1e-6);
}

TEST(Angles, AnglesGiveTheDirectionTheyWereReadFrom) {
  D3DXVECTOR3 d;
  ExpectNear(*AnglesToDirection(&d, kPi / 2, 0), D3DXVECTOR3(0, 1, 0), 1e-6f, "yaw pi/2");
  ExpectNear(*AnglesToDirection(&d, 0, kPi / 2), D3DXVECTOR3(0, 0, -1), 1e-6f, "pitch pi/2");
  ExpectNear(VectorFromAngles(kPi, 0), D3DXVECTOR3(-1, 0, 0), 1e-6f, "yaw pi");
  // The yaw stays between -pi/2 and 3pi/2 and the pitch between -pi/2 and pi/2, the ranges in
  // which DirectionToAngles can return the very angles put in.
  for (float yaw = -1.5f; yaw < 4.7f; yaw += 0.37f) {
    for (float pitch = -1.5f; pitch < 1.5f; pitch += 0.29f) {
      AnglesToDirection(&d, yaw, pitch);
      EXPECT_NEAR(D3DXVec3Length(&d), 1, 1e-6);
      ExpectNear(d, D3DXVECTOR3(cosf(pitch) * cosf(yaw), cosf(pitch) * sinf(yaw), -sinf(pitch)), 1e-6f, "formula");
      float y, p;
      DirectionToAngles(d, &y, &p);
      // The tolerance is wider than for the direction itself: near a pitch of 1.5 the horizontal
      // part is just about 0.07 long, and small rounding errors in it grow in the angles.
      EXPECT_NEAR(y, yaw, 2e-4) << yaw << " " << pitch;
      EXPECT_NEAR(p, pitch, 2e-4) << yaw << " " << pitch;
    }
  }
}

TEST(Angles, LerpGoesTheShorterWay) {
  struct Case {
    float a, b, t, expected;
  } cases[] = {
      {3, -3, 0.5f, 3.1415927f},  // -6 becomes +0.2832
      {-3, 3, 0.5f, -3.1415927f},
      {0, kPi, 0.5f, kPi / 2},    // exactly pi keeps its way
      {0, 1, 0.25f, 0.25f},
      {0.1f, 6.2f, 1, 0.1f - 0.1831853f},
      {1, 2, 2, 3},               // no clamping, no wrapping
  };
  // The way from a to b is shortened by a full turn when it exceeds pi. From 0.1 to 6.2 it is 6.1
  // - 6.2832 = -0.1832, so t = 1 ends at -0.0832, the same angle as 6.2 but not the same number.
  for (const Case& c : cases) EXPECT_NEAR(LerpAngle(c.a, c.b, c.t), c.expected, 1e-5) << c.a << " " << c.b;
}

TEST(BoxTests, RaysMeetBoxesAlongTheirForwardHalf) {
  const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1);
  struct Case {
    D3DXVECTOR3 origin, direction;
    bool hit;
    const char* what;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, true, "inside, no direction"},
      {{0.5f, 0, 0}, {-1, 2, 3}, true, "inside, any direction"},
      {{-5, 0, 0}, {1, 0, 0}, true, "towards the box"},
      {{5, 0, 0}, {1, 0, 0}, false, "beyond the maximum and moving on"},
      {{-5, 0, 0}, {-1, 0, 0}, false, "below the minimum and moving away"},
      {{-5, 2, 0}, {1, 0, 0}, false, "parallel and outside the Y range"},
      {{-5, 1, 0}, {1, 0, 0}, true, "parallel along a face"},
      {{-5, -5, 0}, {1, 1, 0}, true, "diagonal through the box"},
      {{-5, -3, 0}, {1, 0.1f, 0}, false, "diagonal passing below"},
      {{-3, 0, 0}, {1, 0.6f, 0}, false, "leaves the Y slab before entering X"},
      {{-3, 0, 0}, {1, 0.3f, 0}, true, "enters both slabs"},
  };
  // A hit needs one stretch of the ray inside all three slabs. From (-3, 0, 0) the ray enters X at
  // t = 2; with a Y slope of 0.6 it has left Y at t = 1.67 and misses, with 0.3 it leaves at t =
  // 3.33 and hits.
  for (const Case& c : cases) EXPECT_EQ(RayIntersectsBox(c.origin, c.direction, lo, hi), c.hit) << c.what;
}

TEST(BoxTests, SpheresMeetPlainAndTransformedBoxes) {
  const D3DXVECTOR3 lo(0, 0, 0), hi(2, 2, 2);
  struct Case {
    D3DXVECTOR3 centre;
    float radius;
    bool hit;
  } cases[] = {
      {{1, 1, 1}, 0, true},    // centre inside: any radius
      {{3, 1, 1}, 1, true},    // touching counts
      {{3, 1, 1}, 0.99f, false},
      {{3, 3, 1}, 1.5f, true}, // corner distance sqrt 2
      {{3, 3, 1}, 1.4f, false},
      {{-1, -1, -1}, 1.8f, true},
      {{-1, -1, -1}, 1.7f, false},
  };
  // The distance runs from the centre to the nearest point of the box. From (-1, -1, -1) to the
  // corner at the origin it is sqrt 3 = 1.732, between the radii 1.7 and 1.8.
  for (const Case& c : cases)
    EXPECT_EQ(SphereIntersectsBox(lo, hi, c.radius, c.centre), c.hit) << c.centre.x << " r " << c.radius;

  // The box scaled by 10 and moved by (100, 0, 0) spans 100..120 in the world.
  D3DXMATRIX scale, move, world;
  D3DXMatrixScaling(&scale, 10, 10, 10);
  D3DXMatrixTranslation(&move, 100, 0, 0);
  // D3DX multiplies row vectors from the left, so the scaling applies first. In the other order
  // the move would be scaled as well, and the box would start at 1000.
  D3DXMatrixMultiply(&world, &scale, &move);
  // The centre lies 5 world units before the face at x = 100, so the radius counts in world units;
  // in the box's own units the gap would be 0.5.
  EXPECT_TRUE(SphereIntersectsTransformedBox(lo, hi, 5.01f, world, D3DXVECTOR3(95, 10, 10)));
  EXPECT_FALSE(SphereIntersectsTransformedBox(lo, hi, 4.9f, world, D3DXVECTOR3(95, 10, 10)));
  EXPECT_TRUE(SphereIntersectsTransformedBox(lo, hi, 1, world, D3DXVECTOR3(110, 10, 10)));
  D3DXMATRIX flat;
  // Scaling Y by zero leaves a matrix without an inverse; the expected answer for it is no hit,
  // even with the centre at (1, 1, 1).
  D3DXMatrixScaling(&flat, 1, 0, 1);
  EXPECT_FALSE(SphereIntersectsTransformedBox(lo, hi, 1, flat, D3DXVECTOR3(1, 1, 1)));
}

TEST(VertexLayout, ElementsFollowEachOtherInFormatOrder) {
  struct Case {
    DWORD fvf;
    FvfLayout expected;  // normal?, its offset, diffuse?, its offset, texture sets, their offset
  } cases[] = {
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, {1, 12, 1, 24, 1, 28}},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, {1, 12, 0, 24, 2, 24}},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, {0, 12, 1, 12, 1, 20}},
      {D3DFVF_XYZ | D3DFVF_TEX3, {0, 12, 0, 12, 3, 12}},
      // Formats the scene meshes never use still get the real offsets: the colour of a vertex without
      // texture coordinates, a transformed position, blend weights, a point size.
      {D3DFVF_XYZ | D3DFVF_DIFFUSE, {0, 12, 1, 12, 0, 16}},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, {0, 16, 1, 16, 1, 20}},
      {D3DFVF_XYZB2 | D3DFVF_NORMAL | D3DFVF_TEX1, {1, 20, 0, 32, 1, 32}},
      {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_TEX1, {0, 12, 1, 16, 1, 20}},
  };
  for (const Case& c : cases) {
    FvfLayout layout;
    // The offset of an absent element is where it would have started, so it is compared too. For
    // position, diffuse, specular and one texture set, the diffuse colour is at 12 and the texture
    // coordinates at 12 + 4 + 4 = 20.
    EXPECT_EQ(GetFvfLayout(&layout, c.fvf), &layout);
    const FvfLayout& e = c.expected;
    EXPECT_EQ(layout.hasNormal, e.hasNormal) << std::hex << c.fvf;
    EXPECT_EQ(layout.normalOffset, e.normalOffset) << std::hex << c.fvf;
    EXPECT_EQ(layout.hasDiffuse, e.hasDiffuse) << std::hex << c.fvf;
    EXPECT_EQ(layout.diffuseOffset, e.diffuseOffset) << std::hex << c.fvf;
    EXPECT_EQ(layout.texCoordCount, e.texCoordCount) << std::hex << c.fvf;
    EXPECT_EQ(layout.texCoordOffset, e.texCoordOffset) << std::hex << c.fvf;
    if (layout.texCoordCount) {
      // The sets are last in the vertex and take two floats, 8 bytes, each. In the first case 28 +
      // 8 gives the full size of 36.
      EXPECT_EQ(layout.texCoordOffset + layout.texCoordCount * 8u, D3DXGetFVFVertexSize(c.fvf)) << std::hex << c.fvf;
    }
  }
}

// The uniform Catmull-Rom cubic written out in double precision.
D3DXVECTOR3 Cubic(const D3DXVECTOR3 p[4], double s) {
  // These weights are twice the real ones and are halved in the sum below. At s = 0 they are 0, 2,
  // 0, 0, which gives p[1]; at s = 1 they are 0, 0, 2, 0, which gives p[2].
  double w[4] = {-s * s * s + 2 * s * s - s, 3 * s * s * s - 5 * s * s + 2, -3 * s * s * s + 4 * s * s + s,
                 s * s * s - s * s};
  D3DXVECTOR3 out(0, 0, 0);
  for (int i = 0; i < 4; ++i) out += p[i] * float(w[i] / 2);
  return out;
}

TEST(CatmullRom, TheLengthSumsNineteenChordsFromTheParameterOneTenth) {
  const D3DXVECTOR3 p[4] = {{0, -3, 0}, {0, 0, 0}, {4, 1, 0}, {6, 5, 2}};
  double expected = 0;
  D3DXVECTOR3 previous = p[1];
  // The first chord goes from p[1] to the parameter 0.1, and 18 more in steps of 0.05 reach 0.1 +
  // 0.9 = 1. The sum must follow these steps, since other ones give a slightly different length.
  for (int k = 0; k <= 18; ++k) {
    D3DXVECTOR3 point = Cubic(p, 0.1 + 0.05 * k);
    D3DXVECTOR3 chord = point - previous;
    expected += D3DXVec3Length(&chord);
    previous = point;
  }
  EXPECT_NEAR(CCatmullRomSegment::MeasureLength(p[0], p[1], p[2], p[3]), expected, 1e-4);
  // Parameters outside 0 to 1 are not clamped; they continue the same cubic past its end points.
  for (double s : {-0.3, 0.0, 0.25, 0.5, 1.0, 1.4})
    ExpectNear(CCatmullRomSegment::Evaluate(p[0], p[1], p[2], p[3], float(s)), Cubic(p, s), 1e-5f, std::to_string(s));

  CCatmullRomSegment span;
  EXPECT_EQ(span.m_nSteps, 10);
  EXPECT_EQ(span.GetLength(), 0);
  span.Set(p[0], p[1], p[2], p[3]);
  EXPECT_NEAR(span.GetLength(), expected, 1e-4);
  const std::vector<float>& table = span.GetLengthTable();
  ASSERT_EQ(table.size(), 11u);
  EXPECT_EQ(table[0], 0);
  // The last entry has to be exactly 1. The ten chords at tenths skip points that the measured
  // length visits, so their own sum divided by that length would fall a little short on a curve.
  EXPECT_EQ(table[10], 1);
  double covered = 0;
  previous = p[1];
  for (int i = 1; i < 10; ++i) {
    D3DXVECTOR3 point = Cubic(p, i / 10.0);
    D3DXVECTOR3 chord = point - previous;
    covered += D3DXVec3Length(&chord);
    previous = point;
    // Each inner entry is the length covered up to i/10, as a share of the measured length, and
    // entries must rise so that a share falls into one interval.
    EXPECT_NEAR(table[size_t(i)], covered / expected, 1e-5) << i;
    EXPECT_GT(table[size_t(i)], table[size_t(i) - 1]) << i;
  }
}

TEST(CatmullRom, WalkingBySharesOfTheLength) {
  // Evenly spaced points on a line: the parameter is the share of the length.
  CCatmullRomSegment even;
  even.Set({-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  EXPECT_NEAR(even.GetLength(), 1, 1e-5);
  ExpectNear(even.GetPoint(0), D3DXVECTOR3(0, 0, 0), 1e-6f, "start");
  ExpectNear(even.GetPoint(0.35f), D3DXVECTOR3(0.35f, 0, 0), 1e-5f, "middle");
  // The direction belongs to the latest GetPoint call, here the one at 0.35.
  ExpectNear(even.GetDirection(), D3DXVECTOR3(1, 0, 0), 1e-5f, "direction");
  ExpectNear(even.GetPoint(1), D3DXVECTOR3(1, 0, 0), 1e-6f, "end");
  ExpectNear(even.GetPoint(-0.05f), D3DXVECTOR3(-0.05f, 0, 0), 1e-5f, "before the start, on the extended cubic");

  // Doubled end points: a straight line at an uneven parameter speed, its length the distance.
  const D3DXVECTOR3 a(1, 2, 3), b(4, 6, 3);
  CCatmullRomSegment straight;
  // The end points differ by (3, 4, 0), hence the length 5 and the direction (0.6, 0.8, 0). With
  // doubled ends the parameter 0.1 covers just 6.4% of the way.
  straight.Set(a, a, b, b);
  EXPECT_NEAR(straight.GetLength(), 5, 1e-4);
  ExpectNear(straight.GetPoint(0), a, 1e-6f, "p1");
  ExpectNear(straight.GetPoint(1), b, 1e-6f, "p2");
  for (float f : {0.05f, 0.3f, 0.5f, 0.8f, 0.99f}) {
    D3DXVECTOR3 point = straight.GetPoint(f);
    // The share of the way is read from X, where the line spans 3, and the other components must
    // fit that same share.
    ExpectNear(point, a + (b - a) * ((point.x - a.x) / 3), 1e-4f, "on the line");
    // The length table evens out the parameter speed, but with ten steps just approximately, hence
    // the tolerance of 0.02.
    EXPECT_NEAR((point.x - a.x) / 3, f, 0.02) << f;
    ExpectNear(straight.GetDirection(), D3DXVECTOR3(0.6f, 0.8f, 0), 1e-4f, "along the line");
  }
  // At the very start the direction looks back over the parameter step before p1, on the extended cubic.
  straight.GetPoint(0);
  // At the parameter -0.01 the cubic lies about 0.5% of the line before a, so the difference still
  // points towards b.
  D3DXVECTOR3 back = CCatmullRomSegment::Evaluate(a, a, b, b, -0.01f), expected = a - back;
  D3DXVec3Normalize(&expected, &expected);
  ExpectNear(straight.GetDirection(), expected, 1e-5f, "start direction");

  // Beyond the end: logged, the end point, the direction kept.
  even.GetPoint(0.5f);
  size_t mark = g_Log.GetText().size();
  ExpectNear(even.GetPoint(1.5f), D3DXVECTOR3(1, 0, 0), 0, "past the end");
  ExpectNear(even.GetPoint(NAN), D3DXVECTOR3(1, 0, 0), 0, "not a number");
  std::string log = g_Log.GetText().substr(mark);
  EXPECT_NE(log.find("Error! 1.500000\n"), std::string::npos) << log;
  // How NaN is printed is left open, so a second "Error! " after the first message is enough.
  EXPECT_NE(log.find("Error! ", log.find("Error! 1.5") + 1), std::string::npos) << log;
  // Still the direction of GetPoint(0.5), as the two calls past the end left it unchanged.
  ExpectNear(even.GetDirection(), D3DXVECTOR3(1, 0, 0), 1e-5f, "kept");
}

TEST(CatmullRom, ASpanOfNoLengthStaysFinite) {
  const D3DXVECTOR3 p(2, 2, 2);
  CCatmullRomSegment dot;
  size_t mark = g_Log.GetText().size();
  dot.Set(p, p, p, p);
  EXPECT_EQ(dot.GetLength(), 0);
  // With a length of 0, plain shares would be 0/0, and a NaN in the table would spread into the
  // points.
  for (float entry : dot.GetLengthTable()) EXPECT_TRUE(std::isfinite(entry));
  ExpectNear(dot.GetPoint(0.5f), p, 0, "the point");
  ExpectNear(dot.GetPoint(1), p, 0, "the end");
  // A share of 1 on a span without length still counts as its end, not as beyond it, so nothing is
  // logged.
  EXPECT_EQ(g_Log.GetText().substr(mark), "");

  CCatmullRomSegment unbuilt;
  // Before Set, a span gives the origin for this share.
  ExpectNear(unbuilt.GetPoint(0.5f), D3DXVECTOR3(0, 0, 0), 0, "unbuilt");
}

}  // namespace
