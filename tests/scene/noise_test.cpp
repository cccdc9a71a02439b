// Gradient noise at known points and the three-axis noise source on the fixed-step clock.
#include <gtest/gtest.h>

#include "Engine/Noise.h"
#include "Engine/Timer.h"

namespace {

TEST(Noise3D, MatchesTheReferenceAtKnownPoints) {
  struct Case {
    float x, y, z;
    double expected;
  };
  // The last two decimals of precision vary by row, so the check allows 2e-5. The rows with 0.3 on
  // a single axis give three different values, so swapping two coordinates fails.
  const Case cases[] = {
      {3.14f, 42, 7, 0.136919958784},   {0.5f, 0.25f, 0.75f, -0.409878730774},
      {-0.5f, 0, 0, -0.5},              {0, 0, 0.3f, 0.365232},
      {0, 0.3f, 0, -0.114156},          {0.3f, 0, 0, 0.13692},
      {1.7f, -2.2f, 5.9f, -0.0554131726}, {0, 0, 10.02f, -0.0199223808},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Noise3D(c.x, c.y, c.z), c.expected, 2e-5) << c.x << ", " << c.y << ", " << c.z;
}

TEST(Noise3D, IsZeroAtLatticePointsAndRepeatsEvery256Units) {
  const float lattice[][3] = {{0, 0, 0}, {3, -7, 12}, {-1, -1, -1}, {255, 256, 1000}, {-300, 17, 4}};
  for (const auto& p : lattice) EXPECT_EQ(Noise3D(p[0], p[1], p[2]), 0.0f);
  EXPECT_EQ(Noise3D(0.5f, 0.25f, 0.75f), Noise3D(256.5f, 0.25f, 0.75f));
  // Shifts y by +256 and z by -256 (0.75 - 256 = -255.25). These values are exact in float, which
  // is why strict equality holds.
  EXPECT_EQ(Noise3D(0.5f, 0.25f, 0.75f), Noise3D(0.5f, 256.25f, -255.25f));
  // Negative cells wrap round: the cell of -0.5 is cell 255.
  EXPECT_EQ(Noise3D(-0.5f, 0, 0), Noise3D(255.5f, 0, 0));
}

TEST(Noise3D, StaysWithinUnitRange) {
  for (int i = 0; i < 2000; ++i) {
    // x runs from -100 to about 173.9, while y and z cycle with periods 37 and 11, so a y, z pair
    // returns only after 407 steps.
    const float x = float(i) * 0.137f - 100, y = float(i % 37) * 0.71f, z = float(i % 11) * -1.3f;
    const float n = Noise3D(x, y, z);
    EXPECT_LE(n, 1.05f);
    EXPECT_GE(n, -1.05f);
  }
}

// The noise source's clocks follow the global clock, which testing mode advances by a fixed step.
class NoiseCoordTest : public ::testing::Test {
 protected:
  // The global timer is shared state: zeroing it gives each test the same start, and speed 0.25
  // makes one Advance() worth 0.25 s.
  void SetUp() override {
    g_TimerMode = 1;
    GetGlobalTimer()->SetSpeed(0.25f);
    GetGlobalTimer()->SetTime(0);
  }
  // Without this, tests that run later in the process would inherit the fixed-step mode and the
  // 0.25 step.
  void TearDown() override {
    GetGlobalTimer()->SetSpeed(0.01f);
    g_TimerMode = 0;
  }
  static void Advance() { GetGlobalTimer()->Update(); }
};

TEST_F(NoiseCoordTest, EachActiveAxisReadsItsOwnLineThroughTheLattice) {
  CNoiseCoord silent;
  EXPECT_EQ(silent.GetNoiseVector(), D3DXVECTOR3(0, 0, 0));
  CNoiseCoord noise;
  noise.SetFrequency(1, 2, 4);
  noise.SetPhase(0.1f, 0.2f, 0.3f);
  noise.SetAmplitude(2, 3, 0.5f);
  Advance();  // 0.25 s
  const D3DXVECTOR3 n = noise.GetNoiseVector();
  // Position is time times frequency plus phase. Output X samples along the lattice's z line, Y
  // along y, and Z along x: 0.25 * 4 + 0.3 = 1.3.
  EXPECT_FLOAT_EQ(n.x, Noise3D(0, 0, 0.25f + 0.1f) * 2);
  EXPECT_FLOAT_EQ(n.y, Noise3D(0, 0.5f + 0.2f, 0) * 3);
  EXPECT_FLOAT_EQ(n.z, Noise3D(1.0f + 0.3f, 0, 0) * 0.5f);
}

TEST_F(NoiseCoordTest, OnlyAxesGivenAnAmplitudeTakePartAndStayIn) {
  CNoiseCoord noise;
  noise.SetPhase(0.3f);
  // 1e-7 counts as no amplitude: an active Z would return about 1.4e-8, not the exact 0 expected
  // below.
  noise.SetAmplitude(0.2f, 0, 1e-7f);
  D3DXVECTOR3 n = noise.GetNoiseVector();
  EXPECT_FLOAT_EQ(n.x, Noise3D(0, 0, 0.3f) * 0.2f);
  EXPECT_EQ(n.y, 0);
  EXPECT_EQ(n.z, 0);
  // Amplitude 0 keeps X active, with output 0; an amplitude given later brings Y in.
  noise.SetAmplitude(0, 1, 0);
  // Y joins after the first evaluation yet still starts from the phase 0.3 set earlier.
  n = noise.GetNoiseVector();
  EXPECT_EQ(n.x, 0);
  EXPECT_FLOAT_EQ(n.y, Noise3D(0, 0.3f, 0));
}

TEST_F(NoiseCoordTest, PhasesAreTakenAtTheFirstEvaluationOnly) {
  CNoiseCoord noise;
  noise.SetAmplitude(1, 1, 1);
  noise.SetPhase(0.3f);
  const D3DXVECTOR3 first = noise.GetNoiseVector();
  noise.SetPhase(5.7f);
  EXPECT_EQ(noise.GetNoiseVector(), first);  // the clock has not moved
}

TEST_F(NoiseCoordTest, ZeroFrequencyFreezesAndRaisingItContinuesWithoutAJump) {
  CNoiseCoord noise;
  noise.SetAmplitude(1, 1, 1);
  noise.SetPhase(0.1f);
  Advance();  // 0.25 s at speed 1
  // Position accumulates per step, so the 0.25 gained so far is kept and the next three steps add
  // nothing.
  noise.SetFrequency(0, 0, 0);
  Advance();
  Advance();
  const D3DXVECTOR3 frozen = noise.GetNoiseVector();
  EXPECT_FLOAT_EQ(frozen.x, Noise3D(0, 0, 0.35f));
  Advance();
  EXPECT_EQ(noise.GetNoiseVector(), frozen);
  noise.SetFrequency(2, 2, 2);
  Advance();  // 0.5 s more
  // 0.1 + 0.25 + 0.25 * 2 = 0.85. Multiplying the whole elapsed 1.25 s by the new frequency would
  // give 2.6 instead.
  EXPECT_FLOAT_EQ(noise.GetNoiseVector().x, Noise3D(0, 0, 0.85f));
}

}  // namespace
