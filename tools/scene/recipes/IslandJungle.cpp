// The jungle on the island's hills ("Jungle01"): trees painted on cards (tools/content/make_island_jungle.py
// paints them, in the light of the island's sun), each card upright and turned to the camera's place,
// which hardly moves, so that it reads as a tree. Cards stand where the camera sees the tree's crown:
// shrubs at the jungle's edge above the beach, a canopy of crowns up the slopes, emergents and palms on
// the higher ground and the ridges, against the sky. The cliff, the pond, the meadow and the palms on
// the beach are kept clear.
#include <algorithm>
#include <cmath>

#include "IslandParts.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

namespace Island {

using namespace SceneAuthoring;

namespace {

const float kPi = 3.1415927f;

// The atlas: the kinds in its columns, the sun's angle round from behind the viewer in its rows.
const int kAtlasColumns = 8, kAtlasRows = 4;
const float kAtlasWidth = 2048, kAtlasHeight = 1024;
enum TreeKind { kRound, kTall, kEmergent, kCanopy, kShrub, kPalm, kDark, kFlowering };

struct Tree {
  Vec3 foot;
  float height;
  TreeKind kind;
  int tint;
};

// Whether the camera sees the point: the ground along the line of sight stays under it.
bool SeenFromCamera(const Vec3& point) {
  const Vec3 eye = kCameraPosition;
  const Vec3 d = point - eye;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  const int steps = std::max(4, int(length / 120));
  for (int i = 1; i < steps; ++i) {
    const float t = float(i) / float(steps);
    const Vec3 p = eye + d * t;
    if (TerrainHeight(p.x, p.y) > p.z + 20) return false;
  }
  return true;
}

bool KeptClear(float x, float y) {
  const Vec3 pond = PondCentre(), top = WaterfallTop();
  if (std::hypot(x - pond.x, y - pond.y) < kPondRadius + 350) return true;
  if (std::hypot(x - top.x, y - top.y) < 450) return true;
  if (x > kMeadowArea.x0 && x < kMeadowArea.x1 && y > kMeadowArea.y0 && y < kMeadowArea.y1) return true;
  for (const PalmSite& palm : PalmSites()) {
    const Vec3 base = PalmBase(palm);
    if (std::hypot(x - base.x, y - base.y) < 260) return true;
  }
  for (const GrovePalm& palm : GrovePalms()) {
    const Vec3 base = ShorePoint(palm.heading, palm.inland);
    if (std::hypot(x - base.x, y - base.y) < 220) return true;
  }
  return false;
}

// The kind of tree and its height at a place, by height above the sea and chance.
bool ChooseTree(float x, float y, float z, uint32_t seed, Tree* tree) {
  const float r1 = LatticeRandom(int(seed), 11, 17), r2 = LatticeRandom(int(seed), 12, 17);
  const float r3 = LatticeRandom(int(seed), 13, 17);
  const float edge = SmoothStep(170, 330, z);  // 0 at the jungle's edge, 1 a little above it
  tree->foot = {x, y, z};
  tree->tint = int(LatticeRandom(int(seed), 14, 17) * 3) % 3;
  if (r1 > 0.35f + 0.65f * edge) {  // the edge: shrubs, a few palms
    tree->kind = r2 < 0.8f ? kShrub : kPalm;
    tree->height = tree->kind == kShrub ? 330 + 180 * r3 : 600 + 250 * r3;
    return true;
  }
  const float high = SmoothStep(700, 1500, z);
  if (r2 < 0.04f + 0.08f * high) {
    tree->kind = kEmergent;
    tree->height = 800 + 250 * r3;
  } else if (r2 < 0.12f + 0.1f * high) {
    tree->kind = kPalm;
    tree->height = 600 + 250 * r3;
  } else if (r2 < 0.16f + 0.1f * high) {
    tree->kind = kFlowering;
    tree->height = 520 + 200 * r3;
  } else {
    const TreeKind canopy[4] = {kRound, kTall, kCanopy, kDark};
    tree->kind = canopy[int(r3 * 4) % 4];
    tree->height = 460 + 300 * LatticeRandom(int(seed), 15, 17);
  }
  return true;
}

std::vector<Tree> PlaceTrees() {
  std::vector<Tree> trees;
  const float spacing = 200;
  uint32_t seed = 900;
  for (float gy = kLandArea.y0; gy < kLandArea.y1; gy += spacing)
    for (float gx = kLandArea.x0; gx < kLandArea.x1; gx += spacing, ++seed) {
      const float x = gx + spacing * (LatticeRandom(int(seed), 1, 5) - 0.5f);
      const float y = gy + spacing * (LatticeRandom(int(seed), 2, 5) - 0.5f);
      const float z = TerrainHeight(x, y);
      if (z < 170 || TerrainNormal(x, y).z < 0.62f || KeptClear(x, y)) continue;
      // Thinner in clearings the noise leaves open.
      if (FractalNoise(x / 1500, y / 1500, 31, 3) < -0.35f) continue;
      Tree tree;
      if (!ChooseTree(x, y, z, seed, &tree)) continue;
      if (!SeenFromCamera({x, y, z + tree.height * 0.75f})) continue;
      trees.push_back(tree);
    }
  return trees;
}

// One tree's card: upright, turned to the camera's place, its picture from the atlas cell of the tree's
// kind under the light the sun gives it from there (mirrored when the sun is on the card's left).
void AddCard(MeshBuilder& mesh, const Tree& tree) {
  const Vec3 toCamera = Normalize({kCameraPosition.x - tree.foot.x, kCameraPosition.y - tree.foot.y, 0});
  const Vec3 right = Cross(toCamera * -1, {0, 0, 1});  // the viewer's right
  const Vec3 sun = SunDirection();
  const float degrees = std::atan2(Dot(sun, right), Dot(sun, toCamera)) * 180 / kPi;
  const int row = std::min(kAtlasRows - 1, int(std::fabs(degrees) / 60 + 0.5f));
  const bool mirrored = degrees < 0;

  const float h = tree.height, half = h / 2;
  const Vec3 foot = tree.foot + Vec3{0, 0, -0.08f * h};
  const Vec3 corners[4] = {foot - right * half + Vec3{0, 0, h}, foot + right * half + Vec3{0, 0, h},
                           foot + right * half, foot - right * half};
  const float inset = 0.5f / kAtlasWidth;
  float u0 = float(tree.kind) / kAtlasColumns + inset, u1 = float(tree.kind + 1) / kAtlasColumns - inset;
  if (mirrored) std::swap(u0, u1);
  const float v0 = float(row) / kAtlasRows + 0.5f / kAtlasHeight, v1 = float(row + 1) / kAtlasRows - 0.5f / kAtlasHeight;
  const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  // The shader lights a card by its normals: full sun at the crown's top, less towards its foot, where
  // the canopy shades it.
  const Vec3 aside = Normalize(Cross(sun, {0, 0, 1}));
  const Vec3 lower = Normalize(sun * 0.55f + aside * 0.835f);
  const uint16_t first = uint16_t(mesh.Vertices().size());
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    v.position = corners[i];
    v.normal = i < 2 ? sun : lower;
    v.tex[0] = uv[i];
    mesh.AddVertex(v);
  }
  mesh.AddTriangle(first, uint16_t(first + 1), uint16_t(first + 2));
  mesh.AddTriangle(first, uint16_t(first + 2), uint16_t(first + 3));
}

}  // namespace

std::vector<ShadowCaster> JungleShadowCasters() {
  std::vector<ShadowCaster> casters;
  for (const Tree& tree : PlaceTrees()) {
    const float crown = tree.kind == kShrub ? 0.25f : tree.kind == kEmergent ? 0.8f : 0.62f;
    const float radius = tree.kind == kShrub ? 0.4f : tree.kind == kPalm ? 0.35f : 0.38f;
    casters.push_back({tree.foot, tree.foot + Vec3{0, 0, tree.height * crown}, tree.height * radius});
  }
  return casters;
}

void AddJungle(SceneBuilder& scene) {
  // Three tints, so that neighbouring trees stand apart; no ambient part: the cards carry their shade.
  const struct {
    const char* name;
    Color diffuse;
  } tints[3] = {{"Jungle", {1, 1, 1, 1}}, {"Jungle_warm", {1.06f, 1.0f, 0.84f, 1}}, {"Jungle_cool", {0.86f, 0.95f, 0.9f, 1}}};
  for (const auto& tint : tints)
    scene.AddMaterial(tint.name)
        .SetDiffuse(tint.diffuse)
        .SetAmbient({0, 0, 0, 1})
        .SetTwoSided(true)
        .SetAlphaRef(120)
        .AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("JungleTrees.dds").SetSize(2048, 1024));
  MeshBuilder cards[3] = {MeshBuilder(Fvf::kPositionNormalTex1), MeshBuilder(Fvf::kPositionNormalTex1),
                          MeshBuilder(Fvf::kPositionNormalTex1)};
  for (const Tree& tree : PlaceTrees()) AddCard(cards[tree.tint], tree);
  GeomObjectBuilder& jungle = scene.AddGeomObject("Jungle01");
  for (int i = 0; i < 3; ++i) jungle.AddMesh(cards[i].SetMaterial(tints[i].name));
}

}  // namespace Island
