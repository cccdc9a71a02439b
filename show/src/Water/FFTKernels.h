// The work of FFT2D: an SSE2 build over planes of real and imaginary parts, and an AVX build over the
// interleaved cells, with the same IEEE operations per cell, so that both give identical results.
#pragma once

#include <cstddef>

// Which sweeps FFT2D runs: the widest the processor has (the default), or one chosen by a test or the
// benchmark. Choosing AVX on a processor without it gives the SSE2 sweeps.
enum class FFTLanes { kWidest, kSSE2, kAVX };
void SetFFTLanes(FFTLanes lanes);
bool ProcessorHasAvx();

// One transform size: n = 2^m, per stage s the twiddle factors u_0 .. u_(2^s - 1) (32-byte aligned), and
// those of the last stage each written twice (u_0, u_0, u_1, u_1, ...: n values).
struct FFTStageTables {
  int n;
  int m;
  const double* const* twiddleRe;
  const double* const* twiddleIm;
  const double* lastRe;
  const double* lastIm;
};

// The stages from `first` (0 or 2) to the last down `width` columns (a multiple of 4) of planes with
// `stride` doubles a row; the rows are in bit-reversed order. Plane rows start on 32-byte boundaries.
// Butterflies whose twiddle factor is exactly 1 or i (all of stages 0 and 1, the first of every later
// stage) are done without multiplying: the same values as the full butterfly, except that a zero may
// come out with the other sign.
void RunColumnStagesSSE2(double* re, double* im, int width, size_t stride, const FFTStageTables& tables,
                         int first);

// Plane row q = the real and imaginary parts of row order[q] of the n x n complex cells, with stages 0
// and 1 of the columns done on the way (n >= 4).
void DeinterleaveRowsFirstStagesSSE2(const double* cells, const int* order, double* re, double* im, int n);

// Row order[c] of plane `to` = column c of plane `from`; both n x n with n doubles a row (n a multiple
// of 4).
void TransposeRowsSSE2(const double* from, double* to, const int* order, int n);

// Grid cell (r, c) of n x n complex cells = (re(c, r), im(c, r)).
void TransposeInterleaveSSE2(const double* re, const double* im, double* cells, int n);

// The whole transform of the n x n complex cells (n >= 16) on AVX, the columns first: `reversed` is the
// bit-reversed order of 0 .. n - 1, `lines` scratch for 2 n^2 doubles and `block` for 2 n min(n, kRowBlock)
// (the rows are transformed kRowBlock at a time: 16 rows of a 64 x 64 grid, 16 KB in `block` and as much
// in the grid, stay in the first-level cache through the passes along them).
const int kRowBlock = 16;
void TransformAVX(double* cells, const FFTStageTables& tables, const int* reversed, double* lines, double* block);
