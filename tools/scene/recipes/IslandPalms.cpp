// The palms: curved ringed trunks "Palm\d\d_\d\d", modelled along their own +y axis so that the bend
// modifier (bend axis y, displaced axis x) bends them towards the lagoon, and a crown of fronds
// "Palm_leaf..." for each, whose texture v runs from 1 at the stem to 0 at the tip.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "IslandParts.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;

struct TrunkFrame {
  Vec3 x, y, z;  // the trunk's own axes in the world (unit length)
};

// The trunk leans towards the lagoon: its y axis tilts from the vertical towards the lagoon's middle.
TrunkFrame FrameFor(const Vec3& base, float lean) {
  const Vec3 towardsLagoon = Normalize({-base.x, -base.y, 0});
  const Vec3 up = {0, 0, 1};
  TrunkFrame f;
  f.y = Normalize(up * std::cos(lean) + towardsLagoon * std::sin(lean));
  f.x = Normalize(towardsLagoon * std::cos(lean) - up * std::sin(lean));
  f.z = Cross(f.x, f.y);
  return f;
}

// The trunk in its own units: `length` along +y, curving a little further towards +x near the top.
float TrunkCurve(float y, float length) { return 0.1f * length * (y / length) * (y / length); }

MeshBuilder Trunk(float length, float scale) {
  std::vector<Vec3> path;
  std::vector<float> radii;
  const int rings = 14;
  const float base = 28 / scale, top = 17 / scale;
  for (int i = 0; i <= rings; ++i) {
    const float y = -20 / scale + (length + 20 / scale) * float(i) / float(rings);
    path.push_back({TrunkCurve(y, length), y, 0});
    radii.push_back(base + (top - base) * std::sqrt(std::max(0.0f, y / length)));
  }
  // The swollen crown shaft the fronds grow from, closed at the top.
  path.push_back({TrunkCurve(length, length), length + 30 / scale, 0});
  radii.push_back(top * 1.5f);
  path.push_back({TrunkCurve(length, length), length + 60 / scale, 0});
  radii.push_back(0);
  return Tube(path, radii, 9, 2, 1.0f / (110 / scale), Fvf::kPositionNormalTex1);
}

// One frond from the crown's centre outwards along `heading`, `length` long: a folded strip whose
// leaflets the texture's alpha cuts out.
MeshBuilder Frond(float heading, float length, float rise, float droop, float width) {
  MeshBuilder frond(Fvf::kPositionNormalTex1);
  const Vec3 along = {std::cos(heading), std::sin(heading), 0};
  const Vec3 side = {-along.y, along.x, 0};  // to the frond's left
  const int segments = 9;
  for (int k = 0; k <= segments; ++k) {
    const float t = float(k) / float(segments);
    const Vec3 spine = along * (length * t) + Vec3{0, 0, length * (rise * t - droop * t * t)};
    const float w = width * std::pow(std::sin(kPi * std::min(1.0f, 0.12f + t * 0.95f)), 0.6f);
    const Vec3 fold = {0, 0, -0.35f * w};
    const Vec3 points[3] = {spine + side * w + fold, spine, spine - side * w + fold};
    for (int p = 0; p < 3; ++p) {
      Vertex v;
      v.position = points[p];
      v.normal = {0, 0, 1};
      v.tex[0] = {0.5f * float(p), 1 - t};
      frond.AddVertex(v);
    }
  }
  for (int k = 0; k < segments; ++k) {
    const uint16_t l0 = uint16_t(3 * k), c0 = uint16_t(l0 + 1), r0 = uint16_t(l0 + 2);
    const uint16_t l1 = uint16_t(l0 + 3), c1 = uint16_t(l0 + 4), r1 = uint16_t(l0 + 5);
    frond.AddTriangle(l0, l1, c1);
    frond.AddTriangle(l0, c1, c0);
    frond.AddTriangle(c0, c1, r1);
    frond.AddTriangle(c0, r1, r0);
  }
  ComputeSmoothNormals(frond);
  return frond;
}

MeshBuilder Crown(float size, uint32_t seed) {
  MeshBuilder crown(Fvf::kPositionNormalTex1);
  const int fronds = 12;
  for (int i = 0; i < fronds; ++i) {
    const float jitter = LatticeRandom(i, 1, seed), jitter2 = LatticeRandom(i, 2, seed);
    const float heading = 2 * kPi * (float(i) + 0.4f * jitter) / float(fronds);
    // Young fronds stand up in the middle, old ones hang low.
    const bool young = i % 4 == 0;
    const float length = size * (young ? 0.75f : 0.9f + 0.25f * jitter2);
    crown.Append(Frond(heading, length, young ? 0.9f : 0.45f + 0.2f * jitter, young ? 0.7f : 0.95f + 0.3f * jitter2,
                       length * 0.17f));
  }
  return crown;
}

// A palm's world matrix: its own x along the lean, y along the trunk, scaled to its height.
Matrix4 TrunkMatrix(const TrunkFrame& f, const Vec3& base, float scale) {
  const Vec3 x = f.x * scale, y = f.y * scale, z = f.z * scale;
  return Matrix4{{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, base.x, base.y, base.z, 1}};
}

Vec3 CrownPosition(const TrunkFrame& f, const Vec3& base, float length, float scale, float height) {
  return base + f.x * (TrunkCurve(length, length) * scale) + f.y * (height + 30);
}

}  // namespace

std::vector<ShadowCaster> PalmShadowCasters() {
  std::vector<ShadowCaster> casters;
  for (const PalmSite& palm : PalmSites()) {
    const Vec3 base = PalmBase(palm);
    const float length = PalmTrunkModelLength(palm);
    const float scale = palm.height / length;
    const bool tall = palm.trunk[5] == '1';
    casters.push_back({base, CrownPosition(FrameFor(base, palm.lean), base, length, scale, palm.height),
                       tall ? 380.0f : 290.0f});
  }
  for (const GrovePalm& palm : GrovePalms()) {
    const Vec3 base = ShorePoint(palm.heading, palm.inland);
    const float length = 200, scale = palm.height / length;
    casters.push_back({base, CrownPosition(FrameFor(base, palm.lean), base, length, scale, palm.height), 360});
  }
  return casters;
}

void AddPalms(SceneBuilder& scene) {
  AddLitMaterial(scene, "Palm_trunk", "PalmTrunk.jpg", 0.5f);
  AddLitMaterial(scene, "Palm_leaf", "PalmLeaf.png", 0.55f).SetTwoSided(true).SetAlphaRef(110);
  uint32_t seed = 40;
  for (const PalmSite& palm : PalmSites()) {
    const Vec3 base = PalmBase(palm);
    const float length = PalmTrunkModelLength(palm);
    const float scale = palm.height / length;
    const TrunkFrame f = FrameFor(base, palm.lean);
    scene.AddGeomObject(palm.trunk)
        .SetMatrix(TrunkMatrix(f, base, scale))
        .AddMesh(Trunk(length, scale).SetMaterial("Palm_trunk"));
    // The crown sits on the trunk's top, in world units.
    const Vec3 top = CrownPosition(f, base, length, scale, palm.height);
    const bool tall = palm.trunk[5] == '1';
    scene.AddGeomObject(palm.crown)
        .SetMatrix(Matrix4::RotationZ(LatticeRandom(int(seed), 7, 3) * 2 * kPi) * Matrix4::Translation(top.x, top.y, top.z))
        .AddMesh(Crown(tall ? 400 : 300, seed).SetMaterial("Palm_leaf"));
    ++seed;
  }

  // The grove: palms along the arms' beaches that keep still, their trunks in one object.
  MeshBuilder trunks(Fvf::kPositionNormalTex1);
  int index = 1;
  for (const GrovePalm& palm : GrovePalms()) {
    const Vec3 base = ShorePoint(palm.heading, palm.inland);
    const float length = 200, scale = palm.height / length;
    const TrunkFrame f = FrameFor(base, palm.lean);
    trunks.Append(Trunk(length, scale).Transform(TrunkMatrix(f, base, scale)));
    const Vec3 top = CrownPosition(f, base, length, scale, palm.height);
    char name[32];
    std::snprintf(name, sizeof(name), "Palm_leaf_grove%02d", index++);
    scene.AddGeomObject(name)
        .SetMatrix(Matrix4::RotationZ(LatticeRandom(int(seed), 7, 3) * 2 * kPi) * Matrix4::Translation(top.x, top.y, top.z))
        .AddMesh(Crown(360 + 60 * LatticeRandom(int(seed), 8, 3), seed).SetMaterial("Palm_leaf"));
    ++seed;
  }
  scene.AddGeomObject("Palm_grove_trunks").AddMesh(trunks.SetMaterial("Palm_trunk"));
}

}  // namespace Island
