// Value noise of the scene authoring library.
#include "SceneAuthoring/Noise.h"

#include <cmath>

namespace SceneAuthoring {

// Repeatable noise from a hash: equal lattice coordinates and seed give equal values, and no state
// is kept between calls. ValueNoise blends the hashed corners of one cell, and FractalNoise adds
// up octaves of it. The hash keeps 24 bits and divides by 2^24, so it stays in [0, 1).
float LatticeRandom(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

float SmoothStep(float edge0, float edge1, float x) {
  // Equal edges would divide by zero below, so they become a hard step.
  if (edge0 == edge1) return x < edge0 ? 0.0f : 1.0f;
  float t = (x - edge0) / (edge1 - edge0);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

float ValueNoise(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = LatticeRandom(ix, iy, seed), b = LatticeRandom(ix + 1, iy, seed);
  const float c = LatticeRandom(ix, iy + 1, seed), d = LatticeRandom(ix + 1, iy + 1, seed);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return (top + (bottom - top) * ty) * 2 - 1;
}

float FractalNoise(float x, float y, uint32_t seed, int octaves, float gain) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + uint32_t(i) * 101u) * amplitude;
    total += amplitude;
    amplitude *= gain;
    x = x * 2.03f + 17.1f;
    y = y * 2.03f - 9.7f;
  }
  // Dividing by the summed amplitudes undoes their growth: gain 0.5 over three octaves gives 1.75.
  // No octaves gives 0.
  return total > 0 ? sum / total : 0;
}

}  // namespace SceneAuthoring
