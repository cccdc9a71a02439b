// Doubles of the grass tests: a height map held in memory (a texture with one A8R8G8B8 level whose texels
// a function gives), and a recording fake device that also takes vertex shaders, declarations, shader
// constants and indexed draws, and can be told to refuse shaders and declarations.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "../device/FakeDevice.h"

namespace VegetationTest {

// One level of width x height A8R8G8B8 texels, (0, 0) the top-left one.
class FakeHeightMapSurface : public IDirect3DSurface9 {
 public:
  // The function is asked once per texel, row by row, and the answers are stored: in a map 4 wide,
  // texel (3, 1) is at index 1 * 4 + 3 = 7. Later changes have to be made in m_Texels.
  FakeHeightMapSurface(int width, int height, const std::function<uint32_t(int x, int y)>& texel)
      : m_nWidth(width), m_nHeight(height), m_Texels(size_t(width) * size_t(height)) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) m_Texels[size_t(y) * size_t(width) + size_t(x)] = texel(x, y);
  }
  virtual ~FakeHeightMapSurface() = default;
  QV_TEST_IUNKNOWN(IDirect3DSurface9)
  QV_TEST_RESOURCE_STUBS
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_SURFACE; }
  STDMETHOD(GetContainer)(REFIID, void**) override { return E_NOTIMPL; }
  STDMETHOD(GetDesc)(D3DSURFACE_DESC* desc) override {
    *desc = {};
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Pool = D3DPOOL_SYSTEMMEM;
    desc->Width = UINT(m_nWidth);
    desc->Height = UINT(m_nHeight);
    return D3D_OK;
  }
  // The rectangle and the flags are ignored: a lock hands out the whole level from its top-left
  // texel, pointing straight into m_Texels, so writes through it change the map. A refused lock is
  // not counted, so equal lock and unlock counts mean that each successful lock was paired.
  STDMETHOD(LockRect)(D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    if (m_bFailLock) return D3DERR_INVALIDCALL;
    ++m_nLocks;
    // Four bytes a texel and no padding between rows: a map 64 wide has a pitch of 256.
    locked->Pitch = m_nWidth * 4;
    locked->pBits = m_Texels.data();
    return D3D_OK;
  }
  STDMETHOD(UnlockRect)() override {
    ++m_nUnlocks;
    return D3D_OK;
  }
  STDMETHOD(GetDC)(HDC*) override { return E_NOTIMPL; }
  STDMETHOD(ReleaseDC)(HDC) override { return E_NOTIMPL; }

  int m_nWidth, m_nHeight;
  std::vector<uint32_t> m_Texels;
  bool m_bFailLock = false;
  int m_nLocks = 0, m_nUnlocks = 0;
};

// The texture and its level share one surface object, so locks made through either go to the same
// texels and the same counters.
class FakeHeightMap : public IDirect3DTexture9 {
 public:
  FakeHeightMap(int width, int height, const std::function<uint32_t(int x, int y)>& texel)
      : m_Surface(width, height, texel) {}
  virtual ~FakeHeightMap() = default;
  QV_TEST_IUNKNOWN(IDirect3DTexture9)
  QV_TEST_RESOURCE_STUBS
  QV_TEST_SINGLE_LEVEL_TEXTURE_STUBS
  STDMETHOD(GetLevelDesc)(UINT, D3DSURFACE_DESC* desc) override { return m_Surface.GetDesc(desc); }
  STDMETHOD(GetSurfaceLevel)(UINT level, IDirect3DSurface9** out) override {
    if (level != 0) return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own to release, as from a real texture. The surface is a
    // member of the texture, though, and is gone when the texture is.
    m_Surface.AddRef();
    *out = &m_Surface;
    return D3D_OK;
  }
  // The level is not looked at; whatever level is asked for, the one surface is locked.
  STDMETHOD(LockRect)(UINT, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    return m_Surface.LockRect(locked, rect, flags);
  }
  STDMETHOD(UnlockRect)(UINT) override { return m_Surface.UnlockRect(); }
  STDMETHOD(AddDirtyRect)(const RECT*) override { return E_NOTIMPL; }

  FakeHeightMapSurface m_Surface;
};

class FakeVertexDeclaration : public IDirect3DVertexDeclaration9 {
 public:
  virtual ~FakeVertexDeclaration() = default;
  QV_TEST_IUNKNOWN(IDirect3DVertexDeclaration9)
  STDMETHOD(GetDevice)(IDirect3DDevice9**) override { return E_NOTIMPL; }
  STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9*, UINT*) override { return E_NOTIMPL; }
  // The elements as given at creation, without the end marker; tests read them here because
  // GetDeclaration is not implemented.
  std::vector<D3DVERTEXELEMENT9> m_Elements;
};

// The fake device of the grass tests.
class GrassDevice : public FakeDevice {
 public:
  // What one indexed draw asked for, with the vertex shader and FVF that were set at that moment,
  // so later state changes do not alter it.
  struct Draw {
    UINT vertices, startIndex, primitives;
    IDirect3DVertexShader9* shader;
    DWORD fvf;
  };

  // Capabilities that let the shader path run; a test can lower them in m_Caps before the code
  // under test reads them.
  GrassDevice() {
    m_Caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    m_Caps.MaxVertexIndex = 0xFFFFF;
    m_Caps.MaxPrimitiveCount = 0xFFFFF;
  }
  // Shaders and declarations are deleted whatever references are left, so a test may look at them
  // until the device goes, but not after.
  ~GrassDevice() override {
    for (FakeVertexShader* s : m_Shaders) delete s;
    for (FakeVertexDeclaration* d : m_Declarations) delete d;
  }

  STDMETHOD(CreateVertexShader)(const DWORD* code, IDirect3DVertexShader9** out) override {
    // Recorded before the refusal, so a test also sees the attempts that failed.
    Record("CreateVertexShader");
    if (FAILED(m_hrCreateShader) || !code) return m_hrCreateShader;
    m_Shaders.push_back(new FakeVertexShader);
    m_Shaders.back()->m_nRefs = 2;  // the device keeps one reference, so the shader outlives its users
    *out = m_Shaders.back();
    return D3D_OK;
  }
  STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override {
    Record("CreateVertexDeclaration");
    if (FAILED(m_hrCreateDeclaration)) return m_hrCreateDeclaration;
    m_Declarations.push_back(new FakeVertexDeclaration);
    // The list ends at the element with stream 0xFF, the D3DDECL_END marker; a list without it
    // would be read past its end.
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) m_Declarations.back()->m_Elements.push_back(*e);
    // One reference for the caller and one for the device, as with the shaders.
    m_Declarations.back()->m_nRefs = 2;
    *out = m_Declarations.back();
    return D3D_OK;
  }
  STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* declaration) override {
    Record("SetVertexDeclaration");
    m_pDeclaration = declaration;
    return D3D_OK;
  }
  // Not written to the call record: the shader shows up in each Draw instead.
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* shader) override {
    m_pVertexShader = shader;
    return D3D_OK;
  }
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* shader) override {
    Record("SetPixelShader %s", shader ? "shader" : "none");
    return D3D_OK;
  }
  STDMETHOD(SetFVF)(DWORD fvf) override {
    Record("SetFVF %lu", (unsigned long)fvf);
    // The declaration set before is left as it was, so m_FVF and m_pDeclaration each hold the last
    // value passed to their own setter.
    m_FVF = fvf;
    return D3D_OK;
  }
  STDMETHOD(SetVertexShaderConstantF)(UINT reg, const float* data, UINT count) override {
    // Stored float by float under register * 4 + component: two registers from 5 on fill the keys
    // 20 to 27.
    for (UINT i = 0; i < count * 4; ++i) m_Constants[reg * 4 + i] = data[i];
    return D3D_OK;
  }
  STDMETHOD(SetTexture)(DWORD stage, IDirect3DBaseTexture9* texture) override {
    Record("SetTexture %lu", (unsigned long)stage);
    m_Textures[stage] = texture;
    return D3D_OK;
  }
  STDMETHOD(SetMaterial)(const D3DMATERIAL9*) override { return D3D_OK; }
  STDMETHOD(SetStreamSource)(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
    // Other streams are accepted but neither recorded nor kept.
    if (stream == 0) {
      Record("SetStreamSource 0 %u %u", offset, stride);
      m_nStreamOffset = offset;
      m_nStreamStride = stride;
      m_pStream = buffer;
    }
    return D3D_OK;
  }
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* indices) override {
    Record("SetIndices");
    m_pIndices = indices;
    return D3D_OK;
  }
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE, INT base, UINT minIndex, UINT vertices, UINT start,
                                  UINT primitives) override {
    Record("DrawIndexedPrimitive %d %u %u %u %u", base, minIndex, vertices, start, primitives);
    // The base and the lowest index are only in the call record; the primitive type is kept
    // nowhere.
    m_Draws.push_back({vertices, start, primitives, m_pVertexShader, m_FVF});
    return D3D_OK;
  }

  // The four floats of a shader constant register.
  D3DXVECTOR4 Constant(int reg) const {
    auto at = [&](int i) {
      auto it = m_Constants.find(reg * 4 + i);
      // A float that was never set reads as -12345, so a missing constant does not pass for a
      // zero.
      return it == m_Constants.end() ? -12345.0f : it->second;
    };
    return D3DXVECTOR4(at(0), at(1), at(2), at(3));
  }
  // The four registers of a matrix constant, transposed back.
  D3DXMATRIX ConstantMatrix(int reg) const {
    // Register reg + r holds column r of the matrix, as a shader's dot products need it. A
    // translation, which D3DX keeps in row 3, thus comes from the w of the first three registers.
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r) {
      const D3DXVECTOR4 row = Constant(reg + r);
      m(0, r) = row.x;
      m(1, r) = row.y;
      m(2, r) = row.z;
      m(3, r) = row.w;
    }
    return m;
  }

  // Set to a failing code, these two make the device refuse shaders or declarations from then on.
  HRESULT m_hrCreateShader = D3D_OK;
  HRESULT m_hrCreateDeclaration = D3D_OK;
  std::vector<FakeVertexShader*> m_Shaders;
  std::vector<FakeVertexDeclaration*> m_Declarations;
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
  DWORD m_FVF = 0;
  std::map<int, float> m_Constants;
  std::map<DWORD, IDirect3DBaseTexture9*> m_Textures;
  UINT m_nStreamOffset = 0, m_nStreamStride = 0;
  // Plain pointers without a reference: they tell which buffers were set last and do not keep them
  // alive.
  IDirect3DVertexBuffer9* m_pStream = nullptr;
  IDirect3DIndexBuffer9* m_pIndices = nullptr;
  std::vector<Draw> m_Draws;
};

}  // namespace VegetationTest
