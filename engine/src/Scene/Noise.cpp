// Improved gradient noise over the reference permutation, and the three-axis noise source.
#include "Engine/Noise.h"

#include <cfloat>
#include <cmath>

namespace {

// The reference permutation of 0..255 published with improved noise.
const unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The permutation twice in a row, so that p[i + 1] and p[p[i] + j] never need a mask.
struct PermutationTable {
  int p[512];
  PermutationTable() {
    for (int i = 0; i < 256; ++i) p[i] = p[i + 256] = kPermutation[i];
  }
};

const int* Table() {
  static const PermutationTable table;
  return table.p;
}

// floorf by an integer conversion: MinGW's floorf is an x87 library call that costs more than the rest
// of the noise. Floats of 2^23 and more (and infinities and NaN) are whole already and pass unchanged.
float Floor(float v) {
  if (!(std::fabs(v) < 8388608.0f)) return v;
  const float t = float(int(v));
  return t > v ? t - 1 : t;
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Lerp(float t, float a, float b) { return a + t * (b - a); }

float Gradient(int hash, float x, float y, float z) {
  const int h = hash & 15;
  const float u = h < 8 ? x : y;
  const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

}  // namespace

float Noise3D(float x, float y, float z) {
  const int* p = Table();
  const float fx = Floor(x), fy = Floor(y), fz = Floor(z);
  const int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
  x -= fx;
  y -= fy;
  z -= fz;
  const float u = Fade(x), v = Fade(y), w = Fade(z);
  const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
  const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
  return Lerp(w,
              Lerp(v, Lerp(u, Gradient(p[AA], x, y, z), Gradient(p[BA], x - 1, y, z)),
                   Lerp(u, Gradient(p[AB], x, y - 1, z), Gradient(p[BB], x - 1, y - 1, z))),
              Lerp(v, Lerp(u, Gradient(p[AA + 1], x, y, z - 1), Gradient(p[BA + 1], x - 1, y, z - 1)),
                   Lerp(u, Gradient(p[AB + 1], x, y - 1, z - 1), Gradient(p[BB + 1], x - 1, y - 1, z - 1))));
}

// The phases start as the smallest normal float, which marks them as not yet taken.
CNoiseCoord::CNoiseCoord() : m_CurrentPhase{FLT_MIN, FLT_MIN, FLT_MIN} {}

void CNoiseCoord::SetFrequency(const D3DXVECTOR3& frequency) { SetFrequency(frequency.x, frequency.y, frequency.z); }

void CNoiseCoord::SetFrequency(float x, float y, float z) {
  m_Clocks[0].SetSpeed(x);
  m_Clocks[1].SetSpeed(y);
  m_Clocks[2].SetSpeed(z);
}

void CNoiseCoord::SetPhase(float phase) { SetPhase(phase, phase, phase); }

void CNoiseCoord::SetPhase(float x, float y, float z) {
  m_Phase[0] = x;
  m_Phase[1] = y;
  m_Phase[2] = z;
}

void CNoiseCoord::SetAmplitude(const D3DXVECTOR3& amplitude) { SetAmplitude(amplitude.x, amplitude.y, amplitude.z); }

void CNoiseCoord::SetAmplitude(float x, float y, float z) {
  const float a[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    m_Amplitude[i] = a[i];
    if (fabsf(a[i]) > 1e-6f) m_bActive[i] = true;
  }
}

D3DXVECTOR3 CNoiseCoord::GetNoiseVector() {
  if (m_CurrentPhase[0] == FLT_MIN)
    for (int i = 0; i < 3; ++i) m_CurrentPhase[i] = m_Phase[i];
  float s[3];
  for (int i = 0; i < 3; ++i) s[i] = float(m_Clocks[i].GetTime() + m_CurrentPhase[i]);
  D3DXVECTOR3 result(0, 0, 0);
  if (m_bActive[0]) result.x = Noise3D(0, 0, s[0]) * m_Amplitude[0];
  if (m_bActive[1]) result.y = Noise3D(0, s[1], 0) * m_Amplitude[1];
  if (m_bActive[2]) result.z = Noise3D(s[2], 0, 0) * m_Amplitude[2];
  return result;
}
