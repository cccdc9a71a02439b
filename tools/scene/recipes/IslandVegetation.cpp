// The vegetation's objects in the island scene: the meadow's ground "Grass_plane01" over kMeadowArea with
// its tuft "Grass_sample01" (the show grows the lawn from the two and hides them), and the coral garden on
// the lagoon floor at CoralSite(), whose "under_Coral3_09" sways in the current.
#include <cmath>
#include <cstdio>

#include "IslandParts.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;

// The meadow's ground: the terrain over kMeadowArea, finely enough that the tufts stand on the island's
// own ground, around the meadow's middle (its object matrix is a translation only: the lawn is drawn with
// it). Its light map spans its box, u along x, v from 1 at the south edge to 0 at the north edge.
void AddGrassGround(SceneBuilder& scene) {
  const Area& a = kMeadowArea;
  const Vec3 middle = {(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2, TerrainHeight((a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2)};
  MeshBuilder ground = MeshBuilder::Grid(a.x0 - middle.x, a.y0 - middle.y, a.x1 - middle.x, a.y1 - middle.y, 24, 24);
  for (Vertex& v : ground.Vertices()) {
    const float x = v.position.x + middle.x, y = v.position.y + middle.y;
    v.position.z = TerrainHeight(x, y) - middle.z;
    v.normal = TerrainNormal(x, y);
  }
  scene.AddMaterial("Grass_ground").AddTextureMap(TextureMapBuilder("Light").AddTexture("Grass_Light01.jpg"));
  scene.AddGeomObject("Grass_plane01")
      .SetMatrix(Matrix4::Translation(middle.x, middle.y, middle.z))
      .AddMesh(ground.SetMaterial("Grass_ground"));
}

// One tuft: three blade cards crossing at its axis, 44 wide and 46 tall, their tops splayed a little
// outwards; texture v = 1 at the roots (they stay) and 0 at the tips (the wind bends them most).
void AddGrassTuft(SceneBuilder& scene) {
  MeshBuilder tuft(Fvf::kPositionNormalTex1);
  const float half = 22, height = 46, splay = 1.15f;
  for (int card = 0; card < 3; ++card) {
    const float heading = kPi * float(card) / 3 + 0.2f;
    const Vec3 along = {std::cos(heading), std::sin(heading), 0};
    const Vec3 facing = {-along.y, along.x, 0};
    const uint16_t first = uint16_t(tuft.Vertices().size());
    for (int row = 0; row < 2; ++row)
      for (int side = 0; side < 2; ++side) {
        Vertex v;
        const float s = side ? half : -half;
        v.position = along * (s * (row ? splay : 1)) + Vec3{0, 0, row ? height : 0};
        v.normal = Normalize(facing + Vec3{0, 0, 0.6f});
        v.tex[0] = {float(side), row ? 0.0f : 1.0f};
        tuft.AddVertex(v);
      }
    tuft.AddTriangle(first, uint16_t(first + 2), uint16_t(first + 1));
    tuft.AddTriangle(uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3));
  }
  AddLitMaterial(scene, "Grass_tuft", "GrassTuft01.png", 0.6f).SetTwoSided(true).SetAlphaRef(96);
  const Area& a = kMeadowArea;
  const float x = (a.x0 + a.x1) / 2, y = (a.y0 + a.y1) / 2;
  scene.AddGeomObject("Grass_sample01")
      .SetMatrix(Matrix4::Translation(x, y, TerrainHeight(x, y)))
      .AddMesh(tuft.SetMaterial("Grass_tuft"));
}

// A branching coral in its own units, z up from its foot: a short trunk and `branches` arms that fork
// upwards and outwards, tapering to rounded tips, about 16 high.
MeshBuilder BranchingCoral(int branches, uint32_t seed) {
  MeshBuilder coral(Fvf::kPositionNormalTex1);
  coral.Append(Tube({{0, 0, -1}, {0, 0, 3}}, {2.2f, 1.8f}, 8, 1, 0.25f));
  for (int b = 0; b < branches; ++b) {
    const float heading = 2 * kPi * (float(b) + 0.5f * LatticeRandom(b, 1, seed)) / float(branches);
    const float reach = 3 + 4 * LatticeRandom(b, 2, seed);
    const float rise = 10 + 6 * LatticeRandom(b, 3, seed);
    std::vector<Vec3> path;
    std::vector<float> radii;
    for (int k = 0; k <= 5; ++k) {
      const float t = float(k) / 5;
      const float wobble = 0.8f * ValueNoise(t * 3, float(b), seed);
      path.push_back({std::cos(heading) * (reach * t + wobble), std::sin(heading) * (reach * t - wobble),
                      2 + rise * t});
      radii.push_back(1.7f - 1.0f * t);
    }
    path.push_back(path.back() + Vec3{0, 0, 0.3f});
    radii.push_back(0);
    coral.Append(Tube(path, radii, 6, 1, 0.2f));
  }
  return coral;
}

// A brain coral: a squashed lumpy dome, grooved.
MeshBuilder BrainCoral(float size, uint32_t seed) {
  return Blob({0, 0, size * 0.25f}, {size, size * 0.9f, size * 0.6f}, 10, 16, [seed](const Vec3& d) {
    return 0.08f * FractalNoise(d.x * 3 + 2, d.y * 3 + d.z * 2, seed, 2) +
           0.05f * std::sin(14 * d.x + 9 * d.y + 5 * FractalNoise(d.x * 2, d.y * 2, seed + 1, 2));
  });
}

// A sea fan: a thin lumpy disc standing on edge.
MeshBuilder SeaFan(float size, uint32_t seed) {
  MeshBuilder fan = Blob({0, 0, 0}, {size, size * 0.08f, size * 0.8f}, 8, 14, [seed](const Vec3& d) {
    return 0.12f * FractalNoise(d.x * 4, d.z * 4, seed, 3);
  });
  fan.Transform(Matrix4::Translation(0, 0, size * 0.7f));
  return fan;
}

// The coral garden: the swaying coral at the site, and around it on the lagoon floor, within 5 m,
// branching corals ("under_Coral3_01".."08"), brain corals ("under_Coral1_..") and sea fans
// ("under_Coral2_..") of about a metre, placed by a repeatable random scatter that keeps them apart.
void AddCorals(SceneBuilder& scene) {
  AddLitMaterial(scene, "Coral_pink", "CoralPink.jpg", 0.55f);
  AddLitMaterial(scene, "Coral_orange", "CoralOrange.jpg", 0.55f);
  AddLitMaterial(scene, "Coral_purple", "CoralPurple.jpg", 0.55f).SetTwoSided(true);
  const Vec3 site = CoralSite();
  // The swaying coral in its own units (the sway leans a vertex by its height over the tuning's length of
  // 10), scaled to about a metre.
  scene.AddGeomObject("under_Coral3_09")
      .SetMatrix(PlacedFacing({site.x, site.y, site.z - 2}, 0.4f, 6))
      .AddMesh(BranchingCoral(9, 39).SetMaterial("Coral_pink"));
  std::vector<Vec3> taken = {site};
  uint32_t seed = 31;
  auto place = [&](float minDistance) {
    for (int attempt = 0;; ++attempt, ++seed) {
      const float a = LatticeRandom(int(seed), 1, 61) * 2 * kPi;
      const float d = 90 + 410 * std::sqrt(LatticeRandom(int(seed), 2, 61));
      const Vec3 p = {site.x + d * std::cos(a), site.y + d * std::sin(a), 0};
      bool clear = true;
      for (const Vec3& q : taken) clear = clear && (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) > minDistance * minDistance;
      if (clear || attempt > 40) {
        taken.push_back(p);
        ++seed;
        return Vec3{p.x, p.y, TerrainHeight(p.x, p.y)};
      }
    }
  };
  const char* const skins[] = {"Coral_pink", "Coral_orange"};
  char name[32];
  for (int i = 1; i <= 8; ++i) {
    const Vec3 p = place(110);
    std::snprintf(name, sizeof name, "under_Coral3_%02d", i);
    scene.AddGeomObject(name)
        .SetMatrix(PlacedFacing({p.x, p.y, p.z - 2}, LatticeRandom(int(seed), 3, 61) * 2 * kPi,
                                4.5f + 3 * LatticeRandom(int(seed), 4, 61)))
        .AddMesh(BranchingCoral(7 + int(seed % 4), seed).SetMaterial(skins[i % 2]));
  }
  for (int i = 1; i <= 6; ++i) {
    const Vec3 p = place(120);
    std::snprintf(name, sizeof name, "under_Coral1_%02d", i);
    scene.AddGeomObject(name)
        .SetMatrix(PlacedFacing({p.x, p.y, p.z - 10}, LatticeRandom(int(seed), 3, 61) * 2 * kPi, 1))
        .AddMesh(BrainCoral(32 + 26 * LatticeRandom(int(seed), 5, 61), seed).SetMaterial(i % 3 ? "Coral_orange" : "Coral_pink"));
  }
  for (int i = 1; i <= 5; ++i) {
    const Vec3 p = place(110);
    std::snprintf(name, sizeof name, "under_Coral2_%02d", i);
    scene.AddGeomObject(name)
        .SetMatrix(PlacedFacing({p.x, p.y, p.z - 4}, LatticeRandom(int(seed), 3, 61) * 2 * kPi, 1))
        .AddMesh(SeaFan(45 + 25 * LatticeRandom(int(seed), 6, 61), seed).SetMaterial("Coral_purple"));
  }
}

}  // namespace

void AddVegetation(SceneBuilder& scene) {
  AddGrassGround(scene);
  AddGrassTuft(scene);
  AddCorals(scene);
}

}  // namespace Island
