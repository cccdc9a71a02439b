// The frame's rendering on Wine's device: fade over the scene, the splash that is deleted once the scene
// is visible, device loss answers and frame counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DeviceDoubles.h"
#include "Engine/D3DApplication.h"
#include "Engine/DXUtil.h"
#include "Engine/RenderToTexture.h"
#include "WineDevice.h"

namespace {

// A frame on the test's device that draws a white scene.
class WhiteApp : public CD3DApplication {
 public:
  // The Clear names no rectangles and only the target flag, so the whole back buffer turns white
  // and the depth buffer is left alone. Any darker pixel a test reads afterwards was therefore
  // drawn over the scene by the frame itself.
  HRESULT Render() override {
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    ++m_nRenders;
    return m_hrRender;
  }
  HRESULT RestoreDeviceObjects() override {
    ++m_nRestores;
    return S_OK;
  }
  int m_nRenders = 0, m_nRestores = 0;
  HRESULT m_hrRender = S_OK;
};

// A device whose cooperative level the test decides.
class LosingDevice : public ProxyDevice {
 public:
  using ProxyDevice::ProxyDevice;
  // The device below is not asked: the test can claim a loss while the real device goes on
  // working.
  STDMETHOD(TestCooperativeLevel)() override { return m_hrLevel; }
  HRESULT m_hrLevel = D3D_OK;
};

// Gives each test a new WhiteApp on the base fixture's device. The app's device pointer is a plain
// one, so a test that points it at a proxy of its own must put it back before that proxy goes out
// of scope.
class RenderLoopTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    WineDeviceTest::SetUp();
    app_.reset(new WhiteApp());
    // Copied without an AddRef, so the app owns no reference here; ReleaseDeviceUsers sets the
    // pointer to null before it destroys the app.
    app_->m_pd3dDevice = device_;
    app_->m_d3dpp = params_;
  }
  void ReleaseDeviceUsers() override {
    app_->m_pd3dDevice = nullptr;
    app_.reset();
  }
  std::unique_ptr<WhiteApp> app_;
};

TEST_F(RenderLoopTest, AHalfVisibleSceneIsHalfCoveredByTheFadeColour) {
  app_->m_fSceneVisibility = 0.5f;
  // The colour's alpha is 0 and the fade still has to cover half, so the strength comes from the
  // visibility and not from this alpha.
  app_->m_FadeColor = D3DXCOLOR(0, 0, 0, 0);
  ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
  const uint32_t p = BackBufferPixel(10, 10) & 0xFFFFFF;
  // White under black at visibility 0.5 gives 255 x 0.5 = 127.5; the tolerance of 2 takes up the
  // blend's rounding.
  EXPECT_NEAR(int(p & 0xFF), 0x80, 2);
  EXPECT_EQ(BackBufferPixel(kWidth - 1, kHeight - 1) & 0xFFFFFF, p) << "the fade covers the whole frame";
  // Level 0 means that every push of the state cache during the frame was matched by a pop.
  EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
  EXPECT_EQ(app_->m_nFrameCount, 1u);
}

TEST_F(RenderLoopTest, AVisibleSceneDrawsNoFadeAndDeletesTheSplashOnce) {
  // The test has no delete for it: the first frame at visibility 1 deletes the splash and clears
  // the pointer, and the second frame must find nothing left to delete or log.
  app_->m_pSplash = new CRenderToTexture();
  ASSERT_EQ(app_->m_pSplash->Init(device_, false, 16, 16), D3D_OK);
  app_->m_fSceneVisibility = 1.0f;
  ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
  ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
  EXPECT_EQ(app_->m_pSplash, nullptr);
  EXPECT_EQ(Count(NewLog(), "Deleting splash screen\n"), 1);
  EXPECT_EQ(BackBufferPixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RenderLoopTest, TheSplashFadesOverTheScene) {
  // A black splash at visibility 0.25: the white scene shows through at a quarter.
  app_->m_pSplash = new CRenderToTexture();
  ASSERT_EQ(app_->m_pSplash->Init(device_, false, 16, 16), D3D_OK);
  // Drawing into the splash needs an open scene, and Direct3D 9 scenes do not nest, so this one is
  // closed before the frame is rendered.
  device_->BeginScene();
  app_->m_pSplash->Begin();  // cleared to black
  app_->m_pSplash->End();
  device_->EndScene();
  app_->m_fSceneVisibility = 0.25f;
  ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
  // 255 x 0.25 = 63.75, close to 0x40. The splash must still exist afterwards, since the
  // visibility is below 1.
  EXPECT_NEAR(int(BackBufferPixel(20, 20) & 0xFF), 0x40, 3);
  EXPECT_NE(app_->m_pSplash, nullptr);
}

TEST_F(RenderLoopTest, ALostDeviceRendersNothingAndAResettableOneIsRestored) {
  LosingDevice losing(device_);
  app_->m_pd3dDevice = &losing;
  // A lost device is no error for the frame: it answers S_OK and does not call Render.
  losing.m_hrLevel = D3DERR_DEVICELOST;
  EXPECT_EQ(app_->Render3DEnvironment(), S_OK);
  EXPECT_EQ(app_->m_nRenders, 0);
  // The frame that resets the device restores the objects but renders nothing itself, so the
  // render count is still 0; drawing starts with the following frame.
  losing.m_hrLevel = D3DERR_DEVICENOTRESET;
  EXPECT_EQ(app_->Render3DEnvironment(), S_OK);
  EXPECT_EQ(app_->m_nRestores, 1);
  EXPECT_EQ(app_->m_nRenders, 0);
  losing.m_hrLevel = D3DERR_DRIVERINTERNALERROR;
  EXPECT_EQ(app_->Render3DEnvironment(), D3DERR_DRIVERINTERNALERROR);
  EXPECT_NE(NewLog().find("TestCooperativeLevel FAILED: D3DERR_DRIVERINTERNALERROR\n"), std::string::npos);
  losing.m_hrLevel = D3D_OK;
  app_->m_hrRender = E_FAIL;
  EXPECT_EQ(app_->Render3DEnvironment(), E_FAIL) << "a failing Render fails the frame";
  // The proxy is a local and ends with this test, while app_ lives on until ReleaseDeviceUsers.
  app_->m_pd3dDevice = device_;
}

TEST_F(RenderLoopTest, ADeviceLostMidRunIsToldOnceAndTheFramesGoOnOnceItIsReset) {
  LosingDevice losing(device_);
  app_->m_pd3dDevice = &losing;
  // Called for its effect, with the text thrown away: the count at the end must see just the lines
  // of this run.
  NewLog();
  struct Step {
    HRESULT level;
    int frames;
  } run[] = {{D3D_OK, 3}, {D3DERR_DEVICELOST, 5}, {D3DERR_DEVICENOTRESET, 1}, {D3D_OK, 3},
             {D3DERR_DEVICELOST, 2}, {D3D_OK, 1}};
  // Grows only in the D3D_OK steps: 3, 3, 3, 6, 6 and 7 after the six steps. The render count is
  // compared after every step, so a frame drawn during a loss shows up at once.
  int rendered = 0;
  for (const Step& step : run) {
    losing.m_hrLevel = step.level;
    for (int i = 0; i < step.frames; ++i) EXPECT_EQ(app_->Render3DEnvironment(), S_OK) << std::hex << step.level;
    if (step.level == D3D_OK) rendered += step.frames;
    EXPECT_EQ(app_->m_nRenders, rendered) << std::hex << step.level;
  }
  // One restore for two losses: the second loss goes straight back to D3D_OK without passing
  // through D3DERR_DEVICENOTRESET. The frame count ends at 7, as frames without rendering are not
  // counted.
  EXPECT_EQ(app_->m_nRestores, 1);
  EXPECT_EQ(app_->m_nFrameCount, unsigned(rendered));
  // One line for each of the two losses, however many frames each lasted.
  EXPECT_EQ(Count(NewLog(), "The Direct3D device is lost: the show waits until it can be reset\n"), 2);
  app_->m_pd3dDevice = device_;
}

// A device whose gamma ramp the test keeps (the display's own ramp is never touched).
class GammaKeepingDevice : public ProxyDevice {
 public:
  using ProxyDevice::ProxyDevice;
  STDMETHOD_(void, GetGammaRamp)(UINT, D3DGAMMARAMP* ramp) override { *ramp = m_Ramp; }
  STDMETHOD_(void, SetGammaRamp)(UINT, DWORD, const D3DGAMMARAMP* ramp) override { m_Ramp = *ramp; }
  D3DGAMMARAMP m_Ramp;
};

TEST_F(RenderLoopTest, CleanupPutsTheUsersGammaRampBackWhole) {
  GammaKeepingDevice device(device_);
  // The values rise with the index and stay inside a WORD (255 x 251 + 3 = 64008), so no two
  // entries of a channel are equal and a shifted or partly restored ramp fails the comparison.
  for (int i = 0; i < 256; ++i) device.m_Ramp.red[i] = device.m_Ramp.green[i] = device.m_Ramp.blue[i] = WORD(i * 251 + 3);
  const D3DGAMMARAMP original = device.m_Ramp;
  // The saved ramp belongs to no object of this test. It is forgotten here so that the ramp above
  // is the one saved, and again at the end so that no later test is given it.
  DXUtil::ForgetSavedGamma();
  DXUtil::ApplyGammaCurve(&device, DXUtil::GammaScale, 0.7);
  ASSERT_NE(memcmp(&device.m_Ramp, &original, sizeof original), 0);
  device.AddRef();  // the frame's reference, let go by the cleanup
  app_->m_pd3dDevice = &device;
  app_->Cleanup3DEnvironment();
  EXPECT_EQ(app_->m_pd3dDevice, nullptr);
  EXPECT_EQ(memcmp(&device.m_Ramp, &original, sizeof original), 0);
  const std::string log = NewLog();
  // A missing release line makes find return npos, the largest value, and fails the check as well.
  EXPECT_LT(log.find("Release m_pd3dDevice\n"), log.find("FinalCleanup\n"));
  DXUtil::ForgetSavedGamma();
}

// Keeps the hot spot and the pixels of the cursor image it is given, then hands the call on.
class CursorDevice : public ProxyDevice {
 public:
  using ProxyDevice::ProxyDevice;
  // The pixels are cleared first, so a null surface or a failed lock leaves the list empty and the
  // caller's size check reports it. Pitch counts bytes, hence the division by 4: with a pitch of
  // 128, row 2 and column 5 give index 69. The surface is unlocked before the call goes on to the
  // real device.
  STDMETHOD(SetCursorProperties)(UINT x, UINT y, IDirect3DSurface9* surface) override {
    m_nHotX = x, m_nHotY = y;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    m_Pixels.clear();
    if (surface && SUCCEEDED(surface->GetDesc(&desc)) && SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      m_nWidth = int(desc.Width);
      for (UINT row = 0; row < desc.Height; ++row)
        for (UINT column = 0; column < desc.Width; ++column)
          m_Pixels.push_back(static_cast<const DWORD*>(locked.pBits)[row * locked.Pitch / 4 + column]);
      surface->UnlockRect();
    }
    return ProxyDevice::SetCursorProperties(x, y, surface);
  }
  // Has no range check, so the test asserts the number of pixels before it reads one.
  DWORD Pixel(int x, int y) const { return m_Pixels[size_t(y) * m_nWidth + x]; }
  UINT m_nHotX = 0, m_nHotY = 0;
  int m_nWidth = 0;
  std::vector<DWORD> m_Pixels;
};

TEST_F(RenderLoopTest, TheDeviceCursorIsMadeFromAWindowsCursor) {
  // 32 x 32: the AND mask lets the left half through (transparent); the XOR mask is white in the upper
  // rows and in a colour cursor's image each quarter has its own colour.
  std::vector<BYTE> andMask(32 * 4), xorMask(32 * 4, 0);
  // One bit for each pixel makes 4 bytes a row: bytes 0 and 1 are columns 0 to 15, bytes 2 and 3
  // columns 16 to 31.
  for (int row = 0; row < 32; ++row) {
    andMask[row * 4] = andMask[row * 4 + 1] = 0xFF;
    andMask[row * 4 + 2] = andMask[row * 4 + 3] = 0x00;
    if (row < 8) std::fill(xorMask.begin() + row * 4, xorMask.begin() + row * 4 + 4, BYTE(0xFF));
  }
  HCURSOR mono = CreateCursor(GetModuleHandleA(nullptr), 3, 5, 32, 32, andMask.data(), xorMask.data());
  ASSERT_NE(mono, nullptr);

  // The top byte is 0 in every pixel, so the opaque alpha expected below has to come from the AND
  // mask.
  std::vector<DWORD> image(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) image[y * 32 + x] = y < 16 ? (x < 24 ? 0x00FF0000 : 0x0000FF00) : 0x000000FF;
  BITMAPINFO bi = {};
  // The negative height makes the bitmap top-down, so row 0 of the image is row 0 in memory and a
  // single memcpy fills it.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(colour, nullptr);
  memcpy(bits, image.data(), image.size() * 4);
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, andMask.data());
  // FALSE makes this a cursor instead of an icon, which is what gives the hot spot (7, 9) a
  // meaning.
  ICONINFO info = {FALSE, 7, 9, mask, colour};
  HCURSOR coloured = CreateIconIndirect(&info);
  ASSERT_NE(coloured, nullptr);

  // In the left half the monochrome cursor expects 0 even in rows 0 to 7, where AND and XOR bits
  // are both set. Windows would invert the screen there, which a pixel with alpha cannot express.
  const struct {
    const char* what;
    HCURSOR cursor;
    UINT hotX, hotY;
    DWORD (*expected)(int x, int y);
  } cases[] = {
      {"monochrome", mono, 3, 5, [](int x, int y) -> DWORD { return x < 16 ? 0 : y < 8 ? 0xFFFFFFFF : 0xFF000000; }},
      {"colour", coloured, 7, 9,
       [](int x, int y) -> DWORD { return x < 16 ? 0 : y < 16 ? (x < 24 ? 0xFFFF0000 : 0xFF00FF00) : 0xFF0000FF; }},
  };
  for (const auto& c : cases) {
    CursorDevice device(device_);
    ASSERT_EQ(app_->SetDeviceCursor(&device, c.cursor), D3D_OK) << c.what;
    EXPECT_EQ(device.m_nHotX, c.hotX) << c.what;
    EXPECT_EQ(device.m_nHotY, c.hotY) << c.what;
    ASSERT_EQ(device.m_Pixels.size(), 32u * 32u) << c.what;
    // Counts every wrong pixel but reports the first four: the increment stands in the condition
    // and runs for each mismatch.
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (device.Pixel(x, y) != c.expected(x, y) && wrong++ < 4)
          ADD_FAILURE() << c.what << " pixel (" << x << ", " << y << ") is " << std::hex << device.Pixel(x, y)
                        << ", not " << c.expected(x, y);
    EXPECT_EQ(wrong, 0) << c.what;
  }
  DestroyCursor(mono);
  DestroyIcon(coloured);
  // CreateIconIndirect copies both bitmaps, so they still belong to the test.
  DeleteObject(mask);
  DeleteObject(colour);
  EXPECT_EQ(app_->SetDeviceCursor(device_, nullptr), E_FAIL);
}

}  // namespace
