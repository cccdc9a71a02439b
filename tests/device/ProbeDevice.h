// A device double over Wine's real device for the render-into-texture helpers: it takes a snapshot of
// the device's stage, sampler and render states and bound textures at every ValidateDevice and every
// user-pointer draw, counts clears, can refuse validation or the render-target calls, and can report fewer texture
// stages than the real device has.
#pragma once

#include <d3d9.h>

#include <cstring>
#include <functional>
#include <vector>

#include "DeviceDoubles.h"

struct DeviceSnapshot {
  DWORD stage[8][33] = {};
  DWORD sampler[8][14] = {};
  DWORD alphaBlend = 0, srcBlend = 0, destBlend = 0, textureFactor = 0, zEnable = 0;
  IDirect3DBaseTexture9* textures[8] = {};  // compared by address only; no reference is held
  DWORD fvf = 0;
  // Draws only: the vertices handed over, their stride and the primitive count.
  std::vector<unsigned char> vertices;
  UINT stride = 0;
  UINT primitives = 0;

  template <class V>
  const V& Vertex(int i) const {
    return *reinterpret_cast<const V*>(vertices.data() + size_t(i) * stride);
  }
  const float* Floats(int vertex) const { return reinterpret_cast<const float*>(vertices.data() + size_t(vertex) * stride); }
};

class ProbeDevice : public ProxyDevice {
 public:
  using ProxyDevice::ProxyDevice;

  DeviceSnapshot Snapshot() {
    DeviceSnapshot s;
    for (DWORD i = 0; i < 8; ++i) {
      for (DWORD t = 1; t < 33; ++t) m_pReal->GetTextureStageState(i, D3DTEXTURESTAGESTATETYPE(t), &s.stage[i][t]);
      for (DWORD t = 1; t < 14; ++t) m_pReal->GetSamplerState(i, D3DSAMPLERSTATETYPE(t), &s.sampler[i][t]);
      IDirect3DBaseTexture9* texture = nullptr;
      m_pReal->GetTexture(i, &texture);
      s.textures[i] = texture;
      if (texture) texture->Release();
    }
    m_pReal->GetRenderState(D3DRS_ALPHABLENDENABLE, &s.alphaBlend);
    m_pReal->GetRenderState(D3DRS_SRCBLEND, &s.srcBlend);
    m_pReal->GetRenderState(D3DRS_DESTBLEND, &s.destBlend);
    m_pReal->GetRenderState(D3DRS_TEXTUREFACTOR, &s.textureFactor);
    m_pReal->GetRenderState(D3DRS_ZENABLE, &s.zEnable);
    m_pReal->GetFVF(&s.fvf);
    return s;
  }

  STDMETHOD(GetDeviceCaps)(D3DCAPS9* caps) override {
    HRESULT hr = m_pReal->GetDeviceCaps(caps);
    if (m_nMaxTextures) caps->MaxSimultaneousTextures = m_nMaxTextures;
    return hr;
  }
  STDMETHOD(ValidateDevice)(DWORD* passes) override {
    m_Validations.push_back(Snapshot());
    if (m_Refuse && m_Refuse(m_Validations.back())) return D3DERR_UNSUPPORTEDCOLOROPERATION;
    return m_pReal->ValidateDevice(passes);
  }
  STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE type, UINT minIndex, UINT count, UINT primitives,
                                    const void* indices, D3DFORMAT format, const void* data, UINT stride) override {
    Record(data, count, stride, primitives);
    return m_pReal->DrawIndexedPrimitiveUP(type, minIndex, count, primitives, indices, format, data, stride);
  }
  STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE type, UINT primitives, const void* data, UINT stride) override {
    Record(data, primitives * 3, stride, primitives);
    return m_pReal->DrawPrimitiveUP(type, primitives, data, stride);
  }
  STDMETHOD(Clear)(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override {
    ++m_nClears;
    return m_pReal->Clear(count, rects, flags, colour, z, stencil);
  }
  STDMETHOD(SetRenderTarget)(DWORD index, IDirect3DSurface9* surface) override {
    if (m_nFailSetRenderTarget > 0 && --m_nFailSetRenderTarget == 0) return D3DERR_INVALIDCALL;
    return m_pReal->SetRenderTarget(index, surface);
  }
  STDMETHOD(SetViewport)(const D3DVIEWPORT9* viewport) override {
    if (m_bFailSetViewport) return D3DERR_INVALIDCALL;
    return m_pReal->SetViewport(viewport);
  }
  STDMETHOD(GetRenderTarget)(DWORD index, IDirect3DSurface9** surface) override {
    if (m_bFailGetRenderTarget) return D3DERR_INVALIDCALL;
    return m_pReal->GetRenderTarget(index, surface);
  }

  // The calls are counted from 1: the n-th SetRenderTarget fails.
  int m_nFailSetRenderTarget = 0;
  bool m_bFailSetViewport = false;
  bool m_bFailGetRenderTarget = false;
  DWORD m_nMaxTextures = 0;  // 0: what the real device reports
  int m_nClears = 0;
  std::function<bool(const DeviceSnapshot&)> m_Refuse;
  std::vector<DeviceSnapshot> m_Validations;
  std::vector<DeviceSnapshot> m_Draws;

 private:
  void Record(const void* data, UINT count, UINT stride, UINT primitives) {
    m_Draws.push_back(Snapshot());
    DeviceSnapshot& s = m_Draws.back();
    s.vertices.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + count * stride);
    s.stride = stride;
    s.primitives = primitives;
  }
};
