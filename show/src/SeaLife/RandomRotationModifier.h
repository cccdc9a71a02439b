// An object modifier that holds a small random rotation for a random interval and then jumps to
// another one: the twitch of a fish's eyes.
#pragma once

#include <d3dx9.h>

#include "Engine/Object.h"
#include "Engine/Timer.h"

class CRandomRotationModifier : public ObjectModifier {
 public:
  // Amplitudes about x, y and z (radians) and the interval range (seconds).
  CRandomRotationModifier(float ax, float ay, float az, float shortest, float longest);

  // Turns the object's world matrix by the current rotation, drawing a new one when the interval is over.
  void Modify(Object* object) override;

  float m_fAmplitude[3];
  float m_fShortest, m_fLongest;
  float m_fInterval = 0;
  CLocalTimer m_Clock;
  D3DXMATRIX m_Rotation;
};
