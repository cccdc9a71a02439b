// The wave grid: grid coordinates and cell length from a lattice mesh, depth values, the wave fade
// between the stab radii, repetition of the height field, texture coordinates, froth, normals and
// tangents of known surfaces, the vertex layout and the draw call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/MathUtils.h"
#include "Engine/Mesh.h"
#include "Water/FFTWater.h"
#include "WaterFakeDevice.h"
#include "WaterLattice.h"

namespace {

namespace SA = SceneAuthoring;

class FFTWaterTest : public ::testing::Test {
 protected:
  void SetUp() override { DeviceStateCache::Instance()->ResetToDefaults(&device); }
  void TearDown() override {
    water.reset();
    object.reset();
    CIndexBufferManager::DeleteInstance();
    CVertexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->ResetToDefaults(nullptr);
  }

  // A lattice of spacing d from cell (a0, b0) to (a1, b1) at height z, with its triangles wound as the
  // scene's water is (counter-clockwise from above: normals down), plus loose vertices that belong to no
  // triangle.
  Mesh* Lattice(float d, int a0, int b0, int a1, int b1, float z = 0, const std::vector<SceneAuthoring::Vec3>& loose = {}) {
    object = MakeWaterLattice(d, a0, b0, a1, b1, z, loose);
    return object->m_Parts[0].get();
  }

  // A geometry over the mesh with a flat (missing) spectrum of grid size n.
  CFFTWater& Water(Mesh* mesh, int n = 8) {
    water.reset(new CFFTWater(DeviceStateCache::Instance(), n));
    water->CreateFromMesh(mesh);
    const float wind[2] = {0, 0};
    water->CreateHeightField(0, 100, wind, "NoSuchSpectrum.dat", false);
    return *water;
  }

  // The vertex whose grid coordinate is (a, b).
  const FFTWaterVertex& At(int a, int b) const {
    for (size_t v = 0; v < water->m_GridCorrespond.size(); ++v)
      if (water->m_GridCorrespond[v] == std::make_pair(a, b)) return water->m_Vertices[v];
    ADD_FAILURE() << "no vertex at " << a << " " << b;
    return water->m_Vertices[0];
  }

  // Sets every sample of the height field by its grid position and moves the vertices.
  void ShapeSurface(const std::function<CFFTWater::CHeightField::Sample(int, int)>& shape) {
    const int n = water->m_nGridSize;
    for (int p = 0; p < n; ++p)
      for (int q = 0; q < n; ++q) water->m_pHeightField->m_Samples[size_t(p * n + q)] = shape(p, q);
    water->UpdateFroth();
    water->UpdateVertices();
  }

  WaterFakeDevice device;
  std::unique_ptr<GeomObject> object;
  std::unique_ptr<CFFTWater> water;
};

TEST_F(FFTWaterTest, ALatticeGivesItsSpacingAsCellLengthAndItsIndicesAsGridCoordinates) {
  const float d = 20;
  CFFTWater& w = Water(Lattice(d, -3, -2, 4, 3, 0, {{-0.5f * d, 2.5f * d, 0}}));
  EXPECT_FLOAT_EQ(w.m_fCellLength, d);
  EXPECT_EQ(w.m_nVertexCount, 8 * 6 + 1);
  EXPECT_EQ(w.m_nIndexCount, 3 * 2 * 7 * 5);
  for (int a = -3; a <= 4; ++a)
    for (int b = -2; b <= 3; ++b) EXPECT_EQ(At(a, b).m_Position.x, float(a) * d) << a << " " << b;
  // Truncation toward zero: x = -0.5 c lies in column 0.
  EXPECT_EQ(w.m_GridCorrespond.back(), std::make_pair(0, 2));
}

TEST_F(FFTWaterTest, DepthValuesComeFromTheMeshAndNeverChange) {
  Mesh* deep = Lattice(10, 0, 0, 2, 2, -250);
  CFFTWater& w = Water(deep);
  for (const FFTWaterVertex& v : w.m_Vertices) EXPECT_FLOAT_EQ(v.m_fDepth, 2.5f);
  w.m_fHeightScale = 3;
  ShapeSurface([](int p, int q) { return CFFTWater::CHeightField::Sample{0.01f, 0, float(p + q)}; });
  for (const FFTWaterVertex& v : w.m_Vertices) EXPECT_FLOAT_EQ(v.m_fDepth, 2.5f);
  CFFTWater& above = Water(Lattice(10, 0, 0, 2, 2, 3));
  for (const FFTWaterVertex& v : above.m_Vertices) EXPECT_EQ(v.m_fDepth, 0.0f);
}

TEST_F(FFTWaterTest, WavesFadeBetweenTheStabRadiiAndLieFlatBeyond) {
  struct Case {
    float r1, r2;
    int a;
    float weight;
  };
  const Case cases[] = {
      {2, 6, 1, 1}, {2, 6, 2, 1}, {2, 6, 4, 0.5f}, {2, 6, 6, 0}, {2, 6, 7, 0},
      {5, 5, 4, 1}, {5, 5, 6, 0}, {6, 3, 5, 1},    {6, 3, 7, 0},  {3.4028235e38f, 3.4028235e38f, 7, 1},
  };
  CFFTWater& w = Water(Lattice(10, 0, 0, 8, 1), 16);
  for (const Case& c : cases) {
    w.m_fStabRadiusMin = c.r1;
    w.m_fStabRadiusMax = c.r2;
    EXPECT_FLOAT_EQ(w.WaveWeight(c.a, 0), c.weight) << c.r1 << " " << c.r2 << " " << c.a;
    w.m_fHeightScale = 2;
    ShapeSurface([](int, int) { return CFFTWater::CHeightField::Sample{0.125f, 0.25f, 3}; });
    const FFTWaterVertex& v = At(c.a, 0);
    EXPECT_FLOAT_EQ(v.m_Position.z, c.weight * 6) << c.a;
    EXPECT_FLOAT_EQ(v.m_Position.x, 160 * (float(c.a) / 16 + c.weight * 0.125f)) << c.a;
    if (c.weight == 0) {
      EXPECT_EQ(v.m_Position.x, 10 * float(c.a));
      EXPECT_EQ(v.m_Position.y, 0.0f);
      EXPECT_EQ(v.m_fFroth, 0.0f);
    }
  }
}

TEST_F(FFTWaterTest, TheHeightFieldRepeatsEveryGridSize) {
  const int n = 4;
  Water(Lattice(10, -5, 0, 9, 1), n);
  ShapeSurface([](int p, int q) { return CFFTWater::CHeightField::Sample{0, 0, float(10 * p + q)}; });
  for (int a = -5; a + n <= 9; ++a) EXPECT_EQ(At(a, 0).m_Position.z, At(a + n, 0).m_Position.z) << a;
  EXPECT_EQ(At(-1, 0).m_Position.z, 30.0f);  // -1 wraps to row n - 1
}

TEST_F(FFTWaterTest, TextureCoordinatesSpanTheGridExtent) {
  Water(Lattice(10, -2, 3, 6, 7)).Update();
  EXPECT_EQ(At(-2, 3).m_fU, 0.0f);
  EXPECT_EQ(At(6, 3).m_fU, 1.0f);
  EXPECT_EQ(At(2, 3).m_fU, 0.5f);
  EXPECT_EQ(At(0, 3).m_fV, 0.0f);
  EXPECT_EQ(At(0, 7).m_fV, 1.0f);
}

TEST_F(FFTWaterTest, FrothIsZeroOnAFlatSurfaceAndSaturatesOnASharpPeak) {
  const int n = 32;
  CFFTWater& w = Water(Lattice(10, 0, 0, 31, 31), n);
  w.Update();
  for (float f : w.m_Froth) EXPECT_EQ(f, 0.0f);
  w.m_fHeightScale = 0.53f;
  ShapeSurface([](int p, int q) { return CFFTWater::CHeightField::Sample{0, 0, p == 12 && q == 20 ? 500.0f : 0.0f}; });
  EXPECT_EQ(w.FrothAt(12, 20), 1.0f);
  EXPECT_EQ(At(12, 20).m_fFroth, 1.0f);
  EXPECT_EQ(w.FrothAt(12, 21), 0.0f);  // its neighbours lie below their own mean
}

TEST_F(FFTWaterTest, NormalsAndTangentsOfAnInclinedPlane) {
  const int n = 16;
  const float d = 10;
  CFFTWater& w = Water(Lattice(d, 0, 0, 15, 15), n);
  w.m_fHeightScale = 1;
  // Height rises by 5 a cell along a: the plane z = x / 2.
  ShapeSurface([](int p, int) { return CFFTWater::CHeightField::Sample{0, 0, 5.0f * float(p)}; });
  // The scene's winding gives the normal below the plane, the passes' normal negated.
  D3DXVECTOR3 down(0.5f, 0, -1), alongA(1, 0, 0.5f), alongB(0, 1, 0);
  D3DXVec3Normalize(&down, &down);
  D3DXVec3Normalize(&alongA, &alongA);
  for (int a = 1; a < 14; ++a) {
    for (int b = 1; b < 14; ++b) {
      const FFTWaterVertex& v = At(a, b);
      EXPECT_NEAR(v.m_Normal.x, down.x, 1e-5) << a << " " << b;
      EXPECT_NEAR(v.m_Normal.z, down.z, 1e-5) << a << " " << b;
      EXPECT_NEAR(v.m_TangentA.x, alongA.x, 1e-5);
      EXPECT_NEAR(v.m_TangentA.z, alongA.z, 1e-5);
      EXPECT_NEAR(v.m_TangentB.y, 1.0f, 1e-6);
    }
  }
  // A flat lattice wound as the scene's water (counter-clockwise from above) gets normals pointing down;
  // a loose vertex keeps a zero normal.
  CFFTWater& flat = Water(Lattice(d, 0, 0, 3, 3, 0, {{100, 100, 0}}));
  flat.Update();
  EXPECT_FLOAT_EQ(At(1, 1).m_Normal.z, -1.0f);
  EXPECT_EQ(flat.m_Vertices.back().m_Normal, D3DXVECTOR3(0, 0, 0));
}

TEST_F(FFTWaterTest, TheVertexLayoutIsTheFormatsOwn) {
  FvfLayout fvf;
  GetFvfLayout(&fvf, CFFTWater::kVertexFormat);
  EXPECT_EQ(fvf.hasNormal, 1);
  EXPECT_EQ(fvf.normalOffset, offsetof(FFTWaterVertex, m_Normal));
  EXPECT_EQ(fvf.texCoordCount, 3);
  EXPECT_EQ(fvf.texCoordOffset, offsetof(FFTWaterVertex, m_fU));
  const MeshVertexLayout layout = GetMeshVertexLayout(CFFTWater::kVertexFormat);
  EXPECT_EQ(layout.m_nStride, sizeof(FFTWaterVertex));
  EXPECT_EQ(layout.m_nTexCoords[0], int(offsetof(FFTWaterVertex, m_fU)));
  EXPECT_EQ(layout.m_nTexCoords[1], int(offsetof(FFTWaterVertex, m_TangentA)));
  EXPECT_EQ(layout.m_nTexCoords[2], int(offsetof(FFTWaterVertex, m_TangentB)));
  EXPECT_EQ(D3DXGetFVFVertexSize(CFFTWater::kVertexFormat), 64u);
}

TEST_F(FFTWaterTest, DrawSetsThePooledBuffersAndDrawsEveryTriangle) {
  // Another buffer of the same pools first, so the grid's buffers sit at an offset.
  ManagedVertexBufferPtr otherVertices = CreateVertexBuffer(640, CFFTWater::kVertexFormat,
                                                            D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "other");
  ManagedIndexBufferPtr otherIndices = CreateIndexBuffer(12, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, false, "other");
  CFFTWater& w = Water(Lattice(10, 0, 0, 3, 2));
  EXPECT_EQ(w.m_pVertexBuffer->m_nUsage, DWORD(0x208));
  EXPECT_EQ(w.m_pVertexBuffer->m_Name, "FFTWater");
  EXPECT_EQ(w.m_pIndexBuffer->m_nUsage, DWORD(8));
  device.ClearCalls();
  w.Update();
  w.Draw(true);
  const std::vector<std::string> calls = device.CallsStarting({"SetStreamSource", "SetIndices", "DrawIndexed"});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "SetStreamSource 0 buffer " + std::to_string(w.m_pVertexBuffer->m_nOffset) + " 64");
  EXPECT_EQ(calls[1], "SetIndices buffer");
  EXPECT_EQ(calls[2], "DrawIndexedPrimitive 4 0 0 12 " + std::to_string(w.m_pIndexBuffer->m_nOffset / 2) + " 12");
  // What the draw reads is the update's vertex array.
  const auto* uploaded = static_cast<const FFTWaterVertex*>(w.m_pVertexBuffer->GetData(false));
  EXPECT_EQ(memcmp(uploaded, w.m_Vertices.data(), w.m_Vertices.size() * 64), 0);

  CFFTWater empty(DeviceStateCache::Instance(), 8);
  device.ClearCalls();
  empty.Draw(false);
  EXPECT_EQ(device.CountCalls("DrawIndexed"), 0);
}

}  // namespace
