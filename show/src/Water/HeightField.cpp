// CFFTWater::CHeightField: the wave spectrum of the pond, evolved by the deep-water dispersion and
// turned into heights and horizontal displacements by inverse FFTs. Spectrum arithmetic is in double
// precision, the samples are floats.
#include <cmath>
#include <cstdlib>

#include "Engine/Log.h"
#include "Engine/MathUtils.h"
#include "Engine/Storage.h"
#include "Water/FFTWater.h"
#include "Water/WaveSpectrum.h"

namespace {

// The program's random numbers: the C library's rand and the engine's normal numbers over it.
class CLibraryRandom : public IWaveRandom {
 public:
  int Rand() override { return rand(); }
  float Gaussian() override { return RandomGaussian(); }
};

}  // namespace

double CFFTWater::PhillipsSpectrum(const float* k, const float* wind, double amplitude) {
  return ::PhillipsSpectrum(k[0], k[1], wind[0], wind[1], amplitude);
}

std::pair<float, float> CFFTWater::GaussianRandomPair() {
  CLibraryRandom random;
  std::pair<float, float> pair;
  ::GaussianRandomPair(random, &pair.first, &pair.second);
  return pair;
}

CFFTWater::CHeightField::CHeightField(int n)
    : m_nSize(n), m_Samples(size_t(n > 0 ? n : 0) * size_t(n > 0 ? n : 0), Sample{0, 0, 0}), m_Timer(1.0f, 0.0f) {}

void CFFTWater::CHeightField::InitSpectrum(float amplitude, const float* wind, const std::string& fileName,
                                           bool generate) {
  const size_t cells = m_Samples.size();
  m_Spectrum.assign(cells, ComplexDouble{0, 0});
  m_InitialSpectrum.assign(cells, ComplexDouble{0, 0});
  m_Buffer.assign(cells, ComplexDouble{0, 0});
  PrepareCellTables();
  if (!generate) {
    ReadSpectrum(fileName);
    return;
  }
  CLibraryRandom random;
  GenerateSpectrum(m_InitialSpectrum.data(), m_nSize, m_fPatchLength, amplitude, wind, random);
  if (!fileName.empty() && !WriteSpectrumFile(fileName, m_InitialSpectrum.data(), m_nSize))
    g_Log.Print("Unable to open Spectrum file forwriting \n");
}

void CFFTWater::CHeightField::ReadSpectrum(const std::string& fileName) {
  Storage::IStorage* storage = Storage::GetMainStorage();
  Storage::IStorageFile* file = storage->OpenFile(fileName);
  if (!file) return;  // a flat surface
  const long long size = file->GetSize(), expected = SpectrumFileSize(m_nSize);
  if (size == expected) {
    file->Read(m_InitialSpectrum.data(), int(size));
  } else {
    // Another grid size's table (the grid size was tuned after the name was chosen): its cells would
    // not line up with this grid, and a longer one would not fit.
    g_Log.Print("Spectrum file %s has %lld bytes, not the %lld of a %i x %i grid: not used\n", fileName.c_str(), size,
                expected, m_nSize, m_nSize);
  }
  storage->CloseFile(file);
}

void CFFTWater::CHeightField::PrepareCellTables() {
  const int n = m_nSize;
  m_WaveNumbers.resize(m_Samples.size());
  m_Directions.resize(m_Samples.size());
  m_Omegas.assign(m_Samples.size(), 0.0f);
  m_fOmegaGravitation = NAN;  // computed at the first update
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const size_t c = size_t(i) * size_t(n) + size_t(j);
      D3DXVECTOR2 k(WaveVectorComponent(i, n, m_fPatchLength), WaveVectorComponent(j, n, m_fPatchLength));
      // A patch length of 0 (a tuning text without one, or the geometry built before it is registered)
      // makes every wave vector infinite and every phase undefined: such waves stand still instead.
      if (!std::isfinite(k.x) || !std::isfinite(k.y)) k = D3DXVECTOR2(0, 0);
      m_WaveNumbers[c] = float(sqrt(double(k.x * k.x + k.y * k.y)));
      D3DXVec2Normalize(&m_Directions[c], &k);
    }
  }
}

void CFFTWater::CHeightField::Update() {
  const int n = m_nSize;
  if (n <= 0 || m_Spectrum.size() != m_Samples.size()) return;
  const size_t cells = m_Samples.size();
  if (!(m_fOmegaGravitation == g_fWaveGravitation)) {  // the gravitation is tunable while the waves run
    m_fOmegaGravitation = g_fWaveGravitation;
    for (size_t c = 0; c < cells; ++c) m_Omegas[c] = sqrtf(m_fOmegaGravitation * m_WaveNumbers[c]);
  }
  const double t = m_Timer.GetTime();
  const ComplexDouble* h0 = m_InitialSpectrum.data();
  ComplexDouble* h = m_Spectrum.data();
  for (int i = 0; i <= n / 2; ++i) {
    for (int j = 0; j < n; ++j) {
      const size_t c = size_t(i) * size_t(n) + size_t(j), partner = cells - 1 - c;
      const float theta = float(t * double(m_Omegas[c]));
      const double s = double(sinf(theta)), co = double(cosf(theta));
      const double a = h0[c].re, b = h0[c].im, p = h0[partner].re, q = h0[partner].im;
      const double re = a * co + b * s + p * co - q * s;
      const double im = b * co + a * s - q * co - p * s;
      h[c] = {re, im};
      // The partner cell takes the two numbers swapped, not conjugated: the tables are made for that.
      if (i != n / 2) h[partner] = {im, re};
    }
  }

  ComplexDouble* buffer = m_Buffer.data();
  for (size_t c = 0; c < cells; ++c) buffer[c] = h[c];
  m_pTransform(buffer, n);
  m_nLastTransforms = 1;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const size_t c = size_t(i) * size_t(n) + size_t(j);
      const double sign = ((i + j) & 1) ? -1.0 : 1.0;
      m_Samples[c].m_fHeight = float(sign * buffer[c].re);
      const double kx = double(m_Directions[c].x);
      buffer[c] = {-kx * h[c].im, kx * h[c].re};
    }
  }
  if (!(m_fChoppiness > 0)) return;  // the displacements keep their last values
  const double lambda = double(m_fChoppiness);
  m_pTransform(buffer, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const size_t c = size_t(i) * size_t(n) + size_t(j);
      const double sign = ((i + j) & 1) ? -1.0 : 1.0;
      m_Samples[c].m_fDx = float(sign * (lambda * buffer[c].re));
      const double ky = double(m_Directions[c].y);
      buffer[c] = {-ky * h[c].im, ky * h[c].re};
    }
  }
  m_pTransform(buffer, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const size_t c = size_t(i) * size_t(n) + size_t(j);
      const double sign = ((i + j) & 1) ? -1.0 : 1.0;
      m_Samples[c].m_fDy = float(sign * (lambda * buffer[c].re));
    }
  }
  m_nLastTransforms = 3;
}
