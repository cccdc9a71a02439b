// The sky dome "Skybox01" with its sun and clouds (the director draws it first, without depth or fog,
// and turns it slowly), the far sea "Sea01" from the water's edge to the horizon, and the hazy islands
// on the horizon.
#include <algorithm>
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;
// The sky map covers the headings 0..360 degrees along u and the elevations from the zenith (v = 0) down
// to kSkyLowest below the horizon (v = 1).
const float kSkyLowest = -12;
const float kSkyRadius = 150000;

MeshBuilder SkyDome() {
  const int sides = 48, rings = 17;
  MeshBuilder dome(Fvf::kPositionNormalTex1);
  for (int i = 0; i <= rings; ++i) {
    const float elevation = (90 - (90 - kSkyLowest) * float(i) / float(rings)) * kPi / 180;
    for (int j = 0; j <= sides; ++j) {
      const float heading = 2 * kPi * float(j) / float(sides);
      Vertex v;
      const Vec3 direction = {std::cos(elevation) * std::cos(heading), std::cos(elevation) * std::sin(heading),
                              std::sin(elevation)};
      v.position = direction * kSkyRadius;
      v.normal = direction * -1;
      v.tex[0] = {float(j) / float(sides), float(i) / float(rings)};
      dome.AddVertex(v);
    }
  }
  StitchRings(dome, rings + 1, sides, true);  // seen from inside
  return dome;
}

// The sea from the edge of the water share's square out to the horizon, in rings that round the square
// into a circle; texture repeats every 30 metres.
MeshBuilder FarSea() {
  const int sides = 64;
  const float radii[] = {kWaterHalfSize, 30000, 40000, 60000, 95000, 160000, 280000, kHorizonDistance};
  const int rings = int(sizeof(radii) / sizeof(radii[0]));
  MeshBuilder sea(Fvf::kPositionNormalTex1);
  for (int i = 0; i < rings; ++i) {
    const float round = SmoothStep(kWaterHalfSize, 60000, radii[i]);
    for (int j = 0; j <= sides; ++j) {
      const float heading = 2 * kPi * float(j) / float(sides);
      const float c = std::cos(heading), s = std::sin(heading);
      const float square = radii[i] / std::max(std::fabs(c), std::fabs(s));
      const float r = square + (radii[i] - square) * round;
      Vertex v;
      v.position = {r * c, r * s, 0};
      v.normal = {0, 0, 1};
      v.tex[0] = {v.position.x / 3000, -v.position.y / 3000};
      sea.AddVertex(v);
    }
  }
  StitchRings(sea, rings, sides, false);  // facing up
  return sea;
}

}  // namespace

void AddSky(SceneBuilder& scene) {
  scene.AddMaterial("Skybox01")
      .SetTwoSided(true)
      .AddTextureMap(TextureMapBuilder("Light").AddTexture("SkyDome.jpg").SetAddressing(1, 3));
  scene.AddGeomObject("Skybox01").AddMesh(SkyDome().SetMaterial("Skybox01"));
}

void AddFarSea(SceneBuilder& scene) {
  scene.AddMaterial("Sea01").AddTextureMap(TextureMapBuilder("Light").AddTexture("SeaFar.jpg"));
  scene.AddGeomObject("Sea01").AddMesh(FarSea().SetMaterial("Sea01"));

  // Islands far out in the haze, half sunk below the horizon.
  AddLitMaterial(scene, "Far_island", "FarIsland.jpg", 0.7f);
  struct Far {
    float heading, distance, length, height;
  };
  const Far islands[] = {{-38, 70000, 16000, 2600}, {-62, 90000, 9000, 1500}, {148, 80000, 12000, 2000}};
  GeomObjectBuilder& far = scene.AddGeomObject("Far_islands01");
  uint32_t seed = 5;
  for (const Far& f : islands) {
    const float h = f.heading * kPi / 180;
    const Vec3 centre = {f.distance * std::cos(h), f.distance * std::sin(h), -f.height * 0.35f};
    MeshBuilder hill = Blob({0, 0, 0}, {f.length, f.length * 0.35f, f.height}, 8, 20, [seed](const Vec3& d) {
      return 0.25f * FractalNoise(d.x * 2.5f + 3, d.y * 2.5f, seed, 3);
    });
    hill.Transform(Matrix4::RotationZ(h + kPi / 2) * Matrix4::Translation(centre.x, centre.y, centre.z));
    far.AddMesh(hill.SetMaterial("Far_island"));
    ++seed;
  }
}

}  // namespace Island
