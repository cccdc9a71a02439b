// The recording fake device of the material tests: it also keeps the material set on it and answers
// the clip plane, as the values a material feeds its effect read them back.
#pragma once

#include <cstring>

#include "FakeDevice.h"

class MaterialDevice : public FakeDevice {
 public:
  STDMETHOD(SetTexture)(DWORD stage, IDirect3DBaseTexture9* texture) override {
    Record("SetTexture %lu %p", (unsigned long)stage, static_cast<void*>(texture));
    return D3D_OK;
  }
  STDMETHOD(SetMaterial)(const D3DMATERIAL9* material) override {
    Record("SetMaterial");
    m_Material = *material;
    return D3D_OK;
  }
  STDMETHOD(GetMaterial)(D3DMATERIAL9* material) override {
    *material = m_Material;
    return D3D_OK;
  }
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9*) override { return D3D_OK; }
  STDMETHOD(GetClipPlane)(DWORD, float* plane) override {
    std::memcpy(plane, m_ClipPlane, sizeof m_ClipPlane);
    return D3D_OK;
  }
  D3DMATERIAL9 m_Material = {};
};
