// The watercraft the director rocks with its object noise: the yacht "Yacht01" at anchor outside the
// lagoon mouth, the outrigger canoe "Boat01" in the shallows and the water bike "WaterBike01" at the pier.
#include <algorithm>
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

// A hull: a long half-sunk ball, flattened on the deck.
MeshBuilder Hull(float length, float beam, float depth) {
  MeshBuilder hull = Blob({0, 0, 0}, {length / 2, beam / 2, depth}, 8, 18, [](const Vec3& d) {
    return -0.25f * std::fabs(d.y) * (d.x < 0 ? 1.0f : 0.3f);  // finer towards the bow (+x)
  });
  for (Vertex& v : hull.Vertices()) v.position.z = std::min(v.position.z, depth * 0.35f);
  ComputeSmoothNormals(hull);
  return hull;
}

MeshBuilder Sail(const Vec3& foot, float height, float boom) {
  MeshBuilder sail(Fvf::kPositionNormalTex1);
  const Vec3 points[3] = {foot + Vec3{0, 0, height}, foot + Vec3{-boom, 0, 40}, foot + Vec3{0, 0, 40}};
  for (int i = 0; i < 3; ++i) {
    Vertex v;
    v.position = points[i];
    v.normal = {0, 1, 0};
    v.tex[0] = {0.5f, 0.5f};
    sail.AddVertex(v);
  }
  sail.AddTriangle(0, 1, 2);
  return sail;
}

}  // namespace

void AddBoats(SceneBuilder& scene) {
  AddLitMaterial(scene, "Boat_white", "Paint.jpg", 0.55f).SetDiffuse({0.95f, 0.95f, 0.92f, 1});
  AddLitMaterial(scene, "Boat_red", "Paint.jpg", 0.45f).SetDiffuse({0.75f, 0.16f, 0.1f, 1});
  AddLitMaterial(scene, "Boat_sail", "Paint.jpg", 0.7f).SetDiffuse({1, 0.97f, 0.9f, 1}).SetTwoSided(true);

  // At anchor beyond the lagoon mouth, seen against the sun.
  GeomObjectBuilder& yacht = scene.AddGeomObject("Yacht01").SetMatrix(PlacedFacing({-16000, 5200, 0}, 0.5f));
  yacht.AddMesh(Hull(1100, 340, 150).SetMaterial("Boat_white"));
  yacht.AddMesh(MeshBuilder::Box({-250, -110, 50}, {150, 110, 110}).SetMaterial("Boat_white"));
  yacht.AddMesh(Tube({{60, 0, 50}, {60, 0, 1300}}, {7, 5}, 6).SetMaterial("Boat_white"));
  yacht.AddMesh(Sail({60, 0, 0}, 1250, 420).SetMaterial("Boat_sail"));

  // The canoe with its outrigger floats in the shallows off the south beach.
  const Vec3 canoeAt = CrescentPoint(-20, -0.05f);
  GeomObjectBuilder& canoe = scene.AddGeomObject("Boat01").SetMatrix(PlacedFacing({canoeAt.x, canoeAt.y, 2}, 1.9f));
  canoe.AddMesh(Hull(520, 80, 45).SetMaterial("Boat_red"));
  MeshBuilder outrigger = Hull(380, 30, 18);
  outrigger.Transform(Matrix4::Translation(0, 170, 0));
  for (float x : {-90.0f, 90.0f}) outrigger.Append(Tube({{x, 0, 14}, {x, 170, 14}}, {4, 4}, 5));
  canoe.AddMesh(outrigger.SetMaterial("Boat_white"));

  // The water bike, tied up at the pier.
  const Vec3 pier = CrescentPoint(36, -0.1f);
  GeomObjectBuilder& bike = scene.AddGeomObject("WaterBike01").SetMatrix(PlacedFacing({pier.x, pier.y + 160, 8}, 0.3f));
  bike.AddMesh(Hull(300, 110, 55).SetMaterial("Boat_white"));
  bike.AddMesh(Blob({-30, 0, 40}, {70, 30, 22}, 6, 10, nullptr).SetMaterial("Boat_red"));
}

}  // namespace Island
