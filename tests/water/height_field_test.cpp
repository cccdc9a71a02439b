// The height field: heights and displacements of single waves against their closed form, the spectrum
// evolution's partner rule and clock, the spectrum files (shipped tables, bounds, generate mode) and the
// Phillips spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../materials/TestDevice.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "Water/FFTWater.h"
#include "Water/WaveSpectrum.h"

namespace {

// Drives the height field with a few hand-placed spectrum cells at a chosen time and compares its
// samples with sums worked out here. FieldOnClock supplies a field with an empty spectrum and a
// clock that moves only when a test sets it; the test then fills cells of m_InitialSpectrum, calls
// Update and reads m_Spectrum or m_Samples. Surface, with One or Displacement as its factor, gives
// the expected height or sideways shift. The spectrum file tests go through InitSpectrum instead
// and look at the loaded cells and the log, and the last tests call the static spectrum and random
// functions directly.
typedef CFFTWater::CHeightField Field;

// A clock whose time the test sets.
class ManualClock : public CTimer {
 public:
  // Speed, pausing and delta times are ignored, so the time changes only through SetTime or
  // m_fTime, and Update does not advance it.
  void SetSpeed(float) override {}
  double GetSpeed() override { return 1; }
  void Update() override {}
  double GetTime() override { return m_fTime; }
  void SetTime(float seconds) override { m_fTime = seconds; }
  double GetDeltaTime() override { return 0; }
  double GetAverageDeltaTime() override { return 0; }
  void SetDeltaTime(float) override {}
  void Pause() override {}
  void Resume() override {}
  double m_fTime = 0;
};

// The test's working folder, behind the program's resources.
class WorkingFolder {
 public:
  WorkingFolder() {
    m_Disk.SetRoot(".");
    Storage::GetMainStorage()->AddStorage(&m_Disk, false);
  }
  // Runs before m_Disk is destroyed, so the main storage, which outlives this object, is not left
  // with a pointer to a dead disk storage.
  ~WorkingFolder() { Storage::GetMainStorage()->RemoveStorage(&m_Disk); }

 private:
  Storage::CDiskStorage m_Disk;
};

// A field of size n on the test's clock at time t, with an empty (missing) spectrum file.
struct FieldOnClock {
  // The patch length is set before InitSpectrum, and the clock before the timer that starts from
  // it. The timer holds the address of this object's own clock, so a copy of the struct would go
  // on following the clock of the original.
  FieldOnClock(int n, float patchLength, double t) : field(n) {
    clock.m_fTime = t;
    field.m_fPatchLength = patchLength;
    field.InitSpectrum(0, wind, "NoSuchSpectrum.dat", false);
    field.m_Timer = CLocalTimer(1.0f, float(t), &clock);
  }
  // Row-major: for size 8, cell (2, 5) is index 2 * 8 + 5 = 21.
  size_t Cell(int i, int j) const { return size_t(i) * size_t(field.m_nSize) + size_t(j); }

  float wind[2] = {0, 0};
  // Declared before the field so that it is destroyed after it, since the field's timer points
  // here.
  ManualClock clock;
  Field field;
};

// A spectrum cell of the current spectrum: grid cell (i, j) holding h.
struct Wave {
  int i, j;
  std::complex<double> h;
};

// What the cells give at sample (x, y): sign(x, y) * Re(sum of factor(i, j) h e^(+2 pi i (i x + j y) / n)).
double Surface(int n, const std::vector<Wave>& waves, int x, int y,
               const std::function<std::complex<double>(int, int)>& factor) {
  std::complex<double> sum;
  // The whole-number phase is reduced modulo n before it becomes an angle. For n = 8, wave (2, 5)
  // at sample (3, 1) gives 6 + 5 = 11, reduced to 3, so three eighths of a turn.
  for (const Wave& w : waves) sum += factor(w.i, w.j) * w.h * std::polar(1.0, 2 * M_PI * double((w.i * x + w.j * y) % n) / double(n));
  // The zero wave vector sits at cell (n / 2, n / 2), not at (0, 0). Moving the indices by n / 2
  // along both axes multiplies the sum by (-1)^(x + y), which is this sign.
  return (((x + y) & 1) ? -1 : 1) * sum.real();
}

// The unit wave vector's component (0 for the zero vector) times i * scale: the displacement factor.
std::function<std::complex<double>(int, int)> Displacement(int n, float patchLength, int axis, double scale) {
  // Captures by value because the returned function is called after the parameters are gone.
  return [=](int i, int j) {
    const double kx = WaveVectorComponent(i, n, patchLength), ky = WaveVectorComponent(j, n, patchLength);
    const double length = sqrt(kx * kx + ky * ky);
    // The imaginary factor shifts the wave by a quarter period, so the sideways movement is zero
    // where the height peaks. The test of length avoids 0 / 0 for the zero vector, which has no
    // direction.
    return std::complex<double>(0, length > 0 ? scale * (axis == 0 ? kx : ky) / length : 0);
  };
}

// The factor for plain heights, which leaves each cell's value as it is.
std::complex<double> One(int, int) { return 1; }

void ExpectSurface(const Field& field, const std::vector<Wave>& waves, float patchLength, double choppiness) {
  const int n = field.m_nSize;
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      const Field::Sample& s = field.GetSample(x, y);
      EXPECT_NEAR(s.m_fHeight, Surface(n, waves, x, y, One), 1e-5) << x << " " << y;
      EXPECT_NEAR(s.m_fDx, Surface(n, waves, x, y, Displacement(n, patchLength, 0, choppiness)), 1e-5) << x << " " << y;
      EXPECT_NEAR(s.m_fDy, Surface(n, waves, x, y, Displacement(n, patchLength, 1, choppiness)), 1e-5) << x << " " << y;
    }
  }
}

TEST(HeightField, OneWaveGivesItsHeightsAndDisplacements) {
  const int n = 8;
  const float patchLength = 40;
  FieldOnClock f(n, patchLength, 0.0);
  const std::complex<double> h(0.75, -0.5);
  // The partner of cell (i, j) is (n - 1 - i, n - 1 - j), here (5, 2). It receives (-0.5, 0.75),
  // so at sample (0, 0), where every phase is 0, the height is 0.75 - 0.5 = 0.25.
  f.field.m_InitialSpectrum[f.Cell(2, 5)] = {h.real(), h.imag()};
  f.field.m_fChoppiness = 0.5f;
  f.field.Update();
  // At time 0 the cell keeps its value and its partner (5, 2) takes it swapped.
  ExpectSurface(f.field, {{2, 5, h}, {5, 2, {h.imag(), h.real()}}}, patchLength, 0.5);
  // One transform for the heights and one for each of the two displacement axes.
  EXPECT_EQ(f.field.m_nLastTransforms, 3);
}

TEST(HeightField, TheZeroWaveVectorLiftsTheSurfaceWithoutMovingItSideways) {
  const int n = 8;
  const float patchLength = 40;
  FieldOnClock f(n, patchLength, 0.0);
  f.field.m_InitialSpectrum[f.Cell(n / 2, n / 2)] = {2.0, 0.0};
  f.field.m_fChoppiness = 1;
  f.field.Update();
  // The zero vector's own cell and, through the partner rule, cell (n/2 - 1, n/2 - 1): only the latter
  // has a direction to displace along.
  ExpectSurface(f.field, {{n / 2, n / 2, 2.0}, {n / 2 - 1, n / 2 - 1, 2.0}}, patchLength, 1.0);
  // The formula divides by the fourth power of the wave vector's length, so the zero vector has to
  // yield 0 as a case of its own.
  const float k[2] = {0, 0}, wind[2] = {36, -9};
  EXPECT_EQ(CFFTWater::PhillipsSpectrum(k, wind, 1.0), 0.0);
}

TEST(HeightField, EvolutionAddsTheSineTermsAndSwapsThePartner) {
  const int n = 8;
  const double t = 0.625;
  FieldOnClock f(n, 40, t);
  // Cell (0, 0) and its partner (n - 1, n - 1) both carry a spectrum.
  const double a = 0.3, b = -0.7, p = 1.1, q = 0.2;
  f.field.m_InitialSpectrum[f.Cell(0, 0)] = {a, b};
  f.field.m_InitialSpectrum[f.Cell(n - 1, n - 1)] = {p, q};
  f.field.Update();
  const float kx = WaveVectorComponent(0, n, 40);
  // Deep-water waves: omega is the square root of gravitation times the wave vector's length. The
  // mix of float and double here is deliberate in effect, since the results below are compared to
  // within a few units in the last place and a different rounding of theta would show.
  const float omega = sqrtf(g_fWaveGravitation * float(sqrt(double(kx * kx + kx * kx))));
  const float theta = float(t * double(omega));
  const double S = sinf(theta), C = cosf(theta);
  const ComplexDouble h = f.field.m_Spectrum[f.Cell(0, 0)], partner = f.field.m_Spectrum[f.Cell(n - 1, n - 1)];
  // The cell joins its own pair (a, b) with its partner's (p, q). At theta = 0 only the cosine
  // terms remain: re = 0.3 + 1.1 = 1.4 and im = -0.7 - 0.2 = -0.9. The chosen time is not 0, so
  // the sine terms count too.
  EXPECT_DOUBLE_EQ(h.re, a * C + b * S + p * C - q * S);
  EXPECT_DOUBLE_EQ(h.im, b * C + a * S - q * C - p * S);
  EXPECT_EQ(partner.re, h.im);
  EXPECT_EQ(partner.im, h.re);
}

TEST(HeightField, ANegativeClockSpeedStepsThePhasesBackwards) {
  const int n = 8;
  FieldOnClock backwards(n, 40, 0.0), atMinusOne(n, 40, -1.0);
  // Replaces the timer while its clock still reads 0. With speed -1 and start 0, moving the clock
  // to 1 brings the field to time -1, where the other field already stands.
  backwards.field.m_Timer = CLocalTimer(-1.0f, 0.0f, &backwards.clock);
  for (FieldOnClock* f : {&backwards, &atMinusOne}) f->field.m_InitialSpectrum[f->Cell(1, 3)] = {0.5, 0.25};
  backwards.clock.m_fTime = 1.0;  // one second later on the source clock
  backwards.field.Update();
  atMinusOne.field.Update();
  for (size_t c = 0; c < backwards.field.m_Samples.size(); ++c)
    EXPECT_EQ(backwards.field.m_Samples[c].m_fHeight, atMinusOne.field.m_Samples[c].m_fHeight) << c;
}

TEST(HeightField, WithoutChoppinessOnlyTheHeightTransformRunsAndDisplacementsStay) {
  const int n = 8;
  FieldOnClock f(n, 40, 0.5);
  f.field.m_InitialSpectrum[f.Cell(2, 5)] = {0.75, -0.5};
  f.field.Update();
  EXPECT_EQ(f.field.m_nLastTransforms, 1);
  for (const Field::Sample& s : f.field.m_Samples) EXPECT_EQ(s.m_fDx, 0.0f);

  f.field.m_fChoppiness = 0.5f;
  f.field.Update();
  // A copy, because the next Update writes into the same samples.
  const std::vector<Field::Sample> moved = f.field.m_Samples;
  f.field.m_fChoppiness = 0;
  // Moves the time on so that the heights must change. Without that, unchanged displacements could
  // simply mean that Update did nothing.
  f.clock.m_fTime = 2.0;
  f.field.Update();
  EXPECT_EQ(f.field.m_nLastTransforms, 1);
  bool heightsChanged = false;
  for (size_t c = 0; c < moved.size(); ++c) {
    EXPECT_EQ(f.field.m_Samples[c].m_fDx, moved[c].m_fDx) << c;
    EXPECT_EQ(f.field.m_Samples[c].m_fDy, moved[c].m_fDy) << c;
    heightsChanged = heightsChanged || f.field.m_Samples[c].m_fHeight != moved[c].m_fHeight;
  }
  EXPECT_TRUE(heightsChanged);
}

TEST(SpectrumFile, TheShippedTablesFillTheirGridAndLeaveTheZeroVectorAtZero) {
  for (int n : {32, 64}) {
    for (int number = 1; number <= 5; ++number) {
      char name[32];
      // Set number first, then grid size: number 1 with n = 32 gives "Spectrum0132.dat".
      snprintf(name, sizeof name, "Spectrum%02i%i.dat", number, n);
      std::string bytes;
      ASSERT_TRUE(Storage::ReadWholeFile(Storage::GetMainStorage(), name, &bytes)) << name;
      // The loop below reads 16 bytes, two doubles, for each cell, 16384 bytes for n = 32.
      // Asserting the size first keeps those reads inside the buffer.
      ASSERT_EQ(bytes.size(), size_t(SpectrumFileSize(n))) << name;
      Field field(n);
      field.InitSpectrum(0, nullptr, name, false);
      const ComplexDouble centre = field.m_InitialSpectrum[size_t(n / 2) * size_t(n) + size_t(n / 2)];
      EXPECT_EQ(centre.re, 0.0) << name;
      EXPECT_EQ(centre.im, 0.0) << name;
      int nonZero = 0;
      for (size_t c = 0; c < field.m_InitialSpectrum.size(); ++c) {
        double stored[2];
        // Copied out rather than read through a cast pointer, since the string's bytes are not
        // typed or necessarily aligned as doubles.
        memcpy(stored, bytes.data() + 16 * c, 16);
        EXPECT_EQ(field.m_InitialSpectrum[c].re, stored[0]);
        EXPECT_EQ(field.m_InitialSpectrum[c].im, stored[1]);
        EXPECT_EQ(double(float(stored[0])), stored[0]) << "single precision holds the value exactly";
        nonZero += stored[0] != 0 ? 1 : 0;
      }
      EXPECT_EQ(nonZero, n * n - 1) << name;
    }
  }
}

TEST(SpectrumFile, AMissingFileGivesAFlatSurfaceWithoutALogLine) {
  LogMark mark;
  // Also without a patch length, whose infinite wave vectors would leave every phase undefined.
  for (float patchLength : {100.0f, 0.0f}) {
    Field field(32);
    field.m_fPatchLength = patchLength;
    field.InitSpectrum(0, nullptr, "Spectrum0932.dat", false);
    // Choppiness and a time other than 0 make the displacement transforms and the phases take
    // part. A NaN from an undefined phase would fail the comparisons with 0, as it equals nothing.
    field.m_fChoppiness = 1;
    field.m_Timer.SetTime(2.5f);
    field.Update();
    for (const Field::Sample& s : field.m_Samples) {
      EXPECT_EQ(s.m_fHeight, 0.0f) << patchLength;
      EXPECT_EQ(s.m_fDx, 0.0f) << patchLength;
      EXPECT_EQ(s.m_fDy, 0.0f) << patchLength;
    }
  }
  EXPECT_EQ(mark.Text(), "");
}

TEST(SpectrumFile, ATableOfAnotherGridSizeIsRefusedWithALogLine) {
  struct Case {
    int grid;
    const char* file;
  };
  // The grid size was tuned after the name had been formed from the old one.
  for (const Case& c : {Case{32, "Spectrum0164.dat"}, Case{64, "Spectrum0132.dat"}, Case{16, "Spectrum0232.dat"}}) {
    LogMark mark;
    Field field(c.grid);
    field.InitSpectrum(0, nullptr, c.file, false);
    for (const ComplexDouble& h : field.m_InitialSpectrum) ASSERT_TRUE(h.re == 0 && h.im == 0) << c.file;
    EXPECT_NE(mark.Text().find(std::string("Spectrum file ") + c.file), std::string::npos) << mark.Text();
    EXPECT_NE(mark.Text().find("not used"), std::string::npos) << mark.Text();
  }
}

TEST(SpectrumFile, TheGenerateModeWritesWhatTheReadModeLoads) {
  // Registered for the whole test because the generated file lands in the working folder, while
  // the read mode looks it up through the storage.
  WorkingFolder folder;
  const float wind[2] = {36, -9};
  srand(12);
  Field written(16);
  written.m_fPatchLength = 102;
  written.InitSpectrum(0.00016f, wind, "Generated16.dat", true);
  Field read(16);
  // Amplitude 0 and no wind are enough here, since the read mode takes the cells from the file.
  read.InitSpectrum(0, nullptr, "Generated16.dat", false);
  int nonZero = 0;
  for (size_t c = 0; c < read.m_InitialSpectrum.size(); ++c) {
    EXPECT_EQ(read.m_InitialSpectrum[c].re, written.m_InitialSpectrum[c].re) << c;
    EXPECT_EQ(read.m_InitialSpectrum[c].im, written.m_InitialSpectrum[c].im) << c;
    nonZero += read.m_InitialSpectrum[c].re != 0 ? 1 : 0;
  }
  EXPECT_EQ(nonZero, 16 * 16 - 1);  // all but the zero wave vector
  remove("Generated16.dat");

  LogMark mark;
  // The folder in this path does not exist, so opening the file for writing fails and the failure
  // must reach the log.
  Field unwritable(4);
  unwritable.InitSpectrum(0.00016f, wind, "no\\such\\folder\\Spectrum.dat", true);
  EXPECT_EQ(mark.Text().find("Unable to open Spectrum file forwriting \n") != std::string::npos, true) << mark.Text();
}

TEST(PhillipsSpectrum, FollowsItsFormulaInItsPrecisions) {
  const float wind[2] = {36, -9};
  struct Case {
    float kx, ky;
  };
  for (const Case& c : {Case{0.0616f, 0}, Case{-0.5f, 0.25f}, Case{1.5f, -2.0f}}) {
    const float k[2] = {c.kx, c.ky};
    const double k2 = double(c.kx * c.kx + c.ky * c.ky);
    // The square of the wind speed over gravitation: (1296 + 81) / 9.81 is about 140.4. Only the
    // wind's length enters, not its direction.
    const double lw = double(36.0f * 36.0f + 9.0f * 9.0f) / double(g_fWaveGravitation);
    // For k = (-0.5, 0.25), k2 is 0.3125 and the exponential is close to 1, so the result is about
    // 0.00016 / 0.0977 = 0.00164. The comparison is exact, so the order of the products and the
    // final rounding to float must match the function's.
    const double expected = double(float(0.00016 * exp(-1.0 / (lw * k2 * lw)) / (k2 * k2)));
    EXPECT_EQ(CFFTWater::PhillipsSpectrum(k, wind, 0.00016), expected) << c.kx << " " << c.ky;
  }
}

TEST(GaussianRandomPair, DrawsInsideTheUnitCircleAndScalesByThePolarFactor) {
  srand(5);
  double sum = 0, squares = 0;
  const int count = 4000;
  for (int i = 0; i < count; ++i) {
    const std::pair<float, float> pair = CFFTWater::GaussianRandomPair();
    sum += pair.first + pair.second;
    squares += double(pair.first) * pair.first + double(pair.second) * pair.second;
  }
  // With 8000 values the mean of a unit normal distribution strays by about 0.011 and its mean
  // square by about 0.016, so both limits leave more than four standard deviations of room.
  EXPECT_NEAR(sum / (2 * count), 0.0, 0.05);
  EXPECT_NEAR(squares / (2 * count), 1.0, 0.08);
}

}  // namespace
