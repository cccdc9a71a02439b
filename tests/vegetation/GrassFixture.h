// The grass tests' fixture: the fake device behind the state cache, a ground plane "Grass_plane01" of
// 100 x 100 at height 2, a four-vertex tuft "Tuft" whose first vertex is its root at the origin, and a
// parameter record over them with an 8 x 8 height map in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Engine/BufferManager.h"
#include "Engine/DeviceStateCache.h"
#include "GrassDoubles.h"
#include "Vegetation/GrassGenerator.h"
#include "Vegetation/GrassParameters.h"
#include "Vegetation/GrassRenderer.h"
#include "VegetationTest.h"

namespace VegetationTest {

// A blade 2 wide and 4 high standing in the x-z plane, v = 1 at the root and 0 at the tip.
inline SA::MeshBuilder MakeBlade(uint32_t format = SA::Fvf::kPositionNormalTex1) {
  SA::MeshBuilder blade(format);
  const float corners[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 4}, {2, 0, 4}};
  for (int i = 0; i < 4; ++i) {
    SA::Vertex v;
    v.position = {corners[i][0], corners[i][1], corners[i][2]};
    v.normal = {0, -1, 0};
    v.tex[0] = {corners[i][0] / 2, corners[i][2] > 0 ? 0.0f : 1.0f};
    blade.AddVertex(v);
  }
  blade.AddTriangle(0, 2, 1).AddTriangle(1, 2, 3);
  return blade;
}

class GrassFixture : public ::testing::Test {
 public:
  void SetUp() override {
    cache = DeviceStateCache::Instance();
    cache->ResetToDefaults(&device);
    ground = MakePlane("Grass_plane01", 0, 0, 100, 100, 2, 4, 4);
    SA::GeomObjectBuilder tuftBuilder("Tuft");
    tuftBuilder.AddMesh(MakeBlade());
    tuft = MakeObject(tuftBuilder);
    // Columns 0..3 (x below 50): black above, 90 below; columns 4..7: 255 above (y over 50), 150 below.
    heightMap.reset(new FakeHeightMap(8, 8, [](int x, int y) -> uint32_t {
      const uint32_t red = x < 4 ? (y < 4 ? 0 : 90) : (y < 4 ? 255 : 150);
      return 0xFF000000u | (red << 16) | 0x00FF00u;
    }));
    parameters.m_pInstance = tuft.get();
    parameters.m_pSurface = ground.get();
    parameters.m_nHeightCells = 10;
    parameters.m_nWidthCells = 10;
    parameters.m_nGrassPerCell = 2;
    parameters.m_nHeightSubAreas = 2;
    parameters.m_nWidthSubAreas = 2;
    parameters.m_nMinHeight = 100;
    parameters.m_fTotalScale = 1.5f;
    parameters.m_fMaxScaleDelta = 0;
    parameters.m_strHeightMapName = "Map.tga";
    parameters.m_pHeightMap = heightMap.get();
    heightMap->AddRef();  // the record holds one reference
    srand(1);
  }
  void TearDown() override {
    parameters.ReleaseHeightMap();
    renderer.reset();
    ground.reset();
    tuft.reset();
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    EXPECT_EQ(cache->GetLevel(), 0) << "a test left a restore level open";
    cache->ResetToDefaults(nullptr);
  }

  GrassRenderer& Renderer() {
    if (!renderer) renderer.reset(new GrassRenderer(nullptr, device.m_Caps));
    return *renderer;
  }
  std::unique_ptr<GrassGenerator> Generate() {
    std::unique_ptr<GrassGenerator> generator(new GrassGenerator(&Renderer(), nullptr, device.m_Caps));
    if (!generator->Create(parameters)) generator.reset();
    return generator;
  }

  // The tuft mesh as loaded (its loader may reorder vertices and triangles): its index list, and where
  // the vertex at position p sits in its vertex list (-1: nowhere).
  std::vector<uint16_t> TuftIndices() const {
    const CManagedIndexBuffer& buffer = *tuft->m_Parts[0]->m_pIndexBuffer;
    const uint16_t* data = reinterpret_cast<const uint16_t*>(buffer.m_Data);
    return std::vector<uint16_t>(data, data + buffer.GetSize() / 2);
  }
  int TuftVertex(float x, float y, float z) const {
    const Mesh& mesh = *tuft->m_Parts[0];
    for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i) {
      float p[3];
      memcpy(p, mesh.m_pVertexBuffer->m_Data + i * mesh.GetStride(), 12);
      if (p[0] == x && p[1] == y && p[2] == z) return int(i);
    }
    return -1;
  }

  // What each baked copy says of its tuft: the root's patch position and the scale.
  struct Copy {
    float x, y, z, scale;
  };
  std::vector<Copy> Copies(const GrassGenerator& generator) const {
    std::vector<Copy> copies;
    const uint8_t* data = generator.GetVertexBuffer()->m_Data;
    const size_t stride = generator.GetOutputStride();
    const size_t perCopy = size_t(generator.GetVerticesPerInstance()) * stride;
    const size_t root = size_t(TuftVertex(0, 0, 0)) * stride;
    for (size_t at = 0; at + perCopy <= generator.GetTotalVertexBytes(); at += perCopy) {
      Copy c;
      memcpy(&c.x, data + at + root, 12);
      memcpy(&c.scale, data + at + root + 32, 4);
      copies.push_back(c);
    }
    return copies;
  }

  GrassDevice device;
  DeviceStateCache* cache = nullptr;
  std::unique_ptr<GeomObject> ground, tuft;
  std::unique_ptr<FakeHeightMap> heightMap;
  GrassParameters parameters;
  std::unique_ptr<GrassRenderer> renderer;
};

}  // namespace VegetationTest
