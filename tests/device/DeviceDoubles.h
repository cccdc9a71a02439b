// Test doubles of IDirect3DDevice9 written out from its declaration in MinGW-w64's d3d9.h: a base whose
// operations all answer "not implemented" (tests derive the fakes they need) and a proxy that passes
// every call on to a real device (tests override the calls whose answers they change).
#pragma once

#include <d3d9.h>

// Reference counting shared by the doubles; a double starts with one reference.
#define QV_TEST_IUNKNOWN(iface)                                                        \
  STDMETHOD(QueryInterface)(REFIID riid, void** out) override {                     \
    if (riid == IID_IUnknown || riid == __uuidof(iface)) {                           \
      *out = this;                                                                   \
      AddRef();                                                                      \
      return S_OK;                                                                   \
    }                                                                                \
    *out = nullptr;                                                                  \
    return E_NOINTERFACE;                                                            \
  }                                                                                  \
  STDMETHOD_(ULONG, AddRef)() override { return ULONG(++m_nRefs); }                  \
  STDMETHOD_(ULONG, Release)() override {                                            \
    ULONG n = ULONG(--m_nRefs);                                                      \
    if (n == 0 && m_bDeleteAtZero) delete this;                                      \
    return n;                                                                        \
  }                                                                                  \
  long m_nRefs = 1;                                                                  \
  bool m_bDeleteAtZero = false;

// The IDirect3DResource9 operations a fake resource does without (all but GetType).
#define QV_TEST_RESOURCE_STUBS                                                                 \
  STDMETHOD(GetDevice)(IDirect3DDevice9**) override { return E_NOTIMPL; }                      \
  STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; } \
  STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }             \
  STDMETHOD(FreePrivateData)(REFGUID) override { return E_NOTIMPL; }                           \
  STDMETHOD_(DWORD, SetPriority)(DWORD) override { return 0; }                                 \
  STDMETHOD_(DWORD, GetPriority)() override { return 0; }                                      \
  STDMETHOD_(void, PreLoad)() override {}

// A texture of one level with no level of detail or generated mip levels.
#define QV_TEST_SINGLE_LEVEL_TEXTURE_STUBS                                                       \
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_TEXTURE; }                 \
  STDMETHOD_(DWORD, SetLOD)(DWORD) override { return 0; }                                      \
  STDMETHOD_(DWORD, GetLOD)() override { return 0; }                                           \
  STDMETHOD_(DWORD, GetLevelCount)() override { return 1; }                                    \
  STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE) override { return E_NOTIMPL; }         \
  STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override { return D3DTEXF_NONE; }   \
  STDMETHOD_(void, GenerateMipSubLevels)() override {}

// A test derives from this and overrides the calls its subject depends on. The HRESULT defaults
// fail with E_NOTIMPL and leave their out-parameters unwritten, and nothing is remembered: a value
// given to a setter cannot be read back from the matching getter unless the derived fake overrides
// both. With override on each operation the compiler checks the signature against d3d9.h. The
// vtable layout comes from the interface, so the order of the lines here has no effect on callers.
class FakeDeviceBase : public IDirect3DDevice9 {
 public:
  // IDirect3DDevice9 declares no virtual destructor. This one lets the "delete this" inside
  // Release run the destructor of the derived fake as well.
  virtual ~FakeDeviceBase() = default;
  // With m_bDeleteAtZero left false the last Release returns 0 and the object stays, which suits a
  // fake on the stack or inside a fixture. One made with new that has to free itself needs the
  // flag set to true.
  QV_TEST_IUNKNOWN(IDirect3DDevice9)
  STDMETHOD(TestCooperativeLevel)() override { return E_NOTIMPL; }
  // Operations that do not return an HRESULT cannot report failure, so the base gives them a
  // neutral answer: 0, FALSE or no action.
  STDMETHOD_(UINT, GetAvailableTextureMem)() override { return 0; }
  STDMETHOD(EvictManagedResources)() override { return E_NOTIMPL; }
  // The caller's pointer is not even set to null, so code under test has to look at the result
  // before using it. The same holds for the other operations here that hand out an interface.
  STDMETHOD(GetDirect3D)(IDirect3D9**) override { return E_NOTIMPL; }
  // HasPixelShaders30 takes this failure as a device without shader model 3, so the pond turns its
  // pixel shaders off on an unchanged fake. To get past that check an override has to return a
  // success code and put a major version of at least 3 into PixelShaderVersion.
  STDMETHOD(GetDeviceCaps)(D3DCAPS9*) override { return E_NOTIMPL; }
  STDMETHOD(GetDisplayMode)(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS *) override { return E_NOTIMPL; }
  STDMETHOD(SetCursorProperties)(UINT, UINT, IDirect3DSurface9*) override { return E_NOTIMPL; }
  STDMETHOD_(void, SetCursorPosition)(int, int, DWORD) override {  }
  // The real call returns the previous visibility, so FALSE reads as a cursor that was hidden
  // before.
  STDMETHOD_(WINBOOL, ShowCursor)(WINBOOL) override { return FALSE; }
  STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**) override { return E_NOTIMPL; }
  STDMETHOD(GetSwapChain)(UINT, IDirect3DSwapChain9**) override { return E_NOTIMPL; }
  // A loop over the swap chains does not run at all with this answer, whereas a real device has at
  // least its implicit chain.
  STDMETHOD_(UINT, GetNumberOfSwapChains)() override { return 0; }
  // The cleanup in WinMain ignores the result of its Reset, so this failure does not change the
  // program's exit code.
  STDMETHOD(Reset)(D3DPRESENT_PARAMETERS*) override { return E_NOTIMPL; }
  // E_NOTIMPL is a failure but not D3DERR_DEVICELOST, so code that compares with that value does
  // not start its recovery. A test of the recovery overrides this together with
  // TestCooperativeLevel and Reset.
  STDMETHOD(Present)(const RECT *, const RECT *, HWND, const RGNDATA *) override { return E_NOTIMPL; }
  STDMETHOD(GetBackBuffer)(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override { return E_NOTIMPL; }
  STDMETHOD(GetRasterStatus)(UINT, D3DRASTER_STATUS*) override { return E_NOTIMPL; }
  STDMETHOD(SetDialogBoxMode)(WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD_(void, SetGammaRamp)(UINT, DWORD, const D3DGAMMARAMP *) override {  }
  // The caller's ramp keeps whatever it held, and a void operation gives no sign of that.
  STDMETHOD_(void, GetGammaRamp)(UINT, D3DGAMMARAMP*) override {  }
  // An override that supplies a texture hands the caller one reference. An object built with
  // QV_TEST_IUNKNOWN starts with exactly one, so a newly made fake can be stored without a further
  // AddRef.
  STDMETHOD(CreateTexture)(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override { return E_NOTIMPL; }
  STDMETHOD(CreateVolumeTexture)(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**, HANDLE*) override { return E_NOTIMPL; }
  STDMETHOD(CreateCubeTexture)(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override { return E_NOTIMPL; }
  STDMETHOD(CreateVertexBuffer)(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override { return E_NOTIMPL; }
  STDMETHOD(CreateIndexBuffer)(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*) override { return E_NOTIMPL; }
  STDMETHOD(CreateRenderTarget)(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*) override { return E_NOTIMPL; }
  STDMETHOD(CreateDepthStencilSurface)(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*) override { return E_NOTIMPL; }
  STDMETHOD(UpdateSurface)(IDirect3DSurface9 *, const RECT *, IDirect3DSurface9 *, const POINT *) override { return E_NOTIMPL; }
  STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) override { return E_NOTIMPL; }
  // Reading pixels back is not possible on the base. A test that compares images needs its own
  // override or a ProxyDevice over a real device.
  STDMETHOD(GetRenderTargetData)(IDirect3DSurface9*, IDirect3DSurface9*) override { return E_NOTIMPL; }
  STDMETHOD(GetFrontBufferData)(UINT, IDirect3DSurface9*) override { return E_NOTIMPL; }
  STDMETHOD(StretchRect)(IDirect3DSurface9 *, const RECT *, IDirect3DSurface9 *, const RECT *, D3DTEXTUREFILTERTYPE) override { return E_NOTIMPL; }
  STDMETHOD(ColorFill)(IDirect3DSurface9 *, const RECT *, D3DCOLOR) override { return E_NOTIMPL; }
  STDMETHOD(CreateOffscreenPlainSurface)(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*) override { return E_NOTIMPL; }
  // Code that saves the target, sets its own and puts the old one back needs this and
  // GetRenderTarget overridden as a pair, with GetRenderTarget adding a reference for the caller.
  STDMETHOD(SetRenderTarget)(DWORD, IDirect3DSurface9*) override { return E_NOTIMPL; }
  STDMETHOD(GetRenderTarget)(DWORD, IDirect3DSurface9**) override { return E_NOTIMPL; }
  STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9*) override { return E_NOTIMPL; }
  STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9**) override { return E_NOTIMPL; }
  STDMETHOD(BeginScene)() override { return E_NOTIMPL; }
  STDMETHOD(EndScene)() override { return E_NOTIMPL; }
  STDMETHOD(Clear)(DWORD, const D3DRECT *, DWORD, D3DCOLOR, float, DWORD) override { return E_NOTIMPL; }
  // CWaterfallPond::Render sends the world matrix straight to the device and ignores the result,
  // so this failure does not end the frame.
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE, const D3DMATRIX *) override { return E_NOTIMPL; }
  STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE, const D3DMATRIX *) override { return E_NOTIMPL; }
  STDMETHOD(SetViewport)(const D3DVIEWPORT9 *) override { return E_NOTIMPL; }
  STDMETHOD(GetViewport)(D3DVIEWPORT9*) override { return E_NOTIMPL; }
  STDMETHOD(SetMaterial)(const D3DMATERIAL9 *) override { return E_NOTIMPL; }
  STDMETHOD(GetMaterial)(D3DMATERIAL9*) override { return E_NOTIMPL; }
  STDMETHOD(SetLight)(DWORD, const D3DLIGHT9 *) override { return E_NOTIMPL; }
  STDMETHOD(GetLight)(DWORD, D3DLIGHT9*) override { return E_NOTIMPL; }
  STDMETHOD(LightEnable)(DWORD, WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(GetLightEnable)(DWORD, WINBOOL*) override { return E_NOTIMPL; }
  STDMETHOD(SetClipPlane)(DWORD, const float *) override { return E_NOTIMPL; }
  STDMETHOD(GetClipPlane)(DWORD, float*) override { return E_NOTIMPL; }
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
  // The DWORD stays unwritten. A caller that skips the result goes on with whatever its variable
  // held before, so a fake used for state tests should store the value in SetRenderState and
  // return it here.
  STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) override { return E_NOTIMPL; }
  STDMETHOD(BeginStateBlock)() override { return E_NOTIMPL; }
  STDMETHOD(EndStateBlock)(IDirect3DStateBlock9**) override { return E_NOTIMPL; }
  STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9 *) override { return E_NOTIMPL; }
  STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9*) override { return E_NOTIMPL; }
  STDMETHOD(GetTexture)(DWORD, IDirect3DBaseTexture9**) override { return E_NOTIMPL; }
  // Render passes null for stages 0 to 3 before it applies a pass. An override that records
  // bindings sees those four calls ahead of the textures of the pass itself.
  STDMETHOD(SetTexture)(DWORD, IDirect3DBaseTexture9*) override { return E_NOTIMPL; }
  STDMETHOD(GetTextureStageState)(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(SetTextureStageState)(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetSamplerState)(DWORD, D3DSAMPLERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(SetSamplerState)(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return E_NOTIMPL; }
  // CreateWaterEffect refuses a technique at its first failing pass, so with this answer no
  // technique that has a pass is accepted. As GetDeviceCaps fails as well, the pixel shaders are
  // already off by then and the search ends in the log without a second run. Returning D3D_OK from
  // an override makes the first technique win.
  STDMETHOD(ValidateDevice)(DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(SetPaletteEntries)(UINT, const PALETTEENTRY *) override { return E_NOTIMPL; }
  STDMETHOD(GetPaletteEntries)(UINT, PALETTEENTRY*) override { return E_NOTIMPL; }
  STDMETHOD(SetCurrentTexturePalette)(UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetCurrentTexturePalette)(UINT *) override { return E_NOTIMPL; }
  STDMETHOD(SetScissorRect)(const RECT *) override { return E_NOTIMPL; }
  STDMETHOD(GetScissorRect)(RECT*) override { return E_NOTIMPL; }
  STDMETHOD(SetSoftwareVertexProcessing)(WINBOOL) override { return E_NOTIMPL; }
  // FALSE stands for hardware vertex processing.
  STDMETHOD_(WINBOOL, GetSoftwareVertexProcessing)() override { return FALSE; }
  STDMETHOD(SetNPatchMode)(float) override { return E_NOTIMPL; }
  // 0.0f is the value for N-patches switched off.
  STDMETHOD_(float, GetNPatchMode)() override { return 0.0f; }
  // A fake that counts draws has to override this and the three operations after it, since none of
  // them forwards to another. The two patch operations further down draw as well.
  STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
  STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE, UINT, const void *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void *, D3DFORMAT, const void *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(ProcessVertices)(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9 *, IDirect3DVertexDeclaration9 **) override { return E_NOTIMPL; }
  STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9*) override { return E_NOTIMPL; }
  STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9**) override { return E_NOTIMPL; }
  // Render calls this directly with the wave grid's m_nFVF for the passes it draws and does not
  // look at the result.
  STDMETHOD(SetFVF)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetFVF)(DWORD*) override { return E_NOTIMPL; }
  // No shader object ever comes from the base. A fake for code that needs one has to override the
  // creation and return an object of its own.
  STDMETHOD(CreateVertexShader)(const DWORD *, IDirect3DVertexShader9 **) override { return E_NOTIMPL; }
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9*) override { return E_NOTIMPL; }
  STDMETHOD(GetVertexShader)(IDirect3DVertexShader9**) override { return E_NOTIMPL; }
  // An override that keeps the constants must copy them during the call, as the pointer belongs to
  // the caller and may refer to a temporary.
  STDMETHOD(SetVertexShaderConstantF)(UINT, const float *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetVertexShaderConstantF)(UINT, float*, UINT) override { return E_NOTIMPL; }
  STDMETHOD(SetVertexShaderConstantI)(UINT, const int *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetVertexShaderConstantI)(UINT, int*, UINT) override { return E_NOTIMPL; }
  STDMETHOD(SetVertexShaderConstantB)(UINT, const WINBOOL *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetVertexShaderConstantB)(UINT, WINBOOL*, UINT) override { return E_NOTIMPL; }
  STDMETHOD(SetStreamSource)(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetStreamSource)(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return E_NOTIMPL; }
  STDMETHOD(SetStreamSourceFreq)(UINT, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetStreamSourceFreq)(UINT, UINT*) override { return E_NOTIMPL; }
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9*) override { return E_NOTIMPL; }
  STDMETHOD(GetIndices)(IDirect3DIndexBuffer9**) override { return E_NOTIMPL; }
  STDMETHOD(CreatePixelShader)(const DWORD *, IDirect3DPixelShader9 **) override { return E_NOTIMPL; }
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9*) override { return E_NOTIMPL; }
  STDMETHOD(GetPixelShader)(IDirect3DPixelShader9**) override { return E_NOTIMPL; }
  STDMETHOD(SetPixelShaderConstantF)(UINT, const float *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetPixelShaderConstantF)(UINT, float*, UINT) override { return E_NOTIMPL; }
  STDMETHOD(SetPixelShaderConstantI)(UINT, const int *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetPixelShaderConstantI)(UINT, int*, UINT) override { return E_NOTIMPL; }
  STDMETHOD(SetPixelShaderConstantB)(UINT, const WINBOOL *, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetPixelShaderConstantB)(UINT, WINBOOL*, UINT) override { return E_NOTIMPL; }
  STDMETHOD(DrawRectPatch)(UINT, const float *, const D3DRECTPATCH_INFO *) override { return E_NOTIMPL; }
  STDMETHOD(DrawTriPatch)(UINT, const float *, const D3DTRIPATCH_INFO *) override { return E_NOTIMPL; }
  STDMETHOD(DeletePatch)(UINT) override { return E_NOTIMPL; }
  // Callers may pass a null second argument just to ask whether a query type is supported, and
  // E_NOTIMPL then reads as a refusal.
  STDMETHOD(CreateQuery)(D3DQUERYTYPE, IDirect3DQuery9**) override { return E_NOTIMPL; }
};

// Stands between the code under test and a real device. A derived test class overrides the
// operations it wants to watch or falsify and can call the version here to keep the real effect.
// Interception covers calls made on the proxy itself: textures, buffers, state blocks and swap
// chains come from the real device unwrapped, and their GetDevice leads to that device and past
// the proxy.
class ProxyDevice : public IDirect3DDevice9 {
 public:
  // The pointer must not be null, as it is used at once. The added reference keeps the real device
  // alive for as long as the proxy exists, even when the creator releases its own.
  explicit ProxyDevice(IDirect3DDevice9* real) : m_pReal(real) { m_pReal->AddRef(); }
  // Gives back the constructor's reference. With m_bDeleteAtZero false this happens when the owner
  // destroys the proxy, not at the last Release, so the real device can outlive the count reaching
  // 0.
  virtual ~ProxyDevice() { m_pReal->Release(); }
  // The proxy keeps a count of its own, so AddRef and Release on it do not reach the real device.
  // QueryInterface is answered here too: a request for IDirect3DDevice9Ex gets E_NOINTERFACE even
  // when the real device supports it.
  QV_TEST_IUNKNOWN(IDirect3DDevice9)
  IDirect3DDevice9* m_pReal;
  // A lost device can be simulated by returning D3DERR_DEVICELOST for some calls and then
  // D3DERR_DEVICENOTRESET until Reset is called.
  STDMETHOD(TestCooperativeLevel)() override { return m_pReal->TestCooperativeLevel(); }
  STDMETHOD_(UINT, GetAvailableTextureMem)() override { return m_pReal->GetAvailableTextureMem(); }
  STDMETHOD(EvictManagedResources)() override { return m_pReal->EvictManagedResources(); }
  // The caller receives the real parent object, so a device created through it is not wrapped.
  STDMETHOD(GetDirect3D)(IDirect3D9** p0) override { return m_pReal->GetDirect3D(p0); }
  // A weaker device can be simulated by calling this version and then lowering fields of p0. With
  // PixelShaderVersion set to D3DPS_VERSION(2, 0) the major version is 2, HasPixelShaders30
  // answers false and the pond turns its pixel shaders off.
  STDMETHOD(GetDeviceCaps)(D3DCAPS9* p0) override { return m_pReal->GetDeviceCaps(p0); }
  STDMETHOD(GetDisplayMode)(UINT p0, D3DDISPLAYMODE* p1) override { return m_pReal->GetDisplayMode(p0, p1); }
  STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS * p0) override { return m_pReal->GetCreationParameters(p0); }
  STDMETHOD(SetCursorProperties)(UINT p0, UINT p1, IDirect3DSurface9* p2) override { return m_pReal->SetCursorProperties(p0, p1, p2); }
  STDMETHOD_(void, SetCursorPosition)(int p0, int p1, DWORD p2) override { m_pReal->SetCursorPosition(p0, p1, p2); }
  STDMETHOD_(WINBOOL, ShowCursor)(WINBOOL p0) override { return m_pReal->ShowCursor(p0); }
  STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS* p0, IDirect3DSwapChain9** p1) override { return m_pReal->CreateAdditionalSwapChain(p0, p1); }
  // Present called on the returned chain goes straight to the real device, so an override of the
  // proxy's Present does not see it.
  STDMETHOD(GetSwapChain)(UINT p0, IDirect3DSwapChain9** p1) override { return m_pReal->GetSwapChain(p0, p1); }
  STDMETHOD_(UINT, GetNumberOfSwapChains)() override { return m_pReal->GetNumberOfSwapChains(); }
  // The real device refuses this while resources of D3DPOOL_DEFAULT still exist, including those a
  // test holds itself. It may also write to p0, for example the back buffer size where that was 0,
  // so an override should pass on the caller's structure and not a copy.
  STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* p0) override { return m_pReal->Reset(p0); }
  // A convenient place to count frames. An override that wants the finished picture has to read
  // the back buffer before calling this version, as D3DSWAPEFFECT_DISCARD leaves its content
  // undefined afterwards.
  STDMETHOD(Present)(const RECT * p0, const RECT * p1, HWND p2, const RGNDATA * p3) override { return m_pReal->Present(p0, p1, p2, p3); }
  // The surface arrives with a reference that the caller must release. The proxy adds none of its
  // own, here or in the other getters that return an interface.
  STDMETHOD(GetBackBuffer)(UINT p0, UINT p1, D3DBACKBUFFER_TYPE p2, IDirect3DSurface9** p3) override { return m_pReal->GetBackBuffer(p0, p1, p2, p3); }
  STDMETHOD(GetRasterStatus)(UINT p0, D3DRASTER_STATUS* p1) override { return m_pReal->GetRasterStatus(p0, p1); }
  STDMETHOD(SetDialogBoxMode)(WINBOOL p0) override { return m_pReal->SetDialogBoxMode(p0); }
  STDMETHOD_(void, SetGammaRamp)(UINT p0, DWORD p1, const D3DGAMMARAMP * p2) override { m_pReal->SetGammaRamp(p0, p1, p2); }
  STDMETHOD_(void, GetGammaRamp)(UINT p0, D3DGAMMARAMP* p1) override { m_pReal->GetGammaRamp(p0, p1); }
  // p3 is the usage and p5 the pool. An override can note the D3DPOOL_DEFAULT textures here to
  // check that they are gone before Reset.
  STDMETHOD(CreateTexture)(UINT p0, UINT p1, UINT p2, DWORD p3, D3DFORMAT p4, D3DPOOL p5, IDirect3DTexture9** p6, HANDLE* p7) override { return m_pReal->CreateTexture(p0, p1, p2, p3, p4, p5, p6, p7); }
  STDMETHOD(CreateVolumeTexture)(UINT p0, UINT p1, UINT p2, UINT p3, DWORD p4, D3DFORMAT p5, D3DPOOL p6, IDirect3DVolumeTexture9** p7, HANDLE* p8) override { return m_pReal->CreateVolumeTexture(p0, p1, p2, p3, p4, p5, p6, p7, p8); }
  STDMETHOD(CreateCubeTexture)(UINT p0, UINT p1, DWORD p2, D3DFORMAT p3, D3DPOOL p4, IDirect3DCubeTexture9** p5, HANDLE* p6) override { return m_pReal->CreateCubeTexture(p0, p1, p2, p3, p4, p5, p6); }
  // p0 is a size in bytes, not a vertex count: four vertices of 32 bytes need 128.
  STDMETHOD(CreateVertexBuffer)(UINT p0, DWORD p1, DWORD p2, D3DPOOL p3, IDirect3DVertexBuffer9** p4, HANDLE* p5) override { return m_pReal->CreateVertexBuffer(p0, p1, p2, p3, p4, p5); }
  STDMETHOD(CreateIndexBuffer)(UINT p0, DWORD p1, D3DFORMAT p2, D3DPOOL p3, IDirect3DIndexBuffer9** p4, HANDLE* p5) override { return m_pReal->CreateIndexBuffer(p0, p1, p2, p3, p4, p5); }
  STDMETHOD(CreateRenderTarget)(UINT p0, UINT p1, D3DFORMAT p2, D3DMULTISAMPLE_TYPE p3, DWORD p4, WINBOOL p5, IDirect3DSurface9** p6, HANDLE* p7) override { return m_pReal->CreateRenderTarget(p0, p1, p2, p3, p4, p5, p6, p7); }
  STDMETHOD(CreateDepthStencilSurface)(UINT p0, UINT p1, D3DFORMAT p2, D3DMULTISAMPLE_TYPE p3, DWORD p4, WINBOOL p5, IDirect3DSurface9** p6, HANDLE* p7) override { return m_pReal->CreateDepthStencilSurface(p0, p1, p2, p3, p4, p5, p6, p7); }
  STDMETHOD(UpdateSurface)(IDirect3DSurface9 * p0, const RECT * p1, IDirect3DSurface9 * p2, const POINT * p3) override { return m_pReal->UpdateSurface(p0, p1, p2, p3); }
  STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9* p0, IDirect3DBaseTexture9* p1) override { return m_pReal->UpdateTexture(p0, p1); }
  // Copies a render target (p0) into a system memory surface (p1) of the same size and format,
  // which can then be locked to compare pixels.
  STDMETHOD(GetRenderTargetData)(IDirect3DSurface9* p0, IDirect3DSurface9* p1) override { return m_pReal->GetRenderTargetData(p0, p1); }
  STDMETHOD(GetFrontBufferData)(UINT p0, IDirect3DSurface9* p1) override { return m_pReal->GetFrontBufferData(p0, p1); }
  // A null rectangle means the whole surface, so an override must not dereference p1 or p3 without
  // a check.
  STDMETHOD(StretchRect)(IDirect3DSurface9 * p0, const RECT * p1, IDirect3DSurface9 * p2, const RECT * p3, D3DTEXTUREFILTERTYPE p4) override { return m_pReal->StretchRect(p0, p1, p2, p3, p4); }
  STDMETHOD(ColorFill)(IDirect3DSurface9 * p0, const RECT * p1, D3DCOLOR p2) override { return m_pReal->ColorFill(p0, p1, p2); }
  STDMETHOD(CreateOffscreenPlainSurface)(UINT p0, UINT p1, D3DFORMAT p2, D3DPOOL p3, IDirect3DSurface9** p4, HANDLE* p5) override { return m_pReal->CreateOffscreenPlainSurface(p0, p1, p2, p3, p4, p5); }
  // Setting target 0 makes the real device reset its viewport to the full target. That happens
  // inside the device, so an override of SetViewport is not told.
  STDMETHOD(SetRenderTarget)(DWORD p0, IDirect3DSurface9* p1) override { return m_pReal->SetRenderTarget(p0, p1); }
  STDMETHOD(GetRenderTarget)(DWORD p0, IDirect3DSurface9** p1) override { return m_pReal->GetRenderTarget(p0, p1); }
  STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* p0) override { return m_pReal->SetDepthStencilSurface(p0); }
  STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** p0) override { return m_pReal->GetDepthStencilSurface(p0); }
  // The real device expects this and EndScene in pairs. An override that swallows one of them has
  // to swallow the other, or the next call fails.
  STDMETHOD(BeginScene)() override { return m_pReal->BeginScene(); }
  STDMETHOD(EndScene)() override { return m_pReal->EndScene(); }
  // With p0 = 0 and p1 null the whole viewport is cleared. p2 selects colour, depth and stencil,
  // and the values for the parts not selected are ignored.
  STDMETHOD(Clear)(DWORD p0, const D3DRECT * p1, DWORD p2, D3DCOLOR p3, float p4, DWORD p5) override { return m_pReal->Clear(p0, p1, p2, p3, p4, p5); }
  // Render hands over D3DTS_WORLD here directly and sets the projection through m_pCache, so an
  // override should not assume that one route carries all the matrices.
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE p0, const D3DMATRIX * p1) override { return m_pReal->SetTransform(p0, p1); }
  STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE p0, D3DMATRIX* p1) override { return m_pReal->GetTransform(p0, p1); }
  STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE p0, const D3DMATRIX * p1) override { return m_pReal->MultiplyTransform(p0, p1); }
  STDMETHOD(SetViewport)(const D3DVIEWPORT9 * p0) override { return m_pReal->SetViewport(p0); }
  STDMETHOD(GetViewport)(D3DVIEWPORT9* p0) override { return m_pReal->GetViewport(p0); }
  STDMETHOD(SetMaterial)(const D3DMATERIAL9 * p0) override { return m_pReal->SetMaterial(p0); }
  STDMETHOD(GetMaterial)(D3DMATERIAL9* p0) override { return m_pReal->GetMaterial(p0); }
  STDMETHOD(SetLight)(DWORD p0, const D3DLIGHT9 * p1) override { return m_pReal->SetLight(p0, p1); }
  STDMETHOD(GetLight)(DWORD p0, D3DLIGHT9* p1) override { return m_pReal->GetLight(p0, p1); }
  STDMETHOD(LightEnable)(DWORD p0, WINBOOL p1) override { return m_pReal->LightEnable(p0, p1); }
  STDMETHOD(GetLightEnable)(DWORD p0, WINBOOL* p1) override { return m_pReal->GetLightEnable(p0, p1); }
  STDMETHOD(SetClipPlane)(DWORD p0, const float * p1) override { return m_pReal->SetClipPlane(p0, p1); }
  STDMETHOD(GetClipPlane)(DWORD p0, float* p1) override { return m_pReal->GetClipPlane(p0, p1); }
  // Applying a state block changes render states without coming through here, so a record made by
  // an override can differ from what the device holds.
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE p0, DWORD p1) override { return m_pReal->SetRenderState(p0, p1); }
  // A real device created with D3DCREATE_PUREDEVICE refuses many state getters, and the proxy
  // passes that failure on unchanged.
  STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE p0, DWORD* p1) override { return m_pReal->GetRenderState(p0, p1); }
  STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE p0, IDirect3DStateBlock9** p1) override { return m_pReal->CreateStateBlock(p0, p1); }
  // Until EndStateBlock the set operations are recorded into the block and not applied. An
  // override that counts or mirrors states has to treat the calls in between differently.
  STDMETHOD(BeginStateBlock)() override { return m_pReal->BeginStateBlock(); }
  STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** p0) override { return m_pReal->EndStateBlock(p0); }
  STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9 * p0) override { return m_pReal->SetClipStatus(p0); }
  STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9* p0) override { return m_pReal->GetClipStatus(p0); }
  STDMETHOD(GetTexture)(DWORD p0, IDirect3DBaseTexture9** p1) override { return m_pReal->GetTexture(p0, p1); }
  // The real device expects a texture made by a real device. Fakes built from the stub macros
  // belong with FakeDeviceBase and must not be passed here.
  STDMETHOD(SetTexture)(DWORD p0, IDirect3DBaseTexture9* p1) override { return m_pReal->SetTexture(p0, p1); }
  STDMETHOD(GetTextureStageState)(DWORD p0, D3DTEXTURESTAGESTATETYPE p1, DWORD* p2) override { return m_pReal->GetTextureStageState(p0, p1, p2); }
  STDMETHOD(SetTextureStageState)(DWORD p0, D3DTEXTURESTAGESTATETYPE p1, DWORD p2) override { return m_pReal->SetTextureStageState(p0, p1, p2); }
  STDMETHOD(GetSamplerState)(DWORD p0, D3DSAMPLERSTATETYPE p1, DWORD* p2) override { return m_pReal->GetSamplerState(p0, p1, p2); }
  STDMETHOD(SetSamplerState)(DWORD p0, D3DSAMPLERSTATETYPE p1, DWORD p2) override { return m_pReal->SetSamplerState(p0, p1, p2); }
  // Returning a failure here tests the choice of the water technique. If each call fails while the
  // pixel shaders are on, CreateWaterEffect goes through the techniques, switches the shaders off
  // and calls itself once. If that run finds nothing either, it logs the failure and stops, so
  // there are two runs at most.
  STDMETHOD(ValidateDevice)(DWORD* p0) override { return m_pReal->ValidateDevice(p0); }
  STDMETHOD(SetPaletteEntries)(UINT p0, const PALETTEENTRY * p1) override { return m_pReal->SetPaletteEntries(p0, p1); }
  STDMETHOD(GetPaletteEntries)(UINT p0, PALETTEENTRY* p1) override { return m_pReal->GetPaletteEntries(p0, p1); }
  STDMETHOD(SetCurrentTexturePalette)(UINT p0) override { return m_pReal->SetCurrentTexturePalette(p0); }
  STDMETHOD(GetCurrentTexturePalette)(UINT * p0) override { return m_pReal->GetCurrentTexturePalette(p0); }
  STDMETHOD(SetScissorRect)(const RECT * p0) override { return m_pReal->SetScissorRect(p0); }
  STDMETHOD(GetScissorRect)(RECT* p0) override { return m_pReal->GetScissorRect(p0); }
  // This has an effect on a device created with mixed vertex processing, so an override cannot
  // force software processing on another kind.
  STDMETHOD(SetSoftwareVertexProcessing)(WINBOOL p0) override { return m_pReal->SetSoftwareVertexProcessing(p0); }
  STDMETHOD_(WINBOOL, GetSoftwareVertexProcessing)() override { return m_pReal->GetSoftwareVertexProcessing(); }
  STDMETHOD(SetNPatchMode)(float p0) override { return m_pReal->SetNPatchMode(p0); }
  STDMETHOD_(float, GetNPatchMode)() override { return m_pReal->GetNPatchMode(); }
  // p1 is the first vertex and p2 the number of primitives, not of vertices: two triangles of a
  // list are p2 = 2 and read six vertices.
  STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE p0, UINT p1, UINT p2) override { return m_pReal->DrawPrimitive(p0, p1, p2); }
  // p5 is the number of primitives and p4 the first index: p4 = 6 with p5 = 2 reads indices 6 to
  // 11 of a triangle list. p1 is signed and is added to each index, so it may be negative.
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE p0, INT p1, UINT p2, UINT p3, UINT p4, UINT p5) override { return m_pReal->DrawIndexedPrimitive(p0, p1, p2, p3, p4, p5); }
  // The vertices come from the caller's memory at p2, p3 bytes apart. The real device clears
  // stream 0 afterwards without a call to the proxy's SetStreamSource, so a mirrored stream state
  // has to be cleared here too.
  STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE p0, UINT p1, const void * p2, UINT p3) override { return m_pReal->DrawPrimitiveUP(p0, p1, p2, p3); }
  // The primitive count is p3 here, not the last argument as in DrawIndexedPrimitive; p7 is the
  // vertex stride. Stream 0 and the index buffer are both cleared by the real device afterwards.
  STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE p0, UINT p1, UINT p2, UINT p3, const void * p4, D3DFORMAT p5, const void * p6, UINT p7) override { return m_pReal->DrawIndexedPrimitiveUP(p0, p1, p2, p3, p4, p5, p6, p7); }
  STDMETHOD(ProcessVertices)(UINT p0, UINT p1, UINT p2, IDirect3DVertexBuffer9* p3, IDirect3DVertexDeclaration9* p4, DWORD p5) override { return m_pReal->ProcessVertices(p0, p1, p2, p3, p4, p5); }
  // The element array has no length argument and ends with D3DDECL_END, so an override that copies
  // it has to look for that entry.
  STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9 * p0, IDirect3DVertexDeclaration9 ** p1) override { return m_pReal->CreateVertexDeclaration(p0, p1); }
  STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* p0) override { return m_pReal->SetVertexDeclaration(p0); }
  STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9** p0) override { return m_pReal->GetVertexDeclaration(p0); }
  // On the real device this replaces the current vertex declaration, without a call to the proxy's
  // SetVertexDeclaration.
  STDMETHOD(SetFVF)(DWORD p0) override { return m_pReal->SetFVF(p0); }
  STDMETHOD(GetFVF)(DWORD* p0) override { return m_pReal->GetFVF(p0); }
  // The shader code comes without a size because the token stream carries its own end token.
  STDMETHOD(CreateVertexShader)(const DWORD * p0, IDirect3DVertexShader9 ** p1) override { return m_pReal->CreateVertexShader(p0, p1); }
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* p0) override { return m_pReal->SetVertexShader(p0); }
  STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** p0) override { return m_pReal->GetVertexShader(p0); }
  // p2 counts registers of four floats: a 4 x 4 matrix is p2 = 4 and p1 then points to 16 floats.
  // The pixel shader version counts in the same way.
  STDMETHOD(SetVertexShaderConstantF)(UINT p0, const float * p1, UINT p2) override { return m_pReal->SetVertexShaderConstantF(p0, p1, p2); }
  STDMETHOD(GetVertexShaderConstantF)(UINT p0, float* p1, UINT p2) override { return m_pReal->GetVertexShaderConstantF(p0, p1, p2); }
  // p2 counts registers of four integers, so p2 = 2 reads eight of them.
  STDMETHOD(SetVertexShaderConstantI)(UINT p0, const int * p1, UINT p2) override { return m_pReal->SetVertexShaderConstantI(p0, p1, p2); }
  STDMETHOD(GetVertexShaderConstantI)(UINT p0, int* p1, UINT p2) override { return m_pReal->GetVertexShaderConstantI(p0, p1, p2); }
  // Unlike the float and integer versions, p2 counts single BOOL values here, one to a register.
  STDMETHOD(SetVertexShaderConstantB)(UINT p0, const WINBOOL * p1, UINT p2) override { return m_pReal->SetVertexShaderConstantB(p0, p1, p2); }
  STDMETHOD(GetVertexShaderConstantB)(UINT p0, WINBOOL* p1, UINT p2) override { return m_pReal->GetVertexShaderConstantB(p0, p1, p2); }
  STDMETHOD(SetStreamSource)(UINT p0, IDirect3DVertexBuffer9* p1, UINT p2, UINT p3) override { return m_pReal->SetStreamSource(p0, p1, p2, p3); }
  STDMETHOD(GetStreamSource)(UINT p0, IDirect3DVertexBuffer9** p1, UINT* p2, UINT* p3) override { return m_pReal->GetStreamSource(p0, p1, p2, p3); }
  // p1 is not always a plain number: for instancing it carries the D3DSTREAMSOURCE_INDEXEDDATA or
  // D3DSTREAMSOURCE_INSTANCEDATA bit as well, so an override has to mask these before reading the
  // count.
  STDMETHOD(SetStreamSourceFreq)(UINT p0, UINT p1) override { return m_pReal->SetStreamSourceFreq(p0, p1); }
  STDMETHOD(GetStreamSourceFreq)(UINT p0, UINT* p1) override { return m_pReal->GetStreamSourceFreq(p0, p1); }
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* p0) override { return m_pReal->SetIndices(p0); }
  STDMETHOD(GetIndices)(IDirect3DIndexBuffer9** p0) override { return m_pReal->GetIndices(p0); }
  STDMETHOD(CreatePixelShader)(const DWORD * p0, IDirect3DPixelShader9 ** p1) override { return m_pReal->CreatePixelShader(p0, p1); }
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* p0) override { return m_pReal->SetPixelShader(p0); }
  STDMETHOD(GetPixelShader)(IDirect3DPixelShader9** p0) override { return m_pReal->GetPixelShader(p0); }
  // Render does not set shader constants itself, so values arriving here in a frame come from the
  // code it calls.
  STDMETHOD(SetPixelShaderConstantF)(UINT p0, const float * p1, UINT p2) override { return m_pReal->SetPixelShaderConstantF(p0, p1, p2); }
  STDMETHOD(GetPixelShaderConstantF)(UINT p0, float* p1, UINT p2) override { return m_pReal->GetPixelShaderConstantF(p0, p1, p2); }
  STDMETHOD(SetPixelShaderConstantI)(UINT p0, const int * p1, UINT p2) override { return m_pReal->SetPixelShaderConstantI(p0, p1, p2); }
  STDMETHOD(GetPixelShaderConstantI)(UINT p0, int* p1, UINT p2) override { return m_pReal->GetPixelShaderConstantI(p0, p1, p2); }
  STDMETHOD(SetPixelShaderConstantB)(UINT p0, const WINBOOL * p1, UINT p2) override { return m_pReal->SetPixelShaderConstantB(p0, p1, p2); }
  STDMETHOD(GetPixelShaderConstantB)(UINT p0, WINBOOL* p1, UINT p2) override { return m_pReal->GetPixelShaderConstantB(p0, p1, p2); }
  // p1 and p2 may be null, so an override has to check them before reading.
  STDMETHOD(DrawRectPatch)(UINT p0, const float * p1, const D3DRECTPATCH_INFO * p2) override { return m_pReal->DrawRectPatch(p0, p1, p2); }
  STDMETHOD(DrawTriPatch)(UINT p0, const float * p1, const D3DTRIPATCH_INFO * p2) override { return m_pReal->DrawTriPatch(p0, p1, p2); }
  STDMETHOD(DeletePatch)(UINT p0) override { return m_pReal->DeletePatch(p0); }
  // Null for p1 asks whether the type is supported and creates nothing. Issue and GetData on a
  // created query go to the real device, so a test that wants to change the answers must wrap the
  // query as well.
  STDMETHOD(CreateQuery)(D3DQUERYTYPE p0, IDirect3DQuery9** p1) override { return m_pReal->CreateQuery(p0, p1); }
};
