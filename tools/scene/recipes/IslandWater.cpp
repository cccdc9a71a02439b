// The island's water surface: "Water01" (quality 2 and above) and "Water02" (below), flat sheets at the
// sea level over the square of kWaterHalfSize around the lagoon's middle, which the director hands to the
// waterfall pond. Until the water share shapes them, plain sheets with a see-through water texture.
#include "IslandParts.h"

namespace Island {

using namespace SceneAuthoring;

void AddWater(SceneBuilder& scene) {
  scene.AddMaterial("Water")
      .SetAmbient({0.7f, 0.7f, 0.7f, 1})
      .AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("WaterSurface.jpg").SetFlags(2))
      .AddTextureMap(TextureMapBuilder("Alpha").AddTexture("WaterSurfacealpha.jpg"));
  const struct {
    const char* name;
    int cells;
  } sheets[] = {{"Water01", 64}, {"Water02", 32}};
  for (const auto& sheet : sheets) {
    MeshBuilder mesh = MeshBuilder::Grid(-kWaterHalfSize, -kWaterHalfSize, kWaterHalfSize, kWaterHalfSize, sheet.cells,
                                         sheet.cells, Fvf::kPositionNormalTex1, 2 * kWaterHalfSize / 2000,
                                         2 * kWaterHalfSize / 2000);
    scene.AddGeomObject(sheet.name).AddMesh(mesh.SetMaterial("Water"));
  }
}

}  // namespace Island
