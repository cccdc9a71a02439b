// "Fish.SSS": the reef fish the fish container clones (two medium kinds and a large one, each a body with
// its tail beat, four fins on their dummies and two eyes), the small-fish templates of the schools, the
// aquarium box, the fishes' start dummies and the caustic camera.
#include <cmath>
#include <string>
#include <vector>

#include "SceneAuthoring/Recipes.h"
#include "SeaLifeLayout.h"
#include "SeaLifeModels.h"

namespace SceneAuthoring {

namespace {

using SeaLifeModels::FishShape;
using namespace SeaLifeLayout;

const float kHalfPi = 1.5707964f;

struct FishKind {
  const char* name;    // the template, "Fish_<kind>_NN"
  const char* prefix;  // its parts' names begin with this (never "Fish_", so no part looks like a template)
  const char* skin;    // the picture (SeaLifeModels::FishSkin)
  uint32_t fin;        // the fins' colour
  FishShape shape;
};

FishShape Shape(float length, float height, float width, float tailHeight, float fork) {
  FishShape s;
  s.length = length, s.height = height, s.width = width, s.tailHeight = tailHeight, s.fork = fork;
  return s;
}

// The body's key shapes: the tail to one side, to the other, and back, one beat a second at speed 1.
void AddBody(SceneBuilder& scene, const FishKind& kind, const std::string& parent) {
  const std::string material = std::string(kind.prefix) + "_skin";
  auto key = [&](float swing) {
    // The bend renderer bends in the body's x-z plane: the body is modelled with its side along z and
    // stood up by the object's matrix.
    MeshBuilder body = SeaLifeModels::FishBody(kind.shape, swing, Fvf::kPositionNormalTex1);
    body.Transform(Matrix4::RotationX(-kHalfPi)).SetMaterial(material);
    return body;
  };
  const float swing = 0.12f * kind.shape.length;
  scene.AddGeomObject(std::string(kind.prefix) + "_body")
      .SetParent(parent)
      .SetMatrix(Matrix4::RotationX(kHalfPi))
      .AddMesh(key(swing))
      .AddMeshFrame(500, {key(-swing)})
      .AddMeshFrame(1000, {key(swing)});
}

// A fin on its two dummies: the first carries the flapping clip (when `flap` is set), the second the
// noise wobble; the fin hangs from them with its hinge at the dummies' origin.
void AddFin(SceneBuilder& scene, const FishKind& kind, int number, const Vec3& hinge, float flap,
            const std::vector<Vec3>& outline, const Vec3& normal) {
  const std::string p = std::string(kind.prefix) + "_plav0" + std::to_string(number);
  GeomObjectBuilder& first = scene.AddGeomObject(p + "Dummy01").SetParent(kind.name);
  const Matrix4 at = Matrix4::Translation(hinge.x, hinge.y, hinge.z);
  if (flap != 0) {
    // A stroke every second over three seconds: the fin clips play parts of it.
    first.SetMatrix(at);
    for (int t = 250; t <= 3000; t += 250) {
      const float open = (t / 250) % 2 == 1 ? flap : 0;
      first.AddMatrixFrame(t, Matrix4::RotationZ(open) * at);
    }
    first.SetAnimTime(0, 3000);
  } else {
    first.SetMatrix(at);
  }
  scene.AddGeomObject(p + "Dummy02").SetParent(p + "Dummy01");
  const float L = kind.shape.length, H = kind.shape.height;
  scene.AddGeomObject(p)
      .SetParent(p + "Dummy02")
      .AddMesh(SeaLifeModels::FlatFin(outline, normal, 1 / (0.46f * L), 1 / (0.32f * H))
                   .SetMaterial(std::string(kind.prefix) + "_fin"));
}

void AddFish(SceneBuilder& scene, const FishKind& kind, const Vec3& parking) {
  const std::string p = kind.prefix;
  const FishShape& s = kind.shape;
  const float L = s.length, H = s.height;
  SeaLifeModels::AddSkinMaterial(scene, p + "_skin", SeaLifeModels::FishSkin(kind.skin));
  SeaLifeModels::AddSkinMaterial(scene, p + "_fin", SeaLifeModels::FinSkin(kind.fin));

  scene.AddGeomObject(kind.name).SetMatrix(Matrix4::Translation(parking.x, parking.y, parking.z));
  AddBody(scene, kind, kind.name);

  const float t1 = 0.3f, side = SeaLifeModels::FishHalfWidth(s, t1) * 0.9f;
  const std::vector<Vec3> pectoral = {{0, 0, 0.07f * H}, {0, 0, -0.06f * H}, {-0.2f * L, 0.02f * L, -0.1f * H},
                                      {-0.25f * L, 0.03f * L, 0.0f}};
  std::vector<Vec3> mirrored = pectoral;
  for (Vec3& v : mirrored) v.y = -v.y;
  AddFin(scene, kind, 1, {-t1 * L, side, -0.04f * H}, 0.45f, pectoral, {0, 1, 0});
  AddFin(scene, kind, 2, {-t1 * L, -side, -0.04f * H}, -0.45f, mirrored, {0, 1, 0});
  const float top = SeaLifeModels::FishHalfHeight(s, 0.28f) * 0.9f;
  AddFin(scene, kind, 3, {-0.28f * L, 0, top}, 0,
         {{0, 0, 0}, {-0.05f * L, 0, 0.3f * H}, {-0.3f * L, 0, 0.22f * H}, {-0.46f * L, 0, 0.0f}}, {0, 1, 0});
  const float bottom = SeaLifeModels::FishHalfHeight(s, 0.52f) * 0.9f;
  AddFin(scene, kind, 4, {-0.52f * L, 0, -bottom}, 0,
         {{0, 0, 0}, {-0.04f * L, 0, -0.2f * H}, {-0.24f * L, 0, -0.15f * H}, {-0.3f * L, 0, 0.0f}}, {0, 1, 0});

  const float eyeT = 0.12f, eyeR = 0.075f * H;
  const float eyeY = SeaLifeModels::FishHalfWidth(s, eyeT) * 0.95f, eyeZ = 0.12f * H;
  for (int e = 0; e < 2; ++e) {
    const float y = e == 0 ? eyeY : -eyeY;
    scene.AddGeomObject(p + "_eye0" + std::to_string(e + 1))
        .SetParent(kind.name)
        .SetMatrix(Matrix4::Translation(-eyeT * L, y, eyeZ))
        .AddMesh(SeaLifeModels::Sphere(eyeR, 6, 10, e == 0 ? 1.0f : -1.0f).SetMaterial("FishEye"));
  }
}

// A small schooling fish: one body whose own key shapes beat its tail (schools do not bend).
void AddSmallFish(SceneBuilder& scene, const std::string& name, const std::string& skin, const Vec3& parking) {
  const FishShape s = Shape(4.5f, 1.3f, 0.6f, 0.8f, 0.4f);
  const std::string material = name + "_skin";
  SeaLifeModels::AddSkinMaterial(scene, material, SeaLifeModels::FishSkin(skin));
  auto key = [&](float swing) {
    return SeaLifeModels::FishBody(s, swing, Fvf::kPositionNormalTex1).SetMaterial(material);
  };
  scene.AddGeomObject(name)
      .SetMatrix(Matrix4::Translation(parking.x, parking.y, parking.z))
      .AddMesh(key(0.5f))
      .AddMeshFrame(250, {key(-0.5f)})
      .AddMeshFrame(500, {key(0.5f)});
}

}  // namespace

void BuildFishScene(SceneBuilder& scene) {
  scene.AddTextureImage("FishEye.tga", SeaLifeModels::EyeSkin());
  scene.AddMaterial("FishEye").SetDiffuse({1, 1, 1, 1}).AddTextureMap(
      TextureMapBuilder("Diffuse").AddTexture("FishEye.tga").SetAddressing(3, 3));

  // The templates wait, hidden, side by side in the aquarium's middle; their clones start from the
  // dummies.
  const Vec3 centre = AquariumCentre();
  auto parking = [&](int i) { return Vec3{centre.x, centre.y - 120 + 60 * float(i), centre.z}; };
  const FishKind kinds[] = {
      {"Fish_medium_01", "fm01", "butterfly", 0xFFF2D040, Shape(22, 15, 4.5f, 0.85f, 0.15f)},
      {"Fish_medium_02", "fm02", "clown", 0xFFFF8A30, Shape(18, 9, 5, 0.8f, 0.05f)},
      {"Fish_large_01", "fl01", "tang", 0xFF2050D0, Shape(38, 20, 6, 0.9f, 0.35f)},
  };
  int place = 0;
  for (const FishKind& kind : kinds) AddFish(scene, kind, parking(place++));
  AddSmallFish(scene, "under_fish_small01", "fusilier", parking(place++));
  AddSmallFish(scene, "under_fish_small02", "silver", parking(place++));

  // The aquarium every swimmer plans in.
  scene.AddMaterial("Aquabox").SetDiffuse({0.2f, 0.4f, 1, 1});
  scene.AddGeomObject("Aquabox01").AddMesh(
      MeshBuilder::Box({kAquaMinX, kAquaMinY, kAquaMinZ}, {kAquaMaxX, kAquaMaxY, kAquaMaxZ}).SetMaterial("Aquabox"));

  // The fishes' start points, spread through the aquarium.
  const Vec3 starts[] = {{350, -300, -60},  {350, 250, -110}, {600, -100, -140}, {650, 320, -50},
                         {850, -330, -90},  {900, 120, -130}, {1000, -50, -60},  {500, 60, -80}};
  int number = 0;
  for (const Vec3& p : starts) {
    ++number;
    scene.AddGeomObject("Dummy_fishstart" + std::string(number < 10 ? "0" : "") + std::to_string(number))
        .SetMatrix(Matrix4::Translation(p.x, p.y, p.z));
  }

  // The caustic camera looks straight down on the aquarium from above the water.
  scene.AddCamera("Camera_caustic01")
      .SetMatrix(CameraLookingAt({centre.x, centre.y, 600}, {centre.x, centre.y, centre.z}))
      .SetPerspective(1.0f, 1.0f, 10, 2000);
}

}  // namespace SceneAuthoring
