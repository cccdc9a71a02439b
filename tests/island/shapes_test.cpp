// The scene authoring library's shapes face the way they should and the island's layout keeps its
// things where they belong (palms on land, bungalows over the water, the camera over the lagoon).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../tools/scene/recipes/IslandLayout.h"
#include "SceneAuthoring/Noise.h"
#include "SceneAuthoring/Shapes.h"

using namespace SceneAuthoring;

namespace {

// The outward face normal of triangle t (front faces wind clockwise seen from outside).
Vec3 FaceNormal(const MeshBuilder& mesh, size_t t) {
  const auto& v = mesh.Vertices();
  const auto& i = mesh.Indices();
  const Vec3 &a = v[i[3 * t]].position, &b = v[i[3 * t + 1]].position, &c = v[i[3 * t + 2]].position;
  // The edge to c comes first because of the clockwise winding. With a at the origin, b at (0,1,0)
  // and c at (1,0,0), the triangle runs clockwise seen from above and the result is (0,0,1). The
  // length is twice the triangle's area, so it is not a unit vector.
  return Cross(c - a, b - a);
}

Vec3 Centroid(const MeshBuilder& mesh, size_t t) {
  const auto& v = mesh.Vertices();
  const auto& i = mesh.Indices();
  return (v[i[3 * t]].position + v[i[3 * t + 1]].position + v[i[3 * t + 2]].position) * (1.0f / 3);
}

// The test compares each face with the direction from the inside point, so a new shape needs a
// point from which every face is seen from behind. A strongly bent tube may have none.
struct ClosedShape {
  const char* name;
  std::function<MeshBuilder()> make;
  Vec3 inside;  // a point inside the shape
};

class ClosedShapes : public ::testing::TestWithParam<ClosedShape> {};

TEST_P(ClosedShapes, FacesAndNormalsPointOutwards) {
  const MeshBuilder mesh = GetParam().make();
  // An empty mesh would pass both loops without checking anything.
  ASSERT_FALSE(mesh.Indices().empty());
  int wrong = 0;
  for (size_t t = 0; t < mesh.Indices().size() / 3; ++t) {
    const Vec3 n = FaceNormal(mesh, t);
    // The normal's squared length is compared, so this skips triangles whose doubled area is below
    // 0.001; their direction would be mostly rounding error.
    if (Dot(n, n) < 1e-6f) continue;  // the degenerate triangles at a pole
    if (Dot(n, Centroid(mesh, t) - GetParam().inside) <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  for (const Vertex& v : mesh.Vertices())
    EXPECT_GT(Dot(v.normal, v.position - GetParam().inside), 0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedShapes,
    ::testing::Values(
        ClosedShape{"blob", [] { return Blob({1, 2, 3}, {2, 1, 1.5f}, 6, 9, nullptr); }, {1, 2, 3}},
        ClosedShape{"lumpy blob",
                    [] { return Blob({0, 0, 0}, {5, 5, 5}, 8, 12, [](const Vec3& d) { return 0.2f * d.x * d.y; }); },
                    {0, 0, 0}},
        ClosedShape{"cone", [] { return Tube({{0, 0, 0}, {0, 0, 2}, {0, 0, 4}}, {2, 1, 0}, 7); }, {0, 0, 1}},
        ClosedShape{"bent tube", [] { return Tube({{0, 0, 0}, {1, 0, 3}, {3, 0, 5}, {3.1f, 0, 5}}, {1, 1, 1, 0}, 8); },
                    {0.5f, 0, 1.5f}}),
    [](const ::testing::TestParamInfo<ClosedShape>& info) {
      // Googletest allows only letters, digits and underscores in a parameter's name, so "lumpy
      // blob" becomes "lumpy_blob".
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST(HeightField, FacesUpInTilesWithItsHoleLeftOut) {
  HeightFieldSpec spec;
  spec.x0 = -10, spec.y0 = -10, spec.x1 = 10, spec.y1 = 10;
  // Twenty cells over 20 units make each cell one unit wide, so the hole's edges at -3 and 3 fall
  // on cell borders.
  spec.columns = spec.rows = 20;
  spec.tileCells = 8;
  spec.detailSize = 4;
  spec.height = [](float x, float y) { return 0.1f * x * y; };
  // An area is dropped only when it lies wholly within the square from -3 to 3, which takes out 6
  // x 6 cells.
  spec.keepArea = [](float x0, float y0, float x1, float y1) { return !(x0 >= -3 && x1 <= 3 && y0 >= -3 && y1 <= 3); };
  const std::vector<MeshBuilder> tiles = BuildHeightField(spec);
  EXPECT_EQ(tiles.size(), 9u);  // 20 cells cut every 8: 3 x 3 tiles
  size_t triangles = 0;
  for (const MeshBuilder& tile : tiles) {
    triangles += tile.Indices().size() / 3;
    for (size_t t = 0; t < tile.Indices().size() / 3; ++t) {
      EXPECT_GT(FaceNormal(tile, t).z, 0);
      const Vec3 c = Centroid(tile, t);
      EXPECT_FALSE(std::fabs(c.x) < 3 && std::fabs(c.y) < 3) << "a cell of the hole at " << c.x << ", " << c.y;
    }
    for (const Vertex& v : tile.Vertices()) {
      EXPECT_NEAR(v.position.z, 0.1f * v.position.x * v.position.y, 1e-4f);
      // The first texture coordinates span the field once, with the second one running against y:
      // 0 at y = 10 and 1 at y = -10. The second set repeats every detailSize units, so x = 10
      // gives 2.5.
      EXPECT_NEAR(v.tex[0].x, (v.position.x + 10) / 20, 1e-5f);
      EXPECT_NEAR(v.tex[0].y, (10 - v.position.y) / 20, 1e-5f);
      EXPECT_NEAR(v.tex[1].x, v.position.x / 4, 1e-5f);
      EXPECT_GT(v.normal.z, 0);
    }
  }
  // Of the 400 cells 36 fall in the hole, and each of the remaining 364 makes two triangles, 728
  // in all.
  EXPECT_EQ(triangles, size_t(2 * (400 - 36)));
}

TEST(StitchRings, ReversedFacesTheOtherWay) {
  for (bool reversed : {false, true}) {
    MeshBuilder mesh(Fvf::kPositionNormalTex1);
    // Two flat rings of radius 1 and 2 have a point at every quarter turn. The fifth point repeats
    // the first one's position, so four segments close the ring.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j <= 4; ++j) {
        Vertex v;
        const float a = 1.5707964f * float(j);
        v.position = {(1.0f + float(i)) * std::cos(a), (1.0f + float(i)) * std::sin(a), 0};
        mesh.AddVertex(v);
      }
    StitchRings(mesh, 2, 4, reversed);
    // Four segments of two triangles with three indices each make 24.
    ASSERT_EQ(mesh.Indices().size(), 24u);
    for (size_t t = 0; t < 8; ++t) EXPECT_EQ(FaceNormal(mesh, t).z > 0, !reversed);
  }
}

TEST(Noise, RepeatableAndBounded) {
  for (int i = 0; i < 200; ++i) {
    // x runs from -20 to above 53, so lattice cells on both sides of zero are covered.
    const float x = 0.37f * float(i) - 20, y = 0.11f * float(i * i % 97);
    const float n = FractalNoise(x, y, 7, 4);
    EXPECT_EQ(n, FractalNoise(x, y, 7, 4));
    EXPECT_GE(n, -1.0f);
    EXPECT_LE(n, 1.0f);
    // On a lattice point the noise is that point's own random number, stretched from 0..1 to
    // -1..1: 0.25 would give -0.5. The coordinates are rounded down and not towards zero, which
    // matters for negative x.
    EXPECT_EQ(ValueNoise(std::floor(x), std::floor(y), 3), LatticeRandom(int(std::floor(x)), int(std::floor(y)), 3) * 2 - 1);
  }
  EXPECT_EQ(SmoothStep(1, 2, 0.5f), 0.0f);
  EXPECT_EQ(SmoothStep(1, 2, 1.5f), 0.5f);
  EXPECT_EQ(SmoothStep(2, 1, 0.5f), 1.0f);  // reversed edges fall
}

TEST(IslandLayout, ThingsStandWhereTheyBelong) {
  // Heights are measured from the water's surface at 0, with 100 units to the metre, so the ground
  // here lies more than a metre under water.
  EXPECT_LT(Island::TerrainHeight(Island::kCameraPosition.x, Island::kCameraPosition.y), -100)
      << "the camera stands over the lagoon";
  EXPECT_GT(Island::kCameraPosition.z, 0);
  for (const Island::PalmSite& palm : Island::PalmSites()) {
    const Vec3 base = Island::PalmBase(palm);
    EXPECT_GT(base.z, 10) << palm.trunk << " stands in the water";
    EXPECT_GT(Island::PalmTrunkModelLength(palm), 50) << palm.trunk;
  }
  for (const Island::GrovePalm& palm : Island::GrovePalms())
    EXPECT_GT(Island::ShorePoint(palm.heading, palm.inland).z, 10) << "a grove palm at " << palm.heading;
  for (const Island::HutSite& hut : Island::HutSites()) {
    const float ground = Island::TerrainHeight(hut.floor.x, hut.floor.y);
    EXPECT_LT(ground, -20) << hut.name << " does not stand over the water";
    EXPECT_GT(ground, -250) << hut.name << "'s stilts do not reach the ground";
  }
  EXPECT_LT(Island::TerrainHeight(Island::PondCentre().x, Island::PondCentre().y), -100);
  EXPECT_GT(Island::WaterfallTop().z - Island::WaterfallFoot().z, 800) << "the waterfall falls from its cliff";
  const Vec3 sun = Island::SunDirection();
  EXPECT_NEAR(Dot(sun, sun), 1, 1e-5f);
  // For a unit vector z is the sine of the elevation, so these bounds put the sun between about 9
  // and 30 degrees above the horizon.
  EXPECT_GT(sun.z, 0.15f);
  EXPECT_LT(sun.z, 0.5f) << "the sun stands low";
}

// The camera's resting view: east along +x, raised a degree, 0.92 rad high at 16:9 (as IslandRig.cpp
// makes "Camera01"). Whether a point lies inside it, with a margin of `margin` of the half-angles.
bool InRestingView(const Vec3& point, float margin = 0.95f) {
  const Vec3 d = point - Island::kCameraPosition;
  // A point behind the camera has to go first: dividing by a negative d.x would mirror it into the
  // view.
  if (d.x <= 0) return false;
  // The tangent takes half of the 0.92 rad, giving about 0.495 for the height and 0.881 for the
  // width.
  const float halfHeight = std::tan(0.46f), halfWidth = halfHeight * 16 / 9;
  // Tilting the view is approximated by subtracting the slope of one degree, about 0.017. For an
  // offset of (1000, 800, 100) the slopes are 0.8 sideways and 0.083 upwards, both within the
  // margin.
  const float up = d.z / d.x - 0.017f;
  return std::fabs(d.y / d.x) < halfWidth * margin && std::fabs(up) < halfHeight * margin;
}

TEST(IslandLayout, TheRestingViewHoldsTheBirdsAreaAndANearPalm) {
  // The flock's area: the tuning's "Boids.AreaPosition" with half its "Boids.AreaDimension" (500) around.
  const float half = 250;
  // The three bits of the number choose the signs of x, y and z: corner 5 is +250, -250, +250.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p = Island::kBirdArea + Vec3{corner & 1 ? half : -half, corner & 2 ? half : -half, corner & 4 ? half : -half};
    EXPECT_TRUE(InRestingView(p)) << "the birds' area corner " << corner << " is out of the resting view";
  }
  EXPECT_GT(Island::kBirdArea.z, Island::kCameraPosition.z) << "the birds fly above the horizon";
  // A bending palm near the camera, at a side of the view, with its crown in the picture.
  int near = 0;
  for (const Island::PalmSite& palm : Island::PalmSites()) {
    const Vec3 base = Island::PalmBase(palm);
    const Vec3 d = base - Island::kCameraPosition;
    // Only islet palms within 1500 units count, measured along the ground so that the camera's
    // height plays no part.
    if (std::sqrt(d.x * d.x + d.y * d.y) > 1500 || !palm.onIslet) continue;
    ++near;
    EXPECT_GT(base.z, 10) << palm.trunk << " stands in the water";
  }
  EXPECT_GE(near, 1) << "no bending palm within 15 m of the camera";
  // The lawn's middle lies 15 to 25 m in front of the camera, on dry sand, all of it above the water.
  const Island::Area& a = Island::kMeadowArea;
  // The zero height is a filler: the distance uses x and y only, and the view check below puts the
  // point at the terrain's own height.
  const Vec3 middle = {(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2, 0};
  const Vec3 d = middle - Island::kCameraPosition;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y);
  EXPECT_GT(distance, 1500);
  EXPECT_LT(distance, 2500);
  EXPECT_TRUE(InRestingView({middle.x, middle.y, Island::TerrainHeight(middle.x, middle.y)}));
  // The lawn is sampled in steps of an eighth of each side, since a dry middle says nothing about
  // its edges.
  for (float x = a.x0; x <= a.x1; x += (a.x1 - a.x0) / 8)
    for (float y = a.y0; y <= a.y1; y += (a.y1 - a.y0) / 8)
      EXPECT_GT(Island::TerrainHeight(x, y), 5) << "the lawn reaches into the water at " << x << ", " << y;
}

}  // namespace
