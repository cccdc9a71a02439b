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

// The columns, stages 0 .. 2: row q of `lines` = grid row order[q], with stages 0, 1 and 2 done on each
// eight rows as they are read in (n >= 16).
void ColumnsFirstStages(const double* cells, const int* order, double* lines, const FFTStageTables& t) {
  const size_t row = 2 * size_t(t.n);
  const Stage two(t, 2);
  const Twiddle u1(two, 1), u2(two, 2), u3(two, 3);
  for (int q = 0; q < t.n; q += 8) {
    const double* from[8];
    for (int e = 0; e < 8; ++e) from[e] = cells + size_t(order[q + e]) * row;
    double* to = lines + size_t(q) * row;
    for (size_t k = 0; k < row; k += 4) {
      V e0 = Load(from[0] + k), e1 = Load(from[1] + k), e2 = Load(from[2] + k), e3 = Load(from[3] + k);
      V e4 = Load(from[4] + k), e5 = Load(from[5] + k), e6 = Load(from[6] + k), e7 = Load(from[7] + k);
      FirstTwoStages(e0, e1, e2, e3);
      FirstTwoStages(e4, e5, e6, e7);
      ButterflyByOne(e0, e4);
      Butterfly(e1, e5, u1.re, u1.im);
      Butterfly(e2, e6, u2.re, u2.im);
      Butterfly(e3, e7, u3.re, u3.im);
      Store(to + k, e0);
      Store(to + row + k, e1);
      Store(to + 2 * row + k, e2);
      Store(to + 3 * row + k, e3);
      Store(to + 4 * row + k, e4);
      Store(to + 5 * row + k, e5);
      Store(to + 6 * row + k, e6);
      Store(to + 7 * row + k, e7);
    }
  }
}

// Stage s over `count` elements of `width` doubles each (a multiple of 4), element e at base + e * step.
void OneStage(double* base, size_t step, int count, size_t width, const FFTStageTables& t, int s) {
  const int h = 1 << s;
  const Stage stage(t, s);
  for (int b = 0; b < count; b += 2 * h) {
    for (int j = 0; j < h; ++j) {
      double* a = base + size_t(b + j) * step;
      double* c = a + size_t(h) * step;
      if (j == 0) {
        for (size_t k = 0; k < width; k += 4) {
          V x = Load(a + k), y = Load(c + k);
          ButterflyByOne(x, y);
          Store(a + k, x);
          Store(c + k, y);
        }
        continue;
      }
      const Twiddle u(stage, j);
      for (size_t k = 0; k < width; k += 4) {
        V x = Load(a + k), y = Load(c + k);
        Butterfly(x, y, u.re, u.im);
        Store(a + k, x);
        Store(c + k, y);
      }
    }
  }
}

// Stages s and s + 1 over `count` elements as OneStage lays them out.
void TwoStages(double* base, size_t step, int count, size_t width, const FFTStageTables& t, int s) {
  const int h = 1 << s;
  const size_t hop = size_t(h) * step;
  const Stage first(t, s), second(t, s + 1);
  for (int b = 0; b < count; b += 4 * h) {
    for (int j = 0; j < h; ++j) {
      double* a = base + size_t(b + j) * step;
      const Twiddle w(second, j + h);
      if (j == 0) {
        for (size_t k = 0; k < width; k += 4) {
          V e0 = Load(a + k), e1 = Load(a + hop + k), e2 = Load(a + 2 * hop + k), e3 = Load(a + 3 * hop + k);
          ButterflyByOne(e0, e1);
          ButterflyByOne(e2, e3);
          ButterflyByOne(e0, e2);
          Butterfly(e1, e3, w.re, w.im);
          Store(a + k, e0);
          Store(a + hop + k, e1);
          Store(a + 2 * hop + k, e2);
          Store(a + 3 * hop + k, e3);
        }
        continue;
      }
      const Twiddle u(first, j), v(second, j);
      for (size_t k = 0; k < width; k += 4) {
        V e0 = Load(a + k), e1 = Load(a + hop + k), e2 = Load(a + 2 * hop + k), e3 = Load(a + 3 * hop + k);
        Butterfly(e0, e1, u.re, u.im);
        Butterfly(e2, e3, u.re, u.im);
        Butterfly(e0, e2, v.re, v.im);
        Butterfly(e1, e3, w.re, w.im);
        Store(a + k, e0);
        Store(a + hop + k, e1);
        Store(a + 2 * hop + k, e2);
        Store(a + 3 * hop + k, e3);
      }
    }
  }
}

// The rows: vector k of a row holds its cells 2k and 2k + 1, which are the row transform's positions q and
// q + n/2 with 2k = reversed(q). So the row transform is one of n/2 elements of one vector each, read in
// bit-reversed order, and a last stage between the two cells of each vector.

// Element q of `line` = vector order[q] / 2 of `row`, with the first `stages` stages (1 .. 3) done on each
// group of 2^stages elements as they are read in.
void RowFirstStages(const double* row, const int* order, double* line, int count, int stages, const FFTStageTables& t) {
  if (stages == 3) {
    const Stage two(t, 2);
  const Twiddle u1(two, 1), u2(two, 2), u3(two, 3);
    for (int q = 0; q < count; q += 8) {
      V e0 = Load(row + 2 * order[q]), e1 = Load(row + 2 * order[q + 1]);
      V e2 = Load(row + 2 * order[q + 2]), e3 = Load(row + 2 * order[q + 3]);
      V e4 = Load(row + 2 * order[q + 4]), e5 = Load(row + 2 * order[q + 5]);
      V e6 = Load(row + 2 * order[q + 6]), e7 = Load(row + 2 * order[q + 7]);
      FirstTwoStages(e0, e1, e2, e3);
      FirstTwoStages(e4, e5, e6, e7);
      ButterflyByOne(e0, e4);
      Butterfly(e1, e5, u1.re, u1.im);
      Butterfly(e2, e6, u2.re, u2.im);
      Butterfly(e3, e7, u3.re, u3.im);
      double* to = line + 4 * size_t(q);
      Store(to, e0);
      Store(to + 4, e1);
      Store(to + 8, e2);
      Store(to + 12, e3);
      Store(to + 16, e4);
      Store(to + 20, e5);
      Store(to + 24, e6);
      Store(to + 28, e7);
    }
  } else if (stages == 2) {
    for (int q = 0; q < count; q += 4) {
      V e0 = Load(row + 2 * order[q]), e1 = Load(row + 2 * order[q + 1]);
      V e2 = Load(row + 2 * order[q + 2]), e3 = Load(row + 2 * order[q + 3]);
      FirstTwoStages(e0, e1, e2, e3);
      double* to = line + 4 * size_t(q);
      Store(to, e0);
      Store(to + 4, e1);
      Store(to + 8, e2);
      Store(to + 12, e3);
    }
  } else {
    for (int q = 0; q < count; q += 2) {
      V e0 = Load(row + 2 * order[q]), e1 = Load(row + 2 * order[q + 1]);
      ButterflyByOne(e0, e1);
      double* to = line + 4 * size_t(q);
      Store(to, e0);
      Store(to + 4, e1);
    }
  }
}

// The last stage within the vectors x = (positions p, p + n/2) and y = (p + 1, p + 1 + n/2) with the
// twiddle factors u_p, u_p, u_p+1, u_p+1 at (re, re + 4), the results stored at cells p, p + 1 and
// p + n/2, p + 1 + n/2 of the row (`half` doubles on).
inline void LastStage(V x, V y, const double* u, double* out, size_t half) {
  V a = _mm256_permute2f128_pd(x, y, 0x20), b = _mm256_permute2f128_pd(x, y, 0x31);
  Butterfly(a, b, Load(u), Load(u + 4));
  Store(out, a);
  Store(out + half, b);
}

// The row transform's last two stages across the vectors of `line` and its last stage within them, into the
// row's cells (n >= 16), with the twiddle factors in the order of FFTStageTables::rowLast.
void RowLastStages(const double* line, double* out, const FFTStageTables& t) {
  const int h = 1 << (t.m - 3);  // the elements j, j + h, j + 2h, j + 3h meet in the two stages across
  const size_t hop = 4 * size_t(h), half = size_t(t.n);
  const double* u = t.rowLast;
  for (int j = 0; j < h; j += 2, line += 8, out += 4, u += 48) {
    V e0 = Load(line), e1 = Load(line + 4), e2 = Load(line + hop), e3 = Load(line + hop + 4);
    V e4 = Load(line + 2 * hop), e5 = Load(line + 2 * hop + 4), e6 = Load(line + 3 * hop), e7 = Load(line + 3 * hop + 4);
    Butterfly(e0, e2, Broadcast(u + 32), Broadcast(u + 33));
    Butterfly(e4, e6, Broadcast(u + 32), Broadcast(u + 33));
    Butterfly(e1, e3, Broadcast(u + 34), Broadcast(u + 35));
    Butterfly(e5, e7, Broadcast(u + 34), Broadcast(u + 35));
    Butterfly(e0, e4, Broadcast(u + 36), Broadcast(u + 37));
    Butterfly(e1, e5, Broadcast(u + 38), Broadcast(u + 39));
    Butterfly(e2, e6, Broadcast(u + 40), Broadcast(u + 41));
    Butterfly(e3, e7, Broadcast(u + 42), Broadcast(u + 43));
    LastStage(e0, e1, u, out, half);
    LastStage(e2, e3, u + 8, out + half / 4, half);
    LastStage(e4, e5, u + 16, out + half / 2, half);
    LastStage(e6, e7, u + 24, out + 3 * half / 4, half);
  }
}

}  // namespace

void TransformAVX(double* cells, const FFTStageTables& t, const int* reversed, double* lines, double* line) {
  const int n = t.n, m = t.m;
  const size_t row = 2 * size_t(n);
  // The columns: each row is one element, the stages run down them.
  ColumnsFirstStages(cells, reversed, lines, t);
  for (int s = 3; s < m; s += 2) {
    if (s + 1 < m)
      TwoStages(lines, row, n, row, t, s);
    else
      OneStage(lines, row, n, row, t, s);
  }
  // The rows, one at a time: m - 1 stages across its vectors (the first few as they are read in, the last
  // two with the last stage), and the last stage within them.
  const int across = m - 1, first = across - 2 < 3 ? across - 2 : 3;
  for (int r = 0; r < n; ++r) {
    RowFirstStages(lines + size_t(r) * row, reversed, line, n / 2, first, t);
    for (int s = first; s < across - 2; s += 2) {
      if (s + 1 < across - 2)
        TwoStages(line, 4, n / 2, 4, t, s);
      else
        OneStage(line, 4, n / 2, 4, t, s);
    }
    RowLastStages(line, cells + size_t(r) * row, t);
  }
}
