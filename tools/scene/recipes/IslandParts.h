// The part builders the island scene "Quorvane.SSS" is composed of, one file each, and what they share.
// The island share builds the ground, sky, sea, palms, huts, rocks, boats and the camera rig; the water,
// vegetation and sea-life shares fill IslandWater.cpp, IslandVegetation.cpp and IslandSeaLife.cpp.
// Every part places its objects by IslandLayout.h.
#pragma once

#include <string>
#include <vector>

#include "IslandLayout.h"
#include "SceneAuthoring/SceneBuilder.h"

namespace Island {

void AddGround(SceneAuthoring::SceneBuilder& scene);     // "Island_ground", "under_Floor01"
void AddSky(SceneAuthoring::SceneBuilder& scene);        // "Skybox01"
void AddFarSea(SceneAuthoring::SceneBuilder& scene);     // "Sea01" and the islands on the horizon
void AddPalms(SceneAuthoring::SceneBuilder& scene);      // "Palm\d\d_\d\d" trunks, "Palm_leaf*" crowns
void AddJungle(SceneAuthoring::SceneBuilder& scene);     // "Jungle01"
void AddBungalows(SceneAuthoring::SceneBuilder& scene);  // "Bungalow0N" on stilts, "Pier01"
void AddRocks(SceneAuthoring::SceneBuilder& scene);      // "Rocks01"
void AddWaterfall(SceneAuthoring::SceneBuilder& scene);  // "Waterfall01", "Waterfall_foam01"
void AddSurf(SceneAuthoring::SceneBuilder& scene);       // "Surf01"
void AddBoats(SceneAuthoring::SceneBuilder& scene);      // "Yacht01", "Boat01", "WaterBike01"
void AddRig(SceneAuthoring::SceneBuilder& scene);        // camera, lights, "Dummy_meter01/02"
void AddWater(SceneAuthoring::SceneBuilder& scene);      // "Water01", "Water02" (the water share's)
void AddVegetation(SceneAuthoring::SceneBuilder& scene); // the vegetation share's objects
void AddSeaLife(SceneAuthoring::SceneBuilder& scene);    // the sea-life share's objects

// Things whose shadows the ground's colour map has painted in: where each stands and where its crown is.
struct ShadowCaster {
  Vec3 foot, crown;
  float radius;  // the crown's
};
std::vector<ShadowCaster> PalmShadowCasters();
std::vector<ShadowCaster> JungleShadowCasters();

// The whole island scene, every part in turn.
void BuildScene(SceneAuthoring::SceneBuilder& scene);
// Writes what the texture generators need of the layout into `folder`: the ground's height raster
// (IslandHeight.f32) and the places of things and the sun (IslandLayout.json).
void ExportLayout(const std::string& folder);

// A material lit by the sun, with one tiling diffuse texture.
SceneAuthoring::MaterialBuilder& AddLitMaterial(SceneAuthoring::SceneBuilder& scene, const std::string& name,
                                                const std::string& texture, float ambient = 0.45f);

// A world matrix for an object whose own x axis points along `forward` (horizontal), its z axis up,
// placed at `position` and scaled by `scale`.
SceneAuthoring::Matrix4 PlacedFacing(const Vec3& position, float heading, float scale = 1);

}  // namespace Island
