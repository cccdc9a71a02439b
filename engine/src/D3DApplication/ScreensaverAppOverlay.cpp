// The overlay form of the wallpaper on the device: its render targets, the overlay renderer and its
// colour-conversion shader, and each frame's copy from the render target into the overlay.
#include <windows.h>
#include <d3dx9.h>
#include <dwmapi.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Engine/DeviceStateCache.h"
#include "Engine/DXUtil.h"
#include "Engine/Log.h"
#include "Engine/OverlayWallpaper.h"
#include "Engine/ResultCode.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/Storage.h"

namespace {

// A failed query counts as composition being off.
bool IsCompositionOn() {
  BOOL enabled = FALSE;
  return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}

// The overlay shader's text from the program's own resources (never a file of that name on disk, which
// anyone could put beside the program or in its working folder).
std::string ReadOverlayShader() {
  Storage::CResourceStorage resources;
  Storage::IStorageFile* file = resources.OpenFile("Overlay.psh");
  // An empty result stands for a missing resource; InitDesktopRenderer then skips the assembler
  // and carries on without a shader.
  if (!file) return std::string();
  std::string text(size_t(file->GetSize()), '\0');
  if (!text.empty()) file->Read(&text[0], int(text.size()));
  resources.CloseFile(file);
  return text;
}

// The key-colour bitmap beside the program, or else the program's own copy written to the temporary
// folder (the program's folder need not be writable).
std::string KeyWallpaperPath() {
  char module[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, module, sizeof module - 1);
  std::string path = module;
  const size_t slash = path.find_last_of('\\');
  // The backslash stays with the folder: "C:\Show\Show.exe" gives "C:\Show\Background.bmp".
  // Without any backslash the bare file name is used.
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "Background.bmp";
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  // GetTempPathA ends its result with a backslash, so the file name can follow directly.
  const std::string copy = std::string(temp) + "Quorvane Background.bmp";
  Storage::CResourceStorage resources;
  if (Storage::IStorageFile* file = resources.OpenFile("Background.bmp")) {
    std::string data(size_t(file->GetSize()), '\0');
    if (!data.empty()) file->Read(&data[0], int(data.size()));
    resources.CloseFile(file);
    if (FILE* out = fopen(copy.c_str(), "wb")) {
      fwrite(data.data(), 1, data.size(), out);
      fclose(out);
      return copy;
    }
  }
  // Reached when the copy could not be made; the path beside the program is returned although no
  // file was found there.
  return path;
}

}  // namespace

void CScreensaverApp::LogWallpaperError(const char* text) {
  // Each line once a run: a failing frame would otherwise fill the log.
  static std::set<std::string> logged;
  // insert reports true only for a text not seen before. The whole text is the key, so messages
  // passed here should be fixed ones: a number that changes each frame would make each line new.
  if (logged.insert(text).second) g_Log.Print("%s", text);
}

// Creates the frame textures, then the desktop side, then the optional shader. m_bWallpaperActive
// becomes true only at the very end, while a failure of a step the wallpaper cannot do without
// sets it to false and returns early.
HRESULT CScreensaverApp::InitDesktopRenderer() {
  const UINT width = m_d3dpp.BackBufferWidth, height = m_d3dpp.BackBufferHeight;
  HRESULT hr = m_pd3dDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                           &m_pWallpaperTarget, nullptr);
  if (FAILED(hr)) {
    g_Log.Print("Failed to create render target texture: %s\n", DXGetErrorStringA(hr));
    m_bWallpaperActive = false;
    return E_FAIL;
  }
  // The processor cannot lock an ordinary default-pool render target, so frames are read through
  // this system-memory texture. GetRenderTargetData demands the same size and format as its
  // source, so these must change together with the render targets.
  hr = m_pd3dDevice->CreateTexture(width, height, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &m_pWallpaperLockable,
                                   nullptr);
  if (FAILED(hr)) {
    g_Log.Print("Failed to create wallpaper lockable texture: %s\n", DXGetErrorStringA(hr));
    m_bWallpaperActive = false;
    return hr;
  }
  // The shader reads m_pWallpaperTarget while drawing, and a texture should not be read and drawn
  // to at once, so the converted picture needs a target of its own.
  m_pd3dDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                              &m_pConversionTarget, nullptr);
  // m_pDesktopRenderer is the pointer that gets deleted; m_pRenderToDesktop is a second, typed
  // pointer to the same object and must not be deleted as well.
  delete m_pDesktopRenderer;
  m_pRenderToDesktop = new RenderToDesktop(SystemDesktopSettings(), KeyWallpaperPath());
  m_pDesktopRenderer = m_pRenderToDesktop;
  // Read before composition is switched off, because this flag decides whether a failed start
  // switches it back on.
  m_bCompositionWasOn = IsCompositionOn();
  if (m_bCompositionWasOn) DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
  // Has to happen before PresentWallpaper puts the key-colour bitmap on the desktop.
  m_pRenderToDesktop->SaveUserWallpaper();

  std::unique_ptr<OverlayRenderer> renderer(new OverlayRenderer(CreateSystemDirectDrawOverlay()));
  hr = renderer->InitDirectDraw(width, height);
  if (FAILED(hr)) {
    g_Log.Print("Failed to initialize RenderToDesktop object: %s\n", DXGetErrorStringA(hr));
    m_bWallpaperActive = false;
    // Nothing of the user's desktop stays changed by a wallpaper that did not start.
    if (m_bCompositionWasOn) DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
    m_bCompositionWasOn = false;
    return hr;
  }
  // Taken before the move, which leaves the unique_ptr empty. The object then belongs to
  // m_pRenderToDesktop, and this pointer is only borrowed for the shader setting below.
  DesktopRenderer* working = renderer.get();
  m_pRenderToDesktop->SetRenderer(std::move(renderer));

  const std::string shader = ReadOverlayShader();
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  // The shader is optional. If it cannot be assembled or created, m_pOverlayShader gives no
  // conversion pass, the renderer is not switched to shader conversion, and start-up still
  // succeeds.
  if (!shader.empty() &&
      SUCCEEDED(D3DXAssembleShader(shader.c_str(), UINT(shader.size()), nullptr, nullptr, 0, &code, &errors)) && code) {
    if (FAILED(m_pd3dDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &m_pOverlayShader)))
      g_Log.Print("Failed to create pixel shader.\n");
  } else {
    if (errors) {
      const std::string text(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
      g_Log.Print("%s\n", text.c_str());
    }
    g_Log.Print("Failed to assemble overlay shader.\n");
  }
  if (code) code->Release();
  if (errors) errors->Release();
  if (m_pOverlayShader) working->SetShaderConversion(true);
  m_bWallpaperActive = true;
  return S_OK;
}

// A frame goes from the wallpaper target, through the shader into the conversion target if there
// is one, then into system memory and from there into the overlay. Most failures on the way are
// logged once and end in S_OK, so one bad frame is not reported to the caller as an error.
HRESULT CScreensaverApp::PresentWallpaper() {
  if (FAILED(m_pd3dDevice->TestCooperativeLevel())) {
    LogWallpaperError("Wallpaper render error: failed to test cooperative level.\n");
    return S_OK;
  }
  if (!m_pRenderToDesktop || !m_pRenderToDesktop->IsReady()) {
    LogWallpaperError("Wallpaper render error: render to desktop is not initialized.\n");
    return E_FAIL;
  }
  IDirect3DSurface9* lockable = nullptr;
  if (FAILED(m_pWallpaperLockable->GetSurfaceLevel(0, &lockable))) {
    LogWallpaperError("Wallpaper render error: failed to lock wallpaper lockable texture.\n");
    return E_FAIL;
  }
  // Declared outside the conversion block because the same surface is bound again when the
  // wallpaper target is restored. GetDepthStencilSurface adds a reference, released at the end.
  IDirect3DSurface9* depth = nullptr;
  if (m_pOverlayShader && m_pConversionTarget) {
    IDirect3DSurface9* conversion = nullptr;
    if (FAILED(m_pConversionTarget->GetSurfaceLevel(0, &conversion))) {
      LogWallpaperError("Wallpaper render error: filed to get overlay render target surface.\n");
    } else if (FAILED(m_pd3dDevice->GetDepthStencilSurface(&depth))) {
      LogWallpaperError("Wallpaper render error: failed to get depth stencil surface.\n");
    } else if (FAILED(m_pd3dDevice->SetRenderTarget(0, conversion)) ||
               FAILED(m_pd3dDevice->SetDepthStencilSurface(depth))) {
      LogWallpaperError("Wallpaper render error: failed to set render target or set depth stencil surface.\n");
    } else {
      DeviceStateCache* cache = DeviceStateCache::Instance();
      // Paired with PopStates below, so state changes made through the cache for this pass do not
      // reach the next frame's scene.
      cache->PushStates();
      m_pd3dDevice->BeginScene();
      m_pd3dDevice->SetPixelShader(m_pOverlayShader);
      DXUtil::DrwaRect(m_pd3dDevice, float(m_d3dpp.BackBufferWidth), float(m_d3dpp.BackBufferHeight),
                       m_pWallpaperTarget);
      m_pd3dDevice->SetPixelShader(nullptr);
      m_pd3dDevice->EndScene();
      cache->PopStates();
    }
    if (conversion) conversion->Release();
  }
  IDirect3DSurface9* target = nullptr;
  // Reads whichever target is bound now: the conversion target after a successful pass, otherwise
  // the one the scene was drawn to.
  if (FAILED(m_pd3dDevice->GetRenderTarget(0, &target))) {
    LogWallpaperError("Wallpaper render error: failed to get render target.\n");
  } else if (FAILED(m_pd3dDevice->GetRenderTargetData(target, lockable))) {
    LogWallpaperError("Wallpaper render error: failed to get render target data.\n");
  } else {
    D3DLOCKED_RECT locked;
    if (FAILED(lockable->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      LogWallpaperError("Wallpaper render error: failed to lock rect.\n");
    } else {
      // The pitch is passed along because a locked row may be longer than its visible pixels.
      m_pRenderToDesktop->GetRenderer()->CopyFrame(static_cast<const uint8_t*>(locked.pBits), unsigned(locked.Pitch));
      lockable->UnlockRect();
    }
  }
  if (target) target->Release();
  // The first frame only fills the overlay; the second shows it over the key-coloured desktop.
  if (++m_nWallpaperFrames == 2) {
    // The key colour goes on the desktop before the overlay is shown. Testing for exactly 2 makes
    // this happen once for the counter's run.
    m_pRenderToDesktop->ApplyKeyWallpaper();
    m_pRenderToDesktop->ShowOverlay();
  }
  // Only the shader pass changes the render target, so only then is the wallpaper target bound
  // again for the next frame's scene.
  if (m_pOverlayShader) {
    IDirect3DSurface9* own = nullptr;
    if (FAILED(m_pWallpaperTarget->GetSurfaceLevel(0, &own))) {
      LogWallpaperError("Wallpaper render error: failed to get wallpaper render texture surface.\n");
    } else if (FAILED(m_pd3dDevice->SetRenderTarget(0, own)) || (depth && FAILED(m_pd3dDevice->SetDepthStencilSurface(depth)))) {
      LogWallpaperError("Wallpaper render error: failed to restore render target or depth stencil surface.\n");
    }
    if (own) own->Release();
  }
  if (depth) depth->Release();
  lockable->Release();
  return S_OK;
}
