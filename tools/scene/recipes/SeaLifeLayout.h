// Where the sea life lives in the island scene: the aquarium box the swimmers plan in, the start points
// of the fish, the shark and the turtle, the sun-ray field, the birds' area and the caustic camera (scene
// units are centimetres, z up, sea level at z = 0, the camera in the middle of the lagoon looking east).
#pragma once

#include <cmath>

#include "SceneAuthoring/Math.h"

namespace SeaLifeLayout {

// The aquarium ("Aquabox01"): in front of the camera, under the water, its cells of 3 units kept to a
// few million.
constexpr float kAquaMinX = 120, kAquaMaxX = 1020;
constexpr float kAquaMinY = -450, kAquaMaxY = 450;
constexpr float kAquaMinZ = -180, kAquaMaxZ = -12;

inline SceneAuthoring::Vec3 AquariumCentre() {
  return {(kAquaMinX + kAquaMaxX) / 2, (kAquaMinY + kAquaMaxY) / 2, (kAquaMinZ + kAquaMaxZ) / 2};
}

// The heights the shark and the turtle cross at (each crossing keeps its start dummy's height).
constexpr float kSharkDepths[] = {-60, -80, -105};
constexpr float kTurtleDepths[] = {-40, -55, -75};


// Start point i of `count` round the aquarium's edge, `inset` inside it, at the height `z`.
inline SceneAuthoring::Vec3 EdgePoint(int i, int count, float phase, float inset, float z) {
  const float a = 6.2831853f * (float(i) + phase) / float(count);
  const SceneAuthoring::Vec3 c = AquariumCentre();
  const float hx = (kAquaMaxX - kAquaMinX) / 2 - inset, hy = (kAquaMaxY - kAquaMinY) / 2 - inset;
  auto clamp = [](float v) { return v < -1 ? -1.0f : (v > 1 ? 1.0f : v); };
  return {c.x + hx * clamp(1.4f * std::cos(a)), c.y + hy * clamp(1.4f * std::sin(a)), z};
}

}  // namespace SeaLifeLayout
