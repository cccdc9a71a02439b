// CRandomBlur: softens a texture on the device. Each pass adds equally weighted copies of its source,
// each shifted by a normally distributed random offset, into a render target; passes ping-pong between
// two targets and widen the blur.
#pragma once

#include <d3d9.h>

#include <vector>

#include "Engine/ManagedTexture.h"
#include "Engine/RefCounter.h"

class CRandomBlur {
 public:
  // Height and width 0 mean the source's size; negative values count by their absolute value.
  CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int height, int width);
  ~CRandomBlur();
  CRandomBlur(const CRandomBlur&) = delete;
  CRandomBlur& operator=(const CRandomBlur&) = delete;

  // The blur amount: 0 or less blurs nothing, below 5 a few narrow passes, from 5 on five passes of
  // four copies whose spread grows with the amount.
  void SetTotalBlur(int amount);
  // The blurred texture; the source itself when there is nothing to do; null once a device call failed.
  IDirect3DTexture9* Render();
  // Frees the vertex memory and lets go of the targets (the destructor does it too).
  void Release();

  // Pre-transformed positions with `count` (1 to 8) texture coordinate pairs.
  static DWORD GetTextureFVF(int count);

  RECT m_Rect = {0, 0, 0, 0};
  bool m_bValid = false;
  int m_nPasses = 1;
  int m_nTaps = 1;
  float m_fRadius = 0;
  IDirect3DDevice9* m_pDevice;
  IDirect3DTexture9* m_pSource;  // not owned; its owner may replace it between renders
  RefPtr<CManagedTexture> m_Targets[2];
  IDirect3DSurface9* m_pSavedTarget = nullptr;
  IDirect3DSurface9* m_pSavedDepth = nullptr;
  D3DVIEWPORT9 m_SavedViewport = {};
  D3DVIEWPORT9 m_Viewport = {0, 0, 0, 0, 0.0f, 1.0f};
  int m_nTotalBlur = 0;
  int m_nMaxTextures = 1;
  std::vector<float> m_MultiVertices;  // six vertices of the multi-texture draw
  UINT m_nMultiStride = 0;

 private:
  bool SaveDeviceTargets();
  bool RestoreDeviceTargets();
  HRESULT RenderPass(IDirect3DTexture9* source, IDirect3DTexture9* destination, int pass);
  // Opaque: the draw is its pass's only one and writes alpha 1.
  HRESULT DrawSingle(IDirect3DTexture9* source, float weight, float du, float dv, bool opaque);
  HRESULT DrawMulti(IDirect3DTexture9* source, float weight, const float* du, const float* dv, int count,
                    bool opaque);
  UINT Width() const { return UINT(m_Rect.right - m_Rect.left); }
  UINT Height() const { return UINT(m_Rect.bottom - m_Rect.top); }
};

// The process-wide table of random offsets every blur draws from: pairs of standard normal numbers,
// refilled by every blur's constructor. Exposed for tests.
const std::vector<float>& GetBlurOffsetTable();
