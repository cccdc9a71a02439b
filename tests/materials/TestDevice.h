// A real Direct3D 9 device on a small hidden window, for tests that create textures and draw.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <cstdio>
#include <string>
// Programs without googletest (the frame capture, the benchmarks) define QV_TEST_DEVICE_WITHOUT_GTEST
// before including this: a device still held when it goes is then told on stderr only.
#ifndef QV_TEST_DEVICE_WITHOUT_GTEST
#include <gtest/gtest.h>
#endif

#include "Engine/Log.h"
#include "EngineDeviceUsers.h"
#include "RealDevice.h"

class TestDevice {
 public:
  explicit TestDevice(int width = 64, int height = 64) {
    m_hWindow = RealDevice::CreateWindowFor(width, height, WS_OVERLAPPEDWINDOW);
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_hWindow || !m_pD3D) return;
    D3DPRESENT_PARAMETERS pp = RealDevice::WindowedParameters(m_hWindow, width, height, true);
    m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                         &m_pDevice);
  }
  ~TestDevice() {
    if (const ULONG left = Release()) ReportDeviceStillHeld(left);
  }
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  // Lets go of the device now (else the destructor does): the engine's hold on it first, then the
  // device itself, which must go with it, as one still referenced would live on into the process's
  // exit. The references still held elsewhere; 0 when the device went.
  ULONG Release() {
    ULONG left = 0;
    if (m_pDevice) {
      ReleaseEngineDeviceUsers();
      left = ReleaseDeviceReference(m_pDevice);
    }
    if (m_pD3D) m_pD3D->Release();
    m_pD3D = nullptr;
    if (m_hWindow) DestroyWindow(m_hWindow);
    m_hWindow = nullptr;
    return left;
  }

  IDirect3DDevice9* Get() const { return m_pDevice; }

  // The back buffer's pixel at (x, y) as 0xRRGGBB.
  uint32_t BackBufferPixel(int x, int y) { return RealDevice::ReadBackBufferColor(m_pDevice, x, y); }

 private:
  static void ReportDeviceStillHeld(ULONG references) {
#ifndef QV_TEST_DEVICE_WITHOUT_GTEST
    ADD_FAILURE() << "the test device is still referenced " << references << " times when it goes";
#else
    std::fprintf(stderr, "the test device is still referenced %lu times when it goes\n", references);
#endif
  }

  HWND m_hWindow = nullptr;
  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
};

// The log text written since the mark was taken.
class LogMark {
 public:
  LogMark() : m_nStart(g_Log.GetText().size()) {}
  std::string Text() const { return g_Log.GetText().substr(m_nStart); }

 private:
  size_t m_nStart;
};
