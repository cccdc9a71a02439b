// The overlay renderer's DirectDraw: the object, the primary surface and a flipping YUV overlay, with
// "DDRAW.DLL" loaded from the system folder only.
#include <windows.h>
#include <ddraw.h>

#include "Engine/Log.h"
#include "Engine/OverlayWallpaper.h"

namespace {

// Drops one COM reference if there is one and nulls the pointer, so a second call on the same
// pointer does nothing.
template <class T>
void ReleaseAndClear(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Owns the library handle and four interface pointers. Create has to succeed before GetCaps and
// CreateOverlay, which use m_pDirectDraw unchecked, and CreateOverlay before LockBackBuffer, Flip
// and Show. IsLost and Restore skip surfaces that are still null.
class SystemDirectDrawOverlay : public IDirectDrawOverlay {
 public:
  ~SystemDirectDrawOverlay() override {
    // The surfaces go before the DirectDraw object, and the library goes last: the Release code
    // lives in DDRAW.DLL, so unloading it earlier would leave these calls pointing at unmapped
    // memory.
    ReleaseAndClear(m_pBackBuffer);
    ReleaseAndClear(m_pOverlay);
    ReleaseAndClear(m_pPrimary);
    ReleaseAndClear(m_pDirectDraw);
    if (m_hLibrary) FreeLibrary(m_hLibrary);
  }

  // Stops at the first failure and leaves what it has already obtained in the members, for the
  // destructor to release.
  HRESULT Create() override {
    // A DDRAW.DLL beside the program or in the working folder is never taken.
    m_hLibrary = LoadLibraryExA("DDRAW.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m_hLibrary) {
      g_Log.Print("Error at COverlay::InitDirectDraw failed to load DDRAW.DLL\n");
      return E_FAIL;
    }
    typedef HRESULT(WINAPI * CreateFunction)(GUID*, LPVOID*, REFIID, IUnknown*);
    auto create = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(m_hLibrary, "DirectDrawCreateEx")));
    if (!create) {
      g_Log.Print("Error failed to load function DirectDrawCreateEx from dll.\n");
      return E_FAIL;
    }
    HRESULT hr = create(nullptr, reinterpret_cast<void**>(&m_pDirectDraw), IID_IDirectDraw7, nullptr);
    if (FAILED(hr)) {
      g_Log.Print("Error failed to creat IID_IDirectDraw7.\n");
      return hr;
    }
    // DDSCL_NORMAL makes this an ordinary windowed client: no exclusive mode and no change of
    // display mode, so the desktop keeps running beneath the overlay.
    hr = m_pDirectDraw->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL);
    if (FAILED(hr)) {
      g_Log.Print("Error failed to set cooperative level to DDSCL_NORMAL.\n");
      return hr;
    }
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    hr = m_pDirectDraw->CreateSurface(&desc, &m_pPrimary, nullptr);
    if (FAILED(hr)) {
      g_Log.Print("Failed to creat surface.\n");
      return hr;
    }
    // Only the result counts here: a primary surface that cannot report its pixel format makes
    // Create fail.
    DDPIXELFORMAT format = {};
    format.dwSize = sizeof format;
    hr = m_pPrimary->GetPixelFormat(&format);
    if (FAILED(hr)) {
      g_Log.Print("Failed to get pixel format from surface.\n");
      return hr;
    }
    return S_OK;
  }

  // The null second argument leaves out the software emulation's capabilities, so the answer
  // describes the hardware driver alone. The caller's structure is filled only on success.
  HRESULT GetCaps(OverlayCaps* caps) override {
    DDCAPS driver = {};
    driver.dwSize = sizeof driver;
    const HRESULT hr = m_pDirectDraw->GetCaps(&driver, nullptr);
    if (FAILED(hr)) return hr;
    caps->overlay = (driver.dwCaps & DDCAPS_OVERLAY) != 0;
    caps->stretch = (driver.dwCaps & DDCAPS_OVERLAYSTRETCH) != 0;
    caps->destColorKey = (driver.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY) != 0;
    return S_OK;
  }

  // A failure is returned without a log line, so the caller can go on to another format.
  HRESULT CreateOverlay(unsigned width, unsigned height, OverlayFormat format) override {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_BACKBUFFERCOUNT | DDSD_PIXELFORMAT;
    // FLIP and COMPLEX with a back buffer count of 1 make one CreateSurface call build the whole
    // chain, a visible surface and one hidden one.
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.dwBackBufferCount = 1;
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = format == OverlayFormat::UYVY ? MAKEFOURCC('U', 'Y', 'V', 'Y') : MAKEFOURCC('Y', 'U', 'Y', '2');
    HRESULT hr = m_pDirectDraw->CreateSurface(&desc, &m_pOverlay, nullptr);
    if (FAILED(hr)) return hr;
    DDBLTFX fill = {};
    fill.dwSize = sizeof fill;
    fill.dwFillColor = 0;
    // The fill's result is ignored, so a driver that cannot colour-fill an overlay can still
    // supply one.
    m_pOverlay->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
    DDSCAPS2 back = {};
    back.dwCaps = DDSCAPS_BACKBUFFER;
    // GetAttachedSurface adds a reference, which is why m_pBackBuffer is released separately. If
    // it fails, the overlay is dropped so that a retry starts from a null pointer instead of
    // overwriting a live one.
    hr = m_pOverlay->GetAttachedSurface(&back, &m_pBackBuffer);
    if (FAILED(hr)) ReleaseAndClear(m_pOverlay);
    return hr;
  }

  bool IsLost() override {
    return (m_pPrimary && m_pPrimary->IsLost() == DDERR_SURFACELOST) ||
           (m_pOverlay && m_pOverlay->IsLost() == DDERR_SURFACELOST);
  }

  HRESULT Restore() override {
    for (IDirectDrawSurface7* surface : {m_pPrimary, m_pOverlay, m_pBackBuffer})
      if (surface && FAILED(surface->Restore())) return E_FAIL;
    return S_OK;
  }

  // On success the caller must call UnlockBackBuffer before Flip, and bits is valid only until
  // then. The pitch is the driver's distance between rows in bytes and may exceed two bytes per
  // pixel times the width.
  HRESULT LockBackBuffer(uint8_t** bits, long* pitch) override {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    const HRESULT hr = m_pBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
    if (FAILED(hr)) return hr;
    *bits = static_cast<uint8_t*>(desc.lpSurface);
    *pitch = desc.lPitch;
    return S_OK;
  }

  void UnlockBackBuffer() override { m_pBackBuffer->Unlock(nullptr); }

  // The flip exchanges the memory behind the two surfaces, so m_pBackBuffer stays the right
  // pointer for the next frame.
  HRESULT Flip() override { return m_pOverlay->Flip(nullptr, DDFLIP_WAIT); }

  // Null rectangles stretch the whole overlay over the whole primary surface. The key's low and
  // high values are equal, so exactly one colour lets the overlay show, and KEYDESTOVERRIDE takes
  // that key from fx, not from the primary surface.
  HRESULT Show(COLORREF colorKey) override {
    DDOVERLAYFX fx = {};
    fx.dwSize = sizeof fx;
    fx.dckDestColorkey.dwColorSpaceLowValue = colorKey;
    fx.dckDestColorkey.dwColorSpaceHighValue = colorKey;
    return m_pOverlay->UpdateOverlay(nullptr, m_pPrimary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx);
  }

 private:
  HMODULE m_hLibrary = nullptr;
  IDirectDraw7* m_pDirectDraw = nullptr;
  IDirectDrawSurface7* m_pPrimary = nullptr;
  IDirectDrawSurface7* m_pOverlay = nullptr;
  IDirectDrawSurface7* m_pBackBuffer = nullptr;
};

}  // namespace

std::unique_ptr<IDirectDrawOverlay> CreateSystemDirectDrawOverlay() {
  return std::unique_ptr<IDirectDrawOverlay>(new SystemDirectDrawOverlay());
}
