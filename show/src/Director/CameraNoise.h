// Noise modifiers of the scene's camera and watercraft: a translation along the object's own axes by a
// three-axis noise, and the camera's named kinds of the translation and the engine's noise rotation.
#pragma once

#include <string>

#include "Engine/Noise.h"
#include "Engine/NoiseRotation.h"
#include "Engine/Object.h"

class CNoiseTranslation : public ObjectModifier, public CNoiseCoord {
 public:
  // Moves the object by the noise vector along its own X, Y and Z axes (only the world matrix changes).
  void Modify(Object* object) override;
  std::string GetName() override { return "NoiseTranslation"; }
};

// The camera's sway ("Camera.Translation.*") and its path's wander ("Camera.TranslationGlobal.*").
class QuorvaneCameraTranslation : public CNoiseTranslation {};
// The camera's tilt ("Camera.Rotation.*") and its path's turn ("Camera.RotationGlobal.*").
class QuorvaneCameraRotation : public CNoiseRotation {};
