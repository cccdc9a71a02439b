// The sky: the dome "Skybox01" with its clouds (the director draws it first, without depth or fog, and
// turns it slowly, so nothing on it may depend on the heading), the sun "Sun01" with its glow, which
// stays where the island's light comes from, and the horizon's haze "Sky_haze01", a band the fog paints
// in its own colour of the moment, so that the sky meets the fogged sea and hills without a seam. Also
// the far sea "Sea01" from the water's edge to the horizon, and the hazy islands on the horizon.
#include <algorithm>
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;
const float kDegrees = kPi / 180;

Vec3 Direction(float headingDegrees, float elevationDegrees) {
  const float h = headingDegrees * kDegrees, e = elevationDegrees * kDegrees;
  return {std::cos(e) * std::cos(h), std::cos(e) * std::sin(h), std::sin(e)};
}

// Rings of `sides` + 1 vertices at the given elevations, seen from inside; texture u runs with the
// heading, v by `v(elevation)`, on every texture set of the format.
template <class VOf>
MeshBuilder Band(const std::vector<float>& elevations, float radius, int sides, uint32_t format, VOf v) {
  MeshBuilder band(format);
  for (float e : elevations)
    for (int j = 0; j <= sides; ++j) {
      const float heading = 360.0f * float(j) / float(sides);
      Vertex vertex;
      const Vec3 d = Direction(heading, e);
      vertex.position = d * radius;
      vertex.normal = d * -1;
      vertex.tex[0] = vertex.tex[1] = {float(j) / float(sides), v(e)};
      band.AddVertex(vertex);
    }
  StitchRings(band, int(elevations.size()), sides, true);  // seen from inside
  return band;
}

// The dome from the zenith down to below the horizon, its rings closest where the map's rows are.
MeshBuilder SkyDome() {
  const std::vector<float> rings = {90, 78, 66, 54, 40, 32, 25, 19, 14, 10, 7, 4.5f, 2.5f, 1, 0, -2, -5, -12};
  return Band(rings, kSkyRadius, 48, Fvf::kPositionNormalTex1, SkyMapV);
}

// The haze: from just under the horizon up to where it has faded out; v from 0 at its top to 1 at its foot.
const float kHazeTop = 24, kHazeFoot = -1;
MeshBuilder SkyHaze() {
  const std::vector<float> rings = {24, 17, 12, 8, 5, 3, 1.5f, 0, -1};
  return Band(rings, kSkyHazeRadius, 48, Fvf::kPositionNormalTex2,
              [](float e) { return (kHazeTop - e) / (kHazeTop - kHazeFoot); });
}

// The sun's glow: a square facing the camera's place, kSunGlowReach degrees from the sun to its edges.
const float kSunGlowReach = 32;
MeshBuilder SunGlow() {
  const Vec3 toSun = SunDirection();
  const Vec3 right = Normalize(Cross(toSun, {0, 0, 1}));
  const Vec3 up = Cross(right, toSun);
  const float half = kSunDistance * std::tan(kSunGlowReach * kDegrees);
  // Around the object's own origin, which the object's matrix puts at the sun.
  return Quad(up * half - right * half, up * half + right * half, up * -half + right * half,
              up * -half - right * half);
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

  // Drawn first of the things above the water (it is the farthest), its light added to the sky's.
  scene.AddMaterial("Sun01")
      .SetTwoSided(true)
      .SetMetadata("{\"effect\": \"SunGlow\"}")
      .AddTextureMap(TextureMapBuilder("Light").AddTexture("SunGlow.jpg").SetAddressing(3, 3));
  scene.AddGeomObject("Sun01")
      .SetMatrix(Matrix4::Translation(SunDirection().x * kSunDistance, SunDirection().y * kSunDistance,
                                      SunDirection().z * kSunDistance))
      .AddMesh(SunGlow().SetMaterial("Sun01"));

  // The haze stands at the origin, so that the far-to-near order draws it after the far sea behind it.
  scene.AddMaterial("Sky_haze01")
      .SetTwoSided(true)
      .SetAlphaRef(2)
      .AddTextureMap(TextureMapBuilder("Diffuse", 0).AddTexture("SkyHaze.jpg").SetAddressing(1, 3))
      .AddTextureMap(TextureMapBuilder("Alpha", 1).AddTexture("SkyHazealpha.jpg").SetAddressing(1, 3));
  scene.AddGeomObject("Sky_haze01").AddMesh(SkyHaze().SetMaterial("Sky_haze01"));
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
