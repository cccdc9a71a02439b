// The island's water surface: "Water01" (quality 2 and above) and "Water02" (below), which the director
// hands to the waterfall pond. Each is a rectilinear lattice over the square of kWaterHalfSize around the
// lagoon's middle, fine near the camera and coarser farther out, every vertex on a multiple of the finest
// spacing: the pond takes that spacing as its cell length and each vertex's position over it as its grid
// coordinate. A vertex's height is the water depth below it (the ground's height, never above 0), which
// the pond keeps as the vertex's depth value; the waves replace the heights.
#include <algorithm>
#include <vector>

#include "IslandParts.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

// The lattice lines along one axis: from the middle out, `fine` apart up to `fineEnd`, `middle` apart up
// to `middleEnd`, then `coarse` apart to the square's edge (all multiples of `fine`).
std::vector<float> LatticeLines(float fine, float fineEnd, float middle, float middleEnd, float coarse) {
  std::vector<float> lines;
  auto run = [&lines](float from, float to, float step) {
    for (float x = from; x <= to + 0.5f; x += step) lines.push_back(x);
  };
  run(0, fineEnd, fine);
  run(fineEnd + middle, middleEnd, middle);
  run(middleEnd + coarse, kWaterHalfSize, coarse);
  std::vector<float> both;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (*it > 0) both.push_back(-*it);
  both.insert(both.end(), lines.begin(), lines.end());
  return both;
}

MeshBuilder WaterLattice(const std::vector<float>& lines) {
  MeshBuilder mesh(Fvf::kPositionNormalTex1);
  const int n = int(lines.size());
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      Vertex v;
      const float x = lines[size_t(c)], y = lines[size_t(r)];
      v.position = {x, y, std::min(0.0f, TerrainHeight(x, y))};
      v.normal = {0, 0, 1};
      v.tex[0] = {x / 2000, -y / 2000};
      mesh.AddVertex(v);
    }
  }
  // Wound for the water passes' clockwise culling: seen from above each triangle runs counter-clockwise
  // (the cross product of its first two edges points up), so the pond's normals, the negated sums of
  // those products, point down and its passes turn them up again.
  for (int r = 0; r + 1 < n; ++r) {
    for (int c = 0; c + 1 < n; ++c) {
      const uint16_t a = uint16_t(r * n + c), b = uint16_t(a + 1), d = uint16_t(a + n), e = uint16_t(d + 1);
      mesh.AddTriangle(a, b, e);
      mesh.AddTriangle(a, e, d);
    }
  }
  return mesh;
}

}  // namespace

void AddWater(SceneBuilder& scene) {
  scene.AddMaterial("Water")
      .SetAmbient({0.7f, 0.7f, 0.7f, 1})
      .AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("LagoonWater.jpg").SetFlags(2))
      .AddTextureMap(TextureMapBuilder("Alpha").AddTexture("WaterSurfacealpha.jpg"));
  // 40-unit cells within 8 m of the middle for the high quality (10609 vertices), 100-unit ones within
  // 10 m for the low (3481); the wave fade radii of the two tunings are counted in these cells. Every
  // line, the square's edge too, lies on a whole number of cells.
  scene.AddGeomObject("Water01").AddMesh(WaterLattice(LatticeLines(40, 800, 200, 5000, 2000)).SetMaterial("Water"));
  scene.AddGeomObject("Water02").AddMesh(WaterLattice(LatticeLines(100, 1000, 500, 5000, 2000)).SetMaterial("Water"));
}

}  // namespace Island
