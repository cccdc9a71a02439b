// A scripted IDirect3D9 for the frame's enumeration and device-creation tests: adapters with the modes,
// capabilities and depth formats a test gives them, and CreateDevice answers from a script, handing out
// a real Wine device (from the real Direct3D object) when the script says yes.
#pragma once

#include <d3d9.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceDoubles.h"

// Answers enumeration queries from plain per-adapter records and turns device creation into a
// recorded, scripted step. A test fills m_Adapters and m_Script first; the queries then index
// m_Adapters by adapter number, with mode lists filtered by format through ModesOf. CreateDevice
// appends its arguments to m_Calls, and the call's position there picks its answer from m_Script.
// Only a successful answer goes on to the real Direct3D object, so refusals and recorded arguments
// can be tested without one.
struct FakeAdapter {
  std::string description = "Fake adapter";
  std::string deviceName = "\\\\.\\DISPLAY1";
  D3DDISPLAYMODE desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
  std::vector<D3DDISPLAYMODE> modes;  // any formats; listed per format by the fake
  D3DCAPS9 caps;
  std::vector<D3DFORMAT> depthFormats = {D3DFMT_D24S8, D3DFMT_D16};
  std::vector<D3DFORMAT> displayFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};  // CheckDeviceType accepts these

  // The structure has no initial values of its own, so it is cleared first; a capability not set
  // here reads as zero until a test fills it in.
  FakeAdapter() {
    memset(&caps, 0, sizeof caps);
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.NumberOfAdaptersInGroup = 1;
  }
};

// Holds the request as the caller made it, copied before any parameter is replaced for the real
// device.
struct CreateCall {
  UINT adapter;
  D3DDEVTYPE type;
  DWORD behavior;
  D3DPRESENT_PARAMETERS params;
};

class FakeDirect3D : public IDirect3D9 {
 public:
  // The real object is borrowed: neither constructor nor destructor touches its reference count,
  // so it must outlive the CreateDevice calls.
  explicit FakeDirect3D(IDirect3D9* real = nullptr) : m_pReal(real) {}
  virtual ~FakeDirect3D() = default;
  QV_TEST_IUNKNOWN(IDirect3D9)
  STDMETHOD(RegisterSoftwareDevice)(void*) override { return E_NOTIMPL; }
  STDMETHOD_(UINT, GetAdapterCount)() override { return UINT(m_Adapters.size()); }
  STDMETHOD(GetAdapterIdentifier)(UINT a, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
    if (a >= m_Adapters.size()) return D3DERR_INVALIDCALL;
    memset(id, 0, sizeof *id);
    // lstrcpynA cuts the text to the field and always terminates it, so a test may give a
    // description of any length.
    lstrcpynA(id->Description, m_Adapters[a].description.c_str(), sizeof id->Description);
    lstrcpynA(id->DeviceName, m_Adapters[a].deviceName.c_str(), sizeof id->DeviceName);
    return D3D_OK;
  }
  STDMETHOD_(UINT, GetAdapterModeCount)(UINT a, D3DFORMAT f) override { return UINT(ModesOf(a, f).size()); }
  STDMETHOD(EnumAdapterModes)(UINT a, D3DFORMAT f, UINT i, D3DDISPLAYMODE* mode) override {
    // The index i counts only modes of format f, not positions in the adapter's list. With modes
    // X8R8G8B8, R5G6B5, X8R8G8B8, asking for X8R8G8B8 with i = 1 gives the third entry.
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(a, f);
    if (i >= modes.size()) return D3DERR_INVALIDCALL;
    *mode = modes[i];
    return D3D_OK;
  }
  STDMETHOD(GetAdapterDisplayMode)(UINT a, D3DDISPLAYMODE* mode) override {
    if (a >= m_Adapters.size()) return D3DERR_INVALIDCALL;
    *mode = m_Adapters[a].desktop;
    return D3D_OK;
  }
  STDMETHOD(CheckDeviceType)(UINT a, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT, WINBOOL) override {
    const auto& ok = m_Adapters[a].displayFormats;
    return std::find(ok.begin(), ok.end(), display) != ok.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  STDMETHOD(CheckDeviceFormat)(UINT a, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT f) override {
    // Only depth-stencil use is checked against the adapter's list; any other usage is accepted
    // for every format.
    if (!(usage & D3DUSAGE_DEPTHSTENCIL)) return D3D_OK;
    const auto& ok = m_Adapters[a].depthFormats;
    return std::find(ok.begin(), ok.end(), f) != ok.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  STDMETHOD(CheckDeviceMultiSampleType)(UINT, D3DDEVTYPE, D3DFORMAT, WINBOOL, D3DMULTISAMPLE_TYPE, DWORD* q) override {
    if (q) *q = m_nQualityLevels;
    return D3D_OK;
  }
  STDMETHOD(CheckDepthStencilMatch)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
  STDMETHOD(CheckDeviceFormatConversion)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
  STDMETHOD(GetDeviceCaps)(UINT a, D3DDEVTYPE, D3DCAPS9* caps) override {
    if (a >= m_Adapters.size()) return D3DERR_INVALIDCALL;
    *caps = m_Adapters[a].caps;
    return D3D_OK;
  }
  STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT) override { return nullptr; }
  STDMETHOD(CreateDevice)(UINT a, D3DDEVTYPE type, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                          IDirect3DDevice9** device) override {
    // Recording comes before the script is read, so refused calls count too. With a script of one
    // failure, the first call (n = 0) fails and the second (n = 1) is past the end and succeeds.
    m_Calls.push_back({a, type, behavior, *params});
    const size_t n = m_Calls.size() - 1;
    const HRESULT hr = n < m_Script.size() ? m_Script[n] : D3D_OK;
    if (FAILED(hr)) return hr;
    if (!m_pReal) return E_NOTIMPL;
    // The real device is made as a plain windowed one; what was asked is recorded above.
    D3DPRESENT_PARAMETERS real = *params;
    real.Windowed = TRUE;
    real.BackBufferFormat = D3DFMT_X8R8G8B8;
    real.SwapEffect = D3DSWAPEFFECT_DISCARD;
    real.AutoDepthStencilFormat = D3DFMT_D24S8;
    real.MultiSampleType = D3DMULTISAMPLE_NONE;
    real.MultiSampleQuality = 0;
    real.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // The fake adapter number need not exist on the machine, so the default adapter is used.
    // Passing the local copy keeps whatever Direct3D writes back out of the caller's parameters.
    return m_pReal->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, focus, D3DCREATE_HARDWARE_VERTEXPROCESSING, &real,
                                 device);
  }

  // An unknown adapter gives an empty list, so its mode count is 0 and EnumAdapterModes fails for
  // every index.
  std::vector<D3DDISPLAYMODE> ModesOf(UINT a, D3DFORMAT f) const {
    std::vector<D3DDISPLAYMODE> out;
    if (a >= m_Adapters.size()) return out;
    for (const D3DDISPLAYMODE& m : m_Adapters[a].modes)
      if (m.Format == f) out.push_back(m);
    return out;
  }

  std::vector<FakeAdapter> m_Adapters;
  std::vector<HRESULT> m_Script;  // CreateDevice answers in call order (then success)
  std::vector<CreateCall> m_Calls;
  DWORD m_nQualityLevels = 4;
  IDirect3D9* m_pReal;
};
