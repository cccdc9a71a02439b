// Adapter and mode enumeration and the device-creation fallback chain, on a scripted Direct3D object
// (the last device of the chain is a real Wine device).
#include <gtest/gtest.h>

#include "Engine/D3DApplication.h"
#include "FakeDirect3D.h"
#include "FakePlatform.h"
#include "WineDevice.h"

namespace {

// Checks how the application lists adapters and modes, and what it tries when creating a device is
// refused. A scripted Direct3D object supplies the adapters, answers creation requests from a
// queue of result codes and records their parameters. BuildDeviceList has to run before
// Initialize3DEnvironment, which works from the list and the current mode in it. The enumeration
// tests read that list directly. The creation tests sit on the Wine fixture, so an accepted
// request yields a real device, and they compare the recorded requests, the final state and the
// log.
D3DDISPLAYMODE Mode(UINT w, UINT h, UINT hz, D3DFORMAT f) { return {w, h, hz, f}; }

// A frame that asks about each combination and refuses what the test says.
class ProbeApp : public CD3DApplication {
 public:
  HRESULT ConfirmDevice(const D3DCAPS9*, DWORD behavior, D3DFORMAT format) override {
    m_Asked.push_back({behavior, format});
    // The question is recorded before it is answered, so refused combinations appear in m_Asked
    // too. The match is exact: software processing is still accepted while hardware is refused.
    return (m_bRefuseHardware && behavior == D3DCREATE_HARDWARE_VERTEXPROCESSING) ? E_FAIL : S_OK;
  }
  HRESULT InitDeviceObjects() override { return m_hrInit; }
  std::vector<std::pair<DWORD, D3DFORMAT>> m_Asked;
  bool m_bRefuseHardware = false;
  HRESULT m_hrInit = S_OK;
};

class EnumerationTest : public ::testing::Test {
 protected:
  // The application only borrows d3d_, a member of the fixture. Clearing the pointer keeps app_
  // from reaching the fake while it is destroyed.
  void TearDown() override { app_.m_pD3D = nullptr; }
  FakeDirect3D d3d_;
  ProbeApp app_;
};

TEST_F(EnumerationTest, ModesAreFilteredDeduplicatedAndSorted) {
  FakeAdapter a;
  a.modes = {Mode(1024, 768, 60, D3DFMT_X8R8G8B8), Mode(800, 600, 75, D3DFMT_X8R8G8B8),
             Mode(800, 600, 60, D3DFMT_X8R8G8B8),  Mode(640, 400, 60, D3DFMT_X8R8G8B8),
             Mode(800, 600, 60, D3DFMT_R5G6B5),    Mode(320, 240, 60, D3DFMT_R5G6B5)};
  d3d_.m_Adapters = {a};
  app_.m_pD3D = &d3d_;
  ASSERT_EQ(app_.BuildDeviceList(), S_OK);
  ASSERT_EQ(app_.m_nAdapterCount, 1u);
  const D3DDeviceInfo& device = app_.m_Adapters[0].devices[0];
  // Six modes shrink to three: 640x400 and 320x240 are too small, and 800x600 at 75 and 60 Hz in
  // the same format count once. The same size in R5G6B5 stays a mode of its own.
  ASSERT_EQ(device.dwNumModes, 3u);
  EXPECT_EQ(device.modes[0].Width, 800u);
  // D3DFMT_R5G6B5 is 23 and D3DFMT_X8R8G8B8 is 22, so within one size the order is descending by
  // code, although sizes ascend.
  EXPECT_EQ(device.modes[0].Format, D3DFMT_R5G6B5) << "at equal size the higher format code first";
  EXPECT_EQ(device.modes[1].Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(device.modes[2].Width, 1024u);
  EXPECT_EQ(device.modes[0].dwBehavior, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  EXPECT_EQ(device.modes[0].DepthStencilFormat, D3DFMT_D24S8) << "D32 and D24X8 are not offered";
  EXPECT_TRUE(device.bCanDoWindowed);
  EXPECT_EQ(device.dwCurrentMode, 2u) << "the desktop mode";
  EXPECT_TRUE(app_.m_bWindowed);
}

TEST_F(EnumerationTest, AdaptersWithoutModesOrShadersAreSkippedAndPacked) {
  FakeAdapter tiny, oldShaders, good;
  tiny.description = "tiny";
  tiny.modes = {Mode(320, 240, 60, D3DFMT_X8R8G8B8)};
  oldShaders.description = "ps14";
  oldShaders.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
  oldShaders.modes = {Mode(800, 600, 60, D3DFMT_X8R8G8B8)};
  good.description = "ps20";
  good.caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
  good.modes = {Mode(800, 600, 60, D3DFMT_X8R8G8B8)};
  d3d_.m_Adapters = {tiny, oldShaders, good};
  app_.m_pD3D = &d3d_;
  // The minimum is written as major times ten plus minor: 1.4 counts as 14 and fails, 2.0 counts
  // as 20 and just passes.
  app_.m_nMinPixelShaderVersion = 20;
  ASSERT_EQ(app_.BuildDeviceList(), S_OK);
  ASSERT_EQ(app_.m_nAdapterCount, 1u);
  // The third adapter lands at index 0, so after a skip an index into m_Adapters no longer equals
  // the position in the Direct3D object's own list.
  EXPECT_STREQ(app_.m_Adapters[0].d3dAdapterIdentifier.Description, "ps20");
}

TEST_F(EnumerationTest, NoQualifyingAdapterIsReported) {
  FakeAdapter a;
  a.modes = {Mode(800, 600, 60, D3DFMT_X8R8G8B8)};
  a.depthFormats = {};  // a depth buffer is wanted and none fits
  d3d_.m_Adapters = {a};
  app_.m_pD3D = &d3d_;
  EXPECT_EQ(app_.BuildDeviceList(), D3DAPPERR_NOCOMPATIBLEDEVICES);
}

TEST_F(EnumerationTest, ADesktopFormatOfItsOwnDecidesWindowedModeOnly) {
  FakeAdapter a;
  // Size and refresh rate match the listed mode; only the format differs, so the format alone
  // rules out windowed mode.
  a.desktop = Mode(1024, 768, 60, D3DFMT_A2R10G10B10);
  a.modes = {Mode(1024, 768, 60, D3DFMT_X8R8G8B8)};
  d3d_.m_Adapters = {a};
  app_.m_pD3D = &d3d_;
  ASSERT_EQ(app_.BuildDeviceList(), S_OK);
  const D3DDeviceInfo& device = app_.m_Adapters[0].devices[0];
  EXPECT_FALSE(device.bCanDoWindowed) << "the desktop format fails the full-screen check";
  EXPECT_EQ(device.dwNumModes, 1u);
  EXPECT_EQ(app_.m_Asked.front().second, D3DFMT_X8R8G8B8) << "the rejected desktop format is never confirmed";
}

TEST_F(EnumerationTest, RefusedHardwareProcessingFallsBackToSoftware) {
  FakeAdapter a;
  a.modes = {Mode(800, 600, 60, D3DFMT_X8R8G8B8)};
  d3d_.m_Adapters = {a};
  app_.m_pD3D = &d3d_;
  app_.m_bRefuseHardware = true;
  ASSERT_EQ(app_.BuildDeviceList(), S_OK);
  // The behavior is stored per mode, so the fallback is visible in the list before a device
  // exists.
  EXPECT_EQ(app_.m_Adapters[0].devices[0].modes[0].dwBehavior, DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
}

TEST_F(EnumerationTest, DepthFormatsFollowTheMinimums) {
  FakeAdapter a;
  a.depthFormats = {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D15S1, D3DFMT_D16};
  d3d_.m_Adapters = {a};
  app_.m_pD3D = &d3d_;
  const struct {
    DWORD depth, stencil;
    D3DFORMAT expected;
  } cases[] = {{16, 0, D3DFMT_D32}, {24, 1, D3DFMT_D24S8}, {15, 1, D3DFMT_D24S8}, {16, 8, D3DFMT_D24S8}};
  for (const auto& c : cases) {
    app_.m_nMinDepthBits = c.depth;
    app_.m_nMinStencilBits = c.stencil;
    // Cleared for each case, so a result left from the previous one cannot pass.
    D3DFORMAT found = D3DFMT_UNKNOWN;
    ASSERT_TRUE(app_.FindDepthStencilFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &found));
    EXPECT_EQ(found, c.expected) << c.depth << "/" << c.stencil;
  }
  app_.m_nMinDepthBits = 32;
  app_.m_nMinStencilBits = 8;
  D3DFORMAT found;
  // 32 depth bits together with 8 stencil bits are in none of the four formats: D32 lacks the
  // stencil and D24S8 the depth.
  EXPECT_FALSE(app_.FindDepthStencilFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &found));
}

TEST_F(EnumerationTest, FormatListsLogWhatTheDeviceSupports) {
  FakeAdapter a;
  a.depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
  d3d_.m_Adapters = {a};
  app_.m_pD3D = &d3d_;
  // The log is shared by the whole program, so only text added after this point is searched.
  const size_t start = g_Log.GetText().size();
  EXPECT_EQ(app_.LogTextureFormats(0, D3DFMT_X8R8G8B8), 28);
  EXPECT_EQ(app_.LogDepthFormats(D3DFMT_X8R8G8B8), 2);
  const std::string log = g_Log.GetText().substr(start);
  EXPECT_NE(log.find("D3DFMT_DXT5\n"), std::string::npos);
  // The adapter names D16 first, so this order comes from the function's own list and not from the
  // adapter.
  EXPECT_LT(log.find("D3DFMT_D24S8\n"), log.find("D3DFMT_D16\n")) << "in the list's order";
}

// The chain on a full-screen request: each refused step logs and tries the next.
class CreationChainTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    // Runs first because the fake is built around d3d_ and the application is given window_, both
    // of which come from the base fixture.
    WineDeviceTest::SetUp();
    fake_.reset(new FakeDirect3D(d3d_));
    FakeAdapter a;
    a.modes = {Mode(800, 600, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 60, D3DFMT_R5G6B5)};
    fake_->m_Adapters = {a};
    app_.reset(new ProbeApp());
    app_->m_pD3D = fake_.get();
    ASSERT_EQ(app_->BuildDeviceList(), S_OK);
    D3DDeviceInfo& device = app_->m_Adapters[0].devices[0];
    // The list is sorted by size, not in the order given above, so 640x480 is index 0 and 800x600
    // index 1.
    device.dwCurrentMode = 1;  // 800 x 600
    app_->m_bWindowed = FALSE;
    app_->m_hWnd = app_->m_hWndFocus = window_;
    app_->m_rcWindowClient = {0, 0, kWidth, kHeight};
  }
  void ReleaseDeviceUsers() override {
    // The pointer is null when the chain failed, hence the check. The borrowed Direct3D pointer is
    // cleared last, after the device is gone.
    if (app_->m_pd3dDevice) app_->m_pd3dDevice->Release();
    app_->m_pd3dDevice = nullptr;
    app_->m_pD3D = nullptr;
  }
  std::unique_ptr<FakeDirect3D> fake_;
  std::unique_ptr<ProbeApp> app_;
};

TEST_F(CreationChainTest, FullScreenThenWindowedThen640x480x16) {
  // One code is used up per request: the 800x600 full-screen and the windowed attempts are
  // refused, and the 640x480 one goes through to the real device.
  fake_->m_Script = {D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE, D3D_OK};
  ASSERT_EQ(app_->Initialize3DEnvironment(), S_OK);
  ASSERT_EQ(fake_->m_Calls.size(), 3u);
  EXPECT_FALSE(fake_->m_Calls[0].params.Windowed);
  EXPECT_EQ(fake_->m_Calls[0].params.BackBufferWidth, 800u);
  EXPECT_TRUE(fake_->m_Calls[0].behavior & D3DCREATE_FPU_PRESERVE);
  EXPECT_TRUE(fake_->m_Calls[1].params.Windowed);
  EXPECT_EQ(fake_->m_Calls[2].params.BackBufferWidth, 640u);
  EXPECT_EQ(fake_->m_Calls[2].params.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(fake_->m_Calls[2].params.SwapEffect, D3DSWAPEFFECT_COPY);
  // The flag is set on the first request but not on the last, so the final step is not simply the
  // first with a smaller mode.
  EXPECT_FALSE(fake_->m_Calls[2].behavior & D3DCREATE_FPU_PRESERVE);
  // The current mode moves from 1 to 0, so the list agrees with the device that was really made.
  EXPECT_EQ(app_->m_Adapters[0].devices[0].dwCurrentMode, 0u) << "the 640 x 480 mode";
  const std::string log = NewLog();
  EXPECT_NE(log.find("ERROR: Failed to create device D3DERR_NOTAVAILABLE\n"), std::string::npos) << log;
  EXPECT_NE(log.find("       Trying to create device in windowed mode\n"), std::string::npos);
  EXPECT_NE(log.find("       Trying to create device in 640x480x16 mode\n"), std::string::npos);
  EXPECT_NE(log.find("Using device: HAL (hw vp): Fake adapter\n"), std::string::npos);
  EXPECT_TRUE(app_->m_bActive);
}

TEST_F(CreationChainTest, ALostDeviceEndsTheChain) {
  // Unlike D3DERR_NOTAVAILABLE, a lost device is not answered by another mode, so only one request
  // is recorded.
  fake_->m_Script = {D3DERR_DEVICELOST};
  EXPECT_EQ(app_->Initialize3DEnvironment(), D3DERR_DEVICELOST);
  EXPECT_EQ(fake_->m_Calls.size(), 1u);
  EXPECT_NE(NewLog().find("Can't CreateDevice: D3DERR_DEVICELOST!\n"), std::string::npos);
}

TEST_F(CreationChainTest, EveryStepRefusedFailsWithTheLastCode) {
  // The third code differs from the first two, so the result shows which refusal is passed on.
  fake_->m_Script = {D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE, D3DERR_OUTOFVIDEOMEMORY};
  EXPECT_EQ(app_->Initialize3DEnvironment(), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_NE(NewLog().find("Can't CreateDevice: D3DERR_OUTOFVIDEOMEMORY!\n"), std::string::npos);
  EXPECT_FALSE(app_->m_bActive);
}

TEST_F(CreationChainTest, FailingDeviceObjectsReleaseTheDevice) {
  // The script is empty, so creation itself succeeds and the failure comes afterwards, when a
  // device already exists and has to be given back.
  app_->m_hrInit = E_FAIL;
  EXPECT_EQ(app_->Initialize3DEnvironment(), E_FAIL);
  EXPECT_EQ(app_->m_pd3dDevice, nullptr);
  EXPECT_NE(NewLog().find("Error: InitDeviceObjects FAILED!\n"), std::string::npos);
}

TEST_F(CreationChainTest, AntialiasingAndVerticalSyncShapeThePresentParameters) {
  app_->m_bWindowed = TRUE;
  const struct {
    int mode, level;
    D3DMULTISAMPLE_TYPE type;
    DWORD quality;
  } cases[] = {{1, 9, D3DMULTISAMPLE_NONMASKABLE, 3}, {1, 1, D3DMULTISAMPLE_NONMASKABLE, 1},
               {2, 7, D3DMULTISAMPLE_8_SAMPLES, 0},   {2, 2, D3DMULTISAMPLE_4_SAMPLES, 0},
               {2, 0, D3DMULTISAMPLE_NONE, 0},        {0, 3, D3DMULTISAMPLE_NONE, 0}};
  for (const auto& c : cases) {
    // Emptied on each pass, so entry 0 is the request of the current case.
    fake_->m_Calls.clear();
    app_->m_nAntialiasingMode = c.mode;
    app_->m_nAntialiasingLevel = c.level;
    // A lost device ends the chain, so no fallback request is added and no device is left to
    // release between cases.
    fake_->m_Script = {D3DERR_DEVICELOST};  // stop after the first request
    app_->Initialize3DEnvironment();
    ASSERT_EQ(fake_->m_Calls.size(), 1u);
    EXPECT_EQ(fake_->m_Calls[0].params.MultiSampleType, c.type) << c.mode << "/" << c.level;
    EXPECT_EQ(fake_->m_Calls[0].params.MultiSampleQuality, c.quality) << c.mode << "/" << c.level;
    EXPECT_EQ(fake_->m_Calls[0].params.PresentationInterval, DWORD(D3DPRESENT_INTERVAL_ONE));
  }
}

}  // namespace

namespace {

// Two monitors of one adapter group: the group device first, then one device with a swap chain for the
// other monitor, whose picture is copied from the main one.
class MultiMonitorTest : public CreationChainTest {
 protected:
  void SetUp() override {
    CreationChainTest::SetUp();
    FakeAdapter second;
    second.deviceName = "\\\\.\\DISPLAY2";
    second.modes = {Mode(800, 600, 60, D3DFMT_X8R8G8B8)};
    fake_->m_Adapters.push_back(second);
    // The base fixture already built a list with one adapter. A count of 2 rather than 3 shows
    // that a second build replaces the list instead of adding to it.
    ASSERT_EQ(app_->BuildDeviceList(), S_OK);
    ASSERT_EQ(app_->m_nAdapterCount, 2u);
    second_ = CreateWindowA("QvDeviceTestWindow", "second", WS_POPUP, 100, 0, 32, 24, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    app_->m_nMonitorCount = 2;
    app_->m_Monitors[0] = {"a", "m", HMONITOR(1), {0, 0, kWidth, kHeight}, 0, window_, 60};
    app_->m_Monitors[1] = {"b", "m", HMONITOR(2), {100, 0, 132, 24}, 1, second_, 60};
    app_->m_bWindowed = TRUE;
    app_->m_bMultiMonitor = TRUE;
    // Filled in by hand, because the group device is tried before any real device could report its
    // capabilities.
    app_->m_d3dCaps.NumberOfAdaptersInGroup = 2;
  }
  void ReleaseDeviceUsers() override {
    // The swap chains belong to the device, so they are released before the base method releases
    // it. The count goes back to 0 so that no released pointer is used again.
    for (unsigned i = 0; i < app_->m_nSwapChainCount; ++i) app_->m_SwapChains[i]->Release();
    app_->m_nSwapChainCount = 0;
    CreationChainTest::ReleaseDeviceUsers();
    // second_ is still null if an ASSERT in SetUp ended it before the window was made.
    if (second_) DestroyWindow(second_);
  }
  HWND second_ = nullptr;
};

TEST_F(MultiMonitorTest, AFailedGroupDeviceGivesOneDeviceWithASwapChainPerOtherMonitor) {
  // Only the group request is refused; requests beyond the script are accepted, so the second one
  // creates the device.
  fake_->m_Script = {D3DERR_NOTAVAILABLE};
  ASSERT_EQ(app_->Initialize3DEnvironment(), S_OK);
  ASSERT_EQ(fake_->m_Calls.size(), 2u);
  EXPECT_TRUE(fake_->m_Calls[0].behavior & D3DCREATE_ADAPTERGROUP_DEVICE);
  EXPECT_EQ(fake_->m_Calls[0].adapter, 0u);
  EXPECT_FALSE(fake_->m_Calls[1].behavior & D3DCREATE_ADAPTERGROUP_DEVICE);
  EXPECT_TRUE(fake_->m_Calls[1].params.Windowed);
  EXPECT_EQ(app_->m_nSwapChainCount, 1u);
  EXPECT_FALSE(app_->m_bVSync) << "no vertical sync across monitors";
  EXPECT_NE(NewLog().find("ERROR: Failed to create multihead device D3DERR_NOTAVAILABLE\n"), std::string::npos);

  // The main picture reaches the other monitor's swap chain.
  app_->m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0);
  EXPECT_EQ(app_->CopyToSecondaryMonitors(), D3D_OK);
  IDirect3DSurface9* other = nullptr;
  ASSERT_EQ(app_->m_SwapChains[0]->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &other), D3D_OK);
  D3DSURFACE_DESC desc;
  other->GetDesc(&desc);
  // The adapter lists only 800x600 and the window is 32 wide, so 1024 can come from neither of
  // them.
  EXPECT_EQ(desc.Width, 1024u) << "the other adapter's current display mode";
  // GetBackBuffer added a reference, which would otherwise keep the surface alive past the swap
  // chain's release.
  other->Release();
}

TEST_F(MultiMonitorTest, WithoutSwapChainsTheDeviceIsMadeWithoutMultiHead) {
  // Refused in turn are the group device and the single device meant to carry swap chains; the
  // third request is the plain one, with multi-monitor mode switched off.
  fake_->m_Script = {D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE, D3D_OK};
  ASSERT_EQ(app_->Initialize3DEnvironment(), S_OK);
  EXPECT_FALSE(app_->m_bMultiMonitor);
  EXPECT_EQ(app_->m_nSwapChainCount, 0u);
  EXPECT_NE(NewLog().find("       Trying to create device when multi head mode is disabled\n"), std::string::npos);
}

}  // namespace
