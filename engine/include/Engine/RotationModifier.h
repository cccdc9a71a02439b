// An object modifier that turns its object at a constant angular speed about one axis.
#pragma once

#include "Engine/Object.h"
#include "Engine/Timer.h"

class CRotationModifier : public ObjectModifier {
 public:
  enum { kObjectSpace = 0, kWorldSpace = 1, kParentSpace = 2 };

  // 1 radian per second about Z in world space, from a random angle.
  CRotationModifier();

  // Radians per second; a speed of magnitude below 2^-23 stops the rotation (the object then shows its
  // unrotated orientation).
  void SetSpeed(float radiansPerSecond);
  // The angle the next modification starts from.
  void SetAngle(float radians);
  void Modify(Object* object) override;

  CLocalTimer m_Clock;
  int m_nAxis = 2;
  int m_nMode = kWorldSpace;
  bool m_bStopped = false;
};
