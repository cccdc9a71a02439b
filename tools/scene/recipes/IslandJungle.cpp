// The jungle on the island's hills ("Jungle01"): rounded tree crowns of leafy texture standing on the
// slopes above the beach, thinned out on steep ground and kept off the cliff and the beaches.
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

void AddJungle(SceneBuilder& scene) {
  // Two greens, so that neighbouring crowns stand apart.
  AddLitMaterial(scene, "Jungle", "JungleLeaves.jpg", 0.5f);
  AddLitMaterial(scene, "Jungle_olive", "JungleLeaves.jpg", 0.5f).SetDiffuse({0.95f, 0.9f, 0.62f, 1});
  MeshBuilder crowns[2] = {MeshBuilder(Fvf::kPositionNormalTex1), MeshBuilder(Fvf::kPositionNormalTex1)};
  const float spacing = 560;
  uint32_t seed = 300;
  for (float gy = kLandArea.y0; gy < kLandArea.y1; gy += spacing)
    for (float gx = kLandArea.x0; gx < kLandArea.x1; gx += spacing, ++seed) {
      const float x = gx + spacing * (LatticeRandom(int(seed), 1, 5) - 0.5f);
      const float y = gy + spacing * (LatticeRandom(int(seed), 2, 5) - 0.5f);
      const float z = TerrainHeight(x, y);
      const Vec3 n = TerrainNormal(x, y);
      // Trees from a little above the beach; fewer where it is steep, none on the cliff's face.
      if (z < 240 || n.z < 0.75f) continue;
      if (LatticeRandom(int(seed), 3, 5) > 0.35f + 0.6f * SmoothStep(240, 560, z)) continue;
      const float size = 210 + 190 * LatticeRandom(int(seed), 4, 5);
      MeshBuilder crown = Blob({0, 0, 0}, {size, size * (0.85f + 0.3f * LatticeRandom(int(seed), 6, 5)), size * 0.75f},
                               5, 9, [seed](const Vec3& d) {
                                 return 0.22f * FractalNoise(d.x * 2.2f + 3, d.y * 2.2f + d.z * 1.7f, seed, 2);
                               });
      crown.Transform(Matrix4::RotationZ(LatticeRandom(int(seed), 7, 5) * 6.283f) *
                      Matrix4::Translation(x, y, z + size * 0.45f));
      MeshBuilder& kind = crowns[LatticeRandom(int(seed), 8, 5) < 0.35f ? 1 : 0];
      if (kind.Vertices().size() + crown.Vertices().size() > MeshBuilder::kMaxVertices) continue;
      kind.Append(crown);
    }
  scene.AddGeomObject("Jungle01")
      .AddMesh(crowns[0].SetMaterial("Jungle"))
      .AddMesh(crowns[1].SetMaterial("Jungle_olive"));
}

}  // namespace Island
