// Managed render-target textures and the texture mixer on Wine's device: lazy creation and device loss,
// technique choice with refused validations, the blend each technique draws, scrolling and its wrap,
// and the device put back as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Engine/ManagedTexture.h"
#include "Engine/RefCounter.h"
#include "Engine/TextureMixer.h"
#include "ProbeDevice.h"
#include "WineDevice.h"

namespace {

// Fixture that wraps the real device in a ProbeDevice and gives that to the state cache. Mixes go
// through the probe, which records validations and draws and can be told to refuse or fail calls,
// while textures are created and results read on the device itself.
class MixerTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    WineDeviceTest::SetUp();
    probe_.reset(new ProbeDevice(device_));
    DeviceStateCache::Instance()->ResetToDefaults(probe_.get());
    // Fixes the time step, so scroll distances can be worked out: each mix advances the clock by
    // 0.04 s.
    clock_.SetSpeed(0.04f);
  }
  void TearDown() override {
    for (IDirect3DTexture9*& t : textures_) SafeRelease(t);
    // The state cache is a singleton that outlives the fixture, so its device pointer is cleared
    // before the probe it points to is destroyed. The base class comes last because the textures
    // and the probe depend on its device.
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    probe_.reset();
    WineDeviceTest::TearDown();
  }

  // A managed texture whose texel (x, y) is colour(x, y); released at the end of the test.
  IDirect3DTexture9* MakeTexture(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = colour(x, y);
    texture->UnlockRect(0);
    // The list owns the reference. Callers only borrow the pointer and must not release it, which
    // is why Solid can be called straight inside a constructor's arguments.
    textures_.push_back(texture);
    return texture;
  }
  IDirect3DTexture9* Solid(uint32_t colour) {
    return MakeTexture(8, 8, [colour](int, int) { return colour; });
  }

  // Runs one mix inside its own scene. The scene is closed even when the mix fails; otherwise the
  // next BeginScene would fail too and hide the result under test.
  HRESULT MixInScene(TextureMixer& mixer) {
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    const HRESULT hr = mixer.Mix(probe_.get());
    device_->EndScene();
    return hr;
  }

  static int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
  static int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
  static int Blue(uint32_t c) { return int(c & 0xFF); }

  std::unique_ptr<ProbeDevice> probe_;
  CGlobalDebugTimer clock_;
  std::vector<IDirect3DTexture9*> textures_;
};

// --- managed textures ---

TEST_F(MixerTest, ManagedTextureIsMadeOnFirstUseAndAgainAfterDeviceLoss) {
  CManagedTexture managed(32, 16, D3DFMT_A8R8G8B8);
  EXPECT_EQ(managed.m_pTexture, nullptr) << "nothing is created before the first use";
  IDirect3DTexture9* first = managed.GetTexture();
  ASSERT_NE(first, nullptr);
  // A second call hands back the same texture instead of creating another.
  EXPECT_EQ(managed.GetTexture(), first);
  EXPECT_EQ(managed.m_hrCreate, D3D_OK);
  D3DSURFACE_DESC desc;
  first->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(first->GetLevelCount(), 1u);

  // The reset succeeds only because the loss released the default-pool texture.
  ASSERT_TRUE(DeviceStateCache::Instance()->ResetDevice(&params_));
  // From here on the pointer in first is stale; the texture has to be fetched again through
  // GetTexture, which creates a new one.
  EXPECT_EQ(managed.m_pTexture, nullptr);
  ASSERT_NE(managed.GetTexture(), nullptr);
}

TEST_F(MixerTest, ManagedTextureThatCannotBeMadeStaysEmptyWithTheError) {
  CManagedTexture managed(16, 16, D3DFMT_DXT1);  // compressed formats cannot be render targets
  EXPECT_EQ(managed.GetTexture(), nullptr);
  // The creation error stays in m_hrCreate, so a caller that got null can still find out why.
  EXPECT_TRUE(FAILED(managed.m_hrCreate));
  EXPECT_EQ(managed.m_pTexture, nullptr);
}

TEST_F(MixerTest, LastCountedHolderDeletesTheManagedTexture) {
  // Counts are compared with this starting value because other device objects may already be
  // registered with the cache.
  const size_t registered = DeviceStateCache::Instance()->m_DeviceObjects.size();
  {
    RefPtr<CManagedTexture> holder(new CManagedTexture(8, 8, D3DFMT_A8R8G8B8));
    RefPtr<CManagedTexture> second = holder;
    ASSERT_NE(holder->GetTexture(), nullptr);
    EXPECT_EQ(holder->m_nRefCount, 2);
    EXPECT_EQ(DeviceStateCache::Instance()->m_DeviceObjects.size(), registered + 1);
  }
  // Both holders have left the scope, so the count fell from 2 to 0: the object was deleted and
  // took itself off the cache's list.
  EXPECT_EQ(DeviceStateCache::Instance()->m_DeviceObjects.size(), registered);
  ASSERT_TRUE(DeviceStateCache::Instance()->ResetDevice(&params_)) << "its texture went with it";
}

// --- the mixer ---

TEST_F(MixerTest, ConstructionBuildsTheQuadFromTheTargetSizeAndTheScales) {
  CManagedTexture target(64, 32, D3DFMT_A8R8G8B8);
  TextureMixer mixer(Solid(0xFF000000), nullptr, target.GetTexture(), 2.0f, 3.0f, &clock_);
  EXPECT_EQ(mixer.m_nBlendFactor, 128);
  EXPECT_TRUE(mixer.m_bChooseTechnique);
  EXPECT_EQ(mixer.m_nTechnique, 0);
  EXPECT_EQ(mixer.m_Viewport.Width, 64u);
  EXPECT_EQ(mixer.m_Viewport.Height, 32u);
  // Each row is x, y, tu0, tv0, tu1, tv1, going clockwise from the top left. The scales become
  // repeat counts: at the right edge (x = 64) the first set reaches 2 and the second 3, so the
  // first texture shows twice across the target and the second three times.
  const float expected[4][6] = {{0, 0, 0, 0, 0, 0}, {64, 0, 2, 0, 3, 0}, {64, 32, 2, 2, 3, 3}, {0, 32, 0, 2, 0, 3}};
  for (int i = 0; i < 4; ++i) {
    const TextureMixerVertex& v = mixer.m_Vertices[i];
    const float got[6] = {v.x, v.y, v.tu0, v.tv0, v.tu1, v.tv1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], expected[i][k]) << "vertex " << i << " value " << k;
    // The positions are already in screen space (the vertex format uses XYZRHW), so rhw is 1 and
    // no transform applies.
    EXPECT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v.specular, 0u);
  }
  // Two triangles, 0-1-2 and 2-3-0, share the diagonal from the top left to the bottom right
  // corner.
  const WORD indices[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mixer.m_Indices[i], indices[i]);

  // A mixer may be built before its target exists: the indices are still filled in, and Mix fails
  // until a target is set.
  TextureMixer noTarget(Solid(0xFF000000), nullptr, nullptr, 1.0f, 1.0f, &clock_);
  EXPECT_EQ(noTarget.m_Indices[5], 0);
  EXPECT_EQ(noTarget.Mix(probe_.get()), E_FAIL) << "nothing to draw into yet";
}

// Texture 1 is red 200, texture 2 blue 200, the blend factor 64 (f = 0.25): factor blends show about
// 150 red and 50 blue, the reversed blend 50 red and 150 blue.
TEST_F(MixerTest, EachModeChoosesItsTechniqueAndDrawsItsBlend) {
  // Refuses a state block by its contents, not by a call count: whatever uses the factor blend in
  // stage 1 is turned down. That rules out technique 1 and leaves technique 2 possible.
  auto refuseFactorBlend = [](const DeviceSnapshot& s) { return s.stage[1][D3DTSS_COLOROP] == D3DTOP_BLENDFACTORALPHA; };
  const struct {
    const char* name;
    int mode;
    std::function<bool(const DeviceSnapshot&)> refuse;
    // In the second row the first of the three validations is the refused one-pass blend; the
    // other two belong to the two-pass technique that replaces it.
    int technique, validations, draws, red, blue;
    const char* logged;
  } cases[] = {
      {"factor blend in one pass", 0, nullptr, 1, 1, 1, 150, 50, nullptr},
      {"two passes when the one-pass blend is refused", 0, refuseFactorBlend, 2, 3, 2, 150, 50,
       "TextureMixer: ValidateDevice on tech 1 failed(Error: D3DERR_UNSUPPORTEDCOLOROPERATION)\n"},
      {"mode 1", 1, nullptr, 4, 1, 2, 150, 50, nullptr},
      {"mode 2 reversed", 2, nullptr, 5, 2, 2, 50, 150, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    probe_->m_Validations.clear();
    probe_->m_Draws.clear();
    probe_->m_Refuse = c.refuse;
    // The log keeps growing across cases, so each case looks only at the text added after this
    // offset.
    const size_t logAt = g_Log.GetText().size();
    CManagedTexture target(8, 8, D3DFMT_A8R8G8B8);
    TextureMixer mixer(Solid(0xFFC80000), Solid(0xFF0000C8), target.GetTexture(), 1.0f, 1.0f, &clock_);
    mixer.m_nBlendFactor = 64;
    mixer.SetMixMode(c.mode);
    ASSERT_EQ(MixInScene(mixer), S_OK);
    EXPECT_EQ(mixer.m_nTechnique, c.technique);
    // The technique is chosen during the first mix, not in SetMixMode; the flag then drops so that
    // later mixes skip the choice.
    EXPECT_FALSE(mixer.m_bChooseTechnique);
    EXPECT_EQ(int(probe_->m_Validations.size()), c.validations);
    EXPECT_EQ(int(probe_->m_Draws.size()), c.draws);
    for (const DeviceSnapshot& d : probe_->m_Draws) {
      EXPECT_EQ(d.fvf, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2));
      // 16 bytes of position with rhw, 4 of diffuse, 4 of specular and two coordinate pairs of 8
      // bytes make 40.
      EXPECT_EQ(d.stride, 40u);
      EXPECT_EQ(d.primitives, 2u);
      // Wrapping is what lets scales above 1 repeat the texture and lets scrolled coordinates
      // leave the 0..1 range.
      EXPECT_EQ(d.sampler[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_WRAP));
      EXPECT_EQ(d.sampler[1][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_WRAP));
    }
    EXPECT_EQ(probe_->m_Draws.back().textureFactor, 64u << 24) << "the blend factor as the factor's alpha";
    // Samples (0, 7), (3, 4) and (7, 0): two opposite corners and a point near the middle, so a
    // quad that misses part of the target is noticed.
    for (int y : {0, 3, 7}) {
      const uint32_t pixel = TexturePixel(target.GetTexture(), y, 7 - y);
      EXPECT_NEAR(Red(pixel), c.red, 2) << std::hex << pixel;
      EXPECT_NEAR(Blue(pixel), c.blue, 2) << std::hex << pixel;
      EXPECT_EQ(Green(pixel), 0);
    }
    const std::string log = g_Log.GetText().substr(logAt);
    if (c.logged) {
      EXPECT_EQ(Count(log, c.logged), 1) << log;
    }
    // The choice stays: the next mix validates nothing and logs nothing.
    probe_->m_Validations.clear();
    ASSERT_EQ(MixInScene(mixer), S_OK);
    EXPECT_TRUE(probe_->m_Validations.empty());
    EXPECT_EQ(g_Log.GetText().substr(logAt), log);
  }
}

// A refusal is not remembered. The choose flag stays set, so the second mix validates again, fails
// again and logs the same lines again, which is why each line is counted twice. In mode 0 both the
// one-pass technique and its two-pass fallback are turned down.
TEST_F(MixerTest, RefusedTechniquesFailEveryMixAndLogEachTime) {
  const struct {
    const char* name;
    int mode;
    std::vector<const char*> logged;
  } cases[] = {
      {"mode 0", 0,
       {"TextureMixer: ValidateDevice on tech 1 failed(Error: D3DERR_UNSUPPORTEDCOLOROPERATION)\n",
        "TextureMixer: this device doesn't support mix two textures in two stages\n"}},
      {"mode 1", 1, {"TextureMixer: ValidateDevice on tech 4 failed(Error: D3DERR_UNSUPPORTEDCOLOROPERATION)\n"}},
      {"mode 2", 2, {"TextureMixer: ValidateDevice on tech 5 failed(Error: D3DERR_UNSUPPORTEDCOLOROPERATION)\n"}},
  };
  probe_->m_Refuse = [](const DeviceSnapshot&) { return true; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t logAt = g_Log.GetText().size();
    CManagedTexture target(8, 8, D3DFMT_A8R8G8B8);
    TextureMixer mixer(Solid(0xFFC80000), Solid(0xFF0000C8), target.GetTexture(), 1.0f, 1.0f, &clock_);
    mixer.SetMixMode(c.mode);
    probe_->m_Draws.clear();
    EXPECT_EQ(MixInScene(mixer), E_FAIL);
    EXPECT_EQ(MixInScene(mixer), E_FAIL);
    // Validation comes before drawing, so a refused mix leaves nothing half drawn in the target.
    EXPECT_TRUE(probe_->m_Draws.empty());
    EXPECT_TRUE(mixer.m_bChooseTechnique);
    const std::string log = g_Log.GetText().substr(logAt);
    for (const char* line : c.logged) EXPECT_EQ(Count(log, line), 2) << log;
  }
}

TEST_F(MixerTest, WithoutASecondTextureEveryTechniqueDrawsTheFirstAlone) {
  probe_->m_Refuse = [](const DeviceSnapshot&) { return true; };  // never asked: nothing to validate
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    CManagedTexture target(8, 8, D3DFMT_A8R8G8B8);
    TextureMixer mixer(Solid(0xFF30A050), nullptr, target.GetTexture(), 1.0f, 1.0f, &clock_);
    mixer.SetMixMode(mode);
    probe_->m_Validations.clear();
    probe_->m_Draws.clear();
    ASSERT_EQ(MixInScene(mixer), S_OK);
    EXPECT_TRUE(probe_->m_Validations.empty());
    // One draw is enough in each mode, including modes 1 and 2, which need two draws when both
    // textures are present.
    EXPECT_EQ(probe_->m_Draws.size(), 1u);
    // The colour must come through exactly, with no tolerance, since no blend takes part.
    EXPECT_EQ(TexturePixel(target.GetTexture(), 4, 4) & 0xFFFFFF, 0x30A050u);
  }
}

TEST_F(MixerTest, CoordinatesScrollWithTheClockAndWrapWithoutMovingThePicture) {
  // Left half red, right half blue: half a repeat of scroll swaps them.
  IDirect3DTexture9* halves = MakeTexture(8, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; });
  CManagedTexture target(8, 8, D3DFMT_A8R8G8B8);
  TextureMixer mixer(halves, nullptr, target.GetTexture(), 1.0f, 1.0f, &clock_);
  mixer.SetMoveSpeed1(12.5f, 0.0f);  // half a repeat a frame at 0.04 s a frame
  ASSERT_EQ(MixInScene(mixer), S_OK);
  // 12.5 units a second * 0.04 s = 0.5. Vertex 1 starts at 1 and so lands on 1.5; the second
  // coordinate set has its own speed, still 0, and stays put.
  EXPECT_NEAR(mixer.m_Vertices[0].tu0, 0.5f, 1e-5f);
  EXPECT_NEAR(mixer.m_Vertices[1].tu0, 1.5f, 1e-5f);
  EXPECT_EQ(mixer.m_Vertices[0].tv0, 0.0f);
  EXPECT_EQ(mixer.m_Vertices[0].tu1, 0.0f);
  // Half a repeat is four texels, so pixel 1 now shows texel 5 (blue) and pixel 6 shows texel 10,
  // wrapped to 2 (red).
  EXPECT_EQ(TexturePixel(target.GetTexture(), 1, 4) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(TexturePixel(target.GetTexture(), 6, 4) & 0xFFFFFF, 0xFF0000u);

  // u speed 1 unit a second: once vertex 1 passes 5 the next frame takes 5 off every vertex.
  mixer.SetMoveSpeed1(1.0f, 0.0f);
  mixer.SetMoveSpeed2(0.0f, -1.0f);
  // Vertex 1 starts at 1.5 and gains 0.04 a frame, so it passes 5 after about 88 frames. The cap
  // of 200 ends the loop if the scroll ever stops advancing, and the assertion below then fails.
  for (int frame = 0; frame < 200 && mixer.m_Vertices[1].tu0 <= 5.0f; ++frame) ASSERT_EQ(MixInScene(mixer), S_OK);
  ASSERT_GT(mixer.m_Vertices[1].tu0, 5.0f);
  const float before = mixer.m_Vertices[0].tu0;
  const uint32_t pictureBefore[2] = {TexturePixel(target.GetTexture(), 1, 4), TexturePixel(target.GetTexture(), 6, 4)};
  ASSERT_EQ(MixInScene(mixer), S_OK);
  // With before near 4.02 the next value is about 4.06 - 5 = -0.94. Taking off a whole number of
  // repeats leaves the sampled texels unchanged under wrap addressing.
  EXPECT_NEAR(mixer.m_Vertices[0].tu0, before + 0.04f - 5.0f, 1e-4f);
  EXPECT_NEAR(mixer.m_Vertices[0].tu0 - mixer.m_Vertices[1].tu0, -1.0f, 1e-4f) << "the quad keeps its repeat";
  EXPECT_LT(mixer.m_Vertices[0].tu0, -0.5f);
  // The second set ran down past -5 at the same pace and was put back by 5 as well.
  EXPECT_GT(mixer.m_Vertices[0].tv1, -5.0f);
  EXPECT_NEAR(mixer.m_Vertices[3].tv1 - mixer.m_Vertices[0].tv1, 1.0f, 1e-4f);
  // 0.04 s of scroll at 1 unit a second moves under a third of a texel: the picture stays put.
  EXPECT_EQ(TexturePixel(target.GetTexture(), 1, 4), pictureBefore[0]);
  EXPECT_EQ(TexturePixel(target.GetTexture(), 6, 4), pictureBefore[1]);

  // The same size keeps the scroll; a new size starts it again.
  const float scrolled = mixer.m_Vertices[0].tu0;
  mixer.SetTarget(target.GetTexture());
  EXPECT_EQ(mixer.m_Vertices[0].tu0, scrolled);
  CManagedTexture bigger(16, 8, D3DFMT_A8R8G8B8);
  // Vertex positions depend on the target's size, so a width of 16 rebuilds the quad, and the
  // rebuild sets the coordinates back to their start.
  mixer.SetTarget(bigger.GetTexture());
  EXPECT_EQ(mixer.m_Vertices[0].tu0, 0.0f);
  EXPECT_EQ(mixer.m_Vertices[1].x, 16.0f);
}

TEST_F(MixerTest, MixPutsTheDeviceBackAndSurvivesDeviceLoss) {
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  // An off-centre viewport, unlike the full-target one that SetRenderTarget installs, shows
  // whether the mix really restores it after putting the render target back.
  const D3DVIEWPORT9 viewport = {2, 3, 30, 20, 0.0f, 1.0f};
  device_->SetViewport(&viewport);
  // Clockwise culling is not Direct3D's default, so finding it afterwards proves the old value was
  // restored rather than a default set.
  DeviceStateCache::Instance()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

  // Sources that are render targets themselves, as after a render-to-texture pass.
  CManagedTexture source1(8, 8, D3DFMT_A8R8G8B8), source2(8, 8, D3DFMT_A8R8G8B8);
  CManagedTexture target(8, 8, D3DFMT_A8R8G8B8);
  device_->ColorFill(nullptr, nullptr, 0);
  TextureMixer mixer(source1.GetTexture(), source2.GetTexture(), target.GetTexture(), 1.0f, 1.0f, &clock_);
  ASSERT_EQ(MixInScene(mixer), S_OK);

  IDirect3DSurface9* now = nullptr;
  device_->GetRenderTarget(0, &now);
  EXPECT_EQ(now, back);
  // GetRenderTarget and GetDepthStencilSurface add a reference on each call, so each result is
  // released here. References left on these surfaces would make the reset further down fail.
  SafeRelease(now);
  device_->GetDepthStencilSurface(&now);
  EXPECT_EQ(now, depth);
  SafeRelease(now);
  D3DVIEWPORT9 after;
  device_->GetViewport(&after);
  EXPECT_EQ(after.X, 2u);
  EXPECT_EQ(after.Height, 20u);
  // Level 0 means that the state levels the mix pushed on the cache were popped again.
  EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
  DWORD cull = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, DWORD(D3DCULL_CW));
  SafeRelease(back);
  SafeRelease(depth);

  // The device keeps no hold on the mixer's textures.
  for (DWORD stage : {0u, 1u}) {
    IDirect3DBaseTexture9* bound = nullptr;
    device_->GetTexture(stage, &bound);
    EXPECT_EQ(bound, nullptr) << stage;
    SafeRelease(bound);
  }
  ASSERT_TRUE(DeviceStateCache::Instance()->ResetDevice(&params_));
  IDirect3DTexture9* white = Solid(0xFFFFFFFF);
  // The reset released the managed source textures, so the mixer's old pointers are stale. Both
  // sources and the target must be replaced before the next mix.
  mixer.m_pTexture1 = white;
  mixer.m_pTexture2 = white;
  mixer.SetTarget(target.GetTexture());
  EXPECT_EQ(mixer.m_nTechnique, 1) << "the choice survives the loss";
  ASSERT_EQ(MixInScene(mixer), S_OK);
  // White blended with white is white at any blend factor, so this checks that drawing works after
  // the reset, not the weights.
  EXPECT_EQ(TexturePixel(target.GetTexture(), 3, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(MixerTest, FailedRedirectionIsLoggedAndPutsTheDeviceBack) {
  CManagedTexture target(8, 8, D3DFMT_A8R8G8B8);
  TextureMixer mixer(Solid(0xFFFFFFFF), nullptr, target.GetTexture(), 1.0f, 1.0f, &clock_);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  const struct {
    const char* name;
    std::function<void()> breakIt;
  } cases[] = {
      {"render target", [&] { probe_->m_nFailSetRenderTarget = 1; }},
      {"viewport", [&] { probe_->m_bFailSetViewport = true; }},
      {"reading the render target", [&] { probe_->m_bFailGetRenderTarget = true; }},
      {"putting the render target back", [&] { probe_->m_nFailSetRenderTarget = 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t logAt = g_Log.GetText().size();
    c.breakIt();
    EXPECT_EQ(MixInScene(mixer), E_FAIL);
    // The switches are cleared after each case, so that one failure does not leak into the next
    // mix.
    probe_->m_nFailSetRenderTarget = 0;
    probe_->m_bFailSetViewport = false;
    probe_->m_bFailGetRenderTarget = false;
    // Exactly one error line per failed mix; the search text stops before the number, so the test
    // does not depend on where in the mixer the failure is reported.
    EXPECT_EQ(Count(g_Log.GetText().substr(logAt), "Error in src\\Graphics\\TextureMixer, line "), 1);
    EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
    // When the restoring call itself fails, the old target cannot be expected back. That case
    // stands last in the table because a later one would compare against a device still pointing
    // elsewhere.
    if (std::string(c.name) != "putting the render target back") {
      IDirect3DSurface9* now = nullptr;
      device_->GetRenderTarget(0, &now);
      EXPECT_EQ(now, back);
      SafeRelease(now);
    }
  }
  SafeRelease(back);
  EXPECT_EQ(MixInScene(mixer), S_OK) << "a later mix works again";
}

}  // namespace
