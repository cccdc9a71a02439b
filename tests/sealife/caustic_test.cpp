// The caustic projector: which vertex formats take the projection, the projection's matrix, scroll and
// depth fade (with their guards), and on a real device: the caustic light lands on a floor under water,
// moves with the clock, and leaves alone what lies above the water, too deep, or inside thick fog.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <memory>
#include <string>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/TuningControl.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/Recipes.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "SeaLife/CausticProjector.h"
#include "SeaLifeTestUtil.h"
#include "TestDevice.h"

namespace Island {
void AddSeaLife(SceneAuthoring::SceneBuilder& scene);
}

namespace SA = SceneAuthoring;

namespace {

const char kTuning[] =
    "Caustic.Size.Width 70.0\nCaustic.Size.Height 70.0\nCaustic.Speed.U -0.3\nCaustic.Speed.V -0.3\n"
    "Caustic.FrameRate 20.0\nCaustic.Projection.Strength 1.0\nCaustic.DepthFade.Start 0.0\n"
    "Caustic.DepthFade.End 600.0\n";

TEST(CausticReceivers, OnlyFormatsWithPositionNormalAndTexturesWhereTheEffectReadsThem) {
  struct Case {
    DWORD fvf;
    bool receives;
  } cases[] = {
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, true},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, true},
      {D3DFVF_XYZ | D3DFVF_NORMAL, false},                            // no texture coordinates
      {D3DFVF_XYZ | D3DFVF_TEX1, false},                              // no normal
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, false},  // coordinates after a colour
      {D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_TEX1, false},            // blend weights before the normal
  };
  for (const Case& c : cases) EXPECT_EQ(CCausticProjector::CanReceive(c.fvf), c.receives) << std::hex << c.fvf;
}

TEST(CausticProjection, OneFrameSpansTheTunedSizeAlongTheCameraView) {
  D3DXMATRIX view;  // a camera at (0, 0, 600) looking straight down, image up along +y
  const D3DXVECTOR3 eye(0, 0, 600), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  struct Case {
    float width, height;
    D3DXVECTOR3 a, b;
    float du, dv;
  } cases[] = {
      {70, 70, {0, 0, -100}, {70, 0, -100}, 1, 0},     // one frame's width along x
      {70, 35, {0, 0, -100}, {0, 35, -300}, 0, 1},     // the height along y, whatever the depth
      {0, 0, {0, 0, -100}, {2, 3, -100}, 2, 3},        // a size of 0 counts as one unit
  };
  for (const Case& c : cases) {
    D3DXMATRIX m = CCausticProjector::ProjectionMatrix(view, c.width, c.height), rows;
    D3DXMatrixTranspose(&rows, &m);
    D3DXVECTOR4 a, b;
    D3DXVec3Transform(&a, &c.a, &rows);
    D3DXVec3Transform(&b, &c.b, &rows);
    EXPECT_NEAR(std::fabs(b.x - a.x), c.du, 1e-4) << c.width;
    EXPECT_NEAR(std::fabs(b.y - a.y), c.dv, 1e-4) << c.height;
  }
}

TEST(CausticProjection, TheDepthFadeIsGuardedWhenItsEndsCoincide) {
  const D3DXVECTOR4 fade = CCausticProjector::DepthFadeParameters(0, 600);
  EXPECT_FLOAT_EQ(fade.z, 1.0f / 600);
  const D3DXVECTOR4 step = CCausticProjector::DepthFadeParameters(200, 200);
  EXPECT_EQ(step.z, 0.0f);
  EXPECT_EQ(step.x, 200.0f);
}

// A floor at a chosen height seen from above, with the island's caustic frames and a caustic camera.
class CausticDevice : public SeaLifeTest::FixedClockTest {
 protected:
  void SetUp() override {
    SeaLifeTest::FixedClockTest::SetUp();
    ASSERT_NE(device_.Get(), nullptr);
    DeviceStateCache::Instance()->ResetToDefaults(device_.Get());
    static Storage::CDiskStorage work;
    static bool mounted = false;
    if (!mounted) {
      work.SetRoot(".");
      Storage::GetMainStorage()->AddStorage(&work, false);
      mounted = true;
    }
    tuning_.LoadFromText(kTuning);
  }
  void TearDown() override {
    if (projector_) projector_->Release();
    projector_.reset();
    scene_.reset();
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    SeaLifeTest::FixedClockTest::TearDown();
  }

  // Loads the scene with the floor's top at `floorZ` and sets the projector up on the floor and on a
  // part it cannot draw.
  void Build(float floorZ) {
    SA::SceneBuilder builder;
    Island::AddSeaLife(builder);
    builder.AddMaterial("Floor").SetDiffuse({0.5f, 0.5f, 0.5f, 1});
    builder.AddGeomObject("under_Floor")
        .SetMatrix(SA::Matrix4::Translation(0, 0, floorZ))
        .AddMesh(SA::MeshBuilder::Grid(-400, -400, 400, 400, 4, 4).SetMaterial("Floor"))
        .AddMesh(SA::MeshBuilder::Grid(-10, -10, 10, 10, 1, 1, SA::Fvf::kXyz | SA::Fvf::Tex(1)).SetMaterial("Floor"));
    builder.AddCamera("Camera_caustic01")
        .SetMatrix(SA::CameraLookingAt({0, 0, 600}, {0, 0, 0}))
        .SetPerspective(1.0f, 1.0f, 10, 2000);
    const std::string path = "CausticTest.SSS";
    ASSERT_TRUE(builder.WriteFile(path));
    // One scene at a time: the old one's textures go before the new one loads its own.
    if (projector_) projector_->Release();
    projector_.reset();
    scene_.reset();
    scene_ = std::make_unique<Scene>(device_.Get());
    scene_->ParseSceneFile(path);
    scene_->LoadSceneFile(path, nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    scene_->GetRoot()->UpdateTransform(identity);
    scene_->GetRoot()->Update();
    projector_ = std::make_shared<CCausticProjector>();
    ASSERT_TRUE(projector_->Init(scene_.get(), tuning_, {scene_->GetGeomObject("under_Floor")})) << mark_.Text();
    // The first frame drawn after a scene has loaded shows nothing on the test device, whatever draws
    // in it (a fixed-function triangle neither): one frame is drawn and thrown away.
    double ignored;
    Draw(0, &ignored, &ignored);
  }

  // Clears to black, draws the caustic pass from a camera above the floor; the summed brightness and
  // the share of lit pixels.
  void Draw(float fogDensity, double* brightness, double* litShare) {
    IDirect3DDevice9* d = device_.Get();
    Camera camera("View");
    camera.SetWorldMatrix(ToD3D(SA::CameraLookingAt({0, -300, 300}, {0, 0, -100})));
    camera.SetFov(0.9f);
    camera.SetAspect(1);
    camera.SetFarPlane(5000);
    camera.UpdateProjection();
    camera.Apply();
    projector_->SetFogDensity(fogDensity);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
    d->BeginScene();
    projector_->Render(d);
    d->EndScene();
    double sum = 0;
    int lit = 0, all = 0;
    for (int y = 0; y < 64; y += 2)
      for (int x = 0; x < 64; x += 2) {
        const uint32_t c = device_.BackBufferPixel(x, y);
        const int level = int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255);
        sum += level;
        lit += level > 24 ? 1 : 0;
        ++all;
      }
    *brightness = sum;
    *litShare = double(lit) / all;
  }

  static D3DXMATRIX ToD3D(const SA::Matrix4& m) {
    D3DXMATRIX out;
    for (int i = 0; i < 16; ++i) out[i] = m.m[i];
    return out;
  }

  TestDevice device_;
  SeaLifeTest::LogMark mark_;
  TuningControl tuning_;
  std::unique_ptr<Scene> scene_;
  std::shared_ptr<CCausticProjector> projector_;
};

TEST_F(CausticDevice, TheLightLandsOnTheFloorUnderWaterAndMovesWithTheClock) {
  Build(-100);
  EXPECT_EQ(projector_->GetReceivers().size(), 1u) << "the part without normals is left out";
  double first, lit;
  Draw(0, &first, &lit);
  EXPECT_GT(lit, 0.2) << mark_.Text();
  EXPECT_LT(lit, 0.95) << "a web of light, not a lit sheet";
  SeaLifeTest::FixedClockTest::Advance(5);
  double second, lit2;
  Draw(0, &second, &lit2);
  EXPECT_GT(lit2, 0.2);
  EXPECT_NE(first, second) << "the frames and the scroll move the web";
  EXPECT_EQ(mark_.Text().find("FAILED"), std::string::npos) << mark_.Text();
}

TEST_F(CausticDevice, NothingAboveTheWaterBeyondTheFadeOrInsideThickFog) {
  struct Case {
    const char* what;
    float floorZ, fog;
  } cases[] = {
      {"above the water", 50, 0},
      {"deeper than the fade's end", -700, 0},
      {"in thick fog", -100, 0.01f},
  };
  for (const Case& c : cases) {
    Build(c.floorZ);
    double brightness, lit;
    Draw(c.fog, &brightness, &lit);
    EXPECT_LT(lit, 0.01) << c.what;
    projector_->Release();
  }
}

TEST_F(CausticDevice, AFloorHalfWayThroughTheFadeGetsLessLight) {
  double shallow, lit, deep;
  Build(-400);
  Draw(0, &deep, &lit);
  Build(-100);
  Draw(0, &shallow, &lit);
  EXPECT_GT(deep, 0);
  EXPECT_LT(deep, shallow * 0.8);
}

}  // namespace
