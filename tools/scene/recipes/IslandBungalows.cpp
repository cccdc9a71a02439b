// The bungalows on stilts over the lagoon ("Bungalow01".."03"): a plank floor and deck on posts, wooden
// walls with a door and windows, a thatched hip roof; and the pier "Pier01" that joins them to the beach.
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;

MeshBuilder Post(float x, float y, float bottom, float top, float radius) {
  return Tube({{x, y, bottom}, {x, y, top}}, {radius, radius}, 6, 1, 1.0f / 150);
}

// A box whose texture repeats every `tile` units along its faces.
MeshBuilder TiledBox(const Vec3& min, const Vec3& max, float tile) {
  MeshBuilder box = MeshBuilder::Box(min, max);
  for (Vertex& v : box.Vertices()) {
    const Vec3& n = v.normal;
    const Vec3& p = v.position;
    if (std::fabs(n.z) > 0.5f) v.tex[0] = {p.x / tile, p.y / tile};
    else if (std::fabs(n.x) > 0.5f) v.tex[0] = {p.y / tile, -p.z / tile};
    else v.tex[0] = {p.x / tile, -p.z / tile};
  }
  return box;
}

// A hip roof over the walls: a four-sided pyramid with its eaves `overhang` beyond the walls.
MeshBuilder Roof(float half, float eave, float peak) {
  const float corner = half * std::sqrt(2.0f);
  MeshBuilder roof = Tube({{0, 0, eave}, {0, 0, peak}}, {corner, 0}, 4, 4, 1.0f / (peak - eave + corner) * 1.6f);
  roof.Transform(Matrix4::RotationZ(kPi / 4));
  // The thatch's ragged edge is at the eaves: v = 1 there.
  for (Vertex& v : roof.Vertices()) v.tex[0].y = 1 - (v.position.z - eave) / (peak - eave);
  return roof;
}

}  // namespace

void AddBungalows(SceneBuilder& scene) {
  AddLitMaterial(scene, "Bungalow_wood", "WoodPlanks.jpg", 0.5f);
  AddLitMaterial(scene, "Bungalow_dark", "WoodPlanks.jpg", 0.25f).SetDiffuse({0.25f, 0.18f, 0.12f, 1});
  scene.AddMaterial("Bungalow_roof")
      .SetAmbient({0.5f, 0.5f, 0.5f, 1})
      .SetTwoSided(true)
      .SetAlphaRef(96)
      .AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("Bungalows02.jpg").SetFlags(2))
      .AddTextureMap(TextureMapBuilder("Alpha").AddTexture("Bungalows02alpha.jpg"));

  const float floor = kHutFloorHeight, wall = 230, half = 190;
  for (const HutSite& hut : HutSites()) {
    // Built around the floor's centre with the door facing +x, then turned to face the lagoon.
    MeshBuilder wood(Fvf::kPositionNormalTex1);
    wood.Append(TiledBox({-210, -210, -20}, {210, 210, 0}, 160));   // floor
    wood.Append(TiledBox({210, -170, -20}, {400, 170, -4}, 160));    // deck
    wood.Append(TiledBox({-half, -half, 0}, {half, half, wall}, 180));  // walls
    for (float x : {-200.0f, 0.0f, 200.0f})
      for (float y : {-200.0f, 0.0f, 200.0f}) wood.Append(Post(x, y, -floor - 260, -20, 10));
    for (float y : {-160.0f, 160.0f}) wood.Append(Post(395, y, -floor - 260, 90, 8));  // deck posts and rail
    wood.Append(TiledBox({392, -170, 84}, {400, 170, 92}, 160));
    MeshBuilder dark(Fvf::kPositionNormalTex1);
    dark.Append(TiledBox({half, -45, 0}, {half + 3, 45, 200}, 160));  // the door
    for (float x : {-90.0f, 90.0f})
      for (float y : {-half - 3, half}) dark.Append(TiledBox({x - 40, y, 95}, {x + 40, y + 3, 165}, 160));  // windows
    GeomObjectBuilder& object = scene.AddGeomObject(hut.name).SetMatrix(PlacedFacing(hut.floor, hut.facing));
    object.AddMesh(wood.SetMaterial("Bungalow_wood"));
    object.AddMesh(dark.SetMaterial("Bungalow_dark"));
    object.AddMesh(Roof(half + 90, wall - 25, wall + 270).SetMaterial("Bungalow_roof"));
  }

  // The pier: from the beach out to the middle bungalow, with a branch to each of the others.
  const std::vector<HutSite>& huts = HutSites();
  const Vec3 shore = CrescentPoint(34, 0.03f);
  MeshBuilder pier(Fvf::kPositionNormalTex1);
  auto walkway = [&pier](Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float heading = std::atan2(d.y, d.x);
    MeshBuilder span(Fvf::kPositionNormalTex1);
    span.Append(TiledBox({0, -70, -12}, {length, 70, 0}, 160));
    for (float s = 0; s <= length; s += 300)
      for (float y : {-65.0f, 65.0f}) span.Append(Post(s, y, -400, -12, 8));
    span.Transform(Matrix4::RotationZ(heading) * Matrix4::Translation(from.x, from.y, kHutFloorHeight - 10));
    pier.Append(span);
  };
  const Vec3 middle = huts[1].floor;
  const Vec3 junction = middle + Normalize(shore - middle) * 420;
  walkway(shore, junction);
  walkway(junction, middle + Normalize(shore - middle) * 200);
  for (size_t i = 0; i < huts.size(); i += 2) walkway(junction, huts[i].floor + Normalize(junction - huts[i].floor) * 230);
  scene.AddGeomObject("Pier01").AddMesh(pier.SetMaterial("Bungalow_wood"));
}

}  // namespace Island
