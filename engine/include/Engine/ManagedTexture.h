// CManagedTexture: a shared render-target texture that remembers how it is made, is created on first
// use, goes on device loss and comes back on the next use.
#pragma once

#include <d3d9.h>

#include "Engine/DeviceObject.h"
#include "Engine/RefCounter.h"

// The count comes first: g++ mistakes the count's deleting destructor, reached through a base at a
// non-zero offset, for a delete of a pointer into the middle of the object (-Wfree-nonheap-object).
class CManagedTexture : public RefCounter, public CDeviceObject {
 public:
  CManagedTexture(UINT width, UINT height, D3DFORMAT format);
  ~CManagedTexture() override;
  CManagedTexture(const CManagedTexture&) = delete;
  CManagedTexture& operator=(const CManagedTexture&) = delete;

  // The texture, created on the state cache's device when absent; null when creation fails (the error
  // is then in m_hrCreate).
  IDirect3DTexture9* GetTexture();
  void OnLostDevice() override;

  IDirect3DTexture9* m_pTexture = nullptr;
  UINT m_nWidth;
  UINT m_nHeight;
  UINT m_nLevels = 1;
  D3DFORMAT m_Format;
  DWORD m_nUsage = D3DUSAGE_RENDERTARGET;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
  HRESULT m_hrCreate = S_OK;
};
