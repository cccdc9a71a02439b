// The random blur: pass set-up, the offset table, and single- and multi-texture tap draws.
#include "Engine/BlurRender.h"

#include <cmath>
#include <cstdlib>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/MathUtils.h"

namespace {

const char kSourceName[] = "src\\Graphics\\BlurRender";

// A macro because __LINE__ has to expand where the error is logged; in a function it would name
// the function's own line.
#define QV_LOG_ERROR_LINE() g_Log.Print("Error in %s, line %u\n", kSourceName, unsigned(__LINE__))

constexpr int kOffsetCount = 10000;

// x, y pairs, kOffsetCount of them.
std::vector<float>& OffsetTable() {
  static std::vector<float>* table = new std::vector<float>();  // lives until the process ends
  return *table;
}

// How the blur amount maps to passes, copies and spread; set by every constructor.
struct BlurSettings {
  int fullPasses = 5;
  int fullTaps = 4;
  double radiusStep = 0.0001;
  // Amounts below this scale the passes and taps; from here up those stay full and only the radius
  // grows.
  int threshold = 5;
} g_Settings;

DeviceStateCache* Cache() { return DeviceStateCache::Instance(); }

void StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Cache()->SetTextureStageState(stage, type, value);
}

// A tap moved past the picture's edge then reads its mirror image instead of wrapping round to the
// opposite side.
void MirrorSampler(DWORD sampler) {
  Cache()->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  Cache()->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
}

// Rounds to the nearest byte: 0.25 gives 63.75 + 0.5 = 64.25, cut to 64.
DWORD WeightByte(float weight) {
  if (weight >= 1.0f) return 255;
  if (weight <= 0.0f) return 0;
  return DWORD(weight * 255.0f + 0.5f);
}

// Leaves the pointer null, so a second call does nothing and the same variable can take the next
// Get call's result.
template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// These go through the state cache, so callers run this between PushStates and PopStates to have
// them undone.
void SetNoDepthStates() {
  Cache()->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Cache()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Cache()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Cache()->SetRenderState(D3DRS_DEPTHBIAS, 0);
}

// The two triangles over the rectangle: corner texture coordinates (0 or 1) of each vertex.
const float kCornerU[6] = {0, 1, 1, 0, 1, 0};
// Read together with kCornerU, the corners run (0,0), (1,0), (1,1) and (0,0), (1,1), (0,1). The
// same values pick the screen position, which keeps picture and rectangle aligned.
const float kCornerV[6] = {0, 0, 1, 0, 1, 1};

}  // namespace

// Empty until a CRandomBlur has been constructed with a device and a source. Each such
// construction refills the same vector, so the reference stays good while its values change.
const std::vector<float>& GetBlurOffsetTable() { return OffsetTable(); }

DWORD CRandomBlur::GetTextureFVF(int count) {
  if (count < 1 || count > 8) {
    g_Log.Print("CRandomBlur::GetTextureFVF bad texture count %d.\n", count);
    return D3DFVF_XYZRHW;
  }
  // Each set has two floats by default, which is what the vertices carry; a count of 4 gives the
  // same bits as D3DFVF_TEX4.
  return D3DFVF_XYZRHW | (DWORD(count) << D3DFVF_TEXCOUNT_SHIFT);
}

CRandomBlur::CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int height, int width)
    : m_pDevice(device), m_pSource(source) {
  if (!device || !source) return;
  // A failed target, depth or viewport query below takes this back, and Render then returns null.
  // Construction carries on regardless.
  m_bValid = true;

  IDirect3DSurface9* surface = nullptr;
  if (FAILED(device->GetRenderTarget(0, &surface))) {
    QV_LOG_ERROR_LINE();
    m_bValid = false;
  }
  // The Get calls add a reference; without this the device's target would stay alive after the
  // test.
  SafeRelease(surface);
  // A device made without a depth buffer answers D3DERR_NOTFOUND: the blur needs none.
  const HRESULT depth = device->GetDepthStencilSurface(&surface);
  if (FAILED(depth) && depth != D3DERR_NOTFOUND) {
    QV_LOG_ERROR_LINE();
    m_bValid = false;
  }
  SafeRelease(surface);
  D3DVIEWPORT9 viewport;
  if (FAILED(device->GetViewport(&viewport))) m_bValid = false;

  D3DSURFACE_DESC desc = {};
  if (FAILED(source->GetLevelDesc(0, &desc))) {
    desc.Width = desc.Height = 0;
    desc.Format = D3DFMT_UNKNOWN;
  }
  UINT w = desc.Width, h = desc.Height;
  auto logZeroSize = [&] {
    if (w == 0 || h == 0) g_Log.Print("CRandomBlur constructor. Width: %u; Height: %u\n", w, h);
  };
  logZeroSize();
  // The size asked for counts only when both values are given; signs are dropped. A height of 256
  // with a width of 0 still uses the source's size.
  if (height != 0 && width != 0) {
    h = UINT(std::abs(height));
    w = UINT(std::abs(width));
  }
  logZeroSize();

  m_Targets[0] = new CManagedTexture(w, h, desc.Format);
  m_Targets[1] = new CManagedTexture(w, h, desc.Format);
  m_Rect = {0, 0, LONG(w), LONG(h)};
  m_Viewport = {0, 0, w, h, 0.0f, 1.0f};
  logZeroSize();

  std::vector<float>& table = OffsetTable();
  // The table is shared by all blurs, so constructing another one changes the offsets that
  // existing ones draw with.
  table.resize(2 * kOffsetCount);
  for (int i = 0; i < kOffsetCount; ++i) {
    table[2 * i] = RandomGaussian();
    table[2 * i + 1] = RandomGaussian();
  }
  g_Settings = BlurSettings();

  D3DCAPS9 caps;
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) m_nMaxTextures = int(caps.MaxSimultaneousTextures);
  if (m_nMaxTextures < 1) m_nMaxTextures = 1;
  if (m_nMaxTextures > 8) m_nMaxTextures = 8;  // a fixed-function vertex carries at most eight sets
  // Four floats of position and two for each texture set: with 8 textures that is 20 floats, or 80
  // bytes. DrawMulti always uses this full layout, however many copies it draws.
  m_nMultiStride = UINT(m_nMaxTextures * 2 + 4) * sizeof(float);
  m_MultiVertices.assign(size_t(6) * (m_nMaxTextures * 2 + 4), 0.0f);
}

CRandomBlur::~CRandomBlur() { Release(); }

void CRandomBlur::Release() {
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<float>().swap(m_MultiVertices);
  m_Targets[0] = RefPtr<CManagedTexture>();
  m_Targets[1] = RefPtr<CManagedTexture>();
  SafeRelease(m_pSavedTarget);
  SafeRelease(m_pSavedDepth);
}

// Turns the amount into passes, taps and radius with whole-number division. Amount 3 gives 3
// passes, 12 / 5 = 2 taps and the smallest radius; amount 1 gives 4 / 5 = 0 taps, so Render
// returns the source. Amount 105 gives 5 passes, 4 taps and a radius of 0.010001.
void CRandomBlur::SetTotalBlur(int amount) {
  if (amount != m_nTotalBlur) m_nTotalBlur = amount;
  const BlurSettings& s = g_Settings;
  if (amount <= 0) {
    m_nPasses = 0;
    m_nTaps = 0;
    m_fRadius = 0;
  } else if (amount < s.threshold) {
    m_nPasses = s.fullPasses * amount / s.threshold;
    m_nTaps = s.fullTaps * amount / s.threshold;
    m_fRadius = 0.000001f;
  } else {
    m_nPasses = s.fullPasses;
    m_nTaps = s.fullTaps;
    m_fRadius = float(double(amount - s.threshold) * s.radiusStep + 0.000001);
  }
}

// Each Get call adds a reference, so those of an earlier save are dropped first. Without a depth
// buffer the saved depth stays null and is put back as null.
bool CRandomBlur::SaveDeviceTargets() {
  SafeRelease(m_pSavedTarget);
  SafeRelease(m_pSavedDepth);
  if (FAILED(m_pDevice->GetRenderTarget(0, &m_pSavedTarget))) return false;
  const HRESULT depth = m_pDevice->GetDepthStencilSurface(&m_pSavedDepth);
  if (FAILED(depth) && depth != D3DERR_NOTFOUND) return false;
  return SUCCEEDED(m_pDevice->GetViewport(&m_SavedViewport));
}

// The viewport goes last because SetRenderTarget resets it to the whole target. Every step runs
// even after one has failed, and the references are released either way.
bool CRandomBlur::RestoreDeviceTargets() {
  bool ok = SUCCEEDED(m_pDevice->SetRenderTarget(0, m_pSavedTarget));
  ok = SUCCEEDED(m_pDevice->SetDepthStencilSurface(m_pSavedDepth)) && ok;
  ok = SUCCEEDED(m_pDevice->SetViewport(&m_SavedViewport)) && ok;
  SafeRelease(m_pSavedTarget);
  SafeRelease(m_pSavedDepth);
  return ok;
}

// Returns the blurred picture, the source itself when there is nothing to blur, or null on
// failure. A failure also clears m_bValid, so later calls return null at once. A returned target
// is drawn over by the next Render that blurs.
IDirect3DTexture9* CRandomBlur::Render() {
  if (!m_bValid) return nullptr;
  if (!SaveDeviceTargets()) {
    // A save that failed halfway may already hold the target or the depth surface.
    SafeRelease(m_pSavedTarget);
    SafeRelease(m_pSavedDepth);
    m_bValid = false;
    return nullptr;
  }
  // The smallest radius SetTotalBlur gives a positive amount is ten times this limit, so low
  // amounts end here through zero taps and not through the radius.
  if (m_nTaps == 0 || m_nPasses == 0 || std::fabs(m_fRadius) < 0.0000001f) {
    RestoreDeviceTargets();
    return m_pSource;
  }
  for (int i = 0; i < m_nPasses; ++i) {
    // The two targets take turns, so a pass does not read the texture it writes: source to 0, 0 to
    // 1, 1 to 0. Five passes end in target 0, which the index in the final return also gives.
    IDirect3DTexture9* from = i == 0 ? m_pSource : m_Targets[1 - i % 2]->GetTexture();
    IDirect3DTexture9* to = m_Targets[i % 2]->GetTexture();
    if (FAILED(RenderPass(from, to, i))) {
      QV_LOG_ERROR_LINE();
      m_bValid = false;
      RestoreDeviceTargets();
      return nullptr;
    }
  }
  if (!RestoreDeviceTargets()) {
    QV_LOG_ERROR_LINE();
    m_bValid = false;
    return nullptr;
  }
  return m_Targets[(m_nPasses - 1) % 2]->GetTexture();
}

HRESULT CRandomBlur::RenderPass(IDirect3DTexture9* source, IDirect3DTexture9* destination, int pass) {
  if (!source || !destination) {
    m_bValid = false;
    return E_FAIL;
  }
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = destination->GetSurfaceLevel(0, &surface);
  if (SUCCEEDED(hr)) hr = m_pDevice->SetRenderTarget(0, surface);
  SafeRelease(surface);
  // The device's depth surface may be smaller than this target, which Direct3D 9 does not allow
  // for drawing, so it is taken off.
  if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(nullptr);
  if (FAILED(hr)) {
    QV_LOG_ERROR_LINE();
    m_bValid = false;
    return hr;
  }
  // Has to follow SetRenderTarget, which sets a viewport of its own.
  hr = m_pDevice->SetViewport(&m_Viewport);
  if (FAILED(hr)) {
    D3DSURFACE_DESC desc = {};
    if (m_pSource) m_pSource->GetLevelDesc(0, &desc);
    g_Log.Print("ViewPort.W = %i, ViewPort.H = %i \n", int(Width()), int(Height()));
    g_Log.Print(" Texture.W = %i,  Texture.H = %i \n", int(desc.Width), int(desc.Height));
    QV_LOG_ERROR_LINE();
    m_bValid = false;
    return hr;
  }
  // A pass that is one draw covers the whole target and writes it outright, with the opaque alpha a sum
  // over a cleared opaque black target had. Split into several draws, the pass adds them up there.
  const int n = m_nTaps;
  // Four taps fit in one draw with 4 or more textures. With 3 textures they become a draw of three
  // copies and a single one, added together by the ONE/ONE blend below.
  const bool oneDraw = n == 1 || m_nMaxTextures >= n;
  if (!oneDraw) m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

  DeviceStateCache* cache = Cache();
  // Paired with the PopStates at the end; the drawing loop keeps the error in `hr` instead of
  // returning, so the pair stays balanced.
  cache->PushStates();
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, oneDraw ? FALSE : TRUE);
  cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  cache->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);

  // The taps' offsets, centred so that the copies do not move the picture on average, plus half a
  // texel so that texels are sampled at their centres.
  const float weight = 1.0f / float(n);
  const std::vector<float>& table = OffsetTable();
  std::vector<float> du(n), dv(n);
  float mx = 0, my = 0;
  for (int j = 0; j < n; ++j) {
    // Each pass takes the next n pairs: with 4 taps, pass 1 uses entries 4 to 7. The modulo wraps
    // round at the table's end.
    const size_t entry = size_t(pass * n + j) % kOffsetCount;
    du[j] = table[2 * entry];
    dv[j] = table[2 * entry + 1];
    mx += du[j];
    my += dv[j];
  }
  mx /= float(n);
  my /= float(n);
  for (int j = 0; j < n; ++j) {
    // With a single tap the mean is the offset itself, so only the half texel remains and the
    // picture is copied without a shift.
    du[j] = (du[j] - mx) * m_fRadius + 0.5f / float(Width());
    dv[j] = (dv[j] - my) * m_fRadius + 0.5f / float(Height());
  }

  hr = D3D_OK;
  for (int j = 0; j < n && SUCCEEDED(hr);) {
    const int remaining = n - j;
    if (remaining < 2 || m_nMaxTextures < 2) {
      hr = DrawSingle(source, weight, du[j], dv[j], oneDraw);
      ++j;
    } else {
      const int k = remaining < m_nMaxTextures ? remaining : m_nMaxTextures;
      hr = DrawMulti(source, weight, &du[j], &dv[j], k, oneDraw);
      j += k;
    }
  }
  cache->PopStates();
  return hr;
}

HRESULT CRandomBlur::DrawSingle(IDirect3DTexture9* source, float weight, float du, float dv, bool opaque) {
  // The field order must match the FVF set below: transformed position with rhw, then one pair of
  // texture coordinates.
  struct Vertex {
    float x, y, z, rhw, u, v;
  } vertices[6];
  const float x[2] = {float(m_Rect.left), float(m_Rect.right)};
  const float y[2] = {float(m_Rect.top), float(m_Rect.bottom)};
  for (int i = 0; i < 6; ++i)
    vertices[i] = {x[int(kCornerU[i])], y[int(kCornerV[i])], 0.0f, 1.0f, kCornerU[i] + du, kCornerV[i] + dv};

  DeviceStateCache* cache = Cache();
  cache->PushStates();
  MirrorSampler(0);
  StageState(0, D3DTSS_TEXCOORDINDEX, 0);
  m_pDevice->SetTexture(0, source);
  const DWORD w = WeightByte(weight);
  // The weight goes in all three colour bytes, so that the modulate below scales red, green and
  // blue alike.
  cache->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000 | w << 16 | w << 8 | w);
  StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  StageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  // At full weight the texture's colour is taken as it is, without a multiplication.
  StageState(0, D3DTSS_COLOROP, std::fabs(1.0f - weight) < 0.00001f ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
  // The factor's alpha is opaque.
  StageState(0, D3DTSS_ALPHAARG1, opaque ? D3DTA_TFACTOR : D3DTA_TEXTURE);
  StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Ends the chain after stage 0, so settings left on later stages have no effect.
  StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  SetNoDepthStates();
  m_pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  // Without shaders the fixed-function pipeline runs, and only there do the texture stage states
  // above apply.
  m_pDevice->SetVertexShader(nullptr);
  m_pDevice->SetPixelShader(nullptr);
  const HRESULT hr = m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(Vertex));
  m_pDevice->SetTexture(0, nullptr);
  cache->PopStates();
  return hr;
}

// Stage 0 takes w x the first copy, and every further stage adds the current alpha (w) times its copy:
// the sum of w x texture over the k offsets in one draw. Opaque, the last stage's alpha is w + (1 - w).
HRESULT CRandomBlur::DrawMulti(IDirect3DTexture9* source, float weight, const float* du, const float* dv, int count,
                               bool opaque) {
  // One copy is DrawSingle's work. The upper limit keeps the writes below inside a vertex of
  // m_MultiVertices.
  if (count < 2 || count > m_nMaxTextures) return E_FAIL;
  // The step follows the texture limit and not `count`, to agree with the stride and the FVF. Sets
  // beyond `count` keep old values, which no active stage reads.
  const int floats = m_nMaxTextures * 2 + 4;
  const float x[2] = {float(m_Rect.left), float(m_Rect.right)};
  const float y[2] = {float(m_Rect.top), float(m_Rect.bottom)};
  for (int i = 0; i < 6; ++i) {
    float* v = &m_MultiVertices[size_t(i) * floats];
    v[0] = x[int(kCornerU[i])];
    v[1] = y[int(kCornerV[i])];
    v[2] = 0.0f;
    v[3] = 1.0f;
    for (int s = 0; s < count; ++s) {
      v[4 + 2 * s] = kCornerU[i] + du[s];
      v[5 + 2 * s] = kCornerV[i] + dv[s];
    }
  }

  DeviceStateCache* cache = Cache();
  cache->PushStates();
  SetNoDepthStates();
  const DWORD w = WeightByte(weight);
  // Here the alpha byte holds the weight too, unlike in DrawSingle: the later stages multiply
  // their copy by it.
  cache->SetRenderState(D3DRS_TEXTUREFACTOR, w << 24 | w << 16 | w << 8 | w);
  StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  StageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  StageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  StageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  MirrorSampler(0);
  StageState(0, D3DTSS_TEXCOORDINDEX, 0);
  m_pDevice->SetTexture(0, source);
  for (int s = 1; s < count; ++s) {
    StageState(DWORD(s), D3DTSS_COLORARG1, D3DTA_CURRENT);
    StageState(DWORD(s), D3DTSS_COLORARG2, D3DTA_TEXTURE);
    // Gives current colour + current alpha x texture. The alpha must therefore be set back to w at
    // each stage, as the next two lines do, or the following copy would get a different weight.
    StageState(DWORD(s), D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
    StageState(DWORD(s), D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    StageState(DWORD(s), D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    MirrorSampler(DWORD(s));
    // Each stage reads its own coordinate set, which is where that copy's offset was stored.
    StageState(DWORD(s), D3DTSS_TEXCOORDINDEX, DWORD(s));
    m_pDevice->SetTexture(DWORD(s), source);
  }
  if (opaque) {
    // The colour of the last stage still takes w from the stage before it.
    StageState(DWORD(count - 1), D3DTSS_ALPHAARG2, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
    // With four copies the weight byte is 64 and its complement 191, which add up to 255.
    StageState(DWORD(count - 1), D3DTSS_ALPHAOP, D3DTOP_ADD);
  }
  // Closes the chain after the last copy. With eight copies every stage is in use and there is no
  // next one to disable.
  if (count < 8) {
    StageState(DWORD(count), D3DTSS_COLOROP, D3DTOP_DISABLE);
    StageState(DWORD(count), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  m_pDevice->SetFVF(GetTextureFVF(m_nMaxTextures));
  m_pDevice->SetVertexShader(nullptr);
  m_pDevice->SetPixelShader(nullptr);
  const HRESULT hr = m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, m_MultiVertices.data(), m_nMultiStride);
  // As after a single copy: the stages give the source back, so that the next pass can render into a
  // target this pass read from without it still being bound.
  for (int s = 0; s < count; ++s) m_pDevice->SetTexture(DWORD(s), nullptr);
  cache->PopStates();
  return hr;
}
