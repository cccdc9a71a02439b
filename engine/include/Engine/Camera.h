// Scene cameras: a view and a projection matrix, the mirror image under the water plane, orthographic
// projections, and the program-wide current camera and frustum planes that culling reads.
#pragma once

#include <d3dx9.h>

#include "Engine/Object.h"

namespace ScenePack {
class Camera;
}

class Camera : public Object {
 public:
  enum { kLeft = 0, kRight, kTop, kBottom, kNear, kFar, kPlaneCount };

  // Perspective, a vertical field of view of pi / 2, aspect 4 / 3, planes 10 and 10000.
  explicit Camera(const std::string& name);
  // A camera from its scene-file record: the projection's values are read back from the stored matrix.
  explicit Camera(const ScenePack::Camera& record);

  int GetType() override { return kCamera; }
  // A destroyed camera is no longer the current or the reference camera.
  ~Camera() override;

  // Makes this the current camera, sets view and projection on the device and publishes the frustum.
  virtual void Apply();
  // Moves the camera (its local translation) and updates its subtree.
  virtual void SetPosition(const D3DXVECTOR3& position);
  // Renews the view matrix (and the up axis) from the world matrix.
  virtual void UpdateView();

  void SetFov(float fov);
  void SetNearPlane(float zNear);
  void SetFarPlane(float zFar);
  void SetAspect(float aspect);
  float GetFov() const { return m_fFov; }
  float GetNearPlane() const { return m_fNear; }
  float GetFarPlane() const { return m_fFar; }
  float GetAspect() const { return m_fAspect; }
  void SetOrthographic(bool orthographic) { m_bOrthographic = orthographic; }
  void SetReflect(bool reflect) { m_bReflect = reflect; }

  void UpdateProjection();
  // The planes of the current view and projection into this camera's own planes only.
  void UpdateFrustumPlanes();
  D3DXVECTOR3* GetViewDirection(D3DXVECTOR3* out);
  D3DXVECTOR3* GetUp(D3DXVECTOR3* out);

  const D3DXMATRIX& GetViewMatrix() const { return m_View; }
  const D3DXMATRIX& GetProjectionMatrix() const { return m_Projection; }
  const D3DXPLANE* GetFrustumPlanes() const { return m_FrustumPlanes; }

  // The aspect whose horizontal field of view wider screens keep (16 / 9 at start); values not above
  // 2^-23 are ignored.
  static void SetReferenceAspect(float aspect);
  static float GetReferenceAspect();
  // The camera applied last (null before the first Apply) and its six planes.
  static Camera* GetCurrent();
  static const D3DXPLANE* GetCurrentFrustumPlanes();

  // The six planes of view x projection: left, right, top, bottom, near, far (not normalised).
  static void ComputeFrustumPlanes(const D3DXMATRIX& viewProjection, D3DXPLANE planes[kPlaneCount]);

  D3DXPLANE m_FrustumPlanes[kPlaneCount];
  bool m_bReflect = false;
  bool m_bOrthographic = false;
  D3DXMATRIX m_ReflectFix;
  D3DXMATRIX m_ReflectMatrix;
  D3DXMATRIX m_Projection;
  D3DXMATRIX m_View;
  D3DXVECTOR3 m_vUp{0, 0, 1};
  float m_fFov = 1.5707964f;
  float m_fNear = 10;
  float m_fFar = 10000;
  float m_fAspect = 1.3333334f;
  bool m_bCursorCaptured = false;
  int32_t m_nCursorX = 0, m_nCursorY = 0;
  float m_fOrthoWidth = 1, m_fOrthoHeight = 1;

 protected:
  void InitReflection();
};
