// The FFT2D sweeps on two lanes (SSE2, which every x86-64 processor has).
#include "Water/FFTKernels.inl"

// Fixes the lane type of the shared sweep template to Lanes2. FFT2D calls this with first = 2 for
// the columns and 0 for the rows.
void RunColumnStagesSSE2(double* re, double* im, int width, size_t stride, const FFTStageTables& tables,
                         int first) {
  ColumnStages<Lanes2>(re, im, width, stride, tables, first);
}

void DeinterleaveRowsFirstStagesSSE2(const double* cells, const int* order, double* re, double* im, int n) {
  DeinterleaveRowsFirstStages<Lanes2>(cells, order, re, im, n);
}

// Handles one plane per call, so FFT2D runs it separately for the real and imaginary parts.
void TransposeRowsSSE2(const double* from, double* to, const int* order, int n) {
  TransposeRows<Lanes2>(from, to, order, n);
}

void TransposeInterleaveSSE2(const double* re, const double* im, double* cells, int n) {
  TransposeInterleave<Lanes2>(re, im, cells, n);
}
