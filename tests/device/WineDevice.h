// A real Direct3D 9 device under Wine for device-layer tests: a small window, a windowed HAL device with
// a depth buffer, the state cache pointed at it, and read-back helpers for surfaces and textures.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Engine/BufferManager.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "EngineDeviceUsers.h"
#include "RealDevice.h"

class WineDeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override {
    window_ = RealDevice::CreateWindowFor(kWidth, kHeight, WS_POPUP);
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    params_ = RealDevice::WindowedParameters(window_, kWidth, kHeight, true);
    HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &params_, &device_);
    ASSERT_EQ(hr, D3D_OK) << std::hex << hr;
    DeviceStateCache::Instance()->ResetToDefaults(device_);
    logStart_ = g_Log.GetText().size();
  }

  void TearDown() override {
    // Everything that holds the device's resources lets go before the device does, so that the device
    // really goes with the fixture and not while the process ends.
    ReleaseDeviceUsers();
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->NotifyDeviceLost();
    DeviceStateCache::Instance()->m_pDevice = nullptr;
  }

  // A derived fixture's own members are gone by now: nothing may hold the device any more.
  ~WineDeviceTest() override {
    EXPECT_EQ(ReleaseDeviceReference(device_), 0u) << "device resources are still held when the device goes";
    SafeRelease(d3d_);
    if (window_) DestroyWindow(window_);
  }

  // Tests whose program-wide objects hold device resources release them here.
  virtual void ReleaseDeviceUsers() {}

  // What the program logged since the test began.
  std::string NewLog() const { return g_Log.GetText().substr(logStart_); }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Reads a render-target surface into system memory; the pixel at (x, y) as 0xAARRGGBB.
  uint32_t TargetPixel(IDirect3DSurface9* surface, int x, int y) {
    return RealDevice::ReadTargetPixel(device_, surface, x, y);
  }
  uint32_t TexturePixel(IDirect3DTexture9* texture, int x, int y) {
    IDirect3DSurface9* level = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &level))) return 0xDEADBEEF;
    uint32_t value = TargetPixel(level, x, y);
    level->Release();
    return value;
  }
  uint32_t BackBufferPixel(int x, int y) { return RealDevice::ReadBackBufferPixel(device_, x, y); }

  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_ = {};
  size_t logStart_ = 0;
};
