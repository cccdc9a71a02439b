// The tangent-frame builder on tiny meshes with known tangents, splits and mappings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/MeshMender.h"

namespace {

typedef MeshMender::Vertex V;

V Make(float x, float y, float s, float t) {
  V v;
  v.pos = D3DXVECTOR3(x, y, 0);
  v.normal = D3DXVECTOR3(0, 0, 1);
  v.s = s;
  v.t = t;
  return v;
}

void ExpectVector(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(MeshMender, ContinuousQuadKeepsItsVerticesAndGetsOneFrame) {
  std::vector<V> vertices = {Make(0, 0, 0, 0), Make(1, 0, 1, 0), Make(1, 1, 1, 1), Make(0, 1, 0, 1)};
  std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3}, mapping;
  MeshMender mender;
  ASSERT_TRUE(mender.Mend(vertices, indices, mapping));
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(mapping, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  for (const V& v : vertices) {
    ExpectVector(v.tangent, D3DXVECTOR3(1, 0, 0));
    ExpectVector(v.binormal, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(v.w, 1.0f);
  }
}

TEST(MeshMender, MirroredTextureSplitsTheSharedEdge) {
  // Two triangles share the edge A-B; the right one's texture runs along +x, the left one's along -x.
  std::vector<V> vertices = {Make(0, 0, 0, 0), Make(0, 1, 0, 1), Make(1, 0, 1, 0), Make(-1, 0, 1, 0)};
  std::vector<uint32_t> indices = {0, 2, 1, 0, 1, 3}, mapping;
  MeshMender mender;
  ASSERT_TRUE(mender.Mend(vertices, indices, mapping));
  ASSERT_EQ(vertices.size(), 6u);
  ASSERT_EQ(mapping.size(), 6u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mapping[i], i);
  // Each copy stems from A or B and sits at that vertex's position; the two triangles no longer share it.
  for (size_t i = 4; i < 6; ++i) {
    ASSERT_LT(mapping[i], 2u);
    EXPECT_EQ(vertices[i].pos, vertices[mapping[i]].pos);
  }
  EXPECT_NE(mapping[4], mapping[5]);
  for (int k = 0; k < 3; ++k)
    for (int j = 3; j < 6; ++j) EXPECT_NE(indices[size_t(k)], indices[size_t(j)]);
  // The right triangle's corners turn along +x, the left one's along -x; binormals agree.
  for (int k = 0; k < 3; ++k) ExpectVector(vertices[indices[size_t(k)]].tangent, D3DXVECTOR3(1, 0, 0));
  for (int k = 3; k < 6; ++k) ExpectVector(vertices[indices[size_t(k)]].tangent, D3DXVECTOR3(-1, 0, 0));
  for (const V& v : vertices) ExpectVector(v.binormal, D3DXVECTOR3(0, 1, 0));
}

TEST(MeshMender, SeparateVerticesShareAPositionOnlyWhenExactlyEqual) {
  struct Case {
    float nudge;
    size_t positions;
  };
  for (const Case& c : {Case{0, 4}, Case{std::nextafter(1.0f, 2.0f) - 1.0f, 5}}) {
    // Two triangles with their own corners; two corner pairs coincide.
    std::vector<V> vertices = {Make(0, 0, 0, 0), Make(1, 0, 1, 0),         Make(1, 1, 1, 1),
                               Make(0, 0, 0, 0), Make(1 + c.nudge, 1, 1, 1), Make(0, 1, 0, 1)};
    std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5}, mapping;
    MeshMender mender;
    ASSERT_TRUE(mender.Prepare(vertices, indices, mapping));
    EXPECT_EQ(mender.GetPositionTable().size(), c.positions) << c.nudge;
  }
}

TEST(MeshMender, NegativeZeroIsTheSamePosition) {
  std::vector<V> vertices = {Make(0, 0, 0, 0), Make(1, 0, 1, 0), Make(1, 1, 1, 1), Make(-0.0f, 0, 0, 0)};
  std::vector<uint32_t> indices = {0, 1, 2, 3, 2, 1}, mapping;
  MeshMender mender;
  ASSERT_TRUE(mender.Prepare(vertices, indices, mapping));
  EXPECT_EQ(mender.GetPositionTable().size(), 3u);
}

TEST(MeshMender, OrthogonalizeRepairsDegenerateFrames) {
  struct Case {
    D3DXVECTOR3 tangent, binormal, expectedTangent, expectedBinormal;
  };
  const Case cases[] = {
      // Parallel tangent and binormal: B = N x T.
      {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      // A slanted frame is made orthogonal to the normal and normalised.
      {{2, 0, 2}, {0, 3, 0}, {1, 0, 0}, {0, 1, 0}},
      // Only a binormal: T = B x N.
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      // Nothing usable: T = N x Y, B = N x T.
      {{0, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    std::vector<V> vertices(1, Make(0, 0, 0, 0));
    vertices[0].tangent = c.tangent;
    vertices[0].binormal = c.binormal;
    MeshMender().Orthogonalize(vertices);
    ExpectVector(vertices[0].tangent, c.expectedTangent);
    ExpectVector(vertices[0].binormal, c.expectedBinormal);
  }
}

TEST(MeshMender, RefusesIndexListsThatAreNotWholeTrianglesOfExistingVertices) {
  const std::vector<uint32_t> bad[] = {{0, 1}, {0, 1, 2, 0}, {0, 1, 7}};
  for (const auto& list : bad) {
    std::vector<V> vertices = {Make(0, 0, 0, 0), Make(1, 0, 1, 0), Make(1, 1, 1, 1)};
    std::vector<uint32_t> indices = list, mapping;
    EXPECT_FALSE(MeshMender().Mend(vertices, indices, mapping));
    EXPECT_EQ(vertices.size(), 3u);
    EXPECT_EQ(indices, list);
  }
}

}  // namespace
