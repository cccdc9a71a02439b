// Gradient noise for the scene's organic motion, and a three-axis noise source whose axes each run on
// their own clock with their own frequency, phase and amplitude.
#pragma once

#include <d3dx9.h>

#include "Engine/Timer.h"

// Improved gradient noise in single precision: 0 at every lattice point, within about -1..1, repeating
// every 256 units along each axis.
float Noise3D(float x, float y, float z);

class CNoiseCoord {
 public:
  CNoiseCoord();

  // Each axis clock's speed; a change never makes an axis's time jump.
  void SetFrequency(const D3DXVECTOR3& frequency);
  void SetFrequency(float x, float y, float z);
  // The phases; they are taken at the first GetNoiseVector and later changes are ignored.
  void SetPhase(float phase);
  void SetPhase(float x, float y, float z);
  // An axis takes part once it was given an amplitude above 1e-6 in magnitude, and stays in.
  void SetAmplitude(const D3DXVECTOR3& amplitude);
  void SetAmplitude(float x, float y, float z);

  // The three values: noise along each active axis's own line through the lattice, times its amplitude.
  D3DXVECTOR3 GetNoiseVector();

 protected:
  CLocalTimer m_Clocks[3];
  float m_CurrentPhase[3];
  float m_Phase[3] = {0, 0, 0};
  float m_Amplitude[3] = {0, 0, 0};
  bool m_bActive[3] = {false, false, false};
};
