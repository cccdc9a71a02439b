// The waterfall: the falling curtain "Waterfall01" that leaves the cliff's lip and drops clear of the rock
// into the pond basin, a veil of spray in front of it, and the foam where it lands ("Waterfall_foam01"):
// a ring of churned water on the pond and a cloud of mist over it. Their textures scroll (the materials'
// metadata asks the show for it): the water runs down, the foam spreads out, the mist rises.
#include <algorithm>
#include <cmath>
#include <vector>

#include "IslandParts.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;
// The texture repeats every this many units down the fall.
const float kFallRepeat = 450;

struct FallPath {
  std::vector<Vec3> centres;  // from the lip down to the pond's surface
  Vec3 out, across;           // away from the cliff, and along it
};

// The curtain's middle line: out over the lip quickly, then nearly straight down, always clear of the
// rock in front of which it falls.
FallPath TracePath(int steps) {
  FallPath path;
  const Vec3 top = WaterfallTop(), foot = WaterfallFoot();
  path.out = Normalize({foot.x - top.x, foot.y - top.y, 0});
  path.across = {-path.out.y, path.out.x, 0};
  const float drop = top.z + 30;  // from just above the lip to the water
  float reach = 40;
  for (int k = 0; k <= steps; ++k) {
    const float t = float(k) / float(steps);
    const float z = top.z + 20 - drop * t;
    reach = std::max(reach, 40 + 260 * std::sqrt(t));
    // Further out wherever the cliff would meet the water.
    for (int tries = 0; tries < 40; ++tries) {
      const Vec3 p = top + path.out * reach;
      if (TerrainHeight(p.x, p.y) < z - 45) break;
      reach += 25;
    }
    Vec3 p = top + path.out * reach;
    p.z = z;
    path.centres.push_back(p);
  }
  return path;
}

// A sheet along the path, `halfWidth` either side (growing by `spread` towards the foot), bowed out in
// the middle; texture set 0 runs with the fall (v by kFallRepeat units), set 1 over the sheet once.
MeshBuilder Sheet(const FallPath& path, float halfWidth, float spread, float forward, int columns) {
  MeshBuilder sheet(Fvf::kPositionNormalTex2);
  const int rows = int(path.centres.size());
  float run = 0;
  for (int k = 0; k < rows; ++k) {
    if (k > 0) {
      const Vec3 d = path.centres[size_t(k)] - path.centres[size_t(k - 1)];
      run += std::sqrt(Dot(d, d));
    }
    const float t = float(k) / float(rows - 1);
    const float w = halfWidth * (1 + spread * t);
    for (int c = 0; c <= columns; ++c) {
      const float s = float(c) / float(columns) * 2 - 1;  // -1 .. 1 across
      Vertex v;
      v.position = path.centres[size_t(k)] + path.across * (s * w) + path.out * (forward + 40 * (1 - s * s));
      v.normal = path.out;
      v.tex[0] = {0.5f + s * w / kFallRepeat, run / kFallRepeat};
      v.tex[1] = {0.5f + 0.5f * s, t};
      sheet.AddVertex(v);
    }
  }
  const int n = columns + 1;
  for (int k = 0; k + 1 < rows; ++k)
    for (int c = 0; c < columns; ++c) {
      const uint16_t a = uint16_t(k * n + c), b = uint16_t(a + 1), d = uint16_t(a + n), e = uint16_t(d + 1);
      sheet.AddTriangle(a, d, b);
      sheet.AddTriangle(b, d, e);
    }
  return sheet;
}

// The foam ring on the pond round the point where the water lands: u round it, v from the middle out
// (set 0 repeats four times round and twice out; set 1 once).
MeshBuilder FoamRing(const Vec3& centre, float radius) {
  MeshBuilder ring(Fvf::kPositionNormalTex2);
  const int sides = 24, rings = 4;
  for (int i = 0; i <= rings; ++i) {
    const float r = radius * float(i) / float(rings);
    for (int j = 0; j <= sides; ++j) {
      const float a = 2 * kPi * float(j) / float(sides);
      Vertex v;
      v.position = {centre.x + r * std::cos(a), centre.y + r * std::sin(a), 4};
      v.normal = {0, 0, 1};
      v.tex[0] = {4 * float(j) / float(sides), 2 * float(i) / float(rings)};
      v.tex[1] = {float(j) / float(sides), float(i) / float(rings)};
      ring.AddVertex(v);
    }
  }
  StitchRings(ring, rings + 1, sides, false);
  return ring;
}

// Mist rising from the foot: upright sheets turned to the camera's place, v from the top down.
MeshBuilder Mist(const Vec3& centre, float width, float height) {
  MeshBuilder mist(Fvf::kPositionNormalTex2);
  const Vec3 toCamera = Normalize({kCameraPosition.x - centre.x, kCameraPosition.y - centre.y, 0});
  const Vec3 right = Cross(toCamera * -1, {0, 0, 1});
  const struct {
    float shift, scale;
  } puffs[2] = {{-0.25f, 1.0f}, {0.3f, 0.75f}};
  for (const auto& puff : puffs) {
    const Vec3 base = centre + right * (puff.shift * width) + toCamera * 60;
    const float w = width * puff.scale, h = height * puff.scale;
    const Vec3 corners[4] = {base - right * (w / 2) + Vec3{0, 0, h}, base + right * (w / 2) + Vec3{0, 0, h},
                             base + right * (w / 2) + Vec3{0, 0, -20}, base - right * (w / 2) + Vec3{0, 0, -20}};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t first = uint16_t(mist.Vertices().size());
    for (int i = 0; i < 4; ++i) {
      Vertex v;
      v.position = corners[i];
      v.normal = toCamera;
      v.tex[0] = {uv[i].x + puff.shift, uv[i].y * 0.8f};
      v.tex[1] = uv[i];
      mist.AddVertex(v);
    }
    mist.AddTriangle(first, uint16_t(first + 1), uint16_t(first + 2));
    mist.AddTriangle(first, uint16_t(first + 2), uint16_t(first + 3));
  }
  return mist;
}

// A blended overlay: a scrolling diffuse picture with alpha (set 0) under a still mask (set 1).
void AddOverlayMaterial(SceneBuilder& scene, const std::string& name, const std::string& picture, int pictureSize,
                        const std::string& mask, const Color& tint, float scrollU, float scrollV) {
  char metadata[96];
  std::snprintf(metadata, sizeof(metadata), "{\"textureScroll\": [%g, %g]}", double(scrollU), double(scrollV));
  scene.AddMaterial(name)
      .SetDiffuse(tint)
      .SetTwoSided(true)
      .SetAlphaRef(3)
      .SetMetadata(metadata)
      .AddTextureMap(TextureMapBuilder("Diffuse", 0).AddTexture(picture).SetSize(pictureSize, pictureSize))
      .AddTextureMap(TextureMapBuilder("Alpha", 1).AddTexture(mask).SetAddressing(3, 3));
}

}  // namespace

void AddWaterfall(SceneBuilder& scene) {
  // The water runs down at about one and a half repeats a second, the spray in front of it slower.
  AddOverlayMaterial(scene, "Waterfall", "Waterfall.dds", 256, "Waterfallalpha.jpg", {0.95f, 0.96f, 0.94f, 0.95f},
                     0, -1.5f);
  AddOverlayMaterial(scene, "Waterfall_spray", "Waterfall.dds", 256, "WaterfallSprayalpha.jpg",
                     {1.0f, 0.98f, 0.94f, 0.5f}, 0.05f, -0.9f);
  const FallPath path = TracePath(18);
  scene.AddGeomObject("Waterfall01")
      .AddMesh(Sheet(path, 150, 0.5f, 0, 4).SetMaterial("Waterfall"))
      .AddMesh(Sheet(path, 210, 0.8f, 35, 4).SetMaterial("Waterfall_spray"));

  // The foam spreads out from where the water lands; the mist rises from it.
  AddOverlayMaterial(scene, "Waterfall_foam", "Foam.dds", 256, "Foamalpha.jpg", {1.0f, 0.98f, 0.95f, 0.9f}, 0.02f,
                     -0.18f);
  AddOverlayMaterial(scene, "Waterfall_mist", "Mist.dds", 128, "Mistalpha.jpg", {1.0f, 0.98f, 0.95f, 0.45f}, 0.01f,
                     0.12f);
  const Vec3 landing = path.centres.back();
  scene.AddGeomObject("Waterfall_foam01")
      .AddMesh(FoamRing(landing, 520).SetMaterial("Waterfall_foam"))
      .AddMesh(Mist(landing, 700, 520).SetMaterial("Waterfall_mist"));
}

}  // namespace Island
