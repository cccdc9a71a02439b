// FFT2D on four lanes, for processors with AVX: the cells stay interleaved, two complex cells to a vector,
// and the rows need no transpose. FFT2D calls it only when the processor and the system support AVX.
#include <immintrin.h>

#include <cstddef>

#include "Water/FFTKernels.h"

// Everything below is compiled for AVX; the headers above are included first, so that no inline function
// of theirs is built for AVX and could stand in for the SSE2 build at link time.
#pragma GCC target("avx")

namespace {

typedef __m256d V;

// Every load and store is unaligned: the grid is the caller's, and the Windows x64 stack is only 16-byte
// aligned, so nothing here may rely on 32-byte alignment.
inline V Load(const double* p) { return _mm256_loadu_pd(p); }
inline void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
inline V Broadcast(const double* p) { return _mm256_broadcast_sd(p); }

// u * b on each of the two cells of b, (ur br - ui bi, ur bi + ui br): FFT1D's products, difference and sum.
// ur and ui hold one factor in all four lanes, or one per cell (re and im lane alike).
inline V Times(V b, V ur, V ui) {
  return _mm256_addsub_pd(_mm256_mul_pd(ur, b), _mm256_mul_pd(ui, _mm256_permute_pd(b, 0x5)));
}

// t = u * b; b = a - t; a = a + t.
inline void Butterfly(V& a, V& b, V ur, V ui) {
  const V t = Times(b, ur, ui);
  b = _mm256_sub_pd(a, t);
  a = _mm256_add_pd(a, t);
}

// The butterfly for u = 1: t is b itself.
inline void ButterflyByOne(V& a, V& b) {
  const V t = b;
  b = _mm256_sub_pd(a, t);
  a = _mm256_add_pd(a, t);
}

// The butterfly for u = i: t = (-bi, br), the sign flipped exactly by its bit.
inline void ButterflyByI(V& a, V& b) {
  const V t = _mm256_xor_pd(_mm256_permute_pd(b, 0x5), _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0));
  b = _mm256_sub_pd(a, t);
  a = _mm256_add_pd(a, t);
}

// Stages 0 and 1 of four elements: their twiddle factors are exactly 1 and i.
inline void FirstTwoStages(V& e0, V& e1, V& e2, V& e3) {
  ButterflyByOne(e0, e1);
  ButterflyByOne(e2, e3);
  ButterflyByOne(e0, e2);
  ButterflyByI(e1, e3);
}

// The twiddle factors of one stage.
struct Stage {
  const double* re;
  const double* im;
  Stage(const double* r, const double* i) : re(r), im(i) {}
  Stage(const FFTStageTables& t, int s) : Stage(t.twiddleRe[s], t.twiddleIm[s]) {}
};

// Twiddle factor j of a stage in all four lanes.
struct Twiddle {
  V re, im;
  Twiddle(const Stage& stage, int j) : re(Broadcast(stage.re + j)), im(Broadcast(stage.im + j)) {}
};

// Both directions run as transforms whose elements are lines of `width` vectors, `stride` doubles apart:
// down the columns an element is a grid row (its vectors side by side), along the rows an element is one
// vector of each row (a row apart). Element e of a pass starts at from + e * step and lands at the same
// place from `to`, which may be `from`.
struct Lines {
  size_t step;
  int width;
  size_t stride;
};

// Element e of `to` = element order[e] of `from` (at from + order[e] * fromScale), with the first
// `stages` stages (2 or 3) done on each group of 2^stages elements as they are read in.
void FirstStages(const double* from, size_t fromScale, double* to, const Lines& lines, const int* order, int count,
                 int stages, const FFTStageTables& t) {
  const size_t width = size_t(lines.width) * lines.stride;
  if (stages == 2) {
    for (int q = 0; q < count; q += 4) {
      const double* f0 = from + size_t(order[q]) * fromScale;
      const double* f1 = from + size_t(order[q + 1]) * fromScale;
      const double* f2 = from + size_t(order[q + 2]) * fromScale;
      const double* f3 = from + size_t(order[q + 3]) * fromScale;
      double* o = to + size_t(q) * lines.step;
      const size_t step = lines.step;
      for (size_t k = 0; k < width; k += lines.stride) {
        V e0 = Load(f0 + k), e1 = Load(f1 + k), e2 = Load(f2 + k), e3 = Load(f3 + k);
        FirstTwoStages(e0, e1, e2, e3);
        Store(o + k, e0);
        Store(o + step + k, e1);
        Store(o + 2 * step + k, e2);
        Store(o + 3 * step + k, e3);
      }
    }
    return;
  }
  const Stage two(t, 2);
  const Twiddle u1(two, 1), u2(two, 2), u3(two, 3);
  for (int q = 0; q < count; q += 8) {
    const double* f[8];
    for (int e = 0; e < 8; ++e) f[e] = from + size_t(order[q + e]) * fromScale;
    double* o = to + size_t(q) * lines.step;
    const size_t step = lines.step;
    for (size_t k = 0; k < width; k += lines.stride) {
      V e0 = Load(f[0] + k), e1 = Load(f[1] + k), e2 = Load(f[2] + k), e3 = Load(f[3] + k);
      V e4 = Load(f[4] + k), e5 = Load(f[5] + k), e6 = Load(f[6] + k), e7 = Load(f[7] + k);
      FirstTwoStages(e0, e1, e2, e3);
      FirstTwoStages(e4, e5, e6, e7);
      ButterflyByOne(e0, e4);
      Butterfly(e1, e5, u1.re, u1.im);
      Butterfly(e2, e6, u2.re, u2.im);
      Butterfly(e3, e7, u3.re, u3.im);
      Store(o + k, e0);
      Store(o + step + k, e1);
      Store(o + 2 * step + k, e2);
      Store(o + 3 * step + k, e3);
      Store(o + 4 * step + k, e4);
      Store(o + 5 * step + k, e5);
      Store(o + 6 * step + k, e6);
      Store(o + 7 * step + k, e7);
    }
  }
}

// Stage s over `count` elements.
void OneStage(const double* from, double* to, const Lines& lines, int count, const FFTStageTables& t, int s) {
  const int h = 1 << s;
  const size_t hop = size_t(h) * lines.step, width = size_t(lines.width) * lines.stride;
  const Stage stage(t, s);
  for (int b = 0; b < count; b += 2 * h) {
    for (int j = 0; j < h; ++j) {
      const double* a = from + size_t(b + j) * lines.step;
      double* o = to + size_t(b + j) * lines.step;
      if (j == 0) {
        for (size_t k = 0; k < width; k += lines.stride) {
          V x = Load(a + k), y = Load(a + hop + k);
          ButterflyByOne(x, y);
          Store(o + k, x);
          Store(o + hop + k, y);
        }
        continue;
      }
      const Twiddle u(stage, j);
      for (size_t k = 0; k < width; k += lines.stride) {
        V x = Load(a + k), y = Load(a + hop + k);
        Butterfly(x, y, u.re, u.im);
        Store(o + k, x);
        Store(o + hop + k, y);
      }
    }
  }
}

// Stages s and s + 1 over `count` elements.
void TwoStages(const double* from, double* to, const Lines& lines, int count, const FFTStageTables& t, int s) {
  const int h = 1 << s;
  const size_t hop = size_t(h) * lines.step, width = size_t(lines.width) * lines.stride;
  const Stage first(t, s), second(t, s + 1);
  for (int b = 0; b < count; b += 4 * h) {
    for (int j = 0; j < h; ++j) {
      const double* a = from + size_t(b + j) * lines.step;
      double* o = to + size_t(b + j) * lines.step;
      const Twiddle w(second, j + h);
      if (j == 0) {
        for (size_t k = 0; k < width; k += lines.stride) {
          V e0 = Load(a + k), e1 = Load(a + hop + k), e2 = Load(a + 2 * hop + k), e3 = Load(a + 3 * hop + k);
          ButterflyByOne(e0, e1);
          ButterflyByOne(e2, e3);
          ButterflyByOne(e0, e2);
          Butterfly(e1, e3, w.re, w.im);
          Store(o + k, e0);
          Store(o + hop + k, e1);
          Store(o + 2 * hop + k, e2);
          Store(o + 3 * hop + k, e3);
        }
        continue;
      }
      const Twiddle u(first, j), v(second, j);
      for (size_t k = 0; k < width; k += lines.stride) {
        V e0 = Load(a + k), e1 = Load(a + hop + k), e2 = Load(a + 2 * hop + k), e3 = Load(a + 3 * hop + k);
        Butterfly(e0, e1, u.re, u.im);
        Butterfly(e2, e3, u.re, u.im);
        Butterfly(e0, e2, v.re, v.im);
        Butterfly(e1, e3, w.re, w.im);
        Store(o + k, e0);
        Store(o + hop + k, e1);
        Store(o + 2 * hop + k, e2);
        Store(o + 3 * hop + k, e3);
      }
    }
  }
}

// The rows: vector k of a row holds its cells 2k and 2k + 1, which are the row transform's positions q and
// q + n/2 with 2k = reversed(q). So the row transform is one of n/2 elements of one vector each, read in
// bit-reversed order, and a last stage between the two cells of each vector.

// The last stage within the vectors x = (positions p, p + n/2) and y = (p + 1, p + 1 + n/2) with the
// twiddle factors (ur, ui) = u_p, u_p, u_p+1, u_p+1, the results stored at cells p, p + 1 and
// p + n/2, p + 1 + n/2 of the row (`half` doubles on).
inline void LastStage(V x, V y, V ur, V ui, double* out, size_t half) {
  V a = _mm256_permute2f128_pd(x, y, 0x20), b = _mm256_permute2f128_pd(x, y, 0x31);
  Butterfly(a, b, ur, ui);
  Store(out, a);
  Store(out + half, b);
}

// The last stage across the vectors of `count` rows (elements j and j + n/4 of `from`, each row `row`
// doubles on) and their last stage within the vectors, into the grid rows from `cells`.
void RowsLastStages(const double* from, double* cells, int count, const FFTStageTables& t) {
  const int h = t.n / 4;
  const size_t hop = 4 * size_t(h), half = size_t(t.n), row = 2 * size_t(t.n), end = row * size_t(count);
  const Stage across(t, t.m - 2);
  for (int j = 0; j < h; j += 2) {
    const Twiddle u(across, j), v(across, j + 1);
    const V pr = Load(t.lastRe + 2 * j), pi = Load(t.lastIm + 2 * j);
    const V qr = Load(t.lastRe + 2 * (j + h)), qi = Load(t.lastIm + 2 * (j + h));
    const double* a = from + 4 * size_t(j);
    double* o = cells + 2 * size_t(j);
    for (size_t r = 0; r < end; r += row) {
      V e0 = Load(a + r), e1 = Load(a + r + 4), e2 = Load(a + r + hop), e3 = Load(a + r + hop + 4);
      Butterfly(e0, e2, u.re, u.im);
      Butterfly(e1, e3, v.re, v.im);
      LastStage(e0, e1, pr, pi, o + r, half);
      LastStage(e2, e3, qr, qi, o + r + half / 2, half);
    }
  }
}

}  // namespace

void TransformAVX(double* cells, const FFTStageTables& t, const int* reversed, double* lines, double* block) {
  const int n = t.n, m = t.m;
  const size_t row = 2 * size_t(n);
  // The columns: each grid row is one element, the stages run down them; the first three as the rows
  // are read into `lines`.
  const Lines rows = {row, n / 2, 4};
  FirstStages(cells, row, lines, rows, reversed, n, 3, t);
  for (int s = 3; s < m; s += 2) {
    if (s + 1 < m)
      TwoStages(lines, lines, rows, n, t, s);
    else
      OneStage(lines, lines, rows, n, t, s);
  }
  // The rows, a block at a time: m - 1 stages across their vectors, the first two or three as they are
  // read into `block`, the last with the last stage within the vectors, into the grid.
  const int count = n < kRowBlock ? n : kRowBlock;
  const Lines vectors = {4, count, row};
  const int across = m - 1, first = across - 1 < 3 ? across - 1 : 3;
  for (int r = 0; r < n; r += count) {
    FirstStages(lines + size_t(r) * row, 2, block, vectors, reversed, n / 2, first, t);
    for (int s = first; s < across - 1; s += 2) {
      if (s + 1 < across - 1)
        TwoStages(block, block, vectors, n / 2, t, s);
      else
        OneStage(block, block, vectors, n / 2, t, s);
    }
    RowsLastStages(block, cells + size_t(r) * row, count, t);
  }
}
