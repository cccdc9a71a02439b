// The wave spectrum's arithmetic: wave vectors of the grid cells, the Phillips spectrum, Gaussian
// random amplitudes, the generated initial spectrum and its file. Plain C++ with no Windows headers,
// so that the build's spectrum tool (tools/content/spectrum) compiles the same code.
#pragma once

#include <string>

#include "Water/FFT.h"

// The gravitational constant of the spectrum and of the waves' dispersion, shared by every height
// field; the pond's tuning sets it.
extern float g_fWaveGravitation;

// The random numbers the generated spectrum draws: the C library's rand (0 .. 32767) and a standard
// normal number made from two of its draws.
class IWaveRandom {
 public:
  virtual ~IWaveRandom() = default;
  virtual int Rand() = 0;
  virtual float Gaussian() = 0;
};

// The wave vector component of grid index i on an n-cell axis spanning the patch length:
// float(double(float(i)) - double(float(n)) * 0.5) * 2 pi / length, in single precision.
float WaveVectorComponent(int i, int n, float patchLength);

// A amplitude, no directional factor: A exp(-1 / (k^2 Lw^2)) / k^4 with Lw = |wind|^2 / g; 0 for a
// zero wave vector. Rounded to single precision.
double PhillipsSpectrum(float kx, float ky, float windX, float windY, double amplitude);

// Two normal numbers by the polar method over rand.
void GaussianRandomPair(IWaveRandom& random, float* first, float* second);

// The initial spectrum h0 of an n x n grid (cell (i, j) at i * n + j).
void GenerateSpectrum(ComplexDouble* h0, int n, float patchLength, float amplitude, const float wind[2],
                      IWaveRandom& random);

// The spectrum file: the n x n cells as pairs of little-endian doubles, no header. False when the file
// cannot be opened; a failing write is not told.
bool WriteSpectrumFile(const std::string& name, const ComplexDouble* h0, int n);

// The byte size of the spectrum file of an n x n grid.
inline long long SpectrumFileSize(int n) { return 16LL * n * n; }
