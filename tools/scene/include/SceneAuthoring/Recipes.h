// The scenes the project builds at build time, by name: each recipe fills a scene builder.
#pragma once

#include <string>
#include <vector>

#include "SceneAuthoring/SceneBuilder.h"

namespace SceneAuthoring {

struct SceneRecipe {
  const char* name;
  const char* description;
  void (*build)(SceneBuilder& scene);
};

// The test scenes, also listed as recipes: "TestQuad" (a camera above one quad with the default material)
// and "TestLit" (a textured ground "Ground", a lit box "Box", a strip "Strip" skinned to the bone objects
// "Bone01" and "Bone02", the point light "Light01" and the camera "Camera01").
void BuildTestQuadScene(SceneBuilder& scene);
void BuildTestLitScene(SceneBuilder& scene);

// What the lit test scenes share, the materials it names left to the caller: a 20 x 20 ground "Ground"
// (material "Ground"), a box "Box" (material "BoxPaint") standing on it at the origin, and a vertical strip
// "Strip" (material "StripSkin") at x = 4, facing -y, skinned to the bone objects "Bone01" and "Bone02".
void AddTestLitGeometry(SceneBuilder& scene);
// A camera's world matrix at `eye` looking at `target`, image right along +x.
Matrix4 CameraLookingAt(const Vec3& eye, const Vec3& target);

// The island "Quorvane.SSS" (tools/scene/recipes/Island*.cpp) and the export of its layout for the
// texture generators (a height raster and a JSON file in a folder).
void BuildIslandScene(SceneBuilder& scene);
void ExportIslandLayout(const std::string& folder);
// The sea life's own scene files (tools/scene/recipes/SeaLife*.cpp): "Fish.SSS" (the reef fish templates,
// the small-fish templates, the aquarium, the start dummies, the caustic camera), "Shark.SSS" and
// "Turtle.SSS" (the skinned animals with their roots, bones and start dummies).
void BuildFishScene(SceneBuilder& scene);
void BuildSharkScene(SceneBuilder& scene);
void BuildTurtleScene(SceneBuilder& scene);

// Data a recipe's content generators read besides the scene: written into a folder by name.
struct SceneDataExport {
  const char* name;
  const char* description;
  void (*write)(const std::string& folder);
};
const std::vector<SceneDataExport>& GetSceneDataExports();
const SceneDataExport* FindSceneDataExport(const std::string& name);

// Every recipe, in a fixed order.
const std::vector<SceneRecipe>& GetSceneRecipes();
// The recipe of that name, or null.
const SceneRecipe* FindSceneRecipe(const std::string& name);

}  // namespace SceneAuthoring
