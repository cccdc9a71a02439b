// The sway modifier on a mesh's processor copy: the bend of each vertex, the phases that leave the mesh
// alone, and a length of 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Camera.h"
#include "Vegetation/GrassModifier.h"
#include "VegetationTest.h"

using namespace VegetationTest;

namespace {

// Bends a one-triangle coral on the processor and checks where its vertices land. Each test sets
// the modifier's length and phase, calls Modify() and reads the result through Where(), which
// pairs the stored rest pose with the rewritten vertex buffer. Modify() has to run on the object
// before Where() can find anything, because the rest pose is copied during that call.
class GrassModifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SA::MeshBuilder mesh;
    const float positions[3][3] = {{1, 2, 0}, {0, 0, 10}, {3, -1, 5}};
    for (const auto& p : positions) {
      SA::Vertex v;
      v.position = {p[0], p[1], p[2]};
      v.normal = {0, 0, 1};
      v.tex[0] = {0.25f, 0.75f};
      mesh.AddVertex(v);
    }
    mesh.AddTriangle(0, 1, 2);
    SA::GeomObjectBuilder builder("under_Coral3_09");
    builder.AddMesh(mesh);
    coral = MakeObject(builder);
  }
  // The position of the mesh's vertex that started at `rest` (the loader may reorder vertices).
  D3DXVECTOR3 Where(const D3DXVECTOR3& rest) {
    Mesh& mesh = *coral->m_Parts[0];
    // The rest pose is held as raw bytes, so its size divided by the stride is the vertex count;
    // while it is empty the loop is skipped and the failure below is reported.
    for (size_t i = 0; i < modifier.m_RestPose.size() / mesh.GetStride(); ++i) {
      D3DXVECTOR3 r, now;
      memcpy(&r, modifier.m_RestPose.data() + i * mesh.GetStride(), 12);
      memcpy(&now, mesh.m_pVertexBuffer->m_Data + i * mesh.GetStride(), 12);
      if (r == rest) return now;
    }
    ADD_FAILURE() << "no vertex rests at " << rest.x << ", " << rest.y << ", " << rest.z;
    return D3DXVECTOR3(0, 0, 0);
  }

  std::unique_ptr<GeomObject> coral;
  GrassModifier modifier;
};

TEST_F(GrassModifierTest, EachVertexLeansByItsHeightAlongACircle) {
  EXPECT_EQ(modifier.GetName(), "GrassModifier");
  EXPECT_FLOAT_EQ(modifier.m_fLength, 100);
  EXPECT_FLOAT_EQ(modifier.m_fPhase, 3.1415927f);
  modifier.m_fLength = 10;
  modifier.m_fPhase = 0.7f;
  modifier.Modify(coral.get());
  for (const D3DXVECTOR3& rest : {D3DXVECTOR3(1, 2, 0), D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(3, -1, 5)}) {
    // For (0, 0, 10) the angle is 0.7 + 0.7 + 0 = 1.4 and the circle's radius z / 10 is 1, so the
    // vertex moves by about (0.17, 0.99).
    const float a = rest.z * 0.7f / 10 + 0.7f + (rest.x + rest.y) / 10;
    const D3DXVECTOR3 expected(rest.x + rest.z / 10 * cosf(a), rest.y + rest.z / 10 * sinf(a), rest.z);
    const D3DXVECTOR3 now = Where(rest);
    EXPECT_NEAR(now.x, expected.x, 1e-5f);
    EXPECT_NEAR(now.y, expected.y, 1e-5f);
    EXPECT_FLOAT_EQ(now.z, rest.z);
  }
  EXPECT_EQ(Where(D3DXVECTOR3(1, 2, 0)), D3DXVECTOR3(1, 2, 0)) << "a vertex at z 0 never moves";
  EXPECT_TRUE(coral->m_Parts[0]->m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC) << "rewritten every frame";
}

TEST_F(GrassModifierTest, APhaseNearZeroKeepsTheLastShapeAndNoLengthMeansRest) {
  modifier.m_fLength = 10;
  modifier.m_fPhase = 2;
  modifier.Modify(coral.get());
  const D3DXVECTOR3 swayed = Where(D3DXVECTOR3(0, 0, 10));
  modifier.m_fPhase = 0.00005f;
  modifier.Modify(coral.get());
  EXPECT_EQ(Where(D3DXVECTOR3(0, 0, 10)), swayed) << "the mesh stays as the previous frame made it";

  // The phase goes back to 1 first: with one near zero Modify() would keep the swayed shape, and
  // the length of 0 would not show.
  modifier.m_fPhase = 1;
  modifier.m_fLength = 0;
  modifier.Modify(coral.get());
  EXPECT_EQ(Where(D3DXVECTOR3(0, 0, 10)), D3DXVECTOR3(0, 0, 10)) << "no length: the coral stands at rest";
  EXPECT_EQ(Where(D3DXVECTOR3(3, -1, 5)), D3DXVECTOR3(3, -1, 5));
}

TEST_F(GrassModifierTest, OnlyGeometryIsSwayed) {
  Camera camera("Camera");
  modifier.Modify(&camera);
  modifier.Modify(nullptr);
  EXPECT_FALSE(modifier.m_bRestPoseCopied);
  // An object without meshes has no vertices to copy, so the flag stays false here too.
  std::unique_ptr<GeomObject> empty = MakeObject(SA::GeomObjectBuilder("Empty"));
  modifier.Modify(empty.get());
  EXPECT_FALSE(modifier.m_bRestPoseCopied);
}

}  // namespace
