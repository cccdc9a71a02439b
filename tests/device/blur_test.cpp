// The random blur on Wine's device: the blur amount's passes, copies and spread, how copies are grouped
// into draws by the device's texture stages, what the blurred picture looks like, device loss, and the
// failures that end the blur.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>

#include "Engine/BlurRender.h"
#include "ProbeDevice.h"
#include "WineDevice.h"

namespace {

// A texture that reports a level of size 0 and can do nothing else.
class ZeroSizeTexture : public IDirect3DTexture9 {
 public:
  virtual ~ZeroSizeTexture() = default;
  QV_TEST_IUNKNOWN(IDirect3DTexture9)
  QV_TEST_RESOURCE_STUBS
  QV_TEST_SINGLE_LEVEL_TEXTURE_STUBS
  STDMETHOD(GetLevelDesc)(UINT, D3DSURFACE_DESC* desc) override {
    *desc = {};
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Type = D3DRTYPE_SURFACE;
    return D3D_OK;
  }
  STDMETHOD(GetSurfaceLevel)(UINT, IDirect3DSurface9**) override { return E_NOTIMPL; }
  STDMETHOD(LockRect)(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(UnlockRect)(UINT) override { return E_NOTIMPL; }
  STDMETHOD(AddDirtyRect)(const RECT*) override { return E_NOTIMPL; }
};

// The blur works on probe_, which wraps device_, records draws and clears, limits the texture
// stages and fails chosen calls. Reading pictures back and checking restored state goes straight
// to device_.
class BlurTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    WineDeviceTest::SetUp();
    probe_.reset(new ProbeDevice(device_));
    DeviceStateCache::Instance()->ResetToDefaults(probe_.get());
  }
  void TearDown() override {
    // The order matters: the cache is a singleton and must forget the probe before the probe is
    // destroyed, and the base class's teardown comes last because probe_ was built on its device_.
    for (IDirect3DTexture9*& t : textures_) SafeRelease(t);
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    probe_.reset();
    WineDeviceTest::TearDown();
  }

  // A managed A8R8G8B8 texture whose texel (x, y) is colour(x, y); released at the end of the test.
  IDirect3DTexture9* MakeTexture(int size, const std::function<uint32_t(int, int)>& colour) {
    IDirect3DTexture9* texture = nullptr;
    // The managed pool lets a source survive a device Reset, which the device-loss test relies on
    // when it renders from the same texture afterwards.
    EXPECT_EQ(device_->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are stepped by Pitch, which is in bytes and may exceed the row's own length, hence the
    // division by 4: a pitch of 128 puts texel (1, 2) at index 65.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = colour(x, y);
    texture->UnlockRect(0);
    // textures_ keeps the reference that CreateTexture gave; callers borrow the pointer and must
    // not release it.
    textures_.push_back(texture);
    return texture;
  }

  // The green channel of every texel of a render-target texture, row by row.
  std::vector<int> Greens(IDirect3DTexture9* texture) { return Channel(texture, 8); }
  std::vector<int> Alphas(IDirect3DTexture9* texture) { return Channel(texture, 24); }

  // The channel at bit `shift` of every texel of a render-target texture, row by row.
  std::vector<int> Channel(IDirect3DTexture9* texture, int shift) {
    std::vector<int> out;
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* copy = nullptr;
    texture->GetSurfaceLevel(0, &level);
    // A render target in the default pool cannot be locked, so its level is copied to a
    // system-memory surface of the same size and format, as GetRenderTargetData requires. If a
    // surface or the copy fails, the result is an empty vector.
    device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (level && copy && SUCCEEDED(device_->GetRenderTargetData(level, copy))) {
      D3DLOCKED_RECT locked;
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      // The shift binds tighter than the mask: with shift 8, 0x80402010 becomes 0x00804020 and
      // then 0x20, the green byte.
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
          out.push_back(int(static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] >> shift & 0xFF));
      copy->UnlockRect();
    }
    SafeRelease(copy);
    SafeRelease(level);
    return out;
  }

  // Direct3D 9 takes draws only between BeginScene and EndScene. The result is borrowed: the
  // source, one of the blur's targets, or null after a failure. Use it while the blur is alive.
  IDirect3DTexture9* RenderInScene(CRandomBlur& blur) {
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    IDirect3DTexture9* result = blur.Render();
    device_->EndScene();
    return result;
  }

  std::unique_ptr<ProbeDevice> probe_;
  std::vector<IDirect3DTexture9*> textures_;
};

// Up to 5 the amount is the number of passes, with one copy fewer than passes. Beyond 5 those stay
// at 5 and 4 and the radius grows by 0.0001 per step: 160 gives 0.000001 + 155 * 0.0001 =
// 0.015501. Zero and negative amounts give no passes.
TEST(BlurSettings, TheAmountGivesPassesCopiesAndSpread) {
  const struct {
    int amount, passes, taps;
    float radius;
  } cases[] = {{-3, 0, 0, 0.0f},      {0, 0, 0, 0.0f},      {1, 1, 0, 0.000001f},  {2, 2, 1, 0.000001f},
               {4, 4, 3, 0.000001f},  {5, 5, 4, 0.000001f}, {6, 5, 4, 0.000101f},  {160, 5, 4, 0.015501f}};
  // Settings can be computed without a device, so one invalid blur serves the whole table.
  CRandomBlur blur(nullptr, nullptr, 0, 0);
  EXPECT_FALSE(blur.m_bValid) << "no device, nothing to blur";
  EXPECT_EQ(blur.Render(), nullptr);
  for (const auto& c : cases) {
    blur.SetTotalBlur(c.amount);
    EXPECT_EQ(blur.m_nTotalBlur, c.amount);
    EXPECT_EQ(blur.m_nPasses, c.passes) << c.amount;
    EXPECT_EQ(blur.m_nTaps, c.taps) << c.amount;
    EXPECT_FLOAT_EQ(blur.m_fRadius, c.radius) << c.amount;
  }
}

// The count goes into bits 8 and up beside the position flag: n = 3 gives 0x304. Counts outside 1
// to 8 fall back to the bare position format and log a line.
TEST(BlurSettings, TextureFormatsCarryOneCoordinatePairPerStage) {
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(CRandomBlur::GetTextureFVF(n), DWORD(0x004 | n << 8)) << n;
  // g_Log is global and may already hold text, so the search covers just what is added from here
  // on.
  const size_t logAt = g_Log.GetText().size();
  EXPECT_EQ(CRandomBlur::GetTextureFVF(0), DWORD(D3DFVF_XYZRHW));
  EXPECT_EQ(CRandomBlur::GetTextureFVF(9), DWORD(D3DFVF_XYZRHW));
  const std::string log = g_Log.GetText().substr(logAt);
  EXPECT_NE(log.find("CRandomBlur::GetTextureFVF bad texture count 0.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CRandomBlur::GetTextureFVF bad texture count 9.\n"), std::string::npos) << log;
}

TEST_F(BlurTest, SizeComesFromTheSourceOrFromTheArguments) {
  IDirect3DTexture9* source = MakeTexture(32, [](int, int) { return 0xFF000000u; });
  CRandomBlur fromSource(probe_.get(), source, 0, 0);
  EXPECT_TRUE(fromSource.m_bValid);
  EXPECT_EQ(fromSource.m_Viewport.Width, 32u);
  EXPECT_EQ(fromSource.m_Rect.bottom, 32);
  // Height comes before width in these arguments, and their sign is dropped: -256 becomes the
  // bottom edge, -128 the right edge.
  CRandomBlur fromArguments(probe_.get(), source, -256, -128);
  EXPECT_EQ(fromArguments.m_Rect.right, 128);
  EXPECT_EQ(fromArguments.m_Rect.bottom, 256);
  EXPECT_EQ(fromArguments.m_Targets[0]->m_nWidth, 128u);
  EXPECT_EQ(fromArguments.m_Targets[1]->m_nHeight, 256u);
  EXPECT_EQ(fromArguments.m_Targets[0]->m_Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(GetBlurOffsetTable().size(), 20000u);
  // A multi-texture vertex holds four position floats and one coordinate pair per stage, so eight
  // stages need (8 * 2 + 4) * 4 = 80 bytes.
  EXPECT_EQ(fromArguments.m_nMultiStride, UINT((fromArguments.m_nMaxTextures * 2 + 4) * 4));
}

// With sizes of 0 the blur turns to the texture, which answers 0 as well, and the line is logged
// three times. A size in the arguments still leaves one.
TEST_F(BlurTest, ASourceOfNoSizeIsLoggedAtEveryStepThatKeepsIt) {
  ZeroSizeTexture empty;
  const char* line = "CRandomBlur constructor. Width: 0; Height: 0\n";
  size_t logAt = g_Log.GetText().size();
  { CRandomBlur blur(probe_.get(), &empty, 0, 0); }
  EXPECT_EQ(Count(g_Log.GetText().substr(logAt), line), 3);
  logAt = g_Log.GetText().size();
  {
    CRandomBlur blur(probe_.get(), &empty, 64, 64);
    EXPECT_EQ(blur.m_Rect.right, 64);
  }
  EXPECT_EQ(Count(g_Log.GetText().substr(logAt), line), 1);
}

// Amount 0 has no passes and amount 1 has a pass without copies, so both hand back the source
// pointer itself.
TEST_F(BlurTest, NothingToBlurGivesTheSourceAndDrawsNothing) {
  IDirect3DTexture9* source = MakeTexture(16, [](int x, int) { return x < 8 ? 0xFFFFFFFFu : 0xFF000000u; });
  CRandomBlur blur(probe_.get(), source, 0, 0);
  for (int amount : {0, 1}) {
    blur.SetTotalBlur(amount);
    EXPECT_EQ(RenderInScene(blur), source) << amount;
  }
  EXPECT_TRUE(probe_->m_Draws.empty());
  // Target textures are made when a render needs them, not in the constructor.
  EXPECT_EQ(blur.m_Targets[0]->m_pTexture, nullptr) << "no target was needed";
}

// Amount 160 gives five passes of four copies; how they become draws depends on the texture stages. A
// pass of one draw writes its target outright; one of several clears it and adds the draws up.
TEST_F(BlurTest, CopiesGoIntoAsFewDrawsAsTheStagesAllow) {
  IDirect3DTexture9* source = MakeTexture(32, [](int x, int y) { return (x / 4 + y / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
  // Four copies are dealt out to draws of at most `stages` copies: three stages give 3 + 1, two
  // give 2 + 2. Stages beyond the fourth gain nothing.
  const struct {
    DWORD stages;
    std::vector<int> drawsPerPass;  // copies in each draw of a pass
  } cases[] = {{8, {4}}, {4, {4}}, {3, {3, 1}}, {2, {2, 2}}, {1, {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stages);
    // Set before the blur is made, because its multi-texture stride follows the device's stage
    // count.
    probe_->m_nMaxTextures = c.stages;
    probe_->m_Draws.clear();
    CRandomBlur blur(probe_.get(), source, 0, 0);
    blur.SetTotalBlur(160);
    probe_->m_nClears = 0;
    IDirect3DTexture9* result = RenderInScene(blur);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, blur.m_Targets[0]->m_pTexture) << "the fifth pass writes target 0";
    ASSERT_EQ(probe_->m_Draws.size(), 5 * c.drawsPerPass.size());
    const bool oneDraw = c.drawsPerPass.size() == 1;
    EXPECT_EQ(probe_->m_nClears, oneDraw ? 0 : 5);
    for (size_t d = 0; d < probe_->m_Draws.size(); ++d) {
      const DeviceSnapshot& s = probe_->m_Draws[d];
      const int pass = int(d / c.drawsPerPass.size());
      const int copies = c.drawsPerPass[d % c.drawsPerPass.size()];
      // The two targets take turns: pass 1 reads target 0 and writes target 1, pass 2 reads target
      // 1 and writes target 0. So a pass does not sample the texture it is writing.
      IDirect3DBaseTexture9* from = pass == 0 ? source : blur.m_Targets[1 - pass % 2]->m_pTexture;
      EXPECT_EQ(s.textures[0], from) << "draw " << d;
      EXPECT_EQ(s.primitives, 2u);
      EXPECT_EQ(s.alphaBlend, DWORD(oneDraw ? FALSE : TRUE));
      // ONE and ONE sum the draws onto the target, which therefore has to start out cleared. A
      // lone draw overwrites it and needs neither blending nor a clear.
      if (!oneDraw) {
        EXPECT_EQ(s.srcBlend, DWORD(D3DBLEND_ONE));
        EXPECT_EQ(s.destBlend, DWORD(D3DBLEND_ONE));
      }
      EXPECT_EQ(s.zEnable, DWORD(D3DZB_FALSE));
      EXPECT_EQ(s.sampler[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_MIRROR));
      // A lone copy uses the small vertex of six floats, even as the last draw of the 3 + 1 case.
      // The factor scales colour by 0x40 / 0xFF, about a quarter, as there are four copies, and
      // holds 0xFF in alpha.
      if (copies == 1) {
        EXPECT_EQ(s.fvf, DWORD(D3DFVF_XYZRHW | D3DFVF_TEX1));
        EXPECT_EQ(s.stride, 24u);
        EXPECT_EQ(s.stage[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(s.textureFactor, 0xFF404040u);
        EXPECT_EQ(s.stage[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
        continue;
      }
      // The format follows the number of stages, not of copies: four copies on eight stages still
      // use the 80-byte vertex.
      EXPECT_EQ(s.fvf, CRandomBlur::GetTextureFVF(int(c.stages)));
      EXPECT_EQ(s.stride, (c.stages * 2 + 4) * 4);
      // The quarter is in the factor's alpha too, as MODULATEALPHA_ADDCOLOR weights a colour by an
      // alpha value before adding.
      EXPECT_EQ(s.textureFactor, 0x40404040u);
      EXPECT_EQ(s.stage[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
      for (int st = 1; st < copies; ++st) {
        EXPECT_EQ(s.stage[st][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATEALPHA_ADDCOLOR)) << st;
        EXPECT_EQ(s.stage[st][D3DTSS_TEXCOORDINDEX], DWORD(st));
        EXPECT_EQ(s.sampler[st][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_MIRROR));
        EXPECT_EQ(s.textures[st], from);
      }
      // Disabling the stage after the last copy ends the texture cascade there, so whatever later
      // stages hold has no effect.
      if (copies < 8) {
        EXPECT_EQ(s.stage[copies][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
      }
    }
    // The copies of a pass are centred on half a texel: their mean offset is just that.
    if (c.stages >= 4) {
      // Coordinates follow the four position floats, so copy s has its u at 4 + 2 * s and its v
      // one further. Vertex 0 is the corner where u and v start at 0, which leaves the bare
      // offsets to average: 0.5 / 32 = 0.015625.
      double sumU = 0, sumV = 0;
      for (int s = 0; s < 4; ++s) {
        sumU += probe_->m_Draws[0].Floats(0)[4 + 2 * s];
        sumV += probe_->m_Draws[0].Floats(0)[5 + 2 * s];
      }
      EXPECT_NEAR(sumU / 4, 0.5 / 32, 1e-6);
      EXPECT_NEAR(sumV / 4, 0.5 / 32, 1e-6);
      const float* corner = probe_->m_Draws[0].Floats(2);
      EXPECT_EQ(corner[0], 32.0f);
      EXPECT_EQ(corner[1], 32.0f);
    }
    for (DWORD st = 0; st < 8; ++st) {
      IDirect3DBaseTexture9* bound = nullptr;
      device_->GetTexture(st, &bound);
      EXPECT_EQ(bound, nullptr) << "stage " << st << " still holds a texture";
      SafeRelease(bound);
    }
  }
}

// A white square on black: the blur softens its edges, leaves its middle and the far background alone,
// keeps the picture where it was and (within the 8-bit weights' rounding) its brightness; a flat grey
// stays flat up to the borders, and the picture does not depend on how copies were grouped.
TEST_F(BlurTest, BlurSoftensEdgesAndKeepsBrightness) {
  const int size = 64;
  IDirect3DTexture9* square =
      MakeTexture(size, [](int x, int y) { return x >= 24 && x < 40 && y >= 24 && y < 40 ? 0xFFFFFFFFu : 0xFF000000u; });
  // Seeding before each of the two blurs restarts rand, so both get the same random offsets and
  // their pictures can be compared.
  srand(7);
  CRandomBlur blur(probe_.get(), square, 0, 0);
  blur.SetTotalBlur(160);
  IDirect3DTexture9* result = RenderInScene(blur);
  ASSERT_NE(result, nullptr);
  const std::vector<int> g = Greens(result);
  ASSERT_EQ(g.size(), size_t(size * size));
  auto at = [&](int x, int y) { return g[size_t(y * size + x)]; };
  EXPECT_GE(at(32, 32), 250) << "the middle stays white";
  EXPECT_EQ(at(2, 2), 0) << "far background stays black";
  EXPECT_EQ(at(60, 33), 0);
  int softened = 0;
  long sum = 0, sumX = 0, sumY = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int v = at(x, y);
      softened += v > 10 && v < 245;
      sum += v;
      sumX += long(v) * x;
      sumY += long(v) * y;
    }
  EXPECT_GT(softened, 40) << "the edges became gradients";
  // The square has 16 by 16 texels of 255, or 65280 in all, and spans 24 to 39, which centres it
  // on 31.5. Half a texel of drift per pass in one direction would add up to 2.5 and break the 0.6
  // limit.
  const double original = 16.0 * 16.0 * 255.0;
  EXPECT_NEAR(sum / original, 1.0, 0.05);
  EXPECT_NEAR(double(sumX) / sum, 31.5, 0.6) << "the picture stays where it was";
  EXPECT_NEAR(double(sumY) / sum, 31.5, 0.6);

  // The same offsets drawn one copy at a time give the same picture.
  probe_->m_nMaxTextures = 1;
  srand(7);
  CRandomBlur single(probe_.get(), square, 0, 0);
  single.SetTotalBlur(160);
  IDirect3DTexture9* singleResult = RenderInScene(single);
  ASSERT_NE(singleResult, nullptr);
  const std::vector<int> g1 = Greens(singleResult);
  int worst = 0;
  for (size_t i = 0; i < g.size(); ++i) worst = std::max(worst, std::abs(g[i] - g1[i]));
  EXPECT_LE(worst, 4);

  IDirect3DTexture9* grey = MakeTexture(size, [](int, int) { return 0xFF808080u; });
  blur.m_pSource = grey;
  const std::vector<int> flat = Greens(RenderInScene(blur));
  // A weight of 1/4 is 64/255 as a byte: each pass brightens by about 0.4 %, plus the rounding to 8 bits.
  const auto range = std::minmax_element(flat.begin(), flat.end());
  EXPECT_LE(*range.second - *range.first, 1);
  // Four weights of 64/255 sum to 256/255, so five passes lift 128 to about 130.5; 134 leaves room
  // for rounding.
  EXPECT_GE(*range.first, 128);
  EXPECT_LE(*range.second, 134);
}

// Whatever the source's alpha and however the copies are drawn, the blurred picture is opaque, and the
// passes of one draw give the picture of those that add several draws up.
TEST_F(BlurTest, TheBlurredPictureIsOpaqueAndTheSameHoweverItIsDrawn) {
  const int size = 32;
  // Three alphas are mixed: texel (0, 0) has 0, (1, 0) has 0x80 and (2, 0) has 0xFF, so source
  // alpha leaking into the picture would show up below 255.
  IDirect3DTexture9* source = MakeTexture(size, [](int x, int y) {
    return (x * 5 + y * 3) % 7 < 3 ? 0x00FFFFFFu : (x + y) % 2 ? 0x80402010u : 0xFF000000u;
  });
  const struct {
    int amount;  // 160: five passes of four copies; 2: two passes of one copy
    std::vector<DWORD> stages;
  } cases[] = {{160, {8, 4, 3, 2, 1}}, {2, {8, 1}}};
  for (const auto& c : cases) {
    std::vector<int> first;
    for (DWORD stages : c.stages) {
      SCOPED_TRACE(testing::Message() << "amount " << c.amount << ", stages " << stages);
      probe_->m_nMaxTextures = stages;
      srand(11);
      CRandomBlur blur(probe_.get(), source, 0, 0);
      blur.SetTotalBlur(c.amount);
      IDirect3DTexture9* result = RenderInScene(blur);
      ASSERT_NE(result, nullptr);
      ASSERT_NE(result, source);
      const std::vector<int> alphas = Alphas(result);
      ASSERT_EQ(alphas.size(), size_t(size * size));
      EXPECT_EQ(*std::min_element(alphas.begin(), alphas.end()), 255);
      const std::vector<int> greens = Greens(result);
      // The first stage count's picture is the reference for those after it.
      if (first.empty()) {
        first = greens;
        continue;
      }
      int worst = 0;
      for (size_t i = 0; i < greens.size(); ++i) worst = std::max(worst, std::abs(greens[i] - first[i]));
      EXPECT_LE(worst, 4) << "the 8-bit rounding of differently grouped sums";
    }
  }
}

TEST_F(BlurTest, DeviceLossReleasesTheTargetsAndTheNextRenderGivesTheSamePicture) {
  IDirect3DTexture9* source = MakeTexture(32, [](int x, int y) { return (x * 7 + y * 3) % 11 < 5 ? 0xFFFFFFFFu : 0xFF000000u; });
  CRandomBlur blur(probe_.get(), source, 0, 0);
  blur.SetTotalBlur(100);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  // A viewport unlike the blur's own 32 by 32 one, so finding it afterwards shows that it was
  // restored.
  const D3DVIEWPORT9 viewport = {1, 2, 20, 30, 0.0f, 1.0f};
  device_->SetViewport(&viewport);
  const std::vector<int> before = Greens(RenderInScene(blur));
  IDirect3DSurface9* now = nullptr;
  device_->GetRenderTarget(0, &now);
  EXPECT_EQ(now, back);
  // Both references to the back buffer have to go here, because Reset fails while one is held.
  SafeRelease(now);
  SafeRelease(back);
  D3DVIEWPORT9 after;
  device_->GetViewport(&after);
  EXPECT_EQ(after.Y, 2u);
  EXPECT_EQ(after.Height, 30u);
  EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);

  ASSERT_TRUE(DeviceStateCache::Instance()->ResetDevice(&params_));
  EXPECT_EQ(blur.m_Targets[0]->m_pTexture, nullptr);
  EXPECT_EQ(blur.m_Targets[1]->m_pTexture, nullptr);
  // This render makes the targets again. No srand comes between the two renders, so equal pictures
  // also show that the offsets outlast the reset.
  IDirect3DTexture9* result = RenderInScene(blur);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Greens(result), before);
}

TEST_F(BlurTest, AFailedDeviceCallEndsTheBlurWithTheDevicePutBack) {
  IDirect3DTexture9* source = MakeTexture(32, [](int, int) { return 0xFFFFFFFFu; });
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  // breakIt sets a switch in the probe; logged lists the lines that the failure must produce, and
  // an empty list checks none. Failing in the third pass means two passes have already changed the
  // device, so there is state to put back.
  const struct {
    const char* name;
    std::function<void()> breakIt;
    std::vector<const char*> logged;
  } cases[] = {
      {"render target of the third pass", [&] { probe_->m_nFailSetRenderTarget = 3; }, {"Error in src\\Graphics\\BlurRender, line "}},
      {"viewport", [&] { probe_->m_bFailSetViewport = true; },
       {"ViewPort.W = 16, ViewPort.H = 16 \n", " Texture.W = 32,  Texture.H = 32 \n", "Error in src\\Graphics\\BlurRender, line "}},
      {"saving the render target", [&] { probe_->m_bFailGetRenderTarget = true; }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRandomBlur blur(probe_.get(), source, 16, 16);
    blur.SetTotalBlur(160);
    const size_t logAt = g_Log.GetText().size();
    // Broken after construction, so the failure strikes in Render and not while the blur is made.
    c.breakIt();
    EXPECT_EQ(RenderInScene(blur), nullptr);
    // The device works again from here on, so the null from the last Render below comes from the
    // blur having turned itself off.
    probe_->m_nFailSetRenderTarget = 0;
    probe_->m_bFailSetViewport = false;
    probe_->m_bFailGetRenderTarget = false;
    EXPECT_FALSE(blur.m_bValid);
    const std::string log = g_Log.GetText().substr(logAt);
    for (const char* line : c.logged) EXPECT_GE(Count(log, line), 1) << line << log;
    EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
    IDirect3DSurface9* now = nullptr;
    device_->GetRenderTarget(0, &now);
    EXPECT_EQ(now, back);
    SafeRelease(now);
    EXPECT_EQ(RenderInScene(blur), nullptr) << "the blur stays off until it is made again";
  }
  SafeRelease(back);
}

}  // namespace
