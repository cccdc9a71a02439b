// The radix-2 FFT of the wave spectrum: FFT1D over separate real and imaginary arrays and FFT2D over a
// row-major grid of complex doubles (columns first, then rows); positive exponent, no scaling.
#pragma once

struct ComplexDouble {
  double re;
  double im;
};

// X[k] = sum of x[t] e^(+2 pi i t k / n) in place, n = 2^m.
bool FFT1D(int m, double* x, double* y);

// The transform of every column, then of every row, of an n x n grid (cell (i, j) at i * n + j). Only
// powers of two from 4 up are taken; any other n returns false and leaves the grid as it is. Every cell
// comes out exactly as FFT1D would leave it, column by column and row by row. Not re-entrant.
bool FFT2D(ComplexDouble* data, int n);
