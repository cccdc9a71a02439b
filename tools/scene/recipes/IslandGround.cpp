// The island's ground: the land in tiles, with its own colour map and a tiling detail texture, and the
// sea floor around it ("under_Floor01"), drawn in the under-water fog.
#include <algorithm>
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

void AddGround(SceneBuilder& scene) {
  // The colour map carries the ground's light and shade; the detail texture adds grain up close.
  scene.AddMaterial("Island_ground")
      .SetDiffuse({1, 1, 1, 1})
      .AddTextureMap(TextureMapBuilder("Diffuse", 0).AddTexture("IslandGround.dds").SetAddressing(3, 3).SetSize(2048, 2048))
      .AddTextureMap(TextureMapBuilder("Diffuse2", 1).AddTexture("GroundDetail.jpg"));
  HeightFieldSpec land;
  land.x0 = kLandArea.x0, land.y0 = kLandArea.y0, land.x1 = kLandArea.x1, land.y1 = kLandArea.y1;
  land.columns = int(kLandArea.Width() / 100), land.rows = int(kLandArea.Height() / 100);
  land.tileCells = 50;
  land.height = TerrainHeight;
  land.keepCell = [](float, float highest) { return highest > -45; };
  land.detailSize = 350;
  GeomObjectBuilder& ground = scene.AddGeomObject("Island_ground");
  for (MeshBuilder& tile : BuildHeightField(land)) ground.AddMesh(tile.SetMaterial("Island_ground"));

  // The sea floor, kept under the land's own under-water fringe (and under the land) so that it never
  // shows through the beach. Its fog is worked out at its vertices, so it is finest round the camera,
  // where the water is clear enough to see it, and coarse far out: three rings of cells that leave
  // each other's squares out.
  AddLitMaterial(scene, "under_Floor", "SeaFloor.jpg", 0.6f);
  GeomObjectBuilder& seaFloor = scene.AddGeomObject("under_Floor01");
  const struct {
    float half, cell, hole;
  } rings[] = {{2000, 100, 0}, {8000, 400, 2000}, {kSeaFloorHalfSize, 1500, 8000}};
  for (const auto& ring : rings) {
    HeightFieldSpec floor;
    // Centred on the camera's place, rounded to the coarsest cells so that the rings' squares meet.
    const float cx = std::round(kCameraPosition.x / 1500) * 1500, cy = std::round(kCameraPosition.y / 1500) * 1500;
    floor.x0 = cx - ring.half, floor.y0 = cy - ring.half;
    floor.x1 = cx + ring.half, floor.y1 = cy + ring.half;
    floor.columns = floor.rows = int(2 * ring.half / ring.cell);
    floor.tileCells = 40;
    floor.height = [](float x, float y) { return std::min(TerrainHeight(x, y), -30.0f); };
    const float hole = ring.hole;
    floor.keepArea = [hole, cx, cy](float x0, float y0, float x1, float y1) {
      return !(x0 >= cx - hole && x1 <= cx + hole && y0 >= cy - hole && y1 <= cy + hole);
    };
    floor.vertexFormat = Fvf::kPositionNormalTex1;
    for (MeshBuilder& tile : BuildHeightField(floor)) {
      for (Vertex& v : tile.Vertices()) v.tex[0] = {v.position.x / 600, -v.position.y / 600};
      seaFloor.AddMesh(tile.SetMaterial("under_Floor"));
    }
  }
}

}  // namespace Island
