// What the programs that draw a scene from a free camera share (the scene preview, the vegetation
// capture): a camera placed at an eye looking at a target, and the sky drawn as the show draws it.
#pragma once

#include <d3dx9.h>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"

namespace SceneView {

// Puts the camera at the eye looking at the target, image up along +z.
inline void PlaceCamera(Camera* camera, const D3DXVECTOR3& eye, const D3DXVECTOR3& target) {
  D3DXVECTOR3 look = target - eye, right, up, z(0, 0, 1);
  D3DXVec3Normalize(&look, &look);
  D3DXVec3Cross(&right, &look, &z);
  if (D3DXVec3LengthSq(&right) < 1e-8f) right = D3DXVECTOR3(1, 0, 0);
  D3DXVec3Normalize(&right, &right);
  D3DXVec3Cross(&up, &right, &look);
  // A scene camera looks along the negated third row of its world matrix.
  D3DXMATRIX& w = camera->m_WorldMatrix;
  w = D3DXMATRIX(right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, -look.x, -look.y, -look.z, 0, eye.x, eye.y, eye.z, 1);
  camera->UpdateView();
}

// The sky as the show draws it: no fog, no depth test, a projection that never cuts it at the far plane.
inline void DrawSky(DeviceStateCache* cache, GeomObject* sky, Camera* camera) {
  cache->PushStates();
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->SetRenderState(D3DRS_ZENABLE, FALSE);
  cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  D3DXMATRIX projection = camera->GetProjectionMatrix();
  projection._33 = 0;
  projection._43 = 0.99999899f;
  cache->SetTransform(D3DTS_PROJECTION, projection);
  for (unsigned i = 0; i < sky->GetParts().size(); ++i) sky->RenderMesh(cache->m_pDevice, i);
  cache->SetTransform(D3DTS_PROJECTION, camera->GetProjectionMatrix());
  cache->PopStates();
}

}  // namespace SceneView
