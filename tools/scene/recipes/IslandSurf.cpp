// The surf "Surf01": a band of foam along the lagoon's beaches, from a little out in the water up over
// the wet sand, following the water line round the crescent and round the islet. Its texture's lines of foam roll slowly in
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

// A band of surf along a water line, built row by row: each row four points across it, from
// kSeaward out in the water (along `seaward`) to kLandward up the sand.
class SurfBand {
 public:
  explicit SurfBand(GeomObjectBuilder& surf) : m_Surf(surf), m_Band(Fvf::kPositionNormalTex2) {}

  void AddRow(const Vec3& waterLine, const Vec3& seaward) {
    if (m_bOpen) m_fRun += std::sqrt(Dot(waterLine - m_Last, waterLine - m_Last));
    m_Last = waterLine;
    const float across[4] = {kSeaward, kSeaward * 0.4f, 0, -kLandward};
    const uint16_t first = uint16_t(m_Band.Vertices().size());
    for (int k = 0; k < 4; ++k) {
      Vertex v;
      v.position = waterLine + seaward * across[k];
      // On the water just above its surface, on the sand just above the sand.
      v.position.z = std::max(4.0f, TerrainHeight(v.position.x, v.position.y) + 3);
      v.normal = {0, 0, 1};
      const float t = (kSeaward - across[k]) / (kSeaward + kLandward);
      v.tex[0] = {m_fRun / kAlongRepeat, t * 1.5f};
      v.tex[1] = {m_fRun / (kAlongRepeat * 7), t};
      m_Band.AddVertex(v);
    }
    if (m_bOpen)
      for (int k = 0; k < 3; ++k) {
        const uint16_t a = uint16_t(first - 4 + k), b = uint16_t(a + 1), c = uint16_t(first + k), d = uint16_t(c + 1);
        m_Band.AddTriangle(a, c, b);
        m_Band.AddTriangle(b, c, d);
      }
    m_bOpen = true;
  }

  // Ends the band here; the next row starts a new one.
  void Close() {
    if (m_Band.Vertices().size() >= 8) m_Surf.AddMesh(m_Band.SetMaterial("Surf"));
    m_Band = MeshBuilder(Fvf::kPositionNormalTex2);
    m_bOpen = false;
  }

 private:
  GeomObjectBuilder& m_Surf;
  MeshBuilder m_Band;
  float m_fRun = 0;
  Vec3 m_Last;
  bool m_bOpen = false;
};

// The distance from the islet's middle to its water line along `direction`.
float IsletWaterLine(const Vec3& direction) {
  float wet = 2 * kIsletHalfLength, dry = 0;
  for (int i = 0; i < 30; ++i) {
    const float mid = 0.5f * (wet + dry);
    const Vec3 p = kIsletCentre + direction * mid;
    (TerrainHeight(p.x, p.y) < 0 ? wet : dry) = mid;
  }
  return 0.5f * (wet + dry);
}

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
  // Round the crescent's inner shore: the lagoon lies inwards, towards its middle.
  SurfBand shore(surf);
  const float step = 1.2f, end = kCrescentEnd - 6;
  for (float degrees = -end; degrees <= end + 0.01f; degrees += step) {
    if (!HasBeach(degrees)) {
      shore.Close();
      continue;
    }
    shore.AddRow(Along(degrees, WaterLine(degrees)), Along(degrees, -1));
  }
  shore.Close();
  // Round the islet, closed on itself: the lagoon lies outwards.
  SurfBand islet(surf);
  const int rows = 72;
  for (int i = 0; i <= rows; ++i) {
    const float a = 2 * 3.1415927f * float(i % rows) / float(rows);
    const Vec3 out = Normalize({kIsletHalfLength * std::cos(a), kIsletHalfWidth * std::sin(a), 0});
    islet.AddRow(kIsletCentre + out * IsletWaterLine(out), out);
  }
  islet.Close();
}

}  // namespace Island
