// The drawing utilities: the application clock on a fake platform clock, gamma ramps on a recording
// device, and rectangles, fog, projection and texture loading on Wine's device.
#include <gtest/gtest.h>

#include "../effects/test_storage.h"
#include "DeviceDoubles.h"
#include "Engine/DXUtil.h"
#include "FakePlatform.h"
#include "WineDevice.h"

namespace {

// Checks the drawing helpers in groups, each with its own fixture. The clock tests move a fake
// counter by hand and read the elapsed seconds back. The gamma tests hand the helpers a device
// whose ramp is a plain member, so what was written can be compared entry by entry. The remaining
// tests draw on a real device and look at pixels, cached states or loaded textures. The timer, the
// saved ramp and the state cache outlive a single test, so fixtures reset the first two around
// each test, and the calls inside a test build on one another.
class AppClockTest : public ::testing::Test {
 protected:
  void SetUp() override { DXUtil::ResetTimer(); }
  void TearDown() override { DXUtil::ResetTimer(); }
  FakePlatform platform_;
};

TEST_F(AppClockTest, StopAndStartContinueFromTheStopTime) {
  platform_.m_nCounter = 5000;
  EXPECT_EQ(DXUtil::Timer(DXUtil::TIMER_START), 0.0f);
  platform_.m_nCounter = 15000;
  EXPECT_FLOAT_EQ(DXUtil::Timer(DXUtil::TIMER_GETAPPTIME), 10.0f);
  EXPECT_EQ(DXUtil::Timer(DXUtil::TIMER_STOP), 0.0f);
  platform_.m_nCounter = 18000;
  DXUtil::Timer(DXUtil::TIMER_STOP);  // a second stop keeps the first stop time
  EXPECT_FLOAT_EQ(DXUtil::Timer(DXUtil::TIMER_GETAPPTIME), 10.0f);
  platform_.m_nCounter = 20000;
  // The fake counter runs at 1000 ticks a second here: 5000 to 15000 gave 10 seconds. Starting
  // again at 20000 skips the 5000 ticks since the first stop, so the reading stays at 10 and
  // reaches 11 at 21000.
  DXUtil::Timer(DXUtil::TIMER_START);
  EXPECT_FLOAT_EQ(DXUtil::Timer(DXUtil::TIMER_GETAPPTIME), 10.0f);
  platform_.m_nCounter = 21000;
  EXPECT_FLOAT_EQ(DXUtil::Timer(DXUtil::TIMER_GETAPPTIME), 11.0f);
}

TEST_F(AppClockTest, UnknownCommandReturnsMinusOneAndChangesNothing) {
  platform_.m_nCounter = 1000;
  DXUtil::Timer(DXUtil::TIMER_START);
  platform_.m_nCounter = 3000;
  // The reading that follows, (3000 - 1000) / 1000 = 2, shows that the refused command neither
  // moved the start time nor stopped the clock.
  EXPECT_EQ(DXUtil::Timer(3), -1.0f);
  EXPECT_FLOAT_EQ(DXUtil::Timer(DXUtil::TIMER_GETAPPTIME), 2.0f);
}

TEST_F(AppClockTest, WithoutACounterTheMillisecondClockIsUsed) {
  platform_.m_bHasCounter = false;
  platform_.m_nMilliseconds = 1000;
  DXUtil::Timer(DXUtil::TIMER_START);
  // The counter is never advanced in this test, so 2.5 has to come from (3500 - 1000) / 1000 on
  // the millisecond clock.
  platform_.m_nMilliseconds = 3500;
  EXPECT_FLOAT_EQ(DXUtil::Timer(DXUtil::TIMER_GETAPPTIME), 2.5f);
}

// A device whose gamma ramp lives in the test.
class GammaDevice : public FakeDeviceBase {
 public:
  QV_TEST_IUNKNOWN(IDirect3DDevice9)
  STDMETHOD_(void, GetGammaRamp)(UINT, D3DGAMMARAMP* ramp) override { *ramp = m_Ramp; }
  STDMETHOD_(void, SetGammaRamp)(UINT chain, DWORD flags, const D3DGAMMARAMP* ramp) override {
    // The ramp is copied, so a later GetGammaRamp returns the changed one, as a display would.
    // Without that, a helper that wrongly started from the current ramp would go unnoticed.
    m_Ramp = *ramp;
    m_nSets++;
    m_nChain = chain;
    m_nFlags = flags;
  }
  D3DGAMMARAMP m_Ramp;
  int m_nSets = 0;
  // Both start at 99, which no test expects, so the checks for chain 0 and D3DSGR_NO_CALIBRATION
  // cannot pass unless SetGammaRamp ran.
  UINT m_nChain = 99;
  DWORD m_nFlags = 99;
};

class GammaTest : public ::testing::Test {
 protected:
  // The saved ramp is not tied to a device. Left over from an earlier test, it would become the
  // starting point for this test's curves.
  void SetUp() override { DXUtil::ForgetSavedGamma(); }
  void TearDown() override { DXUtil::ForgetSavedGamma(); }
  // f is a plain function pointer, so the lambdas passed in must not capture anything.
  static void Fill(D3DGAMMARAMP* ramp, WORD (*f)(int)) {
    for (int i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = f(i);
  }
};

TEST_F(GammaTest, CurvesStartFromTheSavedRampAndTheRampComesBackWhole) {
  GammaDevice device;
  // A calibrated, not quite linear ramp.
  Fill(&device.m_Ramp, [](int i) { return WORD(i * 250 + (i & 3)); });
  const D3DGAMMARAMP original = device.m_Ramp;
  DXUtil::ApplyGammaCurve(&device, DXUtil::GammaScale, 0.5);
  EXPECT_EQ(device.m_nChain, 0u);
  EXPECT_EQ(device.m_nFlags, DWORD(D3DSGR_NO_CALIBRATION));
  EXPECT_EQ(device.m_Ramp.red[0], original.red[0]);
  // Entry 1 holds 250 + 1 = 251 and keeps it at half scale, while entry 200 drops from 50000 to
  // 25000: the curve leaves the bottom of the ramp alone.
  EXPECT_EQ(device.m_Ramp.green[1], original.green[1]);
  EXPECT_EQ(device.m_Ramp.blue[200], WORD(original.blue[200] / 2));
  // A second curve does not build on the first.
  DXUtil::ApplyGammaCurve(&device, DXUtil::GammaScale, 1.0);
  // Working from the already halved ramp would leave entry 200 at 25000 instead of 50000.
  EXPECT_EQ(memcmp(&device.m_Ramp, &original, sizeof original), 0);
  DXUtil::ApplyGammaCurve(&device, DXUtil::GammaPower, 2.0);
  // A power of 2 takes the square root of the normalized value. The last entry is 63750 + 3 =
  // 63753, which becomes about 64637.86 and is cut to 64637, not rounded up.
  EXPECT_EQ(device.m_Ramp.red[255], WORD(std::trunc(std::sqrt(original.red[255] / 65535.0) * 65535.0)));
  DXUtil::RestoreGamma(&device);
  EXPECT_EQ(memcmp(&device.m_Ramp, &original, sizeof original), 0);
}

TEST_F(GammaTest, ScalingUpSaturatesInsteadOfWrapping) {
  GammaDevice device;
  Fill(&device.m_Ramp, [](int i) { return WORD(i * 257); });
  DXUtil::ApplyGammaCurve(&device, DXUtil::GammaScale, 1.5);
  // 65535 * 1.5 is 98302, which would wrap to 32766 in a WORD. Entry 100 stays in range: 25700
  // becomes 38550.
  EXPECT_EQ(device.m_Ramp.red[255], 65535);
  EXPECT_EQ(device.m_Ramp.red[100], WORD(100 * 257 * 1.5));
}

TEST_F(GammaTest, AnEightBitRampIsLiftedToSixteenBits) {
  GammaDevice device;
  Fill(&device.m_Ramp, [](int i) { return WORD(i); });
  DXUtil::ApplyGammaCurve(&device, DXUtil::GammaScale, 1.0);
  // The ramp tops out at 255, so even a scale of 1.0 changes it: 128 becomes 32768. The saved copy
  // keeps the small values, which is why restoring gives 128 again.
  EXPECT_EQ(device.m_Ramp.green[128], 128 << 8);
  DXUtil::RestoreGamma(&device);
  EXPECT_EQ(device.m_Ramp.green[128], 128);
}

TEST_F(GammaTest, RestoreWithoutAChangeDoesNothing) {
  GammaDevice device;
  DXUtil::RestoreGamma(&device);
  EXPECT_EQ(device.m_nSets, 0);
}

class DrawUtilTest : public WineDeviceTest {
 protected:
  IDirect3DTexture9* Solid(D3DCOLOR color, UINT size = 4) {
    IDirect3DTexture9* t = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer. The caller owns the texture and must release it.
    EXPECT_EQ(device_->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    for (UINT y = 0; y < size; ++y)
      for (UINT x = 0; x < size; ++x) static_cast<uint32_t*>(r.pBits)[y * r.Pitch / 4 + x] = color;
    t->UnlockRect(0);
    return t;
  }
};

TEST_F(DrawUtilTest, TexturedRectCoversItsPixelsWithGlobalAlphaAndRestoresStates) {
  IDirect3DTexture9* red = Solid(0xFFFF0000);
  DeviceStateCache* cache = DeviceStateCache::Instance();
  // Sets a known value that the draw has to put back; it is compared at the end in both the cache
  // and the device, since the two could disagree.
  cache->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DXUtil::DrawTexturedRect(device_, RECT{8, 8, 24, 20}, red, 0x80, true);
  device_->EndScene();
  const uint32_t inside = BackBufferPixel(8, 8) & 0xFFFFFF;
  // Alpha 0x80 blends 128 parts red with 127 parts of the blue background. The tolerance of 2
  // allows for rounding.
  EXPECT_NEAR(int(inside >> 16), 0x80, 2);
  EXPECT_NEAR(int(inside & 0xFF), 0x7F, 2);
  // The right and bottom edges are exclusive: 23 and 19 are the last covered column and row, and
  // 24 and 20 already show the background.
  EXPECT_EQ(BackBufferPixel(23, 19) & 0xFFFFFF, inside);
  EXPECT_EQ(BackBufferPixel(24, 19) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(BackBufferPixel(7, 8) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(BackBufferPixel(8, 20) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(cache->GetLevel(), 0);
  EXPECT_EQ(cache->GetRenderState(D3DRS_ZENABLE), DWORD(D3DZB_TRUE));
  DWORD deviceValue = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &deviceValue);
  EXPECT_EQ(deviceValue, DWORD(D3DZB_TRUE));
  SafeRelease(red);
}

TEST_F(DrawUtilTest, ScreenRectFillsTheGivenSizeAndSurvivesDeviceLoss) {
  IDirect3DTexture9* green = Solid(0xFF00FF00);
  for (int round = 0; round < 2; ++round) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DXUtil::DrwaRect(device_, 32, 24, green);
    device_->EndScene();
    EXPECT_EQ(BackBufferPixel(0, 0) & 0xFFFFFF, 0x00FF00u) << round;
    EXPECT_EQ(BackBufferPixel(31, 23) & 0xFFFFFF, 0x00FF00u) << round;
    EXPECT_EQ(BackBufferPixel(32, 23) & 0xFFFFFF, 0x000000u) << round;
    EXPECT_EQ(BackBufferPixel(31, 24) & 0xFFFFFF, 0x000000u) << round;
    // The texture lives in the managed pool, so it survives the reset and is drawn again in the
    // second round without being rebuilt.
    ASSERT_TRUE(DeviceStateCache::Instance()->ResetDevice(&params_));
  }
  SafeRelease(green);
}

TEST_F(DrawUtilTest, FogStatesFollowTheMode) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  DXUtil::ApplyFog({0xFF102030, D3DFOG_LINEAR, 1, 0.5f, 10.0f, 100.0f});
  EXPECT_EQ(cache->GetRenderState(D3DRS_FOGENABLE), DWORD(TRUE));
  EXPECT_EQ(cache->GetRenderState(D3DRS_FOGCOLOR), 0xFF102030u);
  EXPECT_EQ(cache->GetRenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_LINEAR));
  DWORD v = cache->GetRenderState(D3DRS_FOGEND);
  float end;
  // A render state is a DWORD holding the bits of the float, so it is copied back bytewise; a
  // numeric cast would give a huge integer.
  memcpy(&end, &v, 4);
  EXPECT_EQ(end, 100.0f);
  EXPECT_EQ(cache->GetRenderState(D3DRS_RANGEFOGENABLE), DWORD(TRUE));
  // The density is written even with the fog mode off.
  DXUtil::ApplyFog({0, D3DFOG_NONE, 0, 0.25f, 0, 0});
  EXPECT_EQ(cache->GetRenderState(D3DRS_FOGENABLE), DWORD(FALSE));
  v = cache->GetRenderState(D3DRS_FOGDENSITY);
  float density;
  memcpy(&density, &v, 4);
  EXPECT_EQ(density, 0.25f);
  EXPECT_EQ(cache->GetRenderState(D3DRS_RANGEFOGENABLE), DWORD(TRUE)) << "range fog is never switched off here";
}

TEST_F(DrawUtilTest, APointOnTheViewAxisProjectsToTheViewportCentre) {
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(1, 2, 3), at(4, 6, 3), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 4.0f / 3.0f, 1.0f, 100.0f);
  DeviceStateCache::Instance()->SetTransform(D3DTS_VIEW, view);
  DeviceStateCache::Instance()->SetTransform(D3DTS_PROJECTION, projection);
  // The view direction is (3, 4, 0) and the point is the eye plus twice that, 10 units away and
  // between the near and far planes. On the axis, neither field of view nor aspect ratio can shift
  // it.
  const D3DXVECTOR3 p = DXUtil::ProjectToScreen(D3DXVECTOR3(7, 10, 3));
  EXPECT_NEAR(p.x, kWidth / 2.0f, 1e-3);
  EXPECT_NEAR(p.y, kHeight / 2.0f, 1e-3);
}

TEST_F(DrawUtilTest, TexturesLoadThroughTheMainStorage) {
  IDirect3DTexture9* source = Solid(0xFF336699, 8);
  ID3DXBuffer* file = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&file, D3DXIFF_BMP, source, nullptr), D3D_OK);
  // The main storage goes on using this object after the test ends, so a local one would leave it
  // with a dangling pointer.
  static MemoryStorage storage;  // stays mounted for the rest of the program
  storage.Put("pictures/blue.bmp",
              std::string(static_cast<const char*>(file->GetBufferPointer()), file->GetBufferSize()));
  storage.Put("pictures/broken.bmp", "not a picture");
  Storage::GetMainStorage()->AddStorage(&storage, true);
  const int loadedBefore = DeviceStateCache::Instance()->m_nLoadedTextureMemory;
  IDirect3DTexture9* loaded = DXUtil::LoadTexture("pictures/blue.bmp");
  ASSERT_NE(loaded, nullptr);
  EXPECT_GT(DeviceStateCache::Instance()->m_nLoadedTextureMemory, loadedBefore);
  D3DLOCKED_RECT r;
  ASSERT_EQ(loaded->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<uint32_t*>(r.pBits)[0] & 0xFFFFFF, 0x336699u);
  loaded->UnlockRect(0);
  EXPECT_EQ(DXUtil::LoadTexture("pictures/missing.bmp"), nullptr);
  // This file opens but cannot be decoded, so it also covers closing the file on the failing path.
  EXPECT_EQ(DXUtil::LoadTexture("pictures/broken.bmp"), nullptr);
  EXPECT_EQ(DXUtil::LoadCubeTexture("pictures/missing.dds"), nullptr);
  EXPECT_EQ(storage.m_nOpen, 0) << "every opened file is closed";
  SafeRelease(loaded);
  SafeRelease(file);
  SafeRelease(source);
}

}  // namespace
