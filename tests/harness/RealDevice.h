// What the tests that draw on a real Direct3D 9 device under Wine share: the small window the device
// draws into, a windowed device's present parameters, and reading pixels back from its surfaces.
#pragma once

#include <d3d9.h>

#include <cstdint>

template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

namespace RealDevice {

// A window of width x height in the given style for a test device; null when it cannot be made.
inline HWND CreateWindowFor(int width, int height, DWORD style) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "QvTestDeviceWindow";
  RegisterClassA(&wc);  // fails, harmlessly, when an earlier test has registered the class already
  return CreateWindowA(wc.lpszClassName, "test device", style, 0, 0, width, height, nullptr, nullptr, wc.hInstance,
                       nullptr);
}

// A windowed device of width x height on the window: an X8R8G8B8 back buffer presented at once, and a
// D24S8 depth buffer when asked for.
inline D3DPRESENT_PARAMETERS WindowedParameters(HWND window, int width, int height, bool depthBuffer) {
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  if (depthBuffer) {
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  }
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return pp;
}

// Reads a render-target surface into system memory; the pixel at (x, y) as 0xAARRGGBB, or 0xDEADBEEF
// when the surface cannot be read.
inline uint32_t ReadTargetPixel(IDirect3DDevice9* device, IDirect3DSurface9* surface, int x, int y) {
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  uint32_t value = 0xDEADBEEF;
  if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                    nullptr)) &&
      SUCCEEDED(device->GetRenderTargetData(surface, copy))) {
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      value = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x];
      copy->UnlockRect();
    }
  }
  SafeRelease(copy);
  return value;
}

// The back buffer's pixel at (x, y) as 0xAARRGGBB, or 0xDEADBEEF when it cannot be read.
inline uint32_t ReadBackBufferPixel(IDirect3DDevice9* device, int x, int y) {
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return 0xDEADBEEF;
  const uint32_t value = ReadTargetPixel(device, back, x, y);
  back->Release();
  return value;
}

// The back buffer's colour at (x, y) as 0xRRGGBB, or 0xDEADBEEF when it cannot be read.
inline uint32_t ReadBackBufferColor(IDirect3DDevice9* device, int x, int y) {
  const uint32_t value = ReadBackBufferPixel(device, x, y);
  return value == 0xDEADBEEF ? value : value & 0xFFFFFF;
}

}  // namespace RealDevice
