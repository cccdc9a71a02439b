// The sea-life share's objects in the island scene: the under-water sun rays "bb_Ray_001".. (the first
// also the plankton's anchor) around kSunRayArea, the bird "Bird01" with its wing beat, and
// "Caustic_sample01", whose diffuse map carries the caustic frames the fish bodies borrow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "IslandParts.h"
#include "SeaLifeModels.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.14159265f;

// The bird modelled flying along +y with its wings along x and its back up (+z), as the flock turns it;
// `lift` raises (or lowers) the wing tips by that share of the half span.
MeshBuilder BirdShape(float lift) {
  const float span = 36, length = 30;
  MeshBuilder bird = SeaLifeModels::Loft(0.5f * length, -0.5f * length, 10, 10,
                                         [](float t, float* hh, float* hw, float* centre) {
                                           const float k = std::sqrt(std::max(0.0f, 1 - (2 * t - 1) * (2 * t - 1)));
                                           *hh = 3.4f * k + 0.2f;
                                           *hw = 3.8f * k + 0.2f;
                                           *centre = 0;
                                         },
                                         2 * span, Fvf::kPositionNormalTex1);
  for (float side : {1.0f, -1.0f}) {
    // The wing: a broad inner part and a pointed hand, raised at the shoulder by `lift`.
    std::vector<Vec3> outline = {{5, side * 3, 0},           {8, side * 14, 0},  {3, side * 30, 0},
                                 {-4, side * span, 0},       {-7, side * 24, 0}, {-8, side * 10, 0},
                                 {-4, side * 3, 0}};
    for (Vec3& p : outline) p.z = lift * (std::fabs(p.y) - 3) * (0.6f + 0.4f * std::fabs(p.y) / span);
    bird.Append(SeaLifeModels::FlatFin(outline, {0, 0, 1}, 1, 1));
  }
  bird.Append(SeaLifeModels::FlatFin({{-12, 0, 0}, {-20, 5, 0}, {-21, 0, 0}, {-20, -5, 0}}, {0, 0, 1}, 1, 1));
  for (Vertex& v : bird.Vertices()) v.tex[0] = {0.5f + v.position.y / (2 * span), (15 - v.position.x) / 36};
  bird.Transform(Matrix4::RotationZ(kPi / 2));  // forward from +x to +y
  return bird.SetMaterial("Bird");
}

// A matrix whose z axis is `axis` (unit), placed at `position`.
Matrix4 AlongAxis(const Vec3& axis, const Vec3& position) {
  const Vec3 side = Normalize(Cross({0, 0, 1}, axis));
  const Vec3 facing = Cross(axis, side);
  return Matrix4{{side.x, side.y, side.z, 0, facing.x, facing.y, facing.z, 0, axis.x, axis.y, axis.z, 0, position.x,
                  position.y, position.z, 1}};
}

}  // namespace

void AddSeaLife(SceneBuilder& scene) {
  // The bird: up, down and up again, one beat in 0.4 s at speed 1.
  scene.AddTextureImage("Bird.tga", SeaLifeModels::BirdSkin());
  scene.AddMaterial("Bird").SetDiffuse({1, 1, 1, 1}).SetAmbient({0.9f, 0.9f, 0.9f, 1}).SetTwoSided(true).AddTextureMap(
      TextureMapBuilder("Diffuse").AddTexture("Bird.tga").SetAddressing(3, 3));
  scene.AddGeomObject("Bird01")
      .SetMatrix(Matrix4::Translation(kBirdArea.x, kBirdArea.y, kBirdArea.z))
      .AddMesh(BirdShape(0.55f))
      .AddMeshFrame(200, {BirdShape(-0.45f)})
      .AddMeshFrame(400, {BirdShape(0.55f)});

  // The sun rays: soft shafts from just under the surface down toward the floor, leaning toward the sun
  // (steeper than the sun itself, as light bends into the water); each turns about its own axis to face
  // the camera.
  scene.AddTextureImage("SunRay.tga", SeaLifeModels::SunRayImage());
  scene.AddMaterial("SunRay").SetDiffuse({0.85f, 0.95f, 1, 1}).SetTwoSided(true).AddTextureMap(
      TextureMapBuilder("Diffuse").AddTexture("SunRay.tga").SetAddressing(3, 3));
  const Vec3 sun = SunDirection();
  const Vec3 flat = Normalize({sun.x, sun.y, 0});
  const float tilt = 0.33f;
  const Vec3 axis = Normalize({flat.x * std::sin(tilt), flat.y * std::sin(tilt), std::cos(tilt)});
  const int columns = 6, rows = 4;
  int number = 1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // A jittered lattice round the area, repeatable from the ray's number.
      const float jx = std::sin(float(number) * 12.9898f) * 0.5f, jy = std::sin(float(number) * 78.233f) * 0.5f;
      const float x = kSunRayArea.x + (float(c) - (columns - 1) / 2.0f + jx * 0.6f) * 300;
      const float y = kSunRayArea.y + (float(r) - (rows - 1) / 2.0f + jy * 0.6f) * 420;
      const float floor = std::max(TerrainHeight(x, y), -400.0f);
      const float length = -floor - 10, width = 55 + 30 * std::fabs(jx);
      MeshBuilder shaft = MeshBuilder::Grid(-width / 2, -length, width / 2, 0, 1, 1, Fvf::kPositionNormalTex1);
      shaft.Transform(Matrix4::RotationX(kPi / 2)).SetMaterial("SunRay");  // into the x-z plane, facing -y
      for (Vertex& v : shaft.Vertices()) v.tex[0] = {v.position.x / width + 0.5f, -v.position.z / length};
      char name[32];
      snprintf(name, sizeof(name), "bb_Ray_%03d", number++);
      scene.AddGeomObject(name).SetMatrix(AlongAxis(axis, {x, y, -4})).AddMesh(shaft);
    }

  // The caustic frames on a sample object out of sight under the sea floor (the show hides it).
  const int frames = 16;
  TextureMapBuilder caustic("Diffuse");
  for (int f = 0; f < frames; ++f) {
    char name[32];
    snprintf(name, sizeof(name), "Caustic_%02d.tga", f);
    scene.AddTextureImage(name, SeaLifeModels::CausticFrame(f, frames));
    caustic.AddTexture(name);
  }
  scene.AddMaterial("Caustic_frames").SetDiffuse({1, 1, 1, 1}).AddTextureMap(caustic.SetAddressing(1, 1));
  scene.AddGeomObject("Caustic_sample01")
      .SetMatrix(Matrix4::Translation(0, 0, -5000))
      .AddMesh(MeshBuilder::Grid(-10, -10, 10, 10, 1, 1).SetMaterial("Caustic_frames"));
}

}  // namespace Island
