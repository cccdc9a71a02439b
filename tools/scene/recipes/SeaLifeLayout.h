// Where the sea life lives in the island scene: the aquarium box the swimmers plan in, the start points
// of the fish, the shark and the turtle and the caustic camera (scene units are centimetres, z up, sea
// level at z = 0; the camera's resting view looks east, along +x, from Island::kCameraPosition).
#pragma once

#include <cmath>

#include "IslandLayout.h"
#include "SceneAuthoring/Math.h"

namespace SeaLifeLayout {

// The aquarium ("Aquabox01"): the water in front of the camera, 8 to 16 m ahead: nearer, the frame's lower
// edge (about 22 degrees below the horizon from 2.8 m up) passes over what swims there; further, the
// water lets nothing through and its fog hides them. Wider to the left (north, +y), where the camera's
// slow turn mostly takes the view, than to the right, where the sand islet's slope begins (y > -450). From
// just under the surface to a little above the lagoon's floor (about 2.3 m deep there). Its cells of 3
// units stay a few million.
constexpr float kAquaMinX = Island::kCameraPosition.x + 800, kAquaMaxX = Island::kCameraPosition.x + 1600;
constexpr float kAquaMinY = -250, kAquaMaxY = 1000;
constexpr float kAquaMinZ = -180, kAquaMaxZ = -12;

// A point of the aquarium by its fractions along x and y (0 at the minimum, 1 at the maximum), at `z`.
inline SceneAuthoring::Vec3 AquariumPoint(float fx, float fy, float z) {
  return {kAquaMinX + fx * (kAquaMaxX - kAquaMinX), kAquaMinY + fy * (kAquaMaxY - kAquaMinY), z};
}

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
