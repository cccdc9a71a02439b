// The look-up of scene objects by name that modifiers need of the scene that holds them.
#pragma once

#include <string>

class Object;

class SceneObjectFinder {
 public:
  // The registered object of that name (of any kind), or null.
  virtual Object* FindObjectByName(const std::string& name) const = 0;

 protected:
  ~SceneObjectFinder() = default;
};
