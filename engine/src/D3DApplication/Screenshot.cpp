// Pictures of the display as JPEG files: the front buffer (Screenshot), and the frame just rendered, read
// from the back buffer or the render target before it is presented.
#include <d3dx9.h>

#include <stdexcept>
#include <string>

#include "Engine/D3DApplication.h"

int Screenshot(UINT adapter, bool multiMonitor, IDirect3DDevice9* device, const char* folder, const char* path) {
  if (!device) throw std::invalid_argument("Function \"Screenshot\": no device.");
  IDirect3D9* d3d = nullptr;
  device->GetDirect3D(&d3d);
  D3DDISPLAYMODE mode = {};
  if (d3d) {
    d3d->GetAdapterDisplayMode(multiMonitor ? adapter : 0, &mode);
    d3d->Release();
  }
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                                 nullptr)))
    throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::CreateOffscreenPlainSurface failed.");
  if (FAILED(device->GetFrontBufferData(multiMonitor ? adapter : 0, surface))) {
    surface->Release();
    throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.");
  }
  std::string name;
  if (path) {
    name = path;
  } else {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "Screenshot %04u-%02u-%02u %02u-%02u-%02u.jpg", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond);
    name = std::string(folder ? folder : "") + stamp;
  }
  const HRESULT hr = D3DXSaveSurfaceToFileA(name.c_str(), D3DXIFF_JPG, surface, nullptr, nullptr);
  surface->Release();
  if (FAILED(hr)) {
    char message[MAX_PATH + 64];
    snprintf(message, sizeof message, "Function \"Screenshot\": The file \"%s\" could not be created.", name.c_str());
    throw std::runtime_error(message);
  }
  return 0;
}

namespace {

// Writes a frame's surface (taken over: released here) as a JPEG file. A multisampled surface cannot be
// read back directly: it is resolved into a plain target first.
void SaveFrameSurface(IDirect3DDevice9* device, IDirect3DSurface9* frame, const char* path, const char* function) {
  D3DSURFACE_DESC desc;
  HRESULT hr = frame->GetDesc(&desc);
  if (SUCCEEDED(hr) && desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
    IDirect3DSurface9* resolved = nullptr;
    hr = device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE, &resolved,
                                    nullptr);
    if (SUCCEEDED(hr)) hr = device->StretchRect(frame, nullptr, resolved, nullptr, D3DTEXF_NONE);
    frame->Release();
    frame = resolved;
  }
  IDirect3DSurface9* copy = nullptr;
  if (SUCCEEDED(hr))
    hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(frame, copy);
  if (frame) frame->Release();
  char message[MAX_PATH + 96];
  if (FAILED(hr)) {
    if (copy) copy->Release();
    snprintf(message, sizeof message, "Function \"%s\": the frame could not be read.", function);
    throw std::runtime_error(message);
  }
  hr = D3DXSaveSurfaceToFileA(path, D3DXIFF_JPG, copy, nullptr, nullptr);
  copy->Release();
  if (FAILED(hr)) {
    snprintf(message, sizeof message, "Function \"%s\": The file \"%s\" could not be created.", function, path);
    throw std::runtime_error(message);
  }
}

}  // namespace

int SaveBackBufferPicture(IDirect3DDevice9* device, const char* path) {
  if (!device || !path) throw std::invalid_argument("Function \"SaveBackBufferPicture\": no device or name.");
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
    throw std::runtime_error("Function \"SaveBackBufferPicture\": GetBackBuffer failed.");
  SaveFrameSurface(device, back, path, "SaveBackBufferPicture");
  return 0;
}

int SaveRenderTargetPicture(IDirect3DDevice9* device, const char* path) {
  if (!device || !path) throw std::invalid_argument("Function \"SaveRenderTargetPicture\": no device or name.");
  IDirect3DSurface9* target = nullptr;
  if (FAILED(device->GetRenderTarget(0, &target)))
    throw std::runtime_error("Function \"SaveRenderTargetPicture\": GetRenderTarget failed.");
  SaveFrameSurface(device, target, path, "SaveRenderTargetPicture");
  return 0;
}
