// A recording fake of IDirect3DDevice9 for unit tests: it keeps the state a device holds (render, stage
// and sampler states, transforms, clip plane, lights), makes in-memory vertex and index buffers, logs
// every call that matters as text, and can be told to fail.
#pragma once

#include <d3d9.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceDoubles.h"

// Stands in for a Direct3D 9 device in tests and lets them read back what was asked of it. Most
// setters append a line of text to one call log and store the value in plain arrays, which the
// getters and the tests read. Buffers created through the device point back to it: they count
// themselves while they live in the default pool, and that count decides whether Reset may
// succeed. A dying buffer also clears its slot in the device's lists, so the device must outlive
// its buffers. Buffer constructors and destructors are defined last because they need the complete
// device type.
class FakeDevice;

struct LockRecord {
  UINT offset;
  UINT size;
  DWORD flags;
};

// An in-memory vertex or index buffer.
template <class Interface, class Desc>
class FakeBuffer : public Interface {
 public:
  FakeBuffer(FakeDevice* device, UINT length, DWORD usage, D3DPOOL pool, D3DRESOURCETYPE type);
  virtual ~FakeBuffer();
  QV_TEST_IUNKNOWN(Interface)
  QV_TEST_RESOURCE_STUBS
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return m_Type; }
  STDMETHOD(Lock)(UINT offset, UINT size, void** data, DWORD flags) override {
    // Logged before the check, so refused locks appear in m_Locks too.
    m_Locks.push_back({offset, size, flags});
    // Only the offset is compared with the buffer length; the size is just recorded. On failure
    // the caller's data pointer is left untouched.
    if (m_bFailLock || offset > m_Data.size()) return D3DERR_INVALIDCALL;
    *data = m_Data.data() + offset;
    return D3D_OK;
  }
  STDMETHOD(Unlock)() override { return D3D_OK; }
  STDMETHOD(GetDesc)(Desc* desc) override {
    // Fields not assigned below, such as the format, read as zero.
    memset(desc, 0, sizeof *desc);
    desc->Size = UINT(m_Data.size());
    desc->Usage = m_nUsage;
    desc->Pool = m_Pool;
    return D3D_OK;
  }

  FakeDevice* m_pDevice;
  // Sized once in the constructor and zero-filled. Lock hands out pointers straight into this
  // storage, so resizing it would invalidate them.
  std::vector<unsigned char> m_Data;
  DWORD m_nUsage;
  D3DPOOL m_Pool;
  D3DRESOURCETYPE m_Type;
  std::vector<LockRecord> m_Locks;
  bool m_bFailLock = false;
};

typedef FakeBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> FakeVertexBuffer;
typedef FakeBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> FakeIndexBuffer;

// A vertex shader object that only exists to be bound.
class FakeVertexShader : public IDirect3DVertexShader9 {
 public:
  virtual ~FakeVertexShader() = default;
  QV_TEST_IUNKNOWN(IDirect3DVertexShader9)
  STDMETHOD(GetDevice)(IDirect3DDevice9**) override { return E_NOTIMPL; }
  STDMETHOD(GetFunction)(void*, UINT*) override { return E_NOTIMPL; }
};

class FakeDevice : public FakeDeviceBase {
 public:
  FakeDevice() {
    // The caps are set only here, not in SetDeviceDefaults, so a test's changes to them survive a
    // Reset.
    memset(&m_Caps, 0, sizeof m_Caps);
    m_Caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    m_Caps.MaxSimultaneousTextures = 8;
    m_Caps.MaxTextureBlendStages = 8;
    SetDeviceDefaults();
  }

  // What this device holds after creation and after every reset. Two values differ from the documented
  // defaults on purpose (as a real driver's may): no depth buffer, and a small point-size limit.
  void SetDeviceDefaults() {
    // Clearing first means that any state not listed below reads back as 0 rather than as a
    // leftover from before the reset. The clip plane, the bound vertex shader, the call log and
    // the m_hr results are not touched here and carry over.
    memset(m_RenderStates, 0, sizeof m_RenderStates);
    memset(m_StageStates, 0, sizeof m_StageStates);
    memset(m_SamplerStates, 0, sizeof m_SamplerStates);
    m_RenderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
    m_RenderStates[D3DRS_ZWRITEENABLE] = TRUE;
    m_RenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_RenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_RenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_RenderStates[D3DRS_LIGHTING] = TRUE;
    m_RenderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    m_RenderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    m_RenderStates[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    float pointMax = 8.0f;
    // Float render states travel as raw bits in a DWORD, so the bytes are copied instead of
    // converted: 8.0f is stored as 0x41000000, not as 8.
    memcpy(&m_RenderStates[D3DRS_POINTSIZE_MAX], &pointMax, 4);
    for (int s = 0; s < 8; ++s) {
      // Only stage 0 starts active. Stage 0 gets MODULATE for colour and SELECTARG1 for alpha,
      // while stages 1 to 7 get DISABLE for both.
      m_StageStates[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
      m_StageStates[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
      m_StageStates[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
      m_StageStates[s][D3DTSS_TEXCOORDINDEX] = DWORD(s);
      m_SamplerStates[s][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
      m_SamplerStates[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
      m_SamplerStates[s][D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (auto& light : m_LightEnabled) light = FALSE;
  }

  // --- recording ---
  void Record(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3))) {
    // Longer text is cut to 255 characters plus the terminator, which vsnprintf guarantees.
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_Calls.push_back(text);
  }
  // Counts log entries that start with the prefix, so arguments can be matched as well as names.
  // End a number with a space to match it exactly: "SetRenderState 2" also counts "SetRenderState
  // 27 1", but "SetRenderState 27 " does not count state 2. An empty prefix counts every entry.
  int CountCalls(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : m_Calls)
      if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }
  void ClearCalls() { m_Calls.clear(); }

  // --- the operations the engine's device layer uses ---
  STDMETHOD(TestCooperativeLevel)() override {
    Record("TestCooperativeLevel");
    // Reset does not change this result; a test that simulates a lost device has to set it back
    // itself.
    return m_hrCooperativeLevel;
  }
  STDMETHOD(GetDeviceCaps)(D3DCAPS9* caps) override {
    *caps = m_Caps;
    return D3D_OK;
  }
  STDMETHOD(Reset)(D3DPRESENT_PARAMETERS*) override {
    Record("Reset");
    // As the runtime does: a reset with default-pool resources still alive fails.
    if (m_nLiveDefaultResources > 0) return D3DERR_INVALIDCALL;
    // A failed reset returns before the defaults are restored, so all recorded states keep their
    // old values. The live-resource check comes first and wins over m_hrReset.
    if (FAILED(m_hrReset)) return m_hrReset;
    SetDeviceDefaults();
    return D3D_OK;
  }
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE state, DWORD value) override {
    Record("SetRenderState %u %lu", unsigned(state), (unsigned long)value);
    // An out-of-range state is logged and reported as D3D_OK but not stored, whereas the getter
    // rejects it. The stage and sampler setters below follow the same pattern.
    if (unsigned(state) < 256) m_RenderStates[state] = value;
    return D3D_OK;
  }
  STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE state, DWORD* value) override {
    if (unsigned(state) >= 256) return D3DERR_INVALIDCALL;
    *value = m_RenderStates[state];
    return D3D_OK;
  }
  STDMETHOD(SetTextureStageState)(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    Record("SetTextureStageState %lu %u %lu", (unsigned long)stage, unsigned(type), (unsigned long)value);
    // Type values run up to D3DTSS_CONSTANT, which is 32, hence 33 columns indexed directly by the
    // enum.
    if (stage < 8 && unsigned(type) < 33) m_StageStates[stage][type] = value;
    return D3D_OK;
  }
  STDMETHOD(GetTextureStageState)(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    if (stage >= 8 || unsigned(type) >= 33) return D3DERR_INVALIDCALL;
    *value = m_StageStates[stage][type];
    return D3D_OK;
  }
  STDMETHOD(SetSamplerState)(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
    Record("SetSamplerState %lu %u %lu", (unsigned long)sampler, unsigned(type), (unsigned long)value);
    // The highest sampler state, D3DSAMP_DMAPOFFSET, is 13, hence 14 columns.
    if (sampler < 8 && unsigned(type) < 14) m_SamplerStates[sampler][type] = value;
    return D3D_OK;
  }
  STDMETHOD(GetSamplerState)(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
    if (sampler >= 8 || unsigned(type) >= 14) return D3DERR_INVALIDCALL;
    *value = m_SamplerStates[sampler][type];
    return D3D_OK;
  }
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE type, const D3DMATRIX*) override {
    // Only the transform type is logged; the matrix is neither stored nor compared.
    Record("SetTransform %u", unsigned(type));
    return D3D_OK;
  }
  STDMETHOD(SetClipPlane)(DWORD index, const float* plane) override {
    Record("SetClipPlane %lu %g %g %g %g", (unsigned long)index, plane[0], plane[1], plane[2], plane[3]);
    // There is one stored plane whatever the index, so the latest call wins; the index can be seen
    // only in the log.
    memcpy(m_ClipPlane, plane, sizeof m_ClipPlane);
    return D3D_OK;
  }
  STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** shader) override {
    *shader = m_pVertexShader;
    // By COM convention the getter gives the caller a reference of its own, which the caller must
    // release.
    if (m_pVertexShader) m_pVertexShader->AddRef();
    return D3D_OK;
  }
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* shader) override {
    // Stored without taking a reference and without a log entry, so the shader has to stay alive
    // for as long as it is bound here.
    m_pVertexShader = shader;
    return D3D_OK;
  }
  STDMETHOD(SetLight)(DWORD index, const D3DLIGHT9*) override {
    Record("SetLight %lu", (unsigned long)index);
    return D3D_OK;
  }
  STDMETHOD(LightEnable)(DWORD index, WINBOOL enable) override {
    Record("LightEnable %lu %d", (unsigned long)index, int(enable));
    if (index < 8) m_LightEnabled[index] = enable;
    return D3D_OK;
  }
  STDMETHOD(CreateVertexBuffer)(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                HANDLE*) override {
    Record("CreateVertexBuffer %u %lu %lu %d", length, (unsigned long)usage, (unsigned long)fvf, int(pool));
    // The attempt is already logged at this point. On failure no buffer is made, the list does not
    // grow and the out pointer is not written.
    if (FAILED(m_hrCreateBuffer)) return m_hrCreateBuffer;
    auto* buffer = new FakeVertexBuffer(this, length, usage, pool, D3DRTYPE_VERTEXBUFFER);
    m_VertexBuffers.push_back(buffer);
    *out = buffer;
    return D3D_OK;
  }
  STDMETHOD(CreateIndexBuffer)(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                               HANDLE*) override {
    Record("CreateIndexBuffer %u %lu %d %d", length, (unsigned long)usage, int(format), int(pool));
    if (FAILED(m_hrCreateBuffer)) return m_hrCreateBuffer;
    auto* buffer = new FakeIndexBuffer(this, length, usage, pool, D3DRTYPE_INDEXBUFFER);
    m_IndexBuffers.push_back(buffer);
    *out = buffer;
    return D3D_OK;
  }

  D3DCAPS9 m_Caps;
  HRESULT m_hrCooperativeLevel = D3D_OK;
  HRESULT m_hrReset = D3D_OK;
  HRESULT m_hrCreateBuffer = D3D_OK;
  DWORD m_RenderStates[256];
  DWORD m_StageStates[8][33];
  DWORD m_SamplerStates[8][14];
  WINBOOL m_LightEnabled[8];
  float m_ClipPlane[4] = {};
  IDirect3DVertexShader9* m_pVertexShader = nullptr;
  std::vector<std::string> m_Calls;
  // Every buffer ever made; an entry is null once its buffer was destroyed.
  std::vector<FakeVertexBuffer*> m_VertexBuffers;
  std::vector<FakeIndexBuffer*> m_IndexBuffers;
  // Raised and lowered by the buffers themselves; Reset refuses to run while it is above zero.
  int m_nLiveDefaultResources = 0;

  template <class B>
  void Forget(B* buffer);
};

// Nulls the slot instead of erasing it, so the remaining buffers keep their creation-order
// indices. As a full specialization in a header it must be marked inline, or including it in
// several sources would break the one-definition rule.
template <>
inline void FakeDevice::Forget(FakeVertexBuffer* buffer) {
  for (auto& b : m_VertexBuffers)
    if (b == buffer) b = nullptr;
}
template <>
inline void FakeDevice::Forget(FakeIndexBuffer* buffer) {
  for (auto& b : m_IndexBuffers)
    if (b == buffer) b = nullptr;
}

template <class Interface, class Desc>
FakeBuffer<Interface, Desc>::FakeBuffer(FakeDevice* device, UINT length, DWORD usage, D3DPOOL pool,
                                        D3DRESOURCETYPE type)
    : m_pDevice(device), m_Data(length), m_nUsage(usage), m_Pool(pool), m_Type(type) {
  m_bDeleteAtZero = true;
  // Must stay paired with the decrement in the destructor, which tests the same pool. With one
  // live default-pool buffer the count is 1 and Reset fails; destroying that buffer brings it to 0
  // and Reset can succeed again.
  if (pool == D3DPOOL_DEFAULT) ++m_pDevice->m_nLiveDefaultResources;
}

template <class Interface, class Desc>
FakeBuffer<Interface, Desc>::~FakeBuffer() {
  if (m_Pool == D3DPOOL_DEFAULT) --m_pDevice->m_nLiveDefaultResources;
  // The type of this selects the matching Forget specialization, so a vertex buffer searches only
  // the vertex list and an index buffer only the index list.
  m_pDevice->Forget(this);
}
