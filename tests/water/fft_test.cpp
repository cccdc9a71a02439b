// The wave spectrum's FFT: FFT1D against a direct transform, its worked examples, the sizes FFT2D
// refuses, FFT2D against a direct transform, and FFT2D (both sweep widths) cell for cell against FFT1D
// down the columns and along rows.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Water/FFT.h"
#include "Water/FFTKernels.h"

namespace {

// Checks the fast transforms against slow sums that can be verified by reading them, and then
// against each other. The slow sums add in another order than a fast transform does, so those
// comparisons allow a tolerance that grows with the size. FFT1D, itself checked that way, then
// serves through ColumnsThenRows as the reference that FFT2D must meet bit for bit. Random inputs
// come from seeded rand() calls, so a failure repeats. Tests that pick a sweep width with
// SetFFTLanes put kWidest back at their end, so that the choice does not carry over.
typedef std::complex<double> Complex;

// X[k] = sum x[t] e^(+2 pi i t k / n), summed directly.
std::vector<Complex> DirectTransform(const std::vector<Complex>& x) {
  const size_t n = x.size();
  std::vector<Complex> out(n);
  // Reducing t * k modulo n first keeps the angle below one full turn, so its rounding does not
  // grow with the indices: for n = 8, t = 5, k = 7 the product 35 becomes 3, three eighths of a
  // turn.
  for (size_t k = 0; k < n; ++k)
    for (size_t t = 0; t < n; ++t) out[k] += x[t] * std::polar(1.0, 2 * M_PI * double(t * k % n) / double(n));
  return out;
}

std::vector<ComplexDouble> RandomGrid(int n, unsigned seed) {
  srand(seed);
  std::vector<ComplexDouble> grid(size_t(n) * size_t(n));
  // Where rand() ends at 32767 this spans -5 to 5. The braces fix the order of the two draws, real
  // part first, so one seed gives one grid.
  for (ComplexDouble& c : grid) c = {rand() / 3276.7 - 5, rand() / 3276.7 - 5};
  return grid;
}

// FFT1D down every column, then along every row.
void ColumnsThenRows(std::vector<ComplexDouble>& grid, int n) {
  // FFT1D takes the exponent, not the size: n = 8 stops at m = 3. The size must be a power of two,
  // or m would stand for more values than x and y hold.
  int m = 0;
  while ((1 << m) < n) ++m;
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  // Pass 0 takes columns and pass 1 rows. In exact arithmetic the order would not matter, but
  // rounding makes it visible, and the callers compare bits.
  for (int pass = 0; pass < 2; ++pass) {
    for (int line = 0; line < n; ++line) {
      auto cell = [&](int k) -> ComplexDouble& {
        return pass == 0 ? grid[size_t(k) * size_t(n) + size_t(line)] : grid[size_t(line) * size_t(n) + size_t(k)];
      };
      for (int k = 0; k < n; ++k) x[size_t(k)] = cell(k).re, y[size_t(k)] = cell(k).im;
      FFT1D(m, x.data(), y.data());
      for (int k = 0; k < n; ++k) cell(k) = {x[size_t(k)], y[size_t(k)]};
    }
  }
}

TEST(FFT1D, MatchesTheDirectTransformWithPositiveExponentAndNoScaling) {
  for (int m = 1; m <= 7; ++m) {
    const int n = 1 << m;
    srand(unsigned(m));
    std::vector<Complex> input(static_cast<size_t>(n));
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
      // The input is kept apart from x and y because FFT1D overwrites them with its result.
      input[size_t(t)] = Complex(rand() / 32767.0 - 0.5, rand() / 32767.0 - 0.5);
      x[size_t(t)] = input[size_t(t)].real();
      y[size_t(t)] = input[size_t(t)].imag();
    }
    ASSERT_TRUE(FFT1D(m, x.data(), y.data()));
    const std::vector<Complex> expected = DirectTransform(input);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(x[size_t(k)], expected[size_t(k)].real(), 1e-12 * n) << "n " << n << " k " << k;
      EXPECT_NEAR(y[size_t(k)], expected[size_t(k)].imag(), 1e-12 * n) << "n " << n << " k " << k;
    }
  }
}

TEST(FFT1D, WorkedExamples) {
  double x2[] = {1, 0}, y2[] = {0, 0};
  ASSERT_TRUE(FFT1D(1, x2, y2));
  EXPECT_EQ(x2[0], 1.0);
  EXPECT_EQ(x2[1], 1.0);
  EXPECT_EQ(y2[0], 0.0);
  EXPECT_EQ(y2[1], 0.0);
  // An impulse at position 1 turns into the powers of +i.
  double x4[] = {0, 1, 0, 0}, y4[] = {0, 0, 0, 0};
  ASSERT_TRUE(FFT1D(2, x4, y4));
  // With the positive exponent X[k] is i to the power k: 1, i, -1, -i. A negative exponent would
  // swap the signs in im, so this also pins the direction of the transform.
  const double re[] = {1, 0, -1, 0}, im[] = {0, 1, 0, -1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(x4[k], re[k]) << k;
    EXPECT_DOUBLE_EQ(y4[k], im[k]) << k;
  }
}

TEST(FFT2D, RefusesSizesThatAreNotPowersOfTwoFromFourAndLeavesTheDataAlone) {
  for (int n : {0, 1, 2, 3, 6, 48, -4}) {
    // Sizes of zero or less still get a real 4 by 4 buffer, so there is data whose bytes can be
    // compared after the refusal.
    const int cells = n > 0 ? n : 4;
    std::vector<ComplexDouble> grid = RandomGrid(cells, 7), before = grid;
    EXPECT_FALSE(FFT2D(grid.data(), n)) << n;
    EXPECT_EQ(memcmp(grid.data(), before.data(), grid.size() * sizeof(ComplexDouble)), 0) << n;
  }
}

TEST(FFT2D, MatchesTheDirectTwoDimensionalTransform) {
  for (int n : {4, 8, 16}) {
    std::vector<ComplexDouble> grid = RandomGrid(n, unsigned(n));
    std::vector<Complex> cells(grid.size());
    for (size_t c = 0; c < grid.size(); ++c) cells[c] = Complex(grid[c].re, grid[c].im);
    ASSERT_TRUE(FFT2D(grid.data(), n));
    for (int k = 0; k < n; ++k) {
      for (int l = 0; l < n; ++l) {
        Complex sum;
        // The row index i pairs with k and the column index j with l, so a result with rows and
        // columns exchanged would fail.
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j)
            sum += cells[size_t(i * n + j)] * std::polar(1.0, 2 * M_PI * double((i * k + j * l) % n) / double(n));
        EXPECT_NEAR(grid[size_t(k * n + l)].re, sum.real(), 1e-10 * n * n) << n << " " << k << " " << l;
        EXPECT_NEAR(grid[size_t(k * n + l)].im, sum.imag(), 1e-10 * n * n) << n << " " << k << " " << l;
      }
    }
  }
}

// The show's grid sizes on both sweep widths against a direct transform (summed column by column, then row
// by row, with exact powers of the root of unity from a table).
TEST(FFT2D, MatchesTheDirectTransformAtTheShowsGridSizesOnBothWidths) {
  for (FFTLanes lanes : {FFTLanes::kSSE2, FFTLanes::kAVX}) {
    if (lanes == FFTLanes::kAVX && !ProcessorHasAvx()) continue;
    SetFFTLanes(lanes);
    for (int n : {32, 64}) {
      const size_t N = size_t(n);
      const std::vector<ComplexDouble> grid = RandomGrid(n, unsigned(5 * n));
      std::vector<Complex> roots(N), cells(grid.size()), columns(grid.size());
      for (size_t k = 0; k < N; ++k) roots[k] = std::polar(1.0, 2 * M_PI * double(k) / double(n));
      for (size_t c = 0; c < grid.size(); ++c) cells[c] = Complex(grid[c].re, grid[c].im);
      // Transforming one axis at a time costs two sweeps of n cubed steps, 2 * 262144 for n = 64,
      // where the full double sum for each cell would need 64 to the fourth, 16777216.
      for (size_t k = 0; k < N; ++k)
        for (size_t j = 0; j < N; ++j)
          for (size_t i = 0; i < N; ++i) columns[k * N + j] += cells[i * N + j] * roots[i * k % N];
      std::vector<ComplexDouble> transformed = grid;
      ASSERT_TRUE(FFT2D(transformed.data(), n));
      for (size_t k = 0; k < N; ++k) {
        for (size_t l = 0; l < N; ++l) {
          Complex sum;
          for (size_t j = 0; j < N; ++j) sum += columns[k * N + j] * roots[j * l % N];
          const ComplexDouble& cell = transformed[k * N + l];
          ASSERT_NEAR(cell.re, sum.real(), 1e-10 * n * n) << n << " " << k << " " << l;
          ASSERT_NEAR(cell.im, sum.imag(), 1e-10 * n * n) << n << " " << k << " " << l;
        }
      }
    }
  }
  SetFFTLanes(FFTLanes::kWidest);
}

// The fast layout must not change a single bit of any cell, on either sweep width.
TEST(FFT2D, EveryCellIsExactlyWhatFFT1DGivesColumnsFirst) {
  for (FFTLanes lanes : {FFTLanes::kSSE2, FFTLanes::kAVX}) {
    if (lanes == FFTLanes::kAVX && !ProcessorHasAvx()) continue;
    SetFFTLanes(lanes);
    for (int n : {4, 8, 16, 32, 64, 128}) {
      std::vector<ComplexDouble> grid = RandomGrid(n, unsigned(3 * n)), expected = grid;
      ColumnsThenRows(expected, n);
      ASSERT_TRUE(FFT2D(grid.data(), n));
      // Comparing bytes is stricter than comparing values: even a zero of the other sign counts as
      // a difference.
      EXPECT_EQ(memcmp(grid.data(), expected.data(), grid.size() * sizeof(ComplexDouble)), 0)
          << "n " << n << (lanes == FFTLanes::kAVX ? " AVX" : " SSE2");
    }
  }
  SetFFTLanes(FFTLanes::kWidest);
}

}  // namespace
