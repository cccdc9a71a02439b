// Where the sea life lives in the island scene: the aquarium box the swimmers plan in, the start points
// of the fish, the shark and the turtle, the sun-ray field, the birds' area and the caustic camera (scene
// units are centimetres, z up, sea level at z = 0, the camera in the middle of the lagoon looking east).
#pragma once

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


}  // namespace SeaLifeLayout
