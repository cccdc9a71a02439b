// An object modifier that turns its object by a small noise rotation every frame.
#pragma once

#include "Engine/Noise.h"
#include "Engine/Object.h"

class CNoiseRotation : public ObjectModifier, public CNoiseCoord {
 public:
  // The noise vector's values are angles about X, Y and Z; the object turns about its own Y, then X, then
  // Z axis before its world transform. Only the world matrix changes.
  void Modify(Object* object) override;
  std::string GetName() override { return "NoiseRotation"; }
};
