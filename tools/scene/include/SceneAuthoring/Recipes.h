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

// Every recipe, in a fixed order.
const std::vector<SceneRecipe>& GetSceneRecipes();
// The recipe of that name, or null.
const SceneRecipe* FindSceneRecipe(const std::string& name);

}  // namespace SceneAuthoring
