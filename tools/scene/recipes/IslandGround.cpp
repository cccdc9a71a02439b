// The island's ground: the land in tiles, with its own colour map and a tiling detail texture, and the
// sea floor around it ("under_Floor01"), drawn in the under-water fog.
#include <algorithm>

#include "IslandParts.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

void AddGround(SceneBuilder& scene) {
  // The colour map carries the ground's light and shade; the detail texture adds grain up close.
  scene.AddMaterial("Island_ground")
      .SetDiffuse({1, 1, 1, 1})
      .AddTextureMap(TextureMapBuilder("Diffuse", 0).AddTexture("IslandGround.jpg").SetAddressing(3, 3))
      .AddTextureMap(TextureMapBuilder("Diffuse2", 1).AddTexture("GroundDetail.jpg"));
  HeightFieldSpec land;
  land.x0 = kLandArea.x0, land.y0 = kLandArea.y0, land.x1 = kLandArea.x1, land.y1 = kLandArea.y1;
  land.columns = int(kLandArea.Width() / 90), land.rows = int(kLandArea.Height() / 90);
  land.tileCells = 50;
  land.height = TerrainHeight;
  land.keepCell = [](float, float highest) { return highest > -45; };
  land.detailSize = 350;
  GeomObjectBuilder& ground = scene.AddGeomObject("Island_ground");
  for (MeshBuilder& tile : BuildHeightField(land)) ground.AddMesh(tile.SetMaterial("Island_ground"));

  // The sea floor: coarse, and kept under the land's own under-water fringe (and under the land) so that
  // it never shows through the beach.
  AddLitMaterial(scene, "under_Floor", "SeaFloor.jpg", 0.6f);
  HeightFieldSpec floor;
  floor.x0 = floor.y0 = -kSeaFloorHalfSize;
  floor.x1 = floor.y1 = kSeaFloorHalfSize;
  floor.columns = floor.rows = 60;
  floor.tileCells = 30;
  floor.height = [](float x, float y) { return std::min(TerrainHeight(x, y), -30.0f); };
  floor.vertexFormat = Fvf::kPositionNormalTex1;
  GeomObjectBuilder& seaFloor = scene.AddGeomObject("under_Floor01");
  for (MeshBuilder& tile : BuildHeightField(floor)) {
    for (Vertex& v : tile.Vertices()) v.tex[0] = {v.position.x / 600, -v.position.y / 600};
    seaFloor.AddMesh(tile.SetMaterial("under_Floor"));
  }
}

}  // namespace Island
