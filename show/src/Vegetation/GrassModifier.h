// A modifier that sways the first mesh of a geometry object on the processor, each vertex displaced in
// x and y by its height over a circle whose phase runs along the mesh (a coral in the current).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Object.h"

class Scene;

class GrassModifier : public ObjectModifier {
 public:
  // Lengths closer to 0 than this leave the mesh at rest (the sway divides by the length).
  static constexpr float kMinLength = 1e-6f;

  explicit GrassModifier(Scene* scene = nullptr, float length = 100.0f, float phase = 3.1415927f)
      : m_fLength(length), m_fPhase(phase), m_pScene(scene) {}

  void Modify(Object* object) override;
  std::string GetName() override { return "GrassModifier"; }

  float m_fLength;
  float m_fPhase;
  bool m_bRestPoseCopied = false;
  Scene* m_pScene;
  std::vector<uint8_t> m_RestPose;  // the first mesh's vertices as they were at the first call
};
