// Scene cameras: projections (with the reference-aspect rule for wide screens), the view from the world
// matrix, the mirrored view, frustum planes and the program-wide current camera.
#include "Engine/Camera.h"

#include <cmath>

#include "Engine/DeviceStateCache.h"
#include "Engine/ScenePackFile.h"
#include "Engine/TextureMap.h"
#include "Scene.pb.h"

namespace {

// Builds projection, view and frustum planes for a camera and publishes one camera as current.
// Setters change a parameter and rebuild the projection, while Apply derives the view from the
// world matrix, sends both matrices to the device cache and refreshes the planes. The planes are
// therefore as old as the last Apply or UpdateFrustumPlanes call, not the last setter. The current
// camera, its copied planes and the reference aspect are shared by all cameras.
Camera* g_pCurrentCamera = nullptr;
D3DXPLANE g_CurrentFrustumPlanes[Camera::kPlaneCount];
float g_fReferenceAspect = 1.7777778f;

}  // namespace

Camera::Camera(const std::string& name) : Object(name) {
  D3DXMatrixIdentity(&m_View);
  UpdateProjection();
  InitReflection();
  // The view is still identity here, so these planes are in view space until Apply or
  // UpdateFrustumPlanes recomputes them.
  ComputeFrustumPlanes(m_Projection, m_FrustumPlanes);
}

Camera::Camera(const ScenePack::Camera& record) : Object(record.object()) {
  D3DXMatrixIdentity(&m_View);
  D3DXMATRIX p;
  D3DXMatrixIdentity(&p);
  MatrixFromScenePack(record.projectionmatrix(), &p);
  m_Projection = p;
  m_fAspect = p._22 / p._11;
  // In a D3DX projection _44 is 1 for orthographic and 0 for perspective.
  m_bOrthographic = p._44 > 0;
  if (m_bOrthographic) {
    m_fOrthoWidth = 2 / p._11;
    m_fOrthoHeight = 2 / p._22;
    m_fNear = -p._43 / p._33;
    m_fFar = m_fNear + 1 / p._33;
  } else {
    m_fOrthoWidth = m_fOrthoHeight = 0;
    // Inverts the D3DX perspective terms. Near 1 and far 5 give _33 = 1.25 and _43 = -1.25, so far
    // is -1.25 / -0.25 = 5 and near is (1 - 0.8) * 5 = 1. Far must come first because near uses
    // it.
    m_fFar = p._43 / (1 - p._33);
    m_fNear = (1 - 1 / p._33) * m_fFar;
  }
  m_fFov = 2 * atanf(1 / p._22);
  // Rebuilds the matrix from the recovered values, so a perspective record wider than the
  // reference aspect gets a narrower vertical field than it was stored with.
  UpdateProjection();
  InitReflection();
  ComputeFrustumPlanes(m_Projection, m_FrustumPlanes);
}

Camera::~Camera() {
  // Both shared pointers are cleared so that neither outlives the camera.
  if (g_pCurrentCamera == this) g_pCurrentCamera = nullptr;
  if (EnvironmentMap::s_pReferenceCamera == this) EnvironmentMap::s_pReferenceCamera = nullptr;
}

void Camera::InitReflection() {
  D3DXMatrixScaling(&m_ReflectFix, 1, -1, 1);
  // The mirror plane is z = 0, so a point at height 3 maps to -3.
  const D3DXPLANE water(0, 0, 1, 0);
  D3DXMatrixReflect(&m_ReflectMatrix, &water);
}

void Camera::SetFov(float fov) {
  m_fFov = fov;
  UpdateProjection();
}

void Camera::SetNearPlane(float zNear) {
  m_fNear = zNear;
  UpdateProjection();
}

void Camera::SetFarPlane(float zFar) {
  m_fFar = zFar;
  UpdateProjection();
}

void Camera::SetAspect(float aspect) {
  m_fAspect = aspect;
  UpdateProjection();
}

void Camera::SetReferenceAspect(float aspect) {
  // Zero, negative and NaN values are ignored. Existing cameras keep their projection until their
  // next UpdateProjection.
  if (aspect > 1.1920929e-7f) g_fReferenceAspect = aspect;
}

float Camera::GetReferenceAspect() { return g_fReferenceAspect; }

Camera* Camera::GetCurrent() { return g_pCurrentCamera; }

const D3DXPLANE* Camera::GetCurrentFrustumPlanes() { return g_CurrentFrustumPlanes; }

void Camera::UpdateProjection() {
  float fov = m_fFov;
  // A screen wider than the reference keeps the reference's horizontal field of view.
  if (g_fReferenceAspect < m_fAspect) {
    // With a field of view of 90 degrees, reference 1.7778 and aspect 3.5556, the half-angle
    // tangent drops from 1 to 0.5 and the vertical field becomes about 53 degrees. m_fFov itself
    // stays unchanged, so a later, narrower aspect gets the full angle back.
    const float horizontal = atanf(tanf(m_fFov / 2) * g_fReferenceAspect);
    fov = 2 * atanf(tanf(horizontal) / m_fAspect);
  }
  if (m_bOrthographic)
    D3DXMatrixOrthoLH(&m_Projection, m_fOrthoWidth, m_fOrthoHeight, m_fNear, m_fFar);
  else
    D3DXMatrixPerspectiveFovLH(&m_Projection, fov, m_fAspect, m_fNear, m_fFar);
}

void Camera::UpdateView() {
  D3DXMATRIX m = m_WorldMatrix;
  // Flipping the third row makes the camera look along its own negative z axis, while the
  // projection expects positive z ahead.
  m._31 = -m._31;
  m._32 = -m._32;
  m._33 = -m._33;
  m._34 = -m._34;
  D3DXMatrixInverse(&m_View, nullptr, &m);
  // The mirror reverses triangle winding and the y flip reverses it back, so culling works as in
  // the normal view; the image comes out upside down.
  if (m_bReflect) m_View = m_ReflectMatrix * m_View * m_ReflectFix;
  D3DXVECTOR3 up(m_View._12, m_View._22, m_View._32);
  D3DXVec3Normalize(&m_vUp, &up);
}

// A point is inside when its dot product with each plane is not negative. Planes lie in the space
// the matrix maps from: world space for view times projection. They are not normalized, so the
// result gives a side but not a distance.
void Camera::ComputeFrustumPlanes(const D3DXMATRIX& c, D3DXPLANE planes[kPlaneCount]) {
  planes[kLeft] = D3DXPLANE(c._14 + c._11, c._24 + c._21, c._34 + c._31, c._44 + c._41);
  planes[kRight] = D3DXPLANE(c._14 - c._11, c._24 - c._21, c._34 - c._31, c._44 - c._41);
  planes[kTop] = D3DXPLANE(c._14 - c._12, c._24 - c._22, c._34 - c._32, c._44 - c._42);
  planes[kBottom] = D3DXPLANE(c._14 + c._12, c._24 + c._22, c._34 + c._32, c._44 + c._42);
  // Direct3D clip depth starts at 0, not -w, so the near plane is the z column alone.
  planes[kNear] = D3DXPLANE(c._13, c._23, c._33, c._43);
  planes[kFar] = D3DXPLANE(c._14 - c._13, c._24 - c._23, c._34 - c._33, c._44 - c._43);
}

void Camera::Apply() {
  g_pCurrentCamera = this;
  UpdateView();
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->SetTransform(D3DTS_VIEW, m_View);
  cache->SetTransform(D3DTS_PROJECTION, m_Projection);
  const D3DXMATRIX c = m_View * m_Projection;
  ComputeFrustumPlanes(c, m_FrustumPlanes);
  // Copied by value, so later changes to this camera's planes do not reach the shared set until
  // the next Apply.
  for (int i = 0; i < kPlaneCount; ++i) g_CurrentFrustumPlanes[i] = m_FrustumPlanes[i];
}

// Uses m_View as it stands; call UpdateView first if the camera has moved.
void Camera::UpdateFrustumPlanes() { ComputeFrustumPlanes(m_View * m_Projection, m_FrustumPlanes); }

D3DXVECTOR3* Camera::GetViewDirection(D3DXVECTOR3* out) {
  // Refreshes the view first, so the direction is current even without an Apply.
  UpdateView();
  *out = D3DXVECTOR3(m_View._13, m_View._23, m_View._33);
  return out;
}

D3DXVECTOR3* Camera::GetUp(D3DXVECTOR3* out) {
  UpdateView();
  *out = m_vUp;
  return out;
}

void Camera::SetPosition(const D3DXVECTOR3& position) {
  // The fourth row holds the translation, so the position is relative to the parent.
  m_LocalMatrix._41 = position.x;
  m_LocalMatrix._42 = position.y;
  m_LocalMatrix._43 = position.z;
  // The camera's own world matrix follows at once, also for a camera outside the scene tree.
  const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  UpdateTransform(m_pParent ? m_pParent->m_WorldMatrix : identity);
  Update();
}
