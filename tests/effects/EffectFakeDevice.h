// The recording fake device extended by what effects use: textures, shaders and their constants,
// vertex declarations and device validation, each recorded as text; creation and validation can fail.
#pragma once

#include <d3d9.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../device/FakeDevice.h"

// EffectFakeDevice turns the calls it overrides into lines of text in m_Calls, which a test
// filters with CallsStarting. Objects appear in those lines under names given with SetName, so a
// name has to be registered before the call that should show it. Each create call records its line
// first and only then returns the failure set in its m_hrCreate field, so a refused creation is in
// the record too. When it succeeds it hands out a new heap object marked m_bDeleteAtZero, to which
// the device keeps no pointer.
class FakePixelShader : public IDirect3DPixelShader9 {
 public:
  FakePixelShader() { m_bDeleteAtZero = true; }
  virtual ~FakePixelShader() = default;
  QV_TEST_IUNKNOWN(IDirect3DPixelShader9)
  STDMETHOD(GetDevice)(IDirect3DDevice9**) override { return E_NOTIMPL; }
  // The code set in m_Code; without code, not implemented.
  STDMETHOD(GetFunction)(void* data, UINT* size) override {
    // Without size nothing can be reported, even if data is given.
    if (m_Code.empty() || !size) return E_NOTIMPL;
    const UINT bytes = UINT(m_Code.size() * sizeof(DWORD));
    if (data) {
      // With null data the caller only learns the byte count. With a buffer, three DWORDs of code
      // need *size to be at least 12; a value of 8 is refused and *size stays 8.
      if (*size < bytes) return D3DERR_INVALIDCALL;
      memcpy(data, m_Code.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
  }
  // CreatePixelShader leaves this empty whatever function it is given, so a test that wants
  // GetFunction to answer fills it.
  std::vector<DWORD> m_Code;
};

class FakeVertexDeclaration : public IDirect3DVertexDeclaration9 {
 public:
  explicit FakeVertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : m_Elements(std::move(elements)) {
    m_bDeleteAtZero = true;
  }
  virtual ~FakeVertexDeclaration() = default;
  QV_TEST_IUNKNOWN(IDirect3DVertexDeclaration9)
  STDMETHOD(GetDevice)(IDirect3DDevice9**) override { return E_NOTIMPL; }
  STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9*, UINT*) override { return E_NOTIMPL; }
  // Holds the end marker too when the object comes from CreateVertexDeclaration.
  std::vector<D3DVERTEXELEMENT9> m_Elements;
};

class EffectFakeDevice : public FakeDevice {
 public:
  STDMETHOD(SetTexture)(DWORD stage, IDirect3DBaseTexture9* texture) override {
    Record("SetTexture %lu %s", (unsigned long)stage, Name(texture).c_str());
    return D3D_OK;
  }
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* shader) override {
    Record("SetPixelShader %s", Name(shader).c_str());
    // No reference is taken, so the pointer is good only while the caller keeps the shader alive.
    m_pPixelShader = shader;
    return D3D_OK;
  }
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* shader) override {
    Record("SetVertexShader %s", Name(shader).c_str());
    return FakeDevice::SetVertexShader(shader);
  }
  STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* declaration) override {
    Record("SetVertexDeclaration %s", Name(declaration).c_str());
    return D3D_OK;
  }
  STDMETHOD(SetPixelShaderConstantF)(UINT reg, const float* data, UINT count) override {
    RecordConstants("SetPixelShaderConstantF", reg, data, count);
    return D3D_OK;
  }
  STDMETHOD(SetVertexShaderConstantF)(UINT reg, const float* data, UINT count) override {
    RecordConstants("SetVertexShaderConstantF", reg, data, count);
    return D3D_OK;
  }
  STDMETHOD(ValidateDevice)(DWORD* passes) override {
    Record("ValidateDevice");
    // Written before m_Validate runs, so the count is 1 even when validation then fails.
    if (passes) *passes = 1;
    return m_Validate ? m_Validate() : D3D_OK;
  }
  STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override {
    std::vector<D3DVERTEXELEMENT9> list;
    // The end marker, stream 0xFF, is copied and counted: one real element is recorded as 2. Null
    // elements give a count of 0, and an array without the marker would be read past its end.
    for (const D3DVERTEXELEMENT9* e = elements; e; ++e) {
      list.push_back(*e);
      if (e->Stream == 0xFF) break;
    }
    Record("CreateVertexDeclaration %u", unsigned(list.size()));
    if (FAILED(m_hrCreateDeclaration)) return m_hrCreateDeclaration;
    auto* d = new FakeVertexDeclaration(list);
    // Only successful creations are listed, and as a copy, so a test can still read the elements
    // after the declaration is released.
    m_Declarations.push_back(list);
    *out = d;
    return D3D_OK;
  }
  STDMETHOD(CreateVertexShader)(const DWORD* function, IDirect3DVertexShader9** out) override {
    // The first token of a shader holds its type and version: vs_1_1 is recorded as fffe0101, a
    // null function as 00000000.
    Record("CreateVertexShader %08lx", (unsigned long)(function ? function[0] : 0));
    if (FAILED(m_hrCreateVertexShader)) return m_hrCreateVertexShader;
    auto* s = new FakeVertexShader();
    s->m_bDeleteAtZero = true;
    *out = s;
    return D3D_OK;
  }
  STDMETHOD(CreatePixelShader)(const DWORD* function, IDirect3DPixelShader9** out) override {
    Record("CreatePixelShader %08lx", (unsigned long)(function ? function[0] : 0));
    if (FAILED(m_hrCreatePixelShader)) return m_hrCreatePixelShader;
    *out = new FakePixelShader();
    return D3D_OK;
  }

  // A name for an object in the record: "null", or the name given with Name(object, text).
  template <class T>
  std::string Name(T* object) const {
    if (!object) return "null";
    for (const auto& n : m_Names)
      if (n.first == static_cast<const void*>(object)) return n.second;
    char text[32];
    // An address differs from run to run, so an object whose line is compared as text needs a
    // name.
    snprintf(text, sizeof text, "%p", static_cast<const void*>(object));
    return text;
  }
  // Entries are only added and Name takes the first match, so naming the same address again does
  // not change its name.
  void SetName(const void* object, const std::string& name) { m_Names.push_back({object, name}); }

  // The calls recorded since the last ClearCalls that begin with one of the prefixes.
  std::vector<std::string> CallsStarting(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> out;
    for (const std::string& c : m_Calls)
      for (const std::string& p : prefixes)
        if (c.compare(0, p.size(), p) == 0) {
          out.push_back(c);
          // A call that matches several prefixes is still listed once.
          break;
        }
    return out;
  }

  // Decides the result of ValidateDevice; while it is empty, validation succeeds.
  std::function<HRESULT()> m_Validate;
  HRESULT m_hrCreateDeclaration = D3D_OK;
  HRESULT m_hrCreateVertexShader = D3D_OK;
  HRESULT m_hrCreatePixelShader = D3D_OK;
  std::vector<std::vector<D3DVERTEXELEMENT9>> m_Declarations;
  IDirect3DPixelShader9* m_pPixelShader = nullptr;

 private:
  void RecordConstants(const char* call, UINT reg, const float* data, UINT count) {
    std::string text = std::string(call) + " " + std::to_string(reg) + " " + std::to_string(count) + ":";
    // count is in registers of four floats. Register 4, count 1 and the values 1, 0.5, 0, 1 give
    // the name of the call followed by " 4 1: 1 0.5 0 1".
    for (UINT i = 0; i < 4 * count; ++i) {
      char number[32];
      snprintf(number, sizeof number, " %g", double(data[i]));
      text += number;
    }
    m_Calls.push_back(text);
  }

  std::vector<std::pair<const void*, std::string>> m_Names;
};
