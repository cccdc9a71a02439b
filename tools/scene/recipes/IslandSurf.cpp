// The surf "Surf01": a band of foam along the lagoon's beaches, from a little out in the water up over
// the wet sand, following the water line round the crescent. Its texture's lines of foam roll slowly in
// towards the beach (the material's metadata asks the show to scroll it) under a still mask that fades
// the band out at both edges and in places along the shore.
#include <algorithm>
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kDegrees = 3.1415927f / 180;
// How far the band reaches into the water and up the sand from the water line, and its texture's repeat
// along the shore.
const float kSeaward = 260, kLandward = 90, kAlongRepeat = 900;

Vec3 Along(float degrees, float r) {
  return {r * std::cos(degrees * kDegrees), r * std::sin(degrees * kDegrees), 0};
}

// The distance from the lagoon's middle to the water line at a heading (the ground's height crosses 0).
float WaterLine(float degrees) {
  float wet = InnerShoreRadius(degrees) - 1500, dry = InnerShoreRadius(degrees) + 1500;
  for (int i = 0; i < 30; ++i) {
    const float mid = 0.5f * (wet + dry);
    const Vec3 p = Along(degrees, mid);
    (TerrainHeight(p.x, p.y) < 0 ? wet : dry) = mid;
  }
  return 0.5f * (wet + dry);
}

// Where the band runs: the beaches of the inner shore, not the pond basin at the cliff's foot.
bool HasBeach(float degrees) { return std::fabs(degrees - 14) > 9; }

}  // namespace

void AddSurf(SceneBuilder& scene) {
  scene.AddMaterial("Surf")
      .SetDiffuse({1.0f, 0.98f, 0.94f, 0.85f})
      .SetTwoSided(true)
      .SetAlphaRef(3)
      .SetMetadata("{\"textureScroll\": [0.004, -0.07]}")
      .AddTextureMap(TextureMapBuilder("Diffuse", 0).AddTexture("Surf.dds").SetSize(256, 256))
      .AddTextureMap(TextureMapBuilder("Alpha", 1).AddTexture("Surfalpha.jpg").SetAddressing(1, 3));
  GeomObjectBuilder& surf = scene.AddGeomObject("Surf01");
  const float step = 1.2f, end = kCrescentEnd - 6;
  const float across[4] = {-kSeaward, -kSeaward * 0.4f, 0, kLandward};
  MeshBuilder band(Fvf::kPositionNormalTex2);
  float run = 0;
  Vec3 last;
  bool open = false;
  auto close = [&] {
    if (band.Vertices().size() >= 8) surf.AddMesh(band.SetMaterial("Surf"));
    band = MeshBuilder(Fvf::kPositionNormalTex2);
    open = false;
  };
  for (float degrees = -end; degrees <= end + 0.01f; degrees += step) {
    if (!HasBeach(degrees)) {
      if (open) close();
      continue;
    }
    const float r = WaterLine(degrees);
    const Vec3 middle = Along(degrees, r);
    if (open) run += std::sqrt(Dot(middle - last, middle - last));
    last = middle;
    const uint16_t first = uint16_t(band.Vertices().size());
    for (int k = 0; k < 4; ++k) {
      Vertex v;
      v.position = Along(degrees, r + across[k]);
      // On the water just above its surface, on the sand just above the sand.
      v.position.z = std::max(4.0f, TerrainHeight(v.position.x, v.position.y) + 3);
      v.normal = {0, 0, 1};
      const float t = (across[k] + kSeaward) / (kSeaward + kLandward);
      v.tex[0] = {run / kAlongRepeat, t * 1.5f};
      v.tex[1] = {run / (kAlongRepeat * 7), t};
      band.AddVertex(v);
    }
    if (open)
      for (int k = 0; k < 3; ++k) {
        const uint16_t a = uint16_t(first - 4 + k), b = uint16_t(a + 1), c = uint16_t(first + k), d = uint16_t(c + 1);
        band.AddTriangle(a, c, b);
        band.AddTriangle(b, c, d);
      }
    open = true;
  }
  if (open) close();
}

}  // namespace Island
