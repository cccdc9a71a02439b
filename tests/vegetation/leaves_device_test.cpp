// The palm leaves on Wine's real device: the leaves effects are chosen for the frond materials and run,
// the wave variables reach them, a frond waves between two moments while its stem stays, and an effect
// that lacks one of the wave variables is reported.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../materials/TestDevice.h"
#include "Engine/BufferManager.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Material.h"
#include "Engine/Scene.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"
#include "SceneAuthoring/Images.h"
#include "Vegetation/Leaves.h"
#include "Vegetation/LeavesSetup.h"
#include "VegetationTest.h"

using namespace VegetationTest;

namespace {

constexpr int kSize = 64;
constexpr uint32_t kBackground = 0x0000FF;

// A frond: a strip 1 wide from its stem at the origin (v = 1) to its tip at x = 8 (v = 0), in 8 quads.
SA::MeshBuilder Frond() {
  SA::MeshBuilder strip = SA::MeshBuilder::Grid(0, -0.5f, 8, 0.5f, 8, 1);
  for (SA::Vertex& v : strip.Vertices()) v.tex[0] = {v.position.y + 0.5f, 1 - v.position.x / 8};
  return strip;
}

class LeavesDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(device_.Get(), nullptr);
    g_TimerMode = 1;  // the fixed-step clock, for the effects' time
    GetGlobalTimer()->SetSpeed(0.25f);
    GetGlobalTimer()->SetTime(0);
    DeviceStateCache::Instance()->ResetToDefaults(device_.Get());
    SA::SceneBuilder file;
    file.AddTextureImage("Frond.tga", SA::MakeSolidTgaImage(4, 4, 0xFF30A020));
    file.AddMaterial("Palm_leaf").SetTwoSided(true).AddTextureMap(SA::TextureMapBuilder("Diffuse").AddTexture("Frond.tga"));
    file.AddMaterial("Palm_leaf_mix")
        .SetTwoSided(true)
        .SetMetadata(R"({"diffuseMixMode": "MULTIPLY"})")
        .AddTextureMap(SA::TextureMapBuilder("Diffuse").AddTexture("Frond.tga"));
    file.AddGeomObject("Palm_leaf01").AddMesh(Frond().SetMaterial("Palm_leaf"));
    file.AddGeomObject("Palm_leaf02").SetMatrix(SA::Matrix4::Translation(0, 100, 0)).AddMesh(Frond().SetMaterial("Palm_leaf_mix"));
    // Straight down on the first frond from 12 above the middle of its length.
    file.AddCamera("Camera01").SetPerspective(1.5707964f, 1, 1, 100).SetMatrix(SA::Matrix4::Translation(4, 0, 12));
    storage_.Put("Fronds.SSS", file.Serialize());
    scene_.reset(new Scene(device_.Get()));
    scene_->ParseSceneFile("Fronds.SSS");
    scene_->LoadSceneFile("Fronds.SSS", nullptr);
    scene_->GetRoot()->Update();
    ASSERT_TRUE(tuning_.LoadFromText(
        "Leaves.Palm.WaveDistortY.X 1\nLeaves.Palm.WaveDistortY.Y 1\nLeaves.Palm.WaveDistortY.Z 1\n"
        "Leaves.Palm.WaveDistortY.W 1\nLeaves.Palm.WaveDirX.X 0.05\nLeaves.Palm.WaveDirX.Y 0.02\n"
        "Leaves.Palm.WaveDirX.Z 0.1\nLeaves.Palm.WaveDirX.W 0.03\nLeaves.Palm.WaveSpeed.X 0.3\n"
        "Leaves.Palm.WaveSpeed.Y 0.2\nLeaves.Palm.WaveSpeed.Z 0.35\nLeaves.Palm.WaveSpeed.W 0.25\n"
        "Leaves.Palm.WaveFrequency 1\nLeaves.Palm.Wind.MaxScale 1\nLeaves.Palm.Wind.MinScale 1\n"));
    manager_ = SetUpLeaves(*scene_, tuning_, {"[Palm]", "Palm_leaf.*"});
    ASSERT_EQ(manager_->m_Leaves.size(), 2u);
  }
  void TearDown() override {
    manager_.reset();
    scene_.reset();
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->NotifyDeviceLost();
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    GetGlobalTimer()->SetSpeed(0.01f);
    g_TimerMode = 0;
  }

  // The first frond drawn as the show draws leaves; which pixels of each row it covers.
  std::vector<std::vector<bool>> Draw() {
    IDirect3DDevice9* d = device_.Get();
    DeviceStateCache* cache = DeviceStateCache::Instance();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | kBackground, 1, 0);
    d->BeginScene();
    scene_->GetDefaultCamera()->Apply();
    cache->PushStates();
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    manager_->m_Leaves[0]->Render();
    cache->PopStates();
    d->EndScene();
    std::vector<std::vector<bool>> covered(kSize, std::vector<bool>(kSize, false));
    const std::vector<uint32_t> pixels = ReadBackBuffer(d, kSize, kSize);
    for (size_t i = 0; i < pixels.size(); ++i) covered[i / kSize][i % kSize] = pixels[i] != kBackground;
    return covered;
  }
  // Pixels covered in the columns [from, to) at one moment and not at the other.
  static int Changed(const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b, int from,
                     int to) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = from; x < to; ++x) n += a[y][x] != b[y][x];
    return n;
  }
  static int Covered(const std::vector<std::vector<bool>>& a) {
    int n = 0;
    for (const auto& row : a)
      for (bool c : row) n += c;
    return n;
  }

  MountedMemoryStorage storage_;
  TestDevice device_{kSize, kSize};
  std::unique_ptr<Scene> scene_;
  TuningControl tuning_;
  std::unique_ptr<LeavesManager> manager_;
};

TEST_F(LeavesDeviceTest, TheFrondMaterialsRunTheLeavesEffectsWithTheWaveVariables) {
  for (int i = 0; i < 2; ++i) {
    Leaves& leaves = *manager_->m_Leaves[size_t(i)];
    Material* material = leaves.m_pObject->m_Parts[0]->GetMaterial();
    leaves.m_CurrentDistortY = D3DXVECTOR4(1, 1, 1, 1);
    leaves.SetWaveVariables();
    EXPECT_EQ(material->m_Effect.GetName(), i == 0 ? "Leaves" : "Leaves_MatDiffMix");
    Technique* technique = material->GetTechnique();
    ASSERT_NE(technique, nullptr) << "the effect runs on the device";
    ASSERT_FALSE(technique->m_Passes.empty());
    EXPECT_EQ(technique->GetVariable("waveDistorty").m_pVariable->m_vValue, D3DXVECTOR4(1, 1, 1, 1));
    EXPECT_EQ(technique->GetVariable("waveDirx").m_pVariable->m_vValue, D3DXVECTOR4(0.05f, 0.02f, 0.1f, 0.03f));
    EXPECT_EQ(technique->GetVariable("waveSpeed").m_pVariable->m_vValue.z, 0.35f);
  }
}

TEST_F(LeavesDeviceTest, AFrondWavesAtItsTipAndNotAtItsStem) {
  const std::vector<std::vector<bool>> first = Draw();
  ASSERT_GT(Covered(first), 40) << "the frond is drawn";
  for (int i = 0; i < 5; ++i) GetGlobalTimer()->Update();  // 1.25 s later
  const std::vector<std::vector<bool>> later = Draw();
  ASSERT_GT(Covered(later), 40);
  // The camera sees x from -8 to 16 over the picture: the stem (x 0..1) lies in columns 21..24, the
  // outer half of the frond (x 4..8) in columns 32..42.
  EXPECT_EQ(Changed(first, later, 18, 26), 0) << "the stem stays";
  EXPECT_GT(Changed(first, later, 32, 44), 6) << "the tip moved";
}

// "LeavesPartial" (fixtures/LeavesPartial.xml, among the test program's resources) reads the first wave
// variable only.
TEST_F(LeavesDeviceTest, AnEffectLackingAWaveVariableIsReported) {
  Leaves& leaves = *manager_->m_Leaves[0];
  leaves.m_pObject->m_Parts[0]->GetMaterial()->SetEffectNamePattern("LeavesPartial");
  LogWatch log;
  leaves.SetWaveVariables();
  EXPECT_NE(log.Text().find("Error: Can't find variable \"waveDistorty\" in effect \"LeavesPartial\"\n"),
            std::string::npos)
      << log.Text();
  EXPECT_EQ(log.Text().find("\"waveDistortx\""), std::string::npos);
}

}  // namespace
