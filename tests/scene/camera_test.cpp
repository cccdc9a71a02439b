// Cameras: projections and the reference-aspect rule, scene-file cameras, the view, the mirrored view and
// the published frustum planes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/TextureMap.h"
#include "SceneTestUtil.h"

namespace {

using namespace SceneTest;

// Builds the expected matrices. `fov` is the full vertical angle in radians, and the D3DX call
// returns its own output pointer, so the result is copied out before `m` goes away.
D3DXMATRIX Perspective(float fov, float aspect, float zNear, float zFar) {
  D3DXMATRIX m;
  return *D3DXMatrixPerspectiveFovLH(&m, fov, aspect, zNear, zFar);
}

TEST(Camera, ProjectionKeepsTheReferenceHorizontalFieldOfViewOnWideScreens) {
  Camera camera("Cam");
  ExpectMatrixNear(camera.GetProjectionMatrix(), Perspective(1.5707964f, 4.0f / 3, 10, 10000));
  camera.SetAspect(2.0f);
  // Above the reference aspect of 16:9 the vertical angle shrinks so that tan(fov / 2) * aspect
  // stays at 1.7777778. Here tan(fov / 2) is 1, so at aspect 2 it becomes 0.8889 and the angle 2 *
  // atan(0.8889) = 1.4533.
  const float narrowed = 2 * atanf(tanf(1.5707964f / 2) * 1.7777778f / 2.0f);
  EXPECT_NEAR(narrowed, 1.4533f, 1e-4f);
  ExpectMatrixNear(camera.GetProjectionMatrix(), Perspective(narrowed, 2, 10, 10000));
  EXPECT_FLOAT_EQ(camera.GetFov(), 1.5707964f);  // the stored value stays
  // 1.5 lies below the reference, so the stored angle is used as it is.
  camera.SetAspect(1.5f);
  ExpectMatrixNear(camera.GetProjectionMatrix(), Perspective(1.5707964f, 1.5f, 10, 10000));
  // A reference of zero does not take hold: 1.7777778 is still in force afterwards.
  Camera::SetReferenceAspect(0);
  EXPECT_FLOAT_EQ(Camera::GetReferenceAspect(), 1.7777778f);
  camera.SetNearPlane(1);
  camera.SetFarPlane(50);
  ExpectMatrixNear(camera.GetProjectionMatrix(), Perspective(1.5707964f, 1.5f, 1, 50));
}

TEST(Camera, SceneCamerasReadTheirValuesBackFromTheStoredProjection) {
  struct Case {
    D3DXMATRIX projection;
    bool orthographic;
    float fov, aspect, zNear, zFar;
  };
  D3DXMATRIX ortho;
  D3DXMatrixOrthoLH(&ortho, 100, 50, 1, 500);
  // The angle comes from 1 / _22 in both kinds of projection. For the orthographic one _22 is 2 /
  // 50 = 0.04, which gives 2 * atan(25), about 3.06, and the aspect is 100 / 50 = 2.
  const Case cases[] = {{Perspective(1.0f, 1.5f, 2, 2000), false, 1.0f, 1.5f, 2, 2000},
                        {ortho, true, 2 * atanf(1 / ortho._22), 2, 1, 500}};
  for (const Case& c : cases) {
    ScenePack::Camera record;
    *record.mutable_object() = Record("Camera01", {{0, Translation(0, 0, 10)}});
    SetMatrix(record.mutable_projectionmatrix(), c.projection);
    std::unique_ptr<Camera> camera(new Camera(record));
    EXPECT_EQ(camera->GetType(), 2);
    EXPECT_EQ(camera->m_bOrthographic, c.orthographic);
    EXPECT_NEAR(camera->GetFov(), c.fov, 1e-5f);
    EXPECT_NEAR(camera->GetAspect(), c.aspect, 1e-5f);
    EXPECT_NEAR(camera->GetNearPlane(), c.zNear, 1e-3f);
    // The tolerance grows with the distance, 0.2 for 2000, because the far plane is recovered from
    // a _33 very close to 1, where float rounding weighs most.
    EXPECT_NEAR(camera->GetFarPlane(), c.zFar, c.zFar * 1e-4f);
    if (c.orthographic) {
      EXPECT_NEAR(camera->m_fOrthoWidth, 100, 1e-3f);
      EXPECT_NEAR(camera->m_fOrthoHeight, 50, 1e-3f);
    }
    ExpectMatrixNear(camera->GetProjectionMatrix(), c.projection, 1e-4f);
  }
}

// Puts a point into the plane equation: zero on the plane, positive on the inner side of the
// frustum, negative outside.
float Value(const D3DXPLANE& p, const D3DXVECTOR3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

TEST(Camera, ApplyPublishesTheViewAndPlanesWithTheNearPlaneAtTheNearDistance) {
  Camera camera("Cam");
  // The default near distance is 10, so the near plane falls on z = 0.
  camera.m_WorldMatrix = Translation(0, 0, 10);  // looking down -z from z = 10
  camera.Apply();
  EXPECT_EQ(Camera::GetCurrent(), &camera);
  DeviceStateCache* cache = DeviceStateCache::Instance();
  ExpectMatrixNear(*cache->GetTransformSlot(D3DTS_VIEW), camera.GetViewMatrix());
  ExpectMatrixNear(*cache->GetTransformSlot(D3DTS_PROJECTION), camera.GetProjectionMatrix());
  D3DXVECTOR3 look, up;
  camera.GetViewDirection(&look);
  ExpectVectorNear(look, D3DXVECTOR3(0, 0, -1));
  camera.GetUp(&up);
  ExpectVectorNear(up, D3DXVECTOR3(0, 1, 0));

  // A point straight ahead at the near distance lies on the near plane; the eye is behind it.
  const D3DXPLANE* planes = Camera::GetCurrentFrustumPlanes();
  EXPECT_NEAR(Value(planes[Camera::kNear], D3DXVECTOR3(0, 0, 0)), 0, 1e-4f);
  EXPECT_LT(Value(planes[Camera::kNear], D3DXVECTOR3(0, 0, 10)), 0);
  // This point is 15 ahead of the eye, where the default 90 degree view reaches 15 up and down and
  // 20 to each side, so it is inside every plane.
  for (int i = 0; i < Camera::kPlaneCount; ++i)
    EXPECT_GT(Value(planes[i], D3DXVECTOR3(0, 0, -5)), 0) << "plane " << i;
  EXPECT_LT(Value(planes[Camera::kLeft], D3DXVECTOR3(-1000, 0, -5)), 0);
  EXPECT_LT(Value(planes[Camera::kTop], D3DXVECTOR3(0, 1000, -5)), 0);
  EXPECT_LT(Value(planes[Camera::kFar], D3DXVECTOR3(0, 0, -20000)), 0);
}

TEST(Camera, ADestroyedCameraIsNeitherCurrentNorTheReference) {
  Camera kept("Kept");
  {
    Camera gone("Gone");
    gone.Apply();
    EnvironmentMap::s_pReferenceCamera = &gone;
    // Without this check, the null expected after the block would also pass if Apply had never
    // made the camera current.
    ASSERT_EQ(Camera::GetCurrent(), &gone);
  }
  EXPECT_EQ(Camera::GetCurrent(), nullptr);
  EXPECT_EQ(EnvironmentMap::s_pReferenceCamera, nullptr);

  // Destroying some other camera leaves the current one alone.
  kept.Apply();
  EnvironmentMap::s_pReferenceCamera = &kept;
  { Camera other("Other"); }
  EXPECT_EQ(Camera::GetCurrent(), &kept);
  EXPECT_EQ(EnvironmentMap::s_pReferenceCamera, &kept);
  EnvironmentMap::s_pReferenceCamera = nullptr;
}

TEST(Camera, TheMirroredViewSeesTheWorldReflectedInTheWaterPlane) {
  Camera camera("Cam");
  D3DXMATRIX world;
  D3DXMatrixRotationX(&world, 0.4f);
  world._41 = 1;
  world._42 = -8;
  world._43 = 6;
  camera.m_WorldMatrix = world;
  camera.UpdateView();
  // Kept as a copy, since the reflected Apply below changes the camera's view.
  const D3DXMATRIX plain = camera.GetViewMatrix();
  camera.SetReflect(true);
  camera.Apply();
  const D3DXMATRIX mirrored = camera.GetViewMatrix();
  for (const D3DXVECTOR3& p : {D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(-4, 0.5f, -2)}) {
    D3DXVECTOR3 a, b;
    D3DXVec3TransformCoord(&a, &p, &mirrored);
    const D3DXVECTOR3 flipped(p.x, p.y, -p.z);
    D3DXVec3TransformCoord(&b, &flipped, &plain);
    // The mirror plane is z = 0: (1, 2, 3) must land where the plain view puts (1, 2, -3), with
    // view y negated. The second flip cancels the first one's change of handedness, so triangle
    // winding is kept.
    ExpectVectorNear(a, D3DXVECTOR3(b.x, -b.y, b.z), 1e-4f);
  }
}

TEST(Camera, SetPositionMovesAnUnlinkedCameraAtOnce) {
  Camera camera("Cam");
  // The position must be readable without an Apply or UpdateView in between.
  camera.SetPosition(D3DXVECTOR3(1, 2, 3));
  ExpectVectorNear(*camera.GetPosition(), D3DXVECTOR3(1, 2, 3));
}

}  // namespace
