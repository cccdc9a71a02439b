// Smooth pseudo-random fields for authoring natural shapes: value noise on an integer lattice and its
// fractal sum, the same for a given seed on every machine.
#pragma once

#include <cstdint>

namespace SceneAuthoring {

// A repeatable random number in [0, 1) for the integers (x, y) and a seed.
float LatticeRandom(int32_t x, int32_t y, uint32_t seed);

// Value noise in [-1, 1]: lattice randoms blended with a smooth step; period 1 between lattice points.
float ValueNoise(float x, float y, uint32_t seed);

// `octaves` layers of value noise, each at twice the frequency and `gain` times the amplitude of the
// one before; the result is normalised back into [-1, 1].
float FractalNoise(float x, float y, uint32_t seed, int octaves = 4, float gain = 0.5f);

// The smooth step from 0 at `edge0` to 1 at `edge1` (either order), clamped outside.
float SmoothStep(float edge0, float edge1, float x);

}  // namespace SceneAuthoring
