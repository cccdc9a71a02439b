// ReadBackBuffer: a device's back buffer read back to the CPU, for tests that look at what was drawn.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

// The back buffer of a device, width x height pixels, read back whole as 0xRRGGBB row by row; empty when it
// cannot be read.
inline std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device, int width, int height) {
  std::vector<uint32_t> pixels;
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device->CreateOffscreenPlainSurface(UINT(width), UINT(height), D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  D3DLOCKED_RECT locked;
  if (back && copy && SUCCEEDED(device->GetRenderTargetData(back, copy)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFF);
    copy->UnlockRect();
  }
  if (copy) copy->Release();
  if (back) back->Release();
  return pixels;
}
