// The table of the scene recipes.
#include "SceneAuthoring/Recipes.h"

namespace SceneAuthoring {

const std::vector<SceneRecipe>& GetSceneRecipes() {
  static const std::vector<SceneRecipe> recipes = {
      {"TestQuad", "a camera looking down at one quad with the default material (device test fixture)",
       BuildTestQuadScene},
      {"TestLit",
       "a textured ground, a lit box, a strip skinned to two bones, a point light and a camera (end-to-end "
       "test fixture)",
       BuildTestLitScene},
  };
  return recipes;
}

const SceneRecipe* FindSceneRecipe(const std::string& name) {
  for (const SceneRecipe& recipe : GetSceneRecipes())
    if (name == recipe.name) return &recipe;
  return nullptr;
}

}  // namespace SceneAuthoring
