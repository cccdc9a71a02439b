// The wave spectrum's arithmetic. Each step keeps its own precision (single or double) as the
// spectra were tuned with.
#include "Water/WaveSpectrum.h"

#include <cmath>
#include <cstdio>

// PhillipsSpectrum reads this at each call, so a spectrum already generated keeps the value it was
// made with.
float g_fWaveGravitation = 9.81f;

float WaveVectorComponent(int i, int n, float patchLength) {
  // Puts index n / 2 at zero: for n = 64, index 0 gives -32, index 32 gives 0 and index 63 gives
  // 31.
  const float centred = float(double(float(i)) - double(float(n)) * 0.5);
  return centred * 6.2831855f / patchLength;
}

double PhillipsSpectrum(float kx, float ky, float windX, float windY, double amplitude) {
  const double k2 = double(kx * kx + ky * ky);
  // The division by k2 squared below needs this exit for the cell at the zero wave vector.
  if (fabs(k2) < 1.1920928955078125e-7) return 0;
  const double lw = double(windX * windX + windY * windY) / double(g_fWaveGravitation);
  // Without wind lw is 0, the exponent becomes minus infinity and the result is 0.
  const double p = amplitude * exp(-1.0 / (lw * k2 * lw)) / (k2 * k2);
  return double(float(p));
}

void GaussianRandomPair(IWaveRandom& random, float* first, float* second) {
  float x1, x2, w;
  do {
    x1 = float(2.0 * double(float(random.Rand()) / 32767.0f) - 1.0);
    x2 = float(2.0 * double(float(random.Rand()) / 32767.0f) - 1.0);
    // A point on or outside the unit circle is drawn again, and so is w = 0, whose logarithm is
    // infinite.
    w = x1 * x1 + x2 * x2;
  } while (w >= 1.0f || w == 0.0f);
  const float f = float(sqrt(-2.0 * double(logf(w)) / double(w)));
  *first = x1 * f;
  *second = x2 * f;
}

void GenerateSpectrum(ComplexDouble* h0, int n, float patchLength, float amplitude, const float wind[2],
                      IWaveRandom& random) {
  const double s0 = 0.7071067811865475;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const float kx = WaveVectorComponent(i, n, patchLength), ky = WaveVectorComponent(j, n, patchLength);
      const double p = PhillipsSpectrum(kx, ky, wind[0], wind[1], double(amplitude));
      float g1a, g1b, g2a, g2b;
      // The draws keep this order and happen even where p is 0, so the same random sequence gives
      // the same spectrum.
      GaussianRandomPair(random, &g1a, &g1b);
      GaussianRandomPair(random, &g2a, &g2b);
      const double s = sqrt(p) * s0;
      const float g3 = random.Gaussian();
      // Only the first number of each pair is used; the imaginary part is a product of two normals.
      h0[i * n + j] = {double(g1a) * s, double(g3) * s * double(g2a)};
    }
  }
}

bool WriteSpectrumFile(const std::string& name, const ComplexDouble* h0, int n) {
  // Binary mode: text mode on Windows would turn a 0x0A byte into two and break SpectrumFileSize.
  FILE* file = fopen(name.c_str(), "wb");
  if (!file) return false;
  fwrite(h0, sizeof(ComplexDouble), size_t(n) * size_t(n), file);
  fclose(file);
  return true;
}
