// The table of the scene recipes.
#include "SceneAuthoring/Recipes.h"

namespace SceneAuthoring {

// The table is built on the first call and lives until the program exits, so the reference and the
// pointers FindSceneRecipe takes into it stay good. A new recipe needs an entry here to be found
// by name.
const std::vector<SceneRecipe>& GetSceneRecipes() {
  static const std::vector<SceneRecipe> recipes = {
      {"TestQuad", "a camera looking down at one quad with the default material (device test fixture)",
       BuildTestQuadScene},
      {"TestLit",
       "a textured ground, a lit box, a strip skinned to two bones, a point light and a camera (end-to-end "
       "test fixture)",
       BuildTestLitScene},
      {"Island", "the lagoon island \"Quorvane.SSS\": ground, sky, sea, palms, bungalows, boats, camera and lights",
       BuildIslandScene},
      {"Fish", "the reef fish, the small fish of the schools, the aquarium and the fishes' start points "
       "\"Fish.SSS\"", BuildFishScene},
      {"Shark", "the skinned shark with its spine bones and start points \"Shark.SSS\"", BuildSharkScene},
      {"Turtle", "the skinned turtle with its armature and start points \"Turtle.SSS\"", BuildTurtleScene},
  };
  return recipes;
}

// Kept apart from the recipes: "Island" stands in both tables, and each lookup searches its own.
const std::vector<SceneDataExport>& GetSceneDataExports() {
  static const std::vector<SceneDataExport> exports = {
      {"Island", "the island's height raster and the places of its things, for its texture generators",
       ExportIslandLayout},
  };
  return exports;
}

// An exact, case-sensitive search from the front; an unknown name gives null, so test the result
// before using it.
const SceneDataExport* FindSceneDataExport(const std::string& name) {
  for (const SceneDataExport& entry : GetSceneDataExports())
    if (name == entry.name) return &entry;
  return nullptr;
}

// Returns a pointer into the static table, not to be deleted, or null when no recipe has the name.
const SceneRecipe* FindSceneRecipe(const std::string& name) {
  for (const SceneRecipe& recipe : GetSceneRecipes())
    if (name == recipe.name) return &recipe;
  return nullptr;
}

}  // namespace SceneAuthoring
