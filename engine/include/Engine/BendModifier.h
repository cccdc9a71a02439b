// Object modifiers that bend the vertices of a geometry object along a circular arc: the bend itself,
// and the noise bend that drives its amount with gradient noise (palm trees in the wind).
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <vector>

#include "Engine/Object.h"
#include "Engine/Timer.h"

class GeomObject;

class BendModifier : public ObjectModifier {
 public:
  // Bends a geometry object by m_fAmount radians reached at m_fLength along the bend axis.
  void Modify(Object* object) override;

  // The bend of one position (radius R = length / amount); positions off the bending side stay.
  D3DXVECTOR3 Bend(const D3DXVECTOR3& position) const;
  bool OnBendingSide(float coordinate) const { return m_bNegativeSide ? coordinate < 0 : coordinate > 0; }

  uint8_t m_nBendAxis = 0;
  uint8_t m_nDisplacedAxis = 1;
  float m_fLength = 0;
  float m_fAmount = 0;
  float m_fAppliedAmount = 0;
  bool m_bNegativeSide = true;
  std::vector<std::vector<D3DXVECTOR3>> m_CapturedPositions;

 private:
  void BendInPlace(GeomObject* object);
  void BendFromCaptured(GeomObject* object);
  void Capture(GeomObject* object);
};

class NoiseBendModifier : public ObjectModifier {
 public:
  // The bend amount becomes Noise3D(frequency x clock time, phase, 0) x amplitude.
  void Modify(Object* object) override;
  // The four parameters under the names the scene director binds them by.
  void SetLength(float length) { m_Bend.m_fLength = length; }
  void SetShift(float shift) { m_fNoisePhase = shift; }
  void SetStrength(float strength) { m_fAmplitude = strength; }
  void SetFrequency(float frequency) { m_fFrequency = frequency; }

  CLocalTimer m_Clock;
  float m_fAmplitude = 0;
  float m_fFrequency = 0;
  float m_fNoisePhase = 0;
  BendModifier m_Bend;
  bool m_bFlag = false;
};
