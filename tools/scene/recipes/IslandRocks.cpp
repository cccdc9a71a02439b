// Boulders around the pond, at the crescent's ends and in the shallows ("Rocks01").
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;

MeshBuilder Boulder(const Vec3& at, float size, uint32_t seed) {
  const float squash = 0.55f + 0.3f * LatticeRandom(int(seed), 3, 9);
  MeshBuilder rock = Blob({0, 0, 0}, {size, size * (0.7f + 0.4f * LatticeRandom(int(seed), 4, 9)), size * squash}, 8, 12,
                          [seed](const Vec3& d) {
                            return 0.28f * FractalNoise(d.x * 1.7f + 5, d.y * 1.7f + d.z * 1.3f, seed, 3) +
                                   0.1f * FractalNoise(d.x * 5, d.y * 5 + d.z * 4, seed + 1, 2);
                          });
  rock.Transform(Matrix4::RotationZ(LatticeRandom(int(seed), 5, 9) * 2 * kPi) *
                 Matrix4::Translation(at.x, at.y, at.z + size * squash * 0.25f));
  return rock;
}

// Boulders scattered round a point of the crescent, sitting on the ground.
void Scatter(MeshBuilder& rocks, float heading, float across, int count, float spread, float size, uint32_t& seed) {
  const Vec3 centre = CrescentPoint(heading, across);
  for (int i = 0; i < count; ++i, ++seed) {
    const float a = LatticeRandom(int(seed), 1, 77) * 2 * kPi, d = spread * std::sqrt(LatticeRandom(int(seed), 2, 77));
    const float x = centre.x + d * std::cos(a), y = centre.y + d * std::sin(a);
    const float s = size * (0.5f + LatticeRandom(int(seed), 6, 77));
    rocks.Append(Boulder({x, y, TerrainHeight(x, y) - s * 0.2f}, s, seed));
  }
}

}  // namespace

void AddRocks(SceneBuilder& scene) {
  AddLitMaterial(scene, "Rock", "Rock.jpg", 0.5f);
  MeshBuilder rocks(Fvf::kPositionNormalTex1);
  uint32_t seed = 100;
  Scatter(rocks, 9, 0.08f, 6, 650, 140, seed);     // round the pond, left of the fall
  Scatter(rocks, 20, 0.06f, 5, 500, 120, seed);    // and right of it
  Scatter(rocks, -124, 0.3f, 7, 900, 170, seed);   // the south arm's end
  Scatter(rocks, 122, 0.3f, 6, 800, 160, seed);    // the north arm's end
  Scatter(rocks, -50, -0.02f, 3, 400, 90, seed);   // in the shallows
  Scatter(rocks, 48, 0.0f, 3, 300, 80, seed);
  scene.AddGeomObject("Rocks01").AddMesh(rocks.SetMaterial("Rock"));
}

}  // namespace Island
