// The shark's spine: a modifier on each spine bone that turns the bone by the path's curvature behind
// the head plus a travelling sine wave that grows toward the tail.
#pragma once

#include <d3dx9.h>

#include <map>
#include <vector>

#include "Engine/Object.h"
#include "Engine/Timer.h"

// Evaluates a swimmer's path a distance behind its head.
class CTrajectoryFunctorInterface {
 public:
  virtual ~CTrajectoryFunctorInterface() = default;
  virtual D3DXVECTOR3 Position(float x) = 0;
  virtual D3DXVECTOR3 Direction(float x) = 0;
};

struct SpineBone {
  Object* bone = nullptr;
  float s = 0;  // distance along the spine from the first bone
  float angle = 0;
  CLocalTimer clock;
  D3DXMATRIX rest;
};

class CFishBodyModifier : public ObjectModifier {
 public:
  CFishBodyModifier();

  // Computes the angles once a frame (the first bone updated) and turns this bone.
  void Modify(Object* object) override;
  std::string GetName() override { return "FishBodyModifier"; }

  void AddBone(Object* bone);
  void ComputeAngles();

  float m_fPhase = 0;
  float m_fAnimationSpeed = 10;
  float m_fPositionFactor = 0.015f;
  float m_fSinFactor = 1;
  float m_fAttenuation = 10;
  std::vector<SpineBone> m_Bones;
  std::map<Object*, size_t> m_BoneIndex;
  CTrajectoryFunctorInterface* m_pFunctor = nullptr;
  CLocalTimer m_Clock;
};
