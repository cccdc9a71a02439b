// A real Direct3D 9 device on a small hidden window, for tests that create textures and draw.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <string>

#include "Engine/Log.h"

class TestDevice {
 public:
  explicit TestDevice(int width = 64, int height = 64) : m_nWidth(width), m_nHeight(height) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QvTestDeviceWindow";
    RegisterClassA(&wc);
    m_hWindow = CreateWindowA(wc.lpszClassName, "test device", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                              nullptr, wc.hInstance, nullptr);
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_hWindow || !m_pD3D) return;
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = m_hWindow;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                         &m_pDevice);
  }
  ~TestDevice() {
    if (m_pDevice) m_pDevice->Release();
    if (m_pD3D) m_pD3D->Release();
    if (m_hWindow) DestroyWindow(m_hWindow);
  }
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  IDirect3DDevice9* Get() const { return m_pDevice; }

  // The back buffer's pixel at (x, y) as 0xRRGGBB.
  uint32_t BackBufferPixel(int x, int y) {
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    uint32_t value = 0xDEADBEEF;
    if (SUCCEEDED(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
        SUCCEEDED(m_pDevice->CreateOffscreenPlainSurface(m_nWidth, m_nHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                         &copy, nullptr)) &&
        SUCCEEDED(m_pDevice->GetRenderTargetData(back, copy))) {
      D3DLOCKED_RECT locked;
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        value = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFF;
        copy->UnlockRect();
      }
    }
    if (copy) copy->Release();
    if (back) back->Release();
    return value;
  }

 private:
  int m_nWidth, m_nHeight;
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
