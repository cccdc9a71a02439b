// The frame's rendering on Wine's device: fade over the scene, the splash that is deleted once the scene
// is visible, device loss answers and frame counting.
#include <gtest/gtest.h>

#include "DeviceDoubles.h"
#include "Engine/D3DApplication.h"
#include "Engine/DXUtil.h"
#include "Engine/RenderToTexture.h"
#include "WineDevice.h"

namespace {

// A frame on the test's device that draws a white scene.
class WhiteApp : public CD3DApplication {
 public:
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
  STDMETHOD(TestCooperativeLevel)() override { return m_hrLevel; }
  HRESULT m_hrLevel = D3D_OK;
};

class RenderLoopTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    WineDeviceTest::SetUp();
    app_.reset(new WhiteApp());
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
  app_->m_FadeColor = D3DXCOLOR(0, 0, 0, 0);
  ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
  const uint32_t p = BackBufferPixel(10, 10) & 0xFFFFFF;
  EXPECT_NEAR(int(p & 0xFF), 0x80, 2);
  EXPECT_EQ(BackBufferPixel(kWidth - 1, kHeight - 1) & 0xFFFFFF, p) << "the fade covers the whole frame";
  EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
  EXPECT_EQ(app_->m_nFrameCount, 1u);
}

TEST_F(RenderLoopTest, AVisibleSceneDrawsNoFadeAndDeletesTheSplashOnce) {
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
  device_->BeginScene();
  app_->m_pSplash->Begin();  // cleared to black
  app_->m_pSplash->End();
  device_->EndScene();
  app_->m_fSceneVisibility = 0.25f;
  ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
  EXPECT_NEAR(int(BackBufferPixel(20, 20) & 0xFF), 0x40, 3);
  EXPECT_NE(app_->m_pSplash, nullptr);
}

TEST_F(RenderLoopTest, ALostDeviceRendersNothingAndAResettableOneIsRestored) {
  LosingDevice losing(device_);
  app_->m_pd3dDevice = &losing;
  losing.m_hrLevel = D3DERR_DEVICELOST;
  EXPECT_EQ(app_->Render3DEnvironment(), S_OK);
  EXPECT_EQ(app_->m_nRenders, 0);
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
  for (int i = 0; i < 256; ++i) device.m_Ramp.red[i] = device.m_Ramp.green[i] = device.m_Ramp.blue[i] = WORD(i * 251 + 3);
  const D3DGAMMARAMP original = device.m_Ramp;
  DXUtil::ForgetSavedGamma();
  DXUtil::ApplyGammaCurve(&device, DXUtil::GammaScale, 0.7);
  ASSERT_NE(memcmp(&device.m_Ramp, &original, sizeof original), 0);
  device.AddRef();  // the frame's reference, let go by the cleanup
  app_->m_pd3dDevice = &device;
  app_->Cleanup3DEnvironment();
  EXPECT_EQ(app_->m_pd3dDevice, nullptr);
  EXPECT_EQ(memcmp(&device.m_Ramp, &original, sizeof original), 0);
  const std::string log = NewLog();
  EXPECT_LT(log.find("Release m_pd3dDevice\n"), log.find("FinalCleanup\n"));
  DXUtil::ForgetSavedGamma();
}

TEST_F(RenderLoopTest, TheDeviceCursorIsMadeFromAWindowsCursor) {
  EXPECT_EQ(app_->SetDeviceCursor(device_, LoadCursorA(nullptr, IDC_ARROW)), D3D_OK);
  EXPECT_EQ(app_->SetDeviceCursor(device_, nullptr), E_FAIL);
}

}  // namespace
