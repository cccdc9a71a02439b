// CRenderToTexture: a texture the program renders into and then samples, sharing depth surfaces of
// equal size and format with every other render target and surviving device loss.
#pragma once

#include <d3d9.h>

#include "Engine/DeviceObject.h"

class CRenderToTexture : public CDeviceObject {
 public:
  CRenderToTexture();
  ~CRenderToTexture() override;
  CRenderToTexture(const CRenderToTexture&) = delete;
  CRenderToTexture& operator=(const CRenderToTexture&) = delete;

  void OnLostDevice() override;

  // Width or height 0 means the size of the device's current render target.
  HRESULT Init(IDirect3DDevice9* device, bool useDepth, unsigned width, unsigned height);
  // Redirects rendering into the target and clears it to opaque black.
  HRESULT Begin();
  // Puts the device's render target, depth-stencil surface and viewport back.
  HRESULT End();
  // (Re-)creates the colour texture; call it when m_pTexture is null after device loss.
  HRESULT CreateTexture();
  // A depth-stencil surface of this size and format from the process-wide cache, or a new one.
  HRESULT GetDepthBuffer(unsigned width, unsigned height, D3DFORMAT format, IDirect3DSurface9** surface);

  // The process-wide depth-surface cache (for inspection). It is emptied when the last render target
  // goes, so that no surface outlives every target and keeps the device alive.
  static int GetDepthCacheSize();

  bool m_bInitialized = false;
  bool m_bUseDepth = false;
  bool m_bDepthHasStencil = false;
  bool m_bCapsRead = false;
  bool m_bCapsPow2 = false;
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  D3DSURFACE_DESC m_RenderTargetDesc = {};
  IDirect3DTexture9* m_pTexture = nullptr;
  IDirect3DSurface9* m_pSavedRenderTarget = nullptr;
  IDirect3DSurface9* m_pSavedDepthStencil = nullptr;
  IDirect3DSurface9* m_pDepthSurface = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
  bool m_bDepthRequested = false;
  unsigned m_nDepthWidth = 0;
  unsigned m_nDepthHeight = 0;
  D3DFORMAT m_DepthFormat = D3DFMT_UNKNOWN;
  D3DVIEWPORT9 m_SavedViewport = {};
  D3DVIEWPORT9 m_Viewport = {};

 private:
  void ReleaseTexture();
  void ReleaseSaved();
  int m_nTextureBytes = 0;  // what this texture added to the created-texture counter
  static int s_nLiveTargets;  // render targets that exist; the depth cache lives as long as one does
};
