// The noise rotation modifier.
#include "Engine/NoiseRotation.h"

#include <cmath>

namespace {

// An angle within about 1e-7 of zero, or NaN, fails this comparison and gives the identity.
D3DXMATRIX AxisRotation(int axis, float angle) {
  D3DXMATRIX m;
  if (!(fabsf(angle) > 1.1920929e-7f)) return *D3DXMatrixIdentity(&m);
  if (axis == 0) return *D3DXMatrixRotationX(&m, angle);
  if (axis == 1) return *D3DXMatrixRotationY(&m, angle);
  return *D3DXMatrixRotationZ(&m, angle);
}

}  // namespace

void CNoiseRotation::Modify(Object* object) {
  const D3DXVECTOR3 n = GetNoiseVector();
  // D3DX multiplies row vectors, so the leftmost factor acts first: y, then x, then z, all before
  // the object's own world matrix.
  const D3DXMATRIX rotation = AxisRotation(1, n.y) * AxisRotation(0, n.x) * AxisRotation(2, n.z);
  D3DXMATRIX& world = object->m_WorldMatrix;
  world = rotation * world;
  if (object->IsStatic()) object->ResetUpdated();
}
