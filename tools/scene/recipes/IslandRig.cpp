// The island's camera rig, lights and sound scale: "Dummy_Camera01" carrying "Camera01", the low sun
// "Light01", the under-water school light "Omni01", and "Dummy_meter01"/"Dummy_meter02" one metre apart.
#include <cmath>

#include "IslandParts.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

// A matrix whose rows are the three axes and the position.
Matrix4 Rows(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& position) {
  return Matrix4{{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1}};
}

}  // namespace

void AddRig(SceneBuilder& scene) {
  // The rig turns about its own x axis (the camera's pitch) and z axis (the heading); its y axis is the
  // camera's view, east along +x at rest.
  scene.AddGeomObject("Dummy_Camera01")
      .SetMatrix(Matrix4::RotationZ(-1.5707964f) *
                 Matrix4::Translation(kCameraPosition.x, kCameraPosition.y, kCameraPosition.z));
  // Camera01 in the rig's frame: at its origin, looking along its y axis, raised by a degree.
  const float elevation = 0.017f;
  const Vec3 look = {0, std::cos(elevation), std::sin(elevation)};
  const Vec3 right = {1, 0, 0};
  const Vec3 up = Cross(right, look);
  scene.AddCamera("Camera01")
      .SetParent("Dummy_Camera01")
      .SetPerspective(0.92f, 16.0f / 9, 20, 500000)
      .SetMatrix(Rows(right, up, look * -1, {0, 0, 0}));

  // The sun: far out towards the sun direction, shining back along it (a light shines along its -z axis).
  const Vec3 toSun = SunDirection();
  const Vec3 side = Normalize(Cross({0, 0, 1}, toSun));
  scene.AddLight("Light01", LightType::Directional)
      .SetMatrix(Rows(side, Cross(toSun, side), toSun, toSun * 1.0e6f))
      .SetDiffuse({1.12f, 0.86f, 0.6f, 1})
      .SetSpecular({1.0f, 0.9f, 0.75f, 1})
      .SetAmbient({0.06f, 0.05f, 0.05f, 1})
      .SetRange(0);
  // The fish schools' light under the surface in front of the camera.
  scene.AddLight("Omni01", LightType::Point)
      .SetMatrix(Matrix4::Translation(2500, 0, -60))
      .SetDiffuse({0.55f, 0.85f, 0.85f, 1})
      .SetRange(4000)
      .SetAttenuation(1, 0, 0);

  // One metre apart: the sound's distance scale.
  scene.AddGeomObject("Dummy_meter01").SetMatrix(Matrix4::Translation(-300, 0, 0));
  scene.AddGeomObject("Dummy_meter02").SetMatrix(Matrix4::Translation(-300 + kUnitsPerMetre, 0, 0));
}

}  // namespace Island
