// The FFT2D sweeps on four lanes, for processors with AVX: the whole file is compiled for AVX, and
// FFT2D calls it only when the processor and the system support it.
#pragma GCC target("avx")

#include "Water/FFTKernels.inl"

namespace {

struct Lanes4 {
  typedef __m256d V;
  static const int kCount = 4;
  static V Load(const double* p) { return _mm256_load_pd(p); }
  static void Store(double* p, V v) { _mm256_store_pd(p, v); }
  static V Set1(double x) { return _mm256_set1_pd(x); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  // Four complex cells (re, im, ...) into four real and four imaginary parts.
  static void LoadCells(const double* cells, V& re, V& im) {
    const V a = _mm256_loadu_pd(cells), b = _mm256_loadu_pd(cells + 4);
    const V low = _mm256_permute2f128_pd(a, b, 0x20), high = _mm256_permute2f128_pd(a, b, 0x31);
    re = _mm256_unpacklo_pd(low, high);
    im = _mm256_unpackhi_pd(low, high);
  }
  // Rows r0 .. r3 of a 4 x 4 block into its columns.
  static void Turn(V& r0, V& r1, V& r2, V& r3) {
    const V t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const V t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
  }
  // The 4 x 4 block at `from` transposed: its column k becomes row order[k] of `to` (at `to`'s column).
  static void TransposeBlock(const double* from, size_t stride, double* to, size_t toStride, const int* order) {
    V r0 = _mm256_load_pd(from), r1 = _mm256_load_pd(from + stride);
    V r2 = _mm256_load_pd(from + 2 * stride), r3 = _mm256_load_pd(from + 3 * stride);
    Turn(r0, r1, r2, r3);
    _mm256_store_pd(to + size_t(order[0]) * toStride, r0);
    _mm256_store_pd(to + size_t(order[1]) * toStride, r1);
    _mm256_store_pd(to + size_t(order[2]) * toStride, r2);
    _mm256_store_pd(to + size_t(order[3]) * toStride, r3);
  }
  // Real and imaginary parts of four cells into (re, im, ...) order at out.
  static void Interleave(V re, V im, double* out) {
    const V low = _mm256_unpacklo_pd(re, im), high = _mm256_unpackhi_pd(re, im);
    _mm256_storeu_pd(out, _mm256_permute2f128_pd(low, high, 0x20));
    _mm256_storeu_pd(out + 4, _mm256_permute2f128_pd(low, high, 0x31));
  }
  // The 4 x 4 blocks of both planes transposed into complex cells, row k at out + k * outStride.
  static void TransposeInterleaveBlock(const double* re, const double* im, size_t stride, double* out,
                                       size_t outStride) {
    V r0 = _mm256_load_pd(re), r1 = _mm256_load_pd(re + stride);
    V r2 = _mm256_load_pd(re + 2 * stride), r3 = _mm256_load_pd(re + 3 * stride);
    V i0 = _mm256_load_pd(im), i1 = _mm256_load_pd(im + stride);
    V i2 = _mm256_load_pd(im + 2 * stride), i3 = _mm256_load_pd(im + 3 * stride);
    Turn(r0, r1, r2, r3);
    Turn(i0, i1, i2, i3);
    Interleave(r0, i0, out);
    Interleave(r1, i1, out + outStride);
    Interleave(r2, i2, out + 2 * outStride);
    Interleave(r3, i3, out + 3 * outStride);
  }
};

}  // namespace

void RunColumnStagesAVX(double* re, double* im, int width, size_t stride, const FFTStageTables& tables,
                        int first) {
  ColumnStages<Lanes4>(re, im, width, stride, tables, first);
}

void DeinterleaveRowsFirstStagesAVX(const double* cells, const int* order, double* re, double* im, int n) {
  DeinterleaveRowsFirstStages<Lanes4>(cells, order, re, im, n);
}

void TransposeRowsAVX(const double* from, double* to, const int* order, int n) {
  TransposeRows<Lanes4>(from, to, order, n);
}

void TransposeInterleaveAVX(const double* re, const double* im, double* cells, int n) {
  TransposeInterleave<Lanes4>(re, im, cells, n);
}
