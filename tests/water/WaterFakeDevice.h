// The effects' recording fake device extended by what the water draws with: stream sources, indices,
// vertex formats and indexed draws, each recorded as text.
#pragma once

#include "../effects/EffectFakeDevice.h"

class WaterFakeDevice : public EffectFakeDevice {
 public:
  WaterFakeDevice() { m_Caps.PixelShaderVersion = D3DPS_VERSION(3, 0); }

  STDMETHOD(SetStreamSource)(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
    Record("SetStreamSource %u %s %u %u", stream, buffer ? "buffer" : "null", offset, stride);
    return D3D_OK;
  }
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* buffer) override {
    Record("SetIndices %s", buffer ? "buffer" : "null");
    return D3D_OK;
  }
  STDMETHOD(SetFVF)(DWORD fvf) override {
    Record("SetFVF %lx", (unsigned long)fvf);
    return D3D_OK;
  }
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE type, INT base, UINT minIndex, UINT vertices, UINT start,
                                  UINT primitives) override {
    Record("DrawIndexedPrimitive %d %d %u %u %u %u", int(type), base, minIndex, vertices, start, primitives);
    return D3D_OK;
  }
};
