// The wind on Wine's real device: a tuft drawn by "Grass.vsh" from above, found where the wind formula
// puts it at two moments, for its tip, its root and half way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../materials/TestDevice.h"
#include "Engine/BufferManager.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Timer.h"
#include "GrassDoubles.h"
#include "Vegetation/GrassGenerator.h"
#include "Vegetation/GrassRenderer.h"
#include "VegetationTest.h"

using namespace VegetationTest;

namespace {

constexpr int kSize = 64;
constexpr uint32_t kBackground = 0x0000FF;

// The bend of a vertex at patch position (x, y) with texture v and tuft scale s at time t, along x: the
// four travelling waves, their phases mapped to about -pi..pi and their sines by the program's series.
float WindBendX(const GrassWave& w, float x, float y, float v, float s, float t) {
  const float* dx = &w.m_DirectionX.x;
  const float* dy = &w.m_DirectionY.x;
  const float* speed = &w.m_Speed.x;
  const float* distort = &w.m_DistortX.x;
  float bend = 0;
  for (int i = 0; i < 4; ++i) {
    float a = dx[i] * x + dy[i] * y + t * speed[i];
    a -= floorf(a);
    a = (a * 1.07f - 0.5f) * 6.2831855f;
    const float a2 = a * a;
    const float sine = a + a * a2 * (-0.16161616f + a2 * (0.0083333002f + a2 * (-0.00019841f + a2 * 0.0000027557310f)));
    bend += sine * distort[i];
  }
  return bend * (1 - v) * (1 - v) * s;
}

class GrassWindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(device_.Get(), nullptr);
    // The fixed-step clock, so that the program's time is known; the patch's clock is made after this.
    g_TimerMode = 1;
    GetGlobalTimer()->SetSpeed(0.25f);
    GetGlobalTimer()->SetTime(0);
    DeviceStateCache::Instance()->ResetToDefaults(device_.Get());
    ground_ = MakePlane("Grass_plane01", 0, 0, 20, 20, 0);
    map_.reset(new FakeHeightMap(2, 2, [](int, int) { return 0xFFFFFFFFu; }));
  }
  // One tuft: a level square of 2 x 2 at height 2, centred on its place, all of it at texture v. Seen
  // from above its middle is where the bend puts the tuft, whichever way the patch turned it.
  void Plant(float v) {
    SA::MeshBuilder square;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : corners) {
      SA::Vertex vertex;
      vertex.position = {c[0], c[1], 2};
      vertex.normal = {0, 0, 1};
      vertex.tex[0] = {0, v};
      square.AddVertex(vertex);
    }
    square.AddTriangle(0, 2, 1).AddTriangle(1, 2, 3);
    SA::GeomObjectBuilder tuftBuilder("Tuft");
    tuftBuilder.AddMesh(square);
    grass_.reset();
    tuft_ = MakeObject(tuftBuilder);

    GrassParameters p;
    p.m_pInstance = tuft_.get();
    p.m_pSurface = ground_.get();
    p.m_nHeightCells = p.m_nWidthCells = p.m_nGrassPerCell = 1;
    p.m_nHeightSubAreas = p.m_nWidthSubAreas = 1;
    p.m_fTotalScale = 1;
    p.m_pHeightMap = map_.get();
    map_->AddRef();
    D3DCAPS9 caps;
    device_.Get()->GetDeviceCaps(&caps);
    renderer_.reset(new GrassRenderer(nullptr, caps));
    grass_.reset(new GrassGenerator(renderer_.get(), nullptr, caps));
    srand(3);
    ASSERT_TRUE(grass_->Create(p));
    ASSERT_NE(renderer_->GetGrassProgram(), nullptr);
    GrassWave& w = grass_->m_Wave;
    w.m_DistortX = D3DXVECTOR4(1, 1, 1, 1);
    w.m_DirectionX = D3DXVECTOR4(0.05f, 0.02f, 0.1f, 0.03f);
    w.m_DirectionY = D3DXVECTOR4(0.01f, 0.04f, 0.02f, 0.07f);
    w.m_Speed = D3DXVECTOR4(0.3f, 0.2f, 0.35f, 0.25f);
    w.m_LightingScaleBias = D3DXVECTOR4(0, 1, 0, 1);
    // The tuft's four (unbent) corners.
    for (int i = 0; i < 4; ++i) memcpy(&corners_[i], grass_->GetVertexBuffer()->m_Data + i * 36, 12);

    // Straight down on the 20 x 20 patch, with room around it for the bend.
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(10, 10, 50), at(10, 10, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, 30, 30, 1, 100);
    DeviceStateCache::Instance()->SetTransform(D3DTS_VIEW, view);
    DeviceStateCache::Instance()->SetTransform(D3DTS_PROJECTION, projection);
    viewProjection_ = view * projection;
  }
  void TearDown() override {
    grass_.reset();
    renderer_.reset();
    ground_.reset();
    tuft_.reset();
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->NotifyDeviceLost();
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    GetGlobalTimer()->SetSpeed(0.01f);
    g_TimerMode = 0;
  }

  // The picture's (column, row) of a patch point.
  std::pair<float, float> Pixel(float x, float y) const {
    D3DXVECTOR3 p(x, y, 0), out;
    D3DXVec3TransformCoord(&out, &p, &viewProjection_);
    // Direct3D 9 puts pixel centres on whole coordinates: half a pixel on from the pixels' middles here.
    return std::make_pair((out.x + 1) / 2 * kSize + 0.5f, (1 - out.y) / 2 * kSize + 0.5f);
  }
  // The middle (column, row) of the drawn tuft's pixels, from the picture read back whole; (-1, -1) when
  // nothing was drawn.
  std::pair<float, float> DrawnMiddle() {
    IDirect3DDevice9* d = device_.Get();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | kBackground, 1, 0);
    d->BeginScene();
    grass_->Render();
    d->EndScene();
    float columns = 0, rows = 0;
    int count = 0;
    const std::vector<uint32_t> pixels = ReadBackBuffer(d, kSize, kSize);
    for (size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] != kBackground) {
        columns += float(i % kSize) + 0.5f;
        rows += float(i / kSize) + 0.5f;
        ++count;
      }
    return count ? std::make_pair(columns / float(count), rows / float(count)) : std::make_pair(-1.0f, -1.0f);
  }

  TestDevice device_{kSize, kSize};
  std::unique_ptr<GeomObject> ground_, tuft_;
  std::unique_ptr<FakeHeightMap> map_;
  std::unique_ptr<GrassRenderer> renderer_;
  std::unique_ptr<GrassGenerator> grass_;
  D3DXVECTOR3 corners_[4];
  D3DXMATRIX viewProjection_;
};

TEST_F(GrassWindTest, TheTuftBendsByTheWaveAndMostAtItsTip) {
  for (float v : {0.0f, 0.5f, 1.0f}) {
    GetGlobalTimer()->SetTime(0);
    Plant(v);
    float previous = 0;
    for (int moment = 0; moment < 3; ++moment) {
      for (int i = 0; i < 6 * moment; ++i) GetGlobalTimer()->Update();  // 0 s, 1.5 s, then 4.5 s
      const std::pair<float, float> drawn = DrawnMiddle();
      ASSERT_GE(drawn.first, 0) << "v " << v << ": the tuft is drawn";
      // Each corner bends by the wave at its own place; the square's middle is about their mean.
      float bend = 0, x = 0, y = 0;
      for (const D3DXVECTOR3& c : corners_) {
        bend += WindBendX(grass_->m_Wave, c.x, c.y, v, 1, grass_->GetTime()) / 4;
        x += c.x / 4;
        y += c.y / 4;
      }
      const std::pair<float, float> expected = Pixel(x + bend, y);
      EXPECT_NEAR(drawn.first, expected.first, 0.5f) << "v " << v << " at " << grass_->GetTime() << " s";
      EXPECT_NEAR(drawn.second, expected.second, 0.5f) << "v " << v << ": no bend across the wave";
      if (v == 0 && moment == 1) {
        EXPECT_GT(std::fabs(bend - previous), 2) << "the chosen moments bend it apart";
      }
      if (v == 1) {
        EXPECT_EQ(bend, 0) << "the root stands still";
      }
      previous = bend;
    }
  }
}

}  // namespace
