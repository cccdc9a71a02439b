// The constant rotation modifier.
#include "Engine/RotationModifier.h"

#include <cmath>
#include <cstdlib>

// The random starting angle keeps modifiers of equal speed from turning in step.
CRotationModifier::CRotationModifier() { m_Clock.SetTime(float(rand()) / 32767.0f * 10000.0f); }

// The clock's time is the angle itself, in radians, so its speed is the angular speed. A stopped
// modifier does not touch the object at all.
void CRotationModifier::SetSpeed(float radiansPerSecond) {
  m_Clock.SetSpeed(radiansPerSecond);
  m_bStopped = fabsf(radiansPerSecond) < 1.1920929e-7f;
}

void CRotationModifier::SetAngle(float radians) { m_Clock.SetTime(radians); }

void CRotationModifier::Modify(Object* object) {
  if (m_bStopped) return;
  // Reduced to one turn in double, before a large angle loses precision as a float.
  const float angle = float(fmod(m_Clock.GetTime(), double(6.2831855f)));
  D3DXMATRIX r;
  switch (m_nAxis) {
    case 0:
      D3DXMatrixRotationX(&r, angle);
      break;
    case 1:
      D3DXMatrixRotationY(&r, angle);
      break;
    default:
      D3DXMatrixRotationZ(&r, angle);
      break;
  }
  const D3DXMATRIX& w = object->m_WorldMatrix;
  // The factor on the left acts first. Object space turns about the object's own axes; world space
  // turns about the world's origin, so the position swings too; parent space starts again from the
  // local matrix and discards what earlier modifiers did.
  switch (m_nMode) {
    case kObjectSpace:
      object->SetWorldMatrix(r * w);
      break;
    case kWorldSpace:
      object->SetWorldMatrix(w * r);
      break;
    case kParentSpace: {
      D3DXMATRIX parent;
      D3DXMatrixIdentity(&parent);
      if (object->GetParent()) parent = object->GetParent()->m_WorldMatrix;
      object->SetWorldMatrix(object->m_LocalMatrix * r * parent);
      break;
    }
    default:
      break;
  }
}
