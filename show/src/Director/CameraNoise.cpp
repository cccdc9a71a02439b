// The noise translation modifier.
#include "Director/CameraNoise.h"

// Shifts an object by the current noise vector, multiplying on the left so the offset follows the
// object's axes.
void CNoiseTranslation::Modify(Object* object) {
  const D3DXVECTOR3 n = GetNoiseVector();
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, n.x, n.y, n.z);
  D3DXMATRIX& world = object->m_WorldMatrix;
  world = translation * world;
  if (object->IsStatic()) object->ResetUpdated();
}
