// The eye twitch: random rotations held for random intervals.
#include "SeaLife/RandomRotationModifier.h"

#include "Engine/MathUtils.h"

// Holds one random rotation until its interval runs out, then draws another; the interval starts
// at zero, so the first Modify already draws one.
CRandomRotationModifier::CRandomRotationModifier(float ax, float ay, float az, float shortest, float longest)
    : m_fAmplitude{ax, ay, az}, m_fShortest(shortest), m_fLongest(longest) {
  D3DXMatrixIdentity(&m_Rotation);
}

void CRandomRotationModifier::Modify(Object* object) {
  if (!object) return;
  const float t = float(m_Clock.GetTime());
  if (t >= m_fInterval) {
    m_Clock.SetTime(0);
    m_fInterval = RandomRange(m_fShortest, m_fLongest);
    const float y = RandomRange(-m_fAmplitude[1], m_fAmplitude[1]);
    const float x = RandomRange(-m_fAmplitude[0], m_fAmplitude[0]);
    const float z = RandomRange(-m_fAmplitude[2], m_fAmplitude[2]);
    D3DXMATRIX ry, rx, rz;
    D3DXMatrixRotationY(&ry, y);
    D3DXMatrixRotationX(&rx, x);
    D3DXMatrixRotationZ(&rz, z);
    m_Rotation = ry * rx * rz;
  }
  // With row vectors the left factor acts first, so the object turns about its own origin and
  // keeps its place.
  object->SetWorldMatrix(m_Rotation * object->GetWorldMatrix());
}
