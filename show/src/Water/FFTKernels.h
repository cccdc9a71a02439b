// The work of FFT2D: an SSE2 build over planes of real and imaginary parts, and an AVX build over the
// interleaved cells, with the same IEEE operations per cell, so that both give identical results.
#pragma once

#include <cstddef>

// Which sweeps FFT2D runs: the widest the processor has (the default), or one chosen by a test or the
// benchmark. Choosing AVX on a processor without it gives the SSE2 sweeps.
enum class FFTLanes { kWidest, kSSE2, kAVX };
void SetFFTLanes(FFTLanes lanes);
bool ProcessorHasAvx();

// One transform size: n = 2^m, and per stage s the twiddle factors u_0 .. u_(2^s - 1) (32-byte aligned).
// For n >= 16 also the twiddle factors of the rows' last pass in the AVX build, in the order it takes
// them (u^s below is stage s's u, and s = m - 3, h = 2^s): for each j = 0, 2, .. h - 2, 48 doubles,
// first for p = j, j + h, j + 2h, j + 3h the last stage's (re u^(m-1)_p twice, re u^(m-1)_(p+1) twice,
// the same for im), then u^s_j, u^s_(j+1), u^(s+1)_j, u^(s+1)_(j+1), u^(s+1)_(j+h), u^(s+1)_(j+h+1),
// each as re, im, and four zeros.
struct FFTStageTables {
  int n;
  int m;
  const double* const* twiddleRe;
  const double* const* twiddleIm;
  const double* rowLast;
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
// bit-reversed order of 0 .. n - 1, `lines` scratch for 2 n^2 doubles and `line` for 2 n.
void TransformAVX(double* cells, const FFTStageTables& tables, const int* reversed, double* lines, double* line);
