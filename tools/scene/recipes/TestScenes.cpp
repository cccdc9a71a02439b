// Small scenes that the tests draw.
#include <cmath>

#include "SceneAuthoring/Images.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"

namespace SceneAuthoring {

// A camera 10 units above the origin looking straight down (-z, image up along +y), 90 degrees wide,
// and a 10 x 10 quad at z = 0 under it whose material the file does not define, so that it is drawn
// with the default material. The quad covers the middle half of the picture in each direction.
void BuildTestQuadScene(SceneBuilder& scene) {
  scene.AddCamera("Camera01")
      .SetPerspective(1.5707964f, 1.0f, 1, 100)
      .SetMatrix(Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}});
  scene.AddGeomObject("Quad").AddMesh(
      MeshBuilder::Grid(-5, -5, 5, 5, 1, 1, Fvf::kPositionNormalTex1).SetMaterial("NoSuchMaterial"));
}

Matrix4 CameraLookingAt(const Vec3& eye, const Vec3& target) {
  const Vec3 look = Normalize(target - eye);
  const Vec3 right = {1, 0, 0};
  const Vec3 up = Cross(right, look);
  // A scene camera looks along the negated third row of its world matrix.
  return Matrix4{{right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, -look.x, -look.y, -look.z, 0, eye.x,
                  eye.y, eye.z, 1}};
}

void AddTestLitGeometry(SceneBuilder& scene) {
  scene.AddGeomObject("Ground").AddMesh(
      MeshBuilder::Grid(-10, -10, 10, 10, 4, 4, Fvf::kPositionNormalTex1, 4, 4).SetMaterial("Ground"));
  scene.AddGeomObject("Box")
      .SetMatrix(Matrix4::Translation(0, 0, 1))
      .AddMesh(MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}).SetMaterial("BoxPaint"));

  // The bones: empty geometry objects, the second hanging under the first two units up.
  scene.AddGeomObject("Bone01").SetMatrix(Matrix4::Translation(4, 0, 0));
  scene.AddGeomObject("Bone02").SetParent("Bone01").SetMatrix(Matrix4::Translation(0, 0, 2));

  // A 1 x 4 strip standing at x = 3.5..4.5, z = 0..4, facing -y: its lower vertices follow Bone01, its
  // upper ones Bone02, the middle row both.
  MeshBuilder strip = MeshBuilder::Grid(3.5f, 0, 4.5f, 4, 1, 4, Fvf::kSkinnedTex1);
  strip.Transform(Matrix4::RotationX(1.5707964f)).SetMaterial("StripSkin");
  for (Vertex& v : strip.Vertices()) {
    const float upper = v.position.z <= 1 ? 0 : (v.position.z >= 3 ? 1 : (v.position.z - 1) / 2);
    v.weights[0] = 1 - upper;
    v.weights[1] = upper;
    v.weights[2] = 0;
    v.bones[0] = 0;
    v.bones[1] = 1;
    v.bones[2] = 255;
    v.bones[3] = 255;
  }
  strip.AddBone("Bone01", 0).AddBone("Bone02", 1);
  scene.AddGeomObject("Strip").AddMesh(strip);
}

// A lit scene with one of each kind of content: a 20 x 20 ground with a checker Diffuse map (the image
// embedded in the file), a red box with a specular highlight standing on it, a vertical strip skinned to
// two bone objects (its lower vertices follow Bone01, its upper ones Bone02, the middle row both), one
// point light above and in front of the box, and a camera looking at the box from the front and above.
void BuildTestLitScene(SceneBuilder& scene) {
  scene.SetAmbient({0.2f, 0.2f, 0.2f, 1});
  scene.AddTextureImage("Checker.tga", MakeTgaImage(64, 64, [](int x, int y) -> uint32_t {
                          return ((x / 8 + y / 8) % 2) ? 0xFFE0E0E0u : 0xFF404040u;
                        }));

  scene.AddMaterial("Ground").SetDiffuse({1, 1, 1, 1}).AddTextureMap(
      TextureMapBuilder("Diffuse").AddTexture("Checker.tga").SetAddressing(1, 1));
  scene.AddMaterial("BoxPaint").SetDiffuse({0.8f, 0.1f, 0.1f, 1}).SetSpecular({1, 1, 1, 1}).SetPower(20);
  scene.AddMaterial("StripSkin").SetDiffuse({0.1f, 0.6f, 0.9f, 1}).SetTwoSided(true);

  AddTestLitGeometry(scene);

  scene.AddLight("Light01", LightType::Point)
      .SetMatrix(Matrix4::Translation(3, -6, 8))
      .SetDiffuse({1, 1, 1, 1})
      .SetSpecular({1, 1, 1, 1})
      .SetRange(100)
      .SetAttenuation(1, 0, 0);
  scene.AddCamera("Camera01")
      .SetPerspective(1.0471976f, 4.0f / 3, 1, 200)
      .SetMatrix(CameraLookingAt({0, -16, 9}, {0, 0, 1}));
}

}  // namespace SceneAuthoring
