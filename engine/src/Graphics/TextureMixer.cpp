// The texture mixer: technique choice on the device, coordinate scrolling and the blend passes.
#include "Engine/TextureMixer.h"

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"

namespace {

// Blends two scrolling textures into a target texture with the fixed-function pipeline. SetTarget
// sizes the viewport and the quad, and Mix then does the frame: it picks a technique if one is
// due, scrolls the coordinates, redirects the device to the target, draws and restores the device.
// The ValidateTechnique methods try state setups on the device without drawing. Draw covers
// technique 1 in a single pass with two stages and the others in up to two passes. State changes
// made through the cache sit between PushStates and PopStates, while textures are bound on the
// device directly and so need UnbindTextures.
const char kSourceName[] = "src\\Graphics\\TextureMixer";

#define QV_LOG_ERROR_LINE() g_Log.Print("Error in %s, line %u\n", kSourceName, unsigned(__LINE__))

// Holds one reference to a COM object and lets it go on every path out of a scope.
template <class T>
class ScopedRef {
 public:
  ScopedRef() = default;
  ScopedRef(const ScopedRef&) = delete;
  ScopedRef& operator=(const ScopedRef&) = delete;
  ~ScopedRef() {
    if (m_p) m_p->Release();
  }
  // Meant for calls that return a new reference. Nothing is released here, so use it once, while
  // the pointer is still null.
  T** out() { return &m_p; }
  T* get() const { return m_p; }

 private:
  T* m_p = nullptr;
};

DeviceStateCache* Cache() { return DeviceStateCache::Instance(); }

void StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Cache()->SetTextureStageState(stage, type, value);
}

void DisableStage(DWORD stage) {
  StageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  StageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Scrolled coordinates leave 0..1, and wrapping makes them repeat the texture.
void WrapSampler(DWORD sampler) {
  Cache()->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  Cache()->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

// Stages 0 and 1 give their textures back: the device keeps no reference to the mixer's textures
// between frames, while their owners may release or re-create them (as on device loss).
void UnbindTextures(IDirect3DDevice9* device) {
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
}

// ValidateDevice judges the states and textures set at that moment, so these have to be in place
// before the call. The pass count it reports is not used.
HRESULT ValidateOnDevice(IDirect3DDevice9* device) {
  DWORD passes = 0;
  return device->ValidateDevice(&passes);
}

// The stage shows its texture's colour as it is, read through coordinate set coordIndex.
void TextureColorStage(DWORD stage, DWORD coordIndex) {
  StageState(stage, D3DTSS_TEXCOORDINDEX, coordIndex);
  StageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  StageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
}

// The stage's alpha is the blend factor (0-255), carried in the texture factor's alpha.
void FactorAlphaStage(DWORD stage, int blendFactor) {
  // A factor of 128 becomes 0x80000000; a value above 255 would lose its upper bits in the shift.
  Cache()->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(blendFactor) << 24);
  StageState(stage, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  StageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  StageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

// Ends a technique check: the states and textures set for it go back, a failure is logged.
bool FinishValidation(IDirect3DDevice9* device, HRESULT hr, int technique) {
  // Matches the PushStates at the start of the calling check, so call this exactly once for each
  // push.
  Cache()->PopStates();
  UnbindTextures(device);
  if (FAILED(hr)) {
    g_Log.Print("TextureMixer: ValidateDevice on tech %d failed(Error: %s)\n", technique, DXGetErrorStringA(hr));
  }
  return SUCCEEDED(hr);
}

// The coordinate of a quad vertex along one of the four scrolling axes (tu0, tv0, tu1, tv1).
float& Axis(TextureMixerVertex& v, int axis) {
  switch (axis) {
    case 0: return v.tu0;
    case 1: return v.tv0;
    case 2: return v.tu1;
    default: return v.tv1;
  }
}

}  // namespace

// An rhw of 1 marks x and y as finished pixel positions, so no transform is applied.
TextureMixerVertex::TextureMixerVertex(const D3DXVECTOR3& position, float u0, float v0, float u1, float v1)
    : x(position.x),
      y(position.y),
      z(position.z),
      rhw(1.0f),
      diffuse(0xFFFFFFFF),
      specular(0),
      tu0(u0),
      tv0(v0),
      tu1(u1),
      tv1(v1) {}

TextureMixer::TextureMixer(IDirect3DTexture9* texture1, IDirect3DTexture9* texture2, IDirect3DTexture9* target,
                           float scale1, float scale2, CTimer* clock)
    : CLocalTimer(1.0f, 0.0f, clock),
      m_pTexture1(texture1),
      m_pTexture2(texture2),
      m_fScale1(scale1),
      m_fScale2(scale2) {
  // A null target is accepted here, but Mix then fails until SetTarget supplies one.
  if (target) SetTarget(target);
  // The quad's vertices run around its edge, so the two triangles share the diagonal from 0 to 2.
  const WORD indices[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) m_Indices[i] = indices[i];
}

// The quad is rebuilt only when the size changes. A re-created target of the same size thus keeps
// the scroll position that lives in the vertices.
void TextureMixer::SetTarget(IDirect3DTexture9* target) {
  m_pTarget = target;
  if (!target) return;
  D3DSURFACE_DESC desc;
  if (FAILED(target->GetLevelDesc(0, &desc))) return;
  if (m_bHasQuad && desc.Width == m_Viewport.Width && desc.Height == m_Viewport.Height) return;
  m_Viewport.Width = desc.Width;
  m_Viewport.Height = desc.Height;
  BuildQuad();
}

// The scales say how often each texture repeats across the target: a scale of 2 puts the far edge
// at coordinate 2. Rebuilding also sets scrolling back to the start.
void TextureMixer::BuildQuad() {
  const float w = float(m_Viewport.Width), h = float(m_Viewport.Height);
  const float s1 = m_fScale1, s2 = m_fScale2;
  m_Vertices[0] = TextureMixerVertex(D3DXVECTOR3(0, 0, 0), 0, 0, 0, 0);
  m_Vertices[1] = TextureMixerVertex(D3DXVECTOR3(w, 0, 0), s1, 0, s2, 0);
  m_Vertices[2] = TextureMixerVertex(D3DXVECTOR3(w, h, 0), s1, s1, s2, s2);
  m_Vertices[3] = TextureMixerVertex(D3DXVECTOR3(0, h, 0), 0, s1, 0, s2);
  m_bHasQuad = true;
}

void TextureMixer::SetMixMode(int mode) {
  m_nMixMode = mode;
  // Each mode has its own techniques, so the choice is made again at the next Mix.
  m_bChooseTechnique = true;
}

// --- technique choice ---

bool TextureMixer::ChooseTechnique(IDirect3DDevice9* device) {
  // Zero means nothing passed. Modes 2 and 1 have one candidate each; any other mode tries
  // technique 1 and then 2. On failure m_bChooseTechnique stays set, so the next Mix tries again.
  int chosen = 0;
  if (m_nMixMode == 2) {
    if (ValidateTechnique5(device)) chosen = 5;
  } else if (m_nMixMode == 1) {
    if (ValidateTechnique4(device)) chosen = 4;
  } else if (ValidateTechnique1(device)) {
    chosen = 1;
  } else if (ValidateTechnique2(device)) {
    chosen = 2;
  }
  if (!chosen) return false;
  m_nTechnique = chosen;
  m_bChooseTechnique = false;
  return true;
}

bool TextureMixer::ValidateTechnique1(IDirect3DDevice9* device) {
  // With a single texture there is nothing to blend, so the check passes without asking the
  // device.
  if (!m_pTexture2) return true;
  Cache()->PushStates();
  TextureColorStage(0, 0);
  FactorAlphaStage(0, m_nBlendFactor);
  device->SetTexture(0, m_pTexture1);
  StageState(1, D3DTSS_TEXCOORDINDEX, 1);
  StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  StageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // Mixes by the alpha of the texture factor: a blend factor of 64 takes about a quarter of
  // texture 2 and three quarters of texture 1.
  StageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
  StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTexture(1, m_pTexture2);
  DisableStage(2);
  return FinishValidation(device, ValidateOnDevice(device), 1);
}

bool TextureMixer::ValidateTechnique2(IDirect3DDevice9* device) {
  if (!m_pTexture2) return true;
  Cache()->PushStates();
  TextureColorStage(0, 0);
  Cache()->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(m_nBlendFactor) << 24);
  StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  StageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  StageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTexture(0, m_pTexture1);
  DisableStage(1);
  HRESULT hr = ValidateOnDevice(device);
  bool valid = SUCCEEDED(hr);
  if (!valid) {
    g_Log.Print("TextureMixer: this device doesn't support mix two textures in two stages\n");
  } else {
    // Texture 2 is bound only after the first setup passed, and the device is asked a second time.
    device->SetTexture(1, m_pTexture2);
    hr = ValidateOnDevice(device);
    valid = SUCCEEDED(hr);
    if (!valid) g_Log.Print("TextureMixer: ValidateDevice on tech 2 failed(Error: %s)\n", DXGetErrorStringA(hr));
  }
  // Cleanup is written out here, not left to FinishValidation, because each step above logs its
  // own message.
  Cache()->PopStates();
  UnbindTextures(device);
  return valid;
}

bool TextureMixer::ValidateTechnique4(IDirect3DDevice9* device) {
  if (!m_pTexture2) return true;
  Cache()->PushStates();
  TextureColorStage(0, 0);
  StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTexture(0, m_pTexture1);
  StageState(1, D3DTSS_TEXCOORDINDEX, 1);
  StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  StageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  StageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  StageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  StageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTexture(1, m_pTexture2);
  DisableStage(2);
  return FinishValidation(device, ValidateOnDevice(device), 4);
}

// Uses the same pass setup methods as Draw, so the check covers the states drawn later. Both
// passes share one push, and the second is tried only if the first is accepted.
bool TextureMixer::ValidateTechnique5(IDirect3DDevice9* device) {
  if (!m_pTexture2) return true;
  Cache()->PushStates();
  SetFirstPass(device);
  HRESULT hr = ValidateOnDevice(device);
  if (SUCCEEDED(hr)) {
    SetSecondPass(device, true);
    hr = ValidateOnDevice(device);
  }
  return FinishValidation(device, hr, 5);
}

// --- mixing ---

void TextureMixer::Scroll() {
  // Time since the last update times a speed gives the shift, so the speeds are in texture repeats
  // per unit of time.
  const float dt = float(GetDeltaTime());
  const float speeds[4] = {m_MoveSpeed1.x, m_MoveSpeed1.y, m_MoveSpeed2.x, m_MoveSpeed2.y};
  for (int axis = 0; axis < 4; ++axis) {
    // Vertex 1 holds the largest u, vertex 3 the largest v, vertex 0 the smallest of both. Whole
    // repeats taken off keep the coordinates near the origin; with wrapping samplers nothing moves.
    const int largest = axis % 2 == 0 ? 1 : 3;
    float wrap = 0;
    // Example: with the largest u at 5.2 and a shift of 0.1, the step is 0.1 - 5 = -4.9 and that
    // vertex lands on 0.3. All four vertices get the same step, so the quad keeps its scale.
    if (Axis(m_Vertices[largest], axis) > 5.0f) wrap -= 5.0f;
    if (Axis(m_Vertices[0], axis) < -5.0f) wrap += 5.0f;
    const float step = dt * speeds[axis] + wrap;
    for (TextureMixerVertex& v : m_Vertices) Axis(v, axis) += step;
  }
}

// Draws texture 1 as it is. Blending is expected to be off already, which Mix sees to before
// calling Draw.
void TextureMixer::SetFirstPass(IDirect3DDevice9* device) {
  WrapSampler(0);
  WrapSampler(1);
  TextureColorStage(0, 0);
  StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  Cache()->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
  StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  DisableStage(1);
  device->SetTexture(0, m_pTexture1);
}

// Texture 2 blended over what the first pass drew by the blend factor (reversed: by its complement).
void TextureMixer::SetSecondPass(IDirect3DDevice9* device, bool reversed) {
  // When not reversed, this relies on the SRCALPHA and INVSRCALPHA factors that Mix has set. With
  // a blend factor of 64, texture 2 weighs about 0.25, or about 0.75 when reversed.
  Cache()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  if (reversed) {
    Cache()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
    Cache()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
  }
  // Texture 2 is drawn through stage 0 but reads coordinate set 1, which carries its own scale and
  // scroll.
  StageState(0, D3DTSS_TEXCOORDINDEX, 1);
  FactorAlphaStage(0, m_nBlendFactor);
  device->SetTexture(0, m_pTexture2);
}

// Vertices and indices come straight from the object's arrays, so there are no buffers to
// re-create after device loss.
HRESULT TextureMixer::DrawQuad(IDirect3DDevice9* device) {
  return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, m_Indices, D3DFMT_INDEX16, m_Vertices,
                                        sizeof(TextureMixerVertex));
}

// Expects the target, viewport and base render states from Mix. Without texture 2, every technique
// comes down to one opaque pass of texture 1.
HRESULT TextureMixer::Draw(IDirect3DDevice9* device) {
  if (m_nTechnique == 1) {
    WrapSampler(0);
    WrapSampler(1);
    TextureColorStage(0, 0);
    FactorAlphaStage(0, m_nBlendFactor);
    device->SetTexture(0, m_pTexture1);
    DisableStage(1);
    if (m_pTexture2) {
      // The factor blend the technique was validated with: texture 1 x (1 - f) + texture 2 x f, the
      // same picture the two-pass fallback draws.
      StageState(1, D3DTSS_TEXCOORDINDEX, 1);
      StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      StageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
      StageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
      // Passes stage 0's alpha on; the colour blend takes its weight from the texture factor, not
      // from this.
      StageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
      StageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      DisableStage(2);
      device->SetTexture(1, m_pTexture2);
    }
    Cache()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return DrawQuad(device);
  }
  SetFirstPass(device);
  HRESULT hr = DrawQuad(device);
  // The second pass blends over the first, so it is skipped if the first draw failed.
  if (SUCCEEDED(hr) && m_pTexture2) {
    SetSecondPass(device, m_nTechnique == 5);
    hr = DrawQuad(device);
  }
  return hr;
}

// Returns E_FAIL until there is a quad, a target and a technique. The device's target, depth
// surface and viewport are saved first and put back after drawing, even if the draw itself failed.
HRESULT TextureMixer::Mix(IDirect3DDevice9* device) {
  if (!m_bHasQuad || !m_pTarget || !device) return E_FAIL;
  if (m_bChooseTechnique) {
    if (!ChooseTechnique(device)) return E_FAIL;
  } else if (m_nTechnique == 0) {
    return E_FAIL;
  }
  Scroll();

  D3DVIEWPORT9 savedViewport;
  // These release their references on each return below; the explicit code only has to restore
  // device settings.
  ScopedRef<IDirect3DSurface9> savedTarget, savedDepth, targetSurface;
  if (FAILED(device->GetViewport(&savedViewport))) {
    QV_LOG_ERROR_LINE();
    return E_FAIL;
  }
  if (FAILED(device->GetRenderTarget(0, savedTarget.out()))) {
    QV_LOG_ERROR_LINE();
    return E_FAIL;
  }
  // A device made without a depth buffer answers D3DERR_NOTFOUND: there is none to put back.
  HRESULT hr = device->GetDepthStencilSurface(savedDepth.out());
  if (FAILED(hr) && hr != D3DERR_NOTFOUND) {
    QV_LOG_ERROR_LINE();
    return E_FAIL;
  }
  if (FAILED(m_pTarget->GetSurfaceLevel(0, targetSurface.out()))) {
    QV_LOG_ERROR_LINE();
    return E_FAIL;
  }
  if (FAILED(device->SetRenderTarget(0, targetSurface.get()))) {
    QV_LOG_ERROR_LINE();
    return E_FAIL;
  }
  // The depth surface is detached because it may be smaller than the target, and depth testing is
  // off for the quad anyway.
  if (FAILED(device->SetDepthStencilSurface(nullptr))) {
    QV_LOG_ERROR_LINE();
    device->SetRenderTarget(0, savedTarget.get());
    return E_FAIL;
  }
  // Comes after SetRenderTarget, since that call resets the viewport to the full target.
  if (FAILED(device->SetViewport(&m_Viewport))) {
    device->SetRenderTarget(0, savedTarget.get());
    device->SetDepthStencilSurface(savedDepth.get());
    QV_LOG_ERROR_LINE();
    return E_FAIL;
  }

  DeviceStateCache* cache = Cache();
  // Pushed only once the early exits are past, so from here on each return must pop.
  cache->PushStates();
  cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  cache->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetFVF(kFVF);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  const HRESULT drawn = Draw(device);
  // Done before the target is restored and whatever the draw returned, so no failure path leaves
  // the textures bound.
  UnbindTextures(device);
  if (FAILED(drawn)) QV_LOG_ERROR_LINE();

  // The target goes back before the viewport, because setting it would overwrite a viewport
  // restored earlier.
  if (FAILED(device->SetRenderTarget(0, savedTarget.get())) ||
      FAILED(device->SetDepthStencilSurface(savedDepth.get()))) {
    QV_LOG_ERROR_LINE();
    cache->PopStates();
    return E_FAIL;
  }
  if (FAILED(device->SetViewport(&savedViewport))) {
    QV_LOG_ERROR_LINE();
    cache->PopStates();
    return E_FAIL;
  }
  cache->PopStates();
  // A failed draw is reported only now, after the device has been restored.
  return FAILED(drawn) ? E_FAIL : S_OK;
}
