// Render-target textures created on first use and dropped on device loss.
#include "Engine/ManagedTexture.h"

#include "Engine/DeviceStateCache.h"

// Creates a texture lazily from stored parameters, hands out the same pointer until OnLostDevice
// releases it, and builds it again on the next request.
CManagedTexture::CManagedTexture(UINT width, UINT height, D3DFORMAT format)
    : m_nWidth(width), m_nHeight(height), m_Format(format) {}

CManagedTexture::~CManagedTexture() { OnLostDevice(); }

IDirect3DTexture9* CManagedTexture::GetTexture() {
  if (m_pTexture) return m_pTexture;
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (!device) {
    m_hrCreate = D3DERR_INVALIDCALL;
    return nullptr;
  }
  m_hrCreate = device->CreateTexture(m_nWidth, m_nHeight, m_nLevels, m_nUsage, m_Format, m_Pool, &m_pTexture, nullptr);
  // Failure leaves the pointer null, so the next call tries again; m_hrCreate keeps the reason.
  if (FAILED(m_hrCreate)) m_pTexture = nullptr;
  return m_pTexture;
}

void CManagedTexture::OnLostDevice() {
  if (m_pTexture) m_pTexture->Release();
  m_pTexture = nullptr;
}
