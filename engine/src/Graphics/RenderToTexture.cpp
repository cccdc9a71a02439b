// Render-to-texture targets and their shared depth-stencil surfaces.
#include "Engine/RenderToTexture.h"

#include <d3dx9.h>

#include <vector>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResourceManager.h"
#include "Engine/ResultCode.h"
#include "Engine/TextureFormat.h"

namespace {

// Redirects drawing into a texture between Begin and End, then puts the device's own target, depth
// surface and viewport back. Init must succeed first: it takes the format from the current render
// target and creates the texture and, on request, a depth surface. Depth surfaces are shared among
// targets through a process-wide cache that is emptied on device loss or when the last target is
// destroyed. After a loss, Begin re-creates what is missing from the remembered sizes and formats.
// A failure in Begin or End usually clears m_bInitialized, after which Init has to run again.
const char kSourceName[] = "src\\Graphics\\RenderToTexture.cpp";

#define QV_LOG_ERROR_LINE() g_Log.Print("Error in %s, line %u\n", kSourceName, unsigned(__LINE__))

// Depth-stencil surfaces created by any render target; each entry holds a reference of its own, and the
// cache lets them go when the last render target goes: a surface kept past that would keep the device
// alive into the process's exit.
struct CachedDepth {
  IDirect3DSurface9* surface;
  int bytes;
};
std::vector<CachedDepth>& DepthCache() {
  static std::vector<CachedDepth>* cache = new std::vector<CachedDepth>();  // lives until the process ends
  return *cache;
}

void ReleaseDepthCache() {
  for (CachedDepth& entry : DepthCache()) {
    // The surface itself goes when the last render target using it lets go; its memory leaves the
    // counters now, as the next device gets new surfaces that are counted again.
    DeviceStateCache::Instance()->AddCreatedTextureMemory(-entry.bytes);
    entry.surface->Release();
  }
  DepthCache().clear();
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Decides whether Begin may clear stencil; the D3DFMT_D16 fallback gives false.
bool FormatHasStencil(D3DFORMAT format) {
  return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D24FS8;
}

}  // namespace

// Counts constructed objects, initialised or not; reaching zero empties the depth cache.
int CRenderToTexture::s_nLiveTargets = 0;

int CRenderToTexture::GetDepthCacheSize() { return int(DepthCache().size()); }

CRenderToTexture::CRenderToTexture() { ++s_nLiveTargets; }

CRenderToTexture::~CRenderToTexture() {
  // Released whatever the state: a failed Begin or End leaves the target uninitialised but still
  // holding its surfaces.
  ReleaseSaved();
  SafeRelease(m_pDepthSurface);
  ReleaseTexture();
  SafeRelease(m_pDevice);
  if (--s_nLiveTargets == 0) ReleaseDepthCache();
}

// The byte count is zeroed once subtracted, so repeated calls cannot take the same texture off the
// counter twice.
void CRenderToTexture::ReleaseTexture() {
  if (m_pTexture) DeviceStateCache::Instance()->AddCreatedTextureMemory(-m_nTextureBytes);
  m_nTextureBytes = 0;
  SafeRelease(m_pTexture);
}

// GetRenderTarget and GetDepthStencilSurface each add a reference, and this is where those are
// given back.
void CRenderToTexture::ReleaseSaved() {
  SafeRelease(m_pSavedRenderTarget);
  SafeRelease(m_pSavedDepthStencil);
}

// Default-pool resources must be released before the device can be reset. The initialised flag,
// sizes and depth request stay, and Begin rebuilds from them.
void CRenderToTexture::OnLostDevice() {
  ReleaseTexture();
  SafeRelease(m_pDepthSurface);
  ReleaseDepthCache();
}

HRESULT CRenderToTexture::Init(IDirect3DDevice9* device, bool useDepth, unsigned width, unsigned height) {
  m_bInitialized = false;
  m_bCapsRead = false;
  m_bCapsPow2 = false;
  if (!device) return E_POINTER;
  D3DCAPS9 caps;
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    m_bCapsRead = true;
    m_bCapsPow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  }
  // A second Init starts from nothing.
  ReleaseSaved();
  SafeRelease(m_pDepthSurface);
  ReleaseTexture();
  m_bDepthRequested = false;
  m_bUseDepth = useDepth;
  // The new reference is taken before the old one is dropped, so calling Init again with the same
  // device cannot destroy it in between.
  device->AddRef();
  SafeRelease(m_pDevice);
  m_pDevice = device;

  m_pDevice->GetViewport(&m_SavedViewport);
  IDirect3DSurface9* target = nullptr;
  HRESULT hr = m_pDevice->GetRenderTarget(0, &target);
  if (FAILED(hr)) return hr;
  target->GetDesc(&m_RenderTargetDesc);
  m_Format = m_RenderTargetDesc.Format;
  target->Release();
  IDirect3DSurface9* deviceDepth = nullptr;
  hr = m_pDevice->GetDepthStencilSurface(&deviceDepth);
  // The device must have a depth-stencil surface for Init to succeed, even when useDepth is false.
  if (FAILED(hr) || !deviceDepth) return FAILED(hr) ? hr : D3DERR_NOTFOUND;

  // Zero in either dimension means the size of the current render target.
  m_nWidth = width ? width : m_RenderTargetDesc.Width;
  m_nHeight = height ? height : m_RenderTargetDesc.Height;

  hr = CreateTexture();
  if (FAILED(hr)) {
    deviceDepth->Release();
    return hr;
  }
  if (m_bUseDepth) {
    D3DSURFACE_DESC depthDesc;
    deviceDepth->GetDesc(&depthDesc);
    // Runs after CreateTexture because that may change m_nWidth and m_nHeight, and the depth
    // surface has to match the real texture. The device's own depth format is tried first, then
    // 16-bit depth.
    hr = GetDepthBuffer(m_nWidth, m_nHeight, depthDesc.Format, &m_pDepthSurface);
    if (FAILED(hr)) hr = GetDepthBuffer(m_nWidth, m_nHeight, D3DFMT_D16, &m_pDepthSurface);
    if (FAILED(hr)) {
      QV_LOG_ERROR_LINE();
      deviceDepth->Release();
      ReleaseTexture();
      return hr;
    }
    D3DSURFACE_DESC desc;
    m_pDepthSurface->GetDesc(&desc);
    m_bDepthHasStencil = FormatHasStencil(desc.Format);
  }
  deviceDepth->Release();
  m_Viewport = {0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
  m_bInitialized = true;
  return D3D_OK;
}

// Creates the texture at the wanted size, or at a power-of-two size where the device demands it,
// and stores the size actually obtained. Used by Init and by Begin after a device loss.
HRESULT CRenderToTexture::CreateTexture() {
  if (!m_pDevice) return E_FAIL;
  ReleaseTexture();
  unsigned width = m_nWidth, height = m_nHeight;
  const unsigned pw = NearestPowerOfTwo(width), ph = NearestPowerOfTwo(height);
  // One side that is not a power of two is enough to have both replaced.
  if (m_bCapsRead && m_bCapsPow2 && !(IsPowerOfTwo(width) && IsPowerOfTwo(height))) {
    width = pw;
    height = ph;
  }
  g_Log.Print(" RenderToTexture: Creating render target %u x %u x %s... ", width, height, GetFormatName(m_Format));
  HRESULT hr = D3DXCreateTexture(m_pDevice, width, height, 1, D3DUSAGE_RENDERTARGET, m_Format, D3DPOOL_DEFAULT,
                                 &m_pTexture);
  if (FAILED(hr)) {
    m_pTexture = nullptr;
    m_bInitialized = false;
    g_Log.Print("error %x - %s\n", unsigned(hr), DXGetErrorStringA(hr));
    QV_LOG_ERROR_LINE();
    return hr;
  }
  // The figure is kept so that ReleaseTexture later subtracts exactly what was added here.
  m_nTextureBytes = DeviceStateCache::GetTextureMemorySize(m_pTexture);
  DeviceStateCache::Instance()->AddCreatedTextureMemory(m_nTextureBytes);
  D3DSURFACE_DESC desc;
  m_pTexture->GetLevelDesc(0, &desc);
  g_Log.Print("real params %u x %u\n", desc.Width, desc.Height);

  // D3DX may adjust the requested size. A side is accepted if it equals the request or its power
  // of two; otherwise the texture is dropped and created once more with both sides as powers of
  // two.
  if ((desc.Width != width && desc.Width != pw) || (desc.Height != height && desc.Height != ph)) {
    width = pw;
    height = ph;
    ReleaseTexture();
    g_Log.Print(" RenderToTexture:  adjusting params to %u x %u x %s... ", width, height, GetFormatName(m_Format));
    hr = D3DXCreateTexture(m_pDevice, width, height, 1, D3DUSAGE_RENDERTARGET, m_Format, D3DPOOL_DEFAULT,
                           &m_pTexture);
    if (FAILED(hr)) {
      m_pTexture = nullptr;
      m_bInitialized = false;
      g_Log.Print("error %x\n", unsigned(hr));
      QV_LOG_ERROR_LINE();
      return hr;
    }
    m_nTextureBytes = DeviceStateCache::GetTextureMemorySize(m_pTexture);
    DeviceStateCache::Instance()->AddCreatedTextureMemory(m_nTextureBytes);
    m_pTexture->GetLevelDesc(0, &desc);
    g_Log.Print("real params %u x %u\n", desc.Width, desc.Height);
  }
  // From now on these hold the real size, so a later re-creation asks for that and not for the
  // size given to Init.
  m_nWidth = desc.Width;
  m_nHeight = desc.Height;
  // The viewport follows the size the texture really got.
  m_Viewport = {0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
  char name[64];
  snprintf(name, sizeof name, "Render texture %ux%u", m_nWidth, m_nHeight);
  CResourceManager::Instance()->AddTexture(name, m_pTexture);
  return D3D_OK;
}

// Returns a surface carrying one reference for the caller, taken from the cache when size and
// format match exactly.
HRESULT CRenderToTexture::GetDepthBuffer(unsigned width, unsigned height, D3DFORMAT format,
                                         IDirect3DSurface9** surface) {
  g_Log.Print(" RenderToTexture:  creating depth buffer %u x %u x %s... ", width, height, GetFormatName(format));
  // The request is recorded before it is tried. When Init falls back to D3DFMT_D16, the second
  // call overwrites the format, and Begin later asks for the one that worked.
  m_bDepthRequested = true;
  m_nDepthWidth = width;
  m_nDepthHeight = height;
  m_DepthFormat = format;
  for (const CachedDepth& entry : DepthCache()) {
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(entry.surface->GetDesc(&desc)) && desc.Width == width && desc.Height == height &&
        desc.Format == format) {
      g_Log.Print("found in cache\n");
      entry.surface->AddRef();
      *surface = entry.surface;
      return D3D_OK;
    }
  }
  IDirect3DSurface9* created = nullptr;
  // The TRUE allows the contents to be discarded when another depth surface is set, which fits
  // because Begin clears depth each time.
  HRESULT hr = m_pDevice->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE, &created,
                                                    nullptr);
  if (FAILED(hr) || !created) {
    g_Log.Print("error %x\n", unsigned(hr));
    return FAILED(hr) ? hr : E_FAIL;
  }
  // At 4 bytes per pixel, 1024 x 512 counts as 2097152 bytes.
  const int bytes = int(width) * int(height) * DeviceStateCache::BytesPerPixel(format);
  DeviceStateCache::Instance()->AddCreatedTextureMemory(bytes);
  D3DSURFACE_DESC desc;
  created->GetDesc(&desc);
  g_Log.Print("real params %u x %u\n", desc.Width, desc.Height);
  created->AddRef();  // the cache's own reference
  DepthCache().push_back({created, bytes});
  *surface = created;
  return D3D_OK;
}

// Saves the device's current target, depth surface and viewport, switches to the texture and
// clears it to opaque black. Pair each success with End; the failure paths below restore what they
// changed themselves.
HRESULT CRenderToTexture::Begin() {
  if (!m_bInitialized) {
    QV_LOG_ERROR_LINE();
    return E_FAIL;
  }
  // The texture is gone after OnLostDevice and is made again here.
  if (!m_pTexture) {
    HRESULT hr = CreateTexture();
    if (!m_pTexture) return FAILED(hr) ? hr : E_FAIL;
  }
  ReleaseSaved();
  HRESULT hr = m_pDevice->GetViewport(&m_SavedViewport);
  if (SUCCEEDED(hr)) hr = m_pDevice->GetRenderTarget(0, &m_pSavedRenderTarget);
  if (SUCCEEDED(hr)) hr = m_pDevice->GetDepthStencilSurface(&m_pSavedDepthStencil);
  // A device without a depth-stencil surface answers NOTFOUND: nothing to put back then.
  if (hr == D3DERR_NOTFOUND && m_pSavedRenderTarget) hr = D3D_OK;
  if (FAILED(hr)) {
    QV_LOG_ERROR_LINE();
    ReleaseSaved();
    m_bInitialized = false;
    return hr;
  }
  IDirect3DSurface9* level = nullptr;
  hr = m_pTexture->GetSurfaceLevel(0, &level);
  // The depth surface also goes on device loss; it is fetched again with the last recorded
  // request.
  if (SUCCEEDED(hr) && m_bUseDepth && !m_pDepthSurface && m_bDepthRequested)
    hr = GetDepthBuffer(m_nDepthWidth, m_nDepthHeight, m_DepthFormat, &m_pDepthSurface);
  if (SUCCEEDED(hr)) hr = m_pDevice->SetRenderTarget(0, level);
  // Without depth the device's surface is detached, since it may be smaller than this texture.
  if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(m_bUseDepth ? m_pDepthSurface : nullptr);
  // The device holds its own reference to the bound surface.
  SafeRelease(level);
  if (FAILED(hr)) {
    QV_LOG_ERROR_LINE();
    m_pDevice->SetRenderTarget(0, m_pSavedRenderTarget);
    m_pDevice->SetDepthStencilSurface(m_pSavedDepthStencil);
    ReleaseSaved();
    m_bInitialized = false;
    return hr;
  }
  // Must follow SetRenderTarget, which resets the viewport to the whole target.
  hr = m_pDevice->SetViewport(&m_Viewport);
  if (FAILED(hr)) {
    m_pDevice->SetRenderTarget(0, m_pSavedRenderTarget);
    m_pDevice->SetDepthStencilSurface(m_pSavedDepthStencil);
    m_pDevice->SetViewport(&m_SavedViewport);
    ReleaseSaved();
    QV_LOG_ERROR_LINE();
    m_bInitialized = false;
    return hr;
  }
  DWORD flags = D3DCLEAR_TARGET;
  // Clear fails outright if asked for depth or stencil that the bound surface lacks, so each flag
  // is added only when it applies.
  if (m_bUseDepth) flags |= D3DCLEAR_ZBUFFER;
  if (m_bUseDepth && m_bDepthHasStencil) flags |= D3DCLEAR_STENCIL;
  m_pDevice->Clear(0, nullptr, flags, 0xFF000000, 1.0f, 0);
  return hr;
}

HRESULT CRenderToTexture::End() {
  if (!m_bInitialized) return E_FAIL;
  HRESULT hr = m_pDevice->SetRenderTarget(0, m_pSavedRenderTarget);
  if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepthStencil);
  // Done before the result is examined, so the saved references are dropped on failure too.
  ReleaseSaved();
  if (FAILED(hr)) {
    QV_LOG_ERROR_LINE();
    m_bInitialized = false;
    return hr;
  }
  hr = m_pDevice->SetViewport(&m_SavedViewport);
  if (FAILED(hr)) {
    QV_LOG_ERROR_LINE();
    m_bInitialized = false;
  }
  return hr;
}
