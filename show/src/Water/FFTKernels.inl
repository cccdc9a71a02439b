// The butterfly sweeps and transposes of FFTKernels.h over planes as templates over the lane width, which
// FFTKernelsSSE2.cpp instantiates on two lanes. Everything here has internal linkage, so that a build of
// them for wider lanes could never stand in for the SSE2 one at link time.
#include <immintrin.h>

#include "Water/FFTKernels.h"

namespace {

// t = u * b; b = a - t; a = a + t, lane by lane, in FFT1D's order of operations.
template <class L, class V>
inline void Butterfly(V& ar, V& ai, V& br, V& bi, V ur, V ui) {
  const V tr = L::Sub(L::Mul(ur, br), L::Mul(ui, bi));
  const V ti = L::Add(L::Mul(ur, bi), L::Mul(ui, br));
  br = L::Sub(ar, tr);
  bi = L::Sub(ai, ti);
  ar = L::Add(ar, tr);
  ai = L::Add(ai, ti);
}

// The same butterfly for u = (1, 0): u * b is b itself (1 * x - 0 * y and 1 * y + 0 * x give x and y).
template <class L, class V>
inline void ButterflyByOne(V& ar, V& ai, V& br, V& bi) {
  const V tr = br, ti = bi;
  br = L::Sub(ar, tr);
  bi = L::Sub(ai, ti);
  ar = L::Add(ar, tr);
  ai = L::Add(ai, ti);
}

// The same butterfly for u = (0, 1): u * b is (-bi, br), so a - t and a + t are a sum and a difference.
template <class L, class V>
inline void ButterflyByI(V& ar, V& ai, V& br, V& bi) {
  const V tr = bi, ti = br;
  br = L::Add(ar, tr);
  bi = L::Sub(ai, ti);
  ar = L::Sub(ar, tr);
  ai = L::Add(ai, ti);
}

// The first two stages on four rows a, a + 1, a + 2, a + 3: their twiddle factors are exactly 1 (stage 0;
// stage 1, j = 0) and i (stage 1, j = 1), so no multiplication is needed.
template <class L, class V>
inline void FirstTwoStagesInRegisters(V& aR, V& aI, V& bR, V& bI, V& cR, V& cI, V& dR, V& dI) {
  ButterflyByOne<L>(aR, aI, bR, bI);
  ButterflyByOne<L>(cR, cI, dR, dI);
  ButterflyByOne<L>(aR, aI, cR, cI);
  ButterflyByI<L>(bR, bI, dR, dI);
}

struct Lanes2 {
  typedef __m128d V;
  static const int kCount = 2;
  static V Load(const double* p) { return _mm_load_pd(p); }
  static void Store(double* p, V v) { _mm_store_pd(p, v); }
  static V Set1(double x) { return _mm_set1_pd(x); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  // Two complex cells (re, im, re, im) into a real and an imaginary pair.
  static void LoadCells(const double* cells, V& re, V& im) {
    const V a = _mm_loadu_pd(cells), b = _mm_loadu_pd(cells + 2);
    re = _mm_unpacklo_pd(a, b);
    im = _mm_unpackhi_pd(a, b);
  }
  // The 2 x 2 block at `from` transposed: its column k becomes row order[k] of `to` (at `to`'s column).
  static void TransposeBlock(const double* from, size_t stride, double* to, size_t toStride, const int* order) {
    const V r0 = _mm_load_pd(from), r1 = _mm_load_pd(from + stride);
    _mm_store_pd(to + size_t(order[0]) * toStride, _mm_unpacklo_pd(r0, r1));
    _mm_store_pd(to + size_t(order[1]) * toStride, _mm_unpackhi_pd(r0, r1));
  }
  // The 2 x 2 blocks of both planes transposed into complex cells, row k at out + k * outStride.
  static void TransposeInterleaveBlock(const double* re, const double* im, size_t stride, double* out,
                                       size_t outStride) {
    const V r0 = _mm_load_pd(re), r1 = _mm_load_pd(re + stride);
    const V i0 = _mm_load_pd(im), i1 = _mm_load_pd(im + stride);
    const V c0r = _mm_unpacklo_pd(r0, r1), c1r = _mm_unpackhi_pd(r0, r1);
    const V c0i = _mm_unpacklo_pd(i0, i1), c1i = _mm_unpackhi_pd(i0, i1);
    _mm_storeu_pd(out, _mm_unpacklo_pd(c0r, c0i));
    _mm_storeu_pd(out + 2, _mm_unpackhi_pd(c0r, c0i));
    _mm_storeu_pd(out + outStride, _mm_unpacklo_pd(c1r, c1i));
    _mm_storeu_pd(out + outStride + 2, _mm_unpackhi_pd(c1r, c1i));
  }
};

// Four butterflies of two stages on the rows a, a + h, a + 2h, a + 3h, `step` doubles apart: the
// first stage pairs (a, a + h) and (a + 2h, a + 3h) with u, the second (a, a + 2h) with v and
// (a + h, a + 3h) with w.
template <class L, class V>
inline void TwoStages(double* re, double* im, size_t step, V ur, V ui, V vr, V vi, V wr, V wi) {
  V aR = L::Load(re), aI = L::Load(im);
  V bR = L::Load(re + step), bI = L::Load(im + step);
  V cR = L::Load(re + 2 * step), cI = L::Load(im + 2 * step);
  V dR = L::Load(re + 3 * step), dI = L::Load(im + 3 * step);
  Butterfly<L>(aR, aI, bR, bI, ur, ui);
  Butterfly<L>(cR, cI, dR, dI, ur, ui);
  Butterfly<L>(aR, aI, cR, cI, vr, vi);
  Butterfly<L>(bR, bI, dR, dI, wr, wi);
  L::Store(re, aR);
  L::Store(im, aI);
  L::Store(re + step, bR);
  L::Store(im + step, bI);
  L::Store(re + 2 * step, cR);
  L::Store(im + 2 * step, cI);
  L::Store(re + 3 * step, dR);
  L::Store(im + 3 * step, dI);
}

// Stages 0 and 1 on the rows a .. a + 3, `step` doubles apart.
template <class L>
inline void FirstTwoStages(double* re, double* im, size_t step) {
  typedef typename L::V V;
  V aR = L::Load(re), aI = L::Load(im);
  V bR = L::Load(re + step), bI = L::Load(im + step);
  V cR = L::Load(re + 2 * step), cI = L::Load(im + 2 * step);
  V dR = L::Load(re + 3 * step), dI = L::Load(im + 3 * step);
  FirstTwoStagesInRegisters<L>(aR, aI, bR, bI, cR, cI, dR, dI);
  L::Store(re, aR);
  L::Store(im, aI);
  L::Store(re + step, bR);
  L::Store(im + step, bI);
  L::Store(re + 2 * step, cR);
  L::Store(im + 2 * step, cI);
  L::Store(re + 3 * step, dR);
  L::Store(im + 3 * step, dI);
}

// TwoStages for j = 0, where u and v are exactly 1 and only w multiplies.
template <class L, class V>
inline void TwoStagesFromOne(double* re, double* im, size_t step, V wr, V wi) {
  V aR = L::Load(re), aI = L::Load(im);
  V bR = L::Load(re + step), bI = L::Load(im + step);
  V cR = L::Load(re + 2 * step), cI = L::Load(im + 2 * step);
  V dR = L::Load(re + 3 * step), dI = L::Load(im + 3 * step);
  ButterflyByOne<L>(aR, aI, bR, bI);
  ButterflyByOne<L>(cR, cI, dR, dI);
  ButterflyByOne<L>(aR, aI, cR, cI);
  Butterfly<L>(bR, bI, dR, dI, wr, wi);
  L::Store(re, aR);
  L::Store(im, aI);
  L::Store(re + step, bR);
  L::Store(im + step, bI);
  L::Store(re + 2 * step, cR);
  L::Store(im + 2 * step, cI);
  L::Store(re + 3 * step, dR);
  L::Store(im + 3 * step, dI);
}

// One butterfly of a single stage on the rows a and a + h, `step` doubles apart.
template <class L, class V>
inline void OneStage(double* re, double* im, size_t step, V ur, V ui) {
  V aR = L::Load(re), aI = L::Load(im);
  V bR = L::Load(re + step), bI = L::Load(im + step);
  Butterfly<L>(aR, aI, bR, bI, ur, ui);
  L::Store(re, aR);
  L::Store(im, aI);
  L::Store(re + step, bR);
  L::Store(im + step, bI);
}

// OneStage for j = 0 (u exactly 1).
template <class L>
inline void OneStageByOne(double* re, double* im, size_t step) {
  typename L::V aR = L::Load(re), aI = L::Load(im);
  typename L::V bR = L::Load(re + step), bI = L::Load(im + step);
  ButterflyByOne<L>(aR, aI, bR, bI);
  L::Store(re, aR);
  L::Store(im, aI);
  L::Store(re + step, bR);
  L::Store(im + step, bI);
}

// Down the columns every lane of a row shares the row's twiddle factor. The stages from `first` (0, or 2
// when the first two were done as the rows were read in) to the last.
template <class L>
void ColumnStages(double* re, double* im, int width, size_t stride, const FFTStageTables& t, int first) {
  int stage = first;
  if (stage == 0 && t.m >= 2) {
    for (int base = 0; base < t.n; base += 4) {
      double* ra = re + size_t(base) * stride;
      double* ia = im + size_t(base) * stride;
      for (int k = 0; k < width; k += L::kCount) FirstTwoStages<L>(ra + k, ia + k, stride);
    }
    stage = 2;
  }
  for (; stage + 1 < t.m; stage += 2) {
    const int h = 1 << stage;
    const double *u1 = t.twiddleRe[stage], *u2 = t.twiddleIm[stage];
    const double *v1 = t.twiddleRe[stage + 1], *v2 = t.twiddleIm[stage + 1];
    const size_t step = size_t(h) * stride;
    for (int base = 0; base < t.n; base += 4 * h) {
      {
        const typename L::V wr = L::Set1(v1[h]), wi = L::Set1(v2[h]);
        double* ra = re + size_t(base) * stride;
        double* ia = im + size_t(base) * stride;
        for (int k = 0; k < width; k += L::kCount) TwoStagesFromOne<L>(ra + k, ia + k, step, wr, wi);
      }
      for (int j = 1; j < h; ++j) {
        const typename L::V ur = L::Set1(u1[j]), ui = L::Set1(u2[j]);
        const typename L::V vr = L::Set1(v1[j]), vi = L::Set1(v2[j]);
        const typename L::V wr = L::Set1(v1[j + h]), wi = L::Set1(v2[j + h]);
        double* ra = re + size_t(base + j) * stride;
        double* ia = im + size_t(base + j) * stride;
        for (int k = 0; k < width; k += L::kCount) TwoStages<L>(ra + k, ia + k, step, ur, ui, vr, vi, wr, wi);
      }
    }
  }
  if (stage < t.m) {  // an odd stage count leaves the last stage on its own
    const int h = 1 << stage;
    const size_t step = size_t(h) * stride;
    for (int k = 0; k < width; k += L::kCount) OneStageByOne<L>(re + k, im + k, step);
    for (int j = 1; j < h; ++j) {
      const typename L::V ur = L::Set1(t.twiddleRe[stage][j]), ui = L::Set1(t.twiddleIm[stage][j]);
      double* ra = re + size_t(j) * stride;
      double* ia = im + size_t(j) * stride;
      for (int k = 0; k < width; k += L::kCount) OneStage<L>(ra + k, ia + k, step, ur, ui);
    }
  }
}

// Plane row q = the real and imaginary parts of grid row order[q] (n complex cells a row), with the first
// two stages done on each four plane rows as they are read in (n >= 4).
template <class L>
void DeinterleaveRowsFirstStages(const double* cells, const int* order, double* re, double* im, int n) {
  typedef typename L::V V;
  const size_t N = size_t(n);
  for (int q = 0; q < n; q += 4) {
    const double* a = cells + 2 * size_t(order[q]) * N;
    const double* b = cells + 2 * size_t(order[q + 1]) * N;
    const double* c = cells + 2 * size_t(order[q + 2]) * N;
    const double* d = cells + 2 * size_t(order[q + 3]) * N;
    double* r = re + size_t(q) * N;
    double* i = im + size_t(q) * N;
    for (int k = 0; k < n; k += L::kCount) {
      V aR, aI, bR, bI, cR, cI, dR, dI;
      L::LoadCells(a + 2 * k, aR, aI);
      L::LoadCells(b + 2 * k, bR, bI);
      L::LoadCells(c + 2 * k, cR, cI);
      L::LoadCells(d + 2 * k, dR, dI);
      FirstTwoStagesInRegisters<L>(aR, aI, bR, bI, cR, cI, dR, dI);
      L::Store(r + k, aR);
      L::Store(i + k, aI);
      L::Store(r + N + k, bR);
      L::Store(i + N + k, bI);
      L::Store(r + 2 * N + k, cR);
      L::Store(i + 2 * N + k, cI);
      L::Store(r + 3 * N + k, dR);
      L::Store(i + 3 * N + k, dI);
    }
  }
}

// Plane `to` row order[c] = column c of plane `from` (both n x n), by blocks turned in registers.
template <class L>
void TransposeRows(const double* from, double* to, const int* order, int n) {
  const size_t stride = size_t(n);
  for (int c = 0; c < n; c += L::kCount)
    for (int r = 0; r < n; r += L::kCount)
      L::TransposeBlock(from + size_t(r) * stride + size_t(c), stride, to + size_t(r), stride, order + c);
}

// Grid cell (r, c) = (re(c, r), im(c, r)): the planes transposed and their parts interleaved.
template <class L>
void TransposeInterleave(const double* re, const double* im, double* cells, int n) {
  const size_t stride = size_t(n);
  for (int c = 0; c < n; c += L::kCount)
    for (int r = 0; r < n; r += L::kCount)
      L::TransposeInterleaveBlock(re + size_t(r) * stride + size_t(c), im + size_t(r) * stride + size_t(c), stride,
                                  cells + 2 * (size_t(c) * stride + size_t(r)), 2 * stride);
}

}  // namespace
