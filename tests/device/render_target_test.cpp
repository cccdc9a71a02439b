// Render targets on Wine's device: rendering into a texture and back, the shared depth-surface cache,
// the power-of-two and size fallbacks, device loss; plus the size and format-name helpers.
#include <gtest/gtest.h>

#include "DeviceDoubles.h"
#include "Engine/RenderToTexture.h"
#include "Engine/ResourceManager.h"
#include "Engine/TextureFormat.h"
#include "WineDevice.h"

namespace {

// The border between two powers is their geometric mean, not the midpoint: between 1024 and 2048
// it is 1024 x 1.41421 = 1448.15, so 1448 goes down and 1449 up, although the midpoint is 1536. In
// the same way 3 lies above 2.83 and gives 4.
TEST(TextureSize, NearestPowerOfTwoIsNearestInTheLogarithmicSense) {
  const struct {
    unsigned n, nearest;
    bool isPower;
  } cases[] = {{1, 1, true},         {2, 2, true},         {3, 4, false},       {600, 512, false},
               {1000, 1024, false},  {1024, 1024, true},   {1080, 1024, false}, {1448, 1024, false},
               {1449, 2048, false},  {1920, 2048, false},  {2048, 2048, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(NearestPowerOfTwo(c.n), c.nearest) << c.n;
    EXPECT_EQ(IsPowerOfTwo(c.n), c.isPower) << c.n;
  }
}

// Formats that exist in Direct3D but are not in the list get the same answer as an invented
// number, so callers cannot tell the two apart by name.
TEST(TextureFormatName, NamesTheListedFormatsOnly) {
  EXPECT_STREQ(GetFormatName(D3DFMT_UNKNOWN), "D3DFMT_UNKNOWN");
  EXPECT_STREQ(GetFormatName(D3DFMT_X8R8G8B8), "D3DFMT_X8R8G8B8");
  EXPECT_STREQ(GetFormatName(D3DFMT_D24S8), "D3DFMT_D24S8");
  EXPECT_STREQ(GetFormatName(D3DFMT_A32B32G32R32F), "D3DFMT_A32B32G32R32F");
  EXPECT_STREQ(GetFormatName(D3DFMT_DXT5), "D3DFMT_DXT5");
  EXPECT_STREQ(GetFormatName(D3DFMT_CxV8U8), "D3DFMT_CxV8U8");
  for (D3DFORMAT unnamed : {D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10, D3DFMT_A16B16G16R16, D3DFMT_A2W10V10U10,
                            D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8, D3DFORMAT(12345)})
    EXPECT_STREQ(GetFormatName(unnamed), "UNKNOWN FORMAT") << unnamed;
  // The total pins the size of the list: a name added or dropped changes it. The four-character
  // formats have values far above 200, so the scan cannot reach them and they are counted one by
  // one.
  int named = 0;
  for (unsigned f = 0; f < 200; ++f) named += std::string(GetFormatName(D3DFORMAT(f))) != "UNKNOWN FORMAT";
  for (D3DFORMAT f : {D3DFMT_MULTI2_ARGB8, D3DFMT_UYVY, D3DFMT_YUY2, D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3,
                      D3DFMT_DXT4, D3DFMT_DXT5})
    named += std::string(GetFormatName(f)) != "UNKNOWN FORMAT";
  EXPECT_EQ(named, 51);
}

// A device whose answers a test changes: power-of-two texture caps, depth formats it refuses, textures it
// rounds up to multiples of 64.
class ShapingDevice : public ProxyDevice {
 public:
  using ProxyDevice::ProxyDevice;
  STDMETHOD(GetDeviceCaps)(D3DCAPS9* caps) override {
    HRESULT hr = m_pReal->GetDeviceCaps(caps);
    // Adds the restriction and never takes one away: with the flag off, the real device's caps
    // pass through as they are.
    if (m_bPow2) caps->TextureCaps |= D3DPTEXTURECAPS_POW2;
    return hr;
  }
  STDMETHOD(CreateDepthStencilSurface)(UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE m, DWORD q, WINBOOL d,
                                       IDirect3DSurface9** s, HANDLE* sh) override {
    // Counted before the refusal, so a rejected format and its replacement make two.
    ++m_nDepthCreations;
    if (m_bOnlyD16 && f != D3DFMT_D16) return D3DERR_NOTAVAILABLE;
    return m_pReal->CreateDepthStencilSurface(w, h, f, m, q, d, s, sh);
  }
  STDMETHOD(CreateTexture)(UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DTexture9** t,
                           HANDLE* sh) override {
    if (m_bRoundTo64) {
      // Rounds up to the next multiple of 64: 600 becomes 663 / 64 * 64 = 640, while 512 stays
      // 512.
      w = (w + 63) / 64 * 64;
      h = (h + 63) / 64 * 64;
    }
    return m_pReal->CreateTexture(w, h, l, u, f, p, t, sh);
  }
  bool m_bPow2 = false;
  bool m_bOnlyD16 = false;
  bool m_bRoundTo64 = false;
  int m_nDepthCreations = 0;
};

class RenderTargetTest : public WineDeviceTest {};

TEST_F(RenderTargetTest, RendersIntoTheTextureAndPutsTheDeviceBack) {
  // GetRenderTarget adds a reference, so this surface and the one fetched after End must both be
  // released.
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  // Offset and smaller than the target of the device, so a viewport that End merely reset to full
  // size would not pass for the restored one.
  D3DVIEWPORT9 before = {3, 2, 40, 30, 0.0f, 1.0f};
  device_->SetViewport(&before);
  {
    CRenderToTexture target;
    ASSERT_EQ(target.Init(device_, true, 32, 16), D3D_OK);
    EXPECT_EQ(target.m_Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(target.m_nWidth, 32u);
    EXPECT_EQ(target.m_nHeight, 16u);
    EXPECT_TRUE(target.m_bDepthHasStencil);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(target.Begin(), D3D_OK);
    D3DVIEWPORT9 inside;
    device_->GetViewport(&inside);
    EXPECT_EQ(inside.Width, 32u);
    EXPECT_EQ(inside.Height, 16u);
    EXPECT_EQ(TexturePixel(target.m_pTexture, 5, 5) & 0xFFFFFF, 0u) << "Begin clears to black";
    // A D3DRECT holds two corners, not a size: this is columns 16 to 31 of the 32 x 16 texture.
    // Pixel (20, 10) lies inside it, and (4, 4) keeps the black from Begin.
    D3DRECT right = {16, 0, 32, 16};
    device_->Clear(1, &right, D3DCLEAR_TARGET, 0xFF20C040, 1.0f, 0);
    ASSERT_EQ(target.End(), D3D_OK);
    device_->EndScene();
    EXPECT_EQ(TexturePixel(target.m_pTexture, 4, 4) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(TexturePixel(target.m_pTexture, 20, 10) & 0xFFFFFF, 0x20C040u);

    IDirect3DSurface9* now = nullptr;
    device_->GetRenderTarget(0, &now);
    EXPECT_EQ(now, back);
    SafeRelease(now);
    D3DVIEWPORT9 after;
    device_->GetViewport(&after);
    EXPECT_EQ(after.X, 3u);
    EXPECT_EQ(after.Width, 40u);
    const std::string log = NewLog();
    EXPECT_NE(log.find(" RenderToTexture: Creating render target 32 x 16 x D3DFMT_X8R8G8B8... real params 32 x 16\n"),
              std::string::npos)
        << log;
  }
  SafeRelease(back);
}

// Both sides are 0, so the size is taken from the device's current target. Without depth asked
// for, no depth surface is made.
TEST_F(RenderTargetTest, ZeroSizeMeansTheRenderTargetSize) {
  CRenderToTexture target;
  ASSERT_EQ(target.Init(device_, false, 0, 0), D3D_OK);
  EXPECT_EQ(target.m_nWidth, unsigned(kWidth));
  EXPECT_EQ(target.m_nHeight, unsigned(kHeight));
  EXPECT_EQ(target.m_pDepthSurface, nullptr);
}

TEST_F(RenderTargetTest, EqualTargetsShareOneDepthSurfaceAlsoAfterDeviceLoss) {
  CRenderToTexture a, b;
  // The first target creates the depth surface; the second, with the same size, finds it in the
  // cache, which accounts for the single log line.
  ASSERT_EQ(a.Init(device_, true, 32, 32), D3D_OK);
  ASSERT_EQ(b.Init(device_, true, 32, 32), D3D_OK);
  EXPECT_EQ(Count(NewLog(), "found in cache\n"), 1);
  EXPECT_EQ(a.m_pDepthSurface, b.m_pDepthSurface);
  EXPECT_EQ(CRenderToTexture::GetDepthCacheSize(), 1);

  const int createdBefore = DeviceStateCache::Instance()->m_nCreatedTextureMemory;
  // Direct3D 9 refuses a reset while default-pool surfaces are alive, so both targets and the
  // cache must have let go of theirs. Nothing is created again until the next Begin.
  ASSERT_TRUE(DeviceStateCache::Instance()->ResetDevice(&params_));
  EXPECT_EQ(a.m_pTexture, nullptr);
  EXPECT_EQ(b.m_pDepthSurface, nullptr);
  EXPECT_EQ(CRenderToTexture::GetDepthCacheSize(), 0);

  device_->BeginScene();
  // Begin re-creates what the reset took: this one makes the depth surface anew and the Begin of
  // the second target shares it, so the cache is back at one entry.
  ASSERT_EQ(a.Begin(), D3D_OK);
  ASSERT_EQ(a.End(), D3D_OK);
  ASSERT_EQ(b.Begin(), D3D_OK);
  ASSERT_EQ(b.End(), D3D_OK);
  device_->EndScene();
  EXPECT_NE(a.m_pTexture, nullptr);
  EXPECT_EQ(a.m_pDepthSurface, b.m_pDepthSurface);
  EXPECT_EQ(CRenderToTexture::GetDepthCacheSize(), 1);
  EXPECT_EQ(DeviceStateCache::Instance()->m_nCreatedTextureMemory, createdBefore)
      << "re-created surfaces replace the counted ones";
}

// The cached depth surfaces live as long as a render target does, and no longer: kept past the last
// target they would keep the device alive into the program's exit.
TEST_F(RenderTargetTest, TheLastTargetToGoTakesTheCachedDepthSurfacesWithIt) {
  // COM has no call that reads a reference count, but Release returns the new one; the AddRef
  // before it keeps the object's count unchanged.
  auto references = [](IUnknown* object) {
    object->AddRef();
    return object->Release();
  };
  const ULONG alone = references(device_);
  {
    CRenderToTexture first;
    ASSERT_EQ(first.Init(device_, true, 32, 32), D3D_OK);
    {
      // Ends at the closing brace while the first target lives. Its 16 x 16 depth surface stays
      // cached beside the 32 x 32 one, and the third target then finds it there.
      CRenderToTexture second;
      ASSERT_EQ(second.Init(device_, true, 16, 16), D3D_OK);
    }
    EXPECT_EQ(CRenderToTexture::GetDepthCacheSize(), 2) << "a target still lives: the cache stays";
    CRenderToTexture third;
    ASSERT_EQ(third.Init(device_, true, 16, 16), D3D_OK);
    EXPECT_EQ(Count(NewLog(), "found in cache\n"), 1);
  }
  EXPECT_EQ(CRenderToTexture::GetDepthCacheSize(), 0);
  EXPECT_EQ(references(device_), alone) << "a cached surface still holds the device";
}

TEST_F(RenderTargetTest, RefusedDepthFormatFallsBackToD16) {
  ShapingDevice shaping(device_);
  shaping.m_bOnlyD16 = true;
  CRenderToTexture target;
  // The first try, D24S8, is refused and D16 is accepted, which makes the two creations counted
  // below. D16 has no stencil bits, so the stencil flag must follow the format obtained and not
  // the one asked for.
  ASSERT_EQ(target.Init(&shaping, true, 16, 16), D3D_OK);
  D3DSURFACE_DESC desc;
  target.m_pDepthSurface->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  EXPECT_FALSE(target.m_bDepthHasStencil);
  EXPECT_EQ(shaping.m_nDepthCreations, 2);
  EXPECT_NE(NewLog().find("x D3DFMT_D24S8... error"), std::string::npos) << NewLog();
}

TEST_F(RenderTargetTest, PowerOfTwoDeviceGetsPowerOfTwoTexturesAndAWholeTextureViewport) {
  ShapingDevice shaping(device_);
  shaping.m_bPow2 = true;
  CRenderToTexture target;
  // Each side is rounded by itself and may go either way: 1920 grows to 2048 and 1080 shrinks to
  // 1024. The viewport follows the texture made, not the size requested.
  ASSERT_EQ(target.Init(&shaping, false, 1920, 1080), D3D_OK);
  EXPECT_EQ(target.m_nWidth, 2048u);
  EXPECT_EQ(target.m_nHeight, 1024u);
  EXPECT_EQ(target.m_Viewport.Width, 2048u);
  EXPECT_EQ(target.m_Viewport.Height, 1024u);
}

TEST_F(RenderTargetTest, TextureOfAnUnexpectedSizeIsMadeAgainAtThePowerOfTwoSize) {
  ShapingDevice shaping(device_);
  shaping.m_bRoundTo64 = true;
  CRenderToTexture target;
  // Asked for 600 x 600, the device makes 640 x 640. As that is not the size requested, the target
  // tries again with the nearest power of two, 512, which the rounding leaves alone.
  ASSERT_EQ(target.Init(&shaping, false, 600, 600), D3D_OK);
  EXPECT_EQ(target.m_nWidth, 512u);
  EXPECT_EQ(target.m_nHeight, 512u);
  const std::string log = NewLog();
  // Each line carries its own time stamp.
  EXPECT_NE(log.find("real params 640 x 640\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" RenderToTexture:  adjusting params to 512 x 512 x D3DFMT_X8R8G8B8... real params 512 x 512\n"),
            std::string::npos)
      << log;
}

TEST_F(RenderTargetTest, UninitialisedTargetRefusesBeginWithALogLineAndEndSilently) {
  CRenderToTexture target;
  // Three refusals give three log lines: the message is repeated and not held back after the first
  // time.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(target.Begin(), E_FAIL);
  EXPECT_EQ(Count(NewLog(), "Error in src\\Graphics\\RenderToTexture.cpp, line "), 3);
  const size_t before = g_Log.GetText().size();
  EXPECT_EQ(target.End(), E_FAIL);
  EXPECT_EQ(g_Log.GetText().size(), before);
}

TEST_F(RenderTargetTest, ResourceManagerCountsTexturesAndLogsOtherKinds) {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  // The manager is one shared instance that may already count other textures, so the test compares
  // differences. The plain texture adds 16 x 16 x 4 = 1024 bytes.
  const long long before = CResourceManager::Instance()->GetTotalBytes();
  CResourceManager::Instance()->AddTexture("plain", texture);
  EXPECT_EQ(CResourceManager::Instance()->GetTotalBytes() - before, 16 * 16 * 4);
  // Type 4 is D3DRTYPE_VOLUMETEXTURE. The manager accepts the call but adds no bytes, so the total
  // stays where the plain texture left it.
  CResourceManager::Instance()->AddTexture("volume", volume);
  EXPECT_EQ(CResourceManager::Instance()->GetTotalBytes() - before, 16 * 16 * 4);
  EXPECT_NE(NewLog().find("CResourceManager: unknown texture type: 4\n"), std::string::npos);
  SafeRelease(texture);
  SafeRelease(volume);
}

}  // namespace
