// Screenshot: the front buffer of a display written as a JPEG file.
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

int SaveBackBufferPicture(IDirect3DDevice9* device, const char* path) {
  if (!device || !path) throw std::invalid_argument("Function \"SaveBackBufferPicture\": no device or name.");
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
    throw std::runtime_error("Function \"SaveBackBufferPicture\": GetBackBuffer failed.");
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  HRESULT hr = S_OK;
  // A multisampled back buffer cannot be read back directly: it is resolved into a plain target first.
  if (desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
    IDirect3DSurface9* resolved = nullptr;
    hr = device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE, &resolved,
                                    nullptr);
    if (SUCCEEDED(hr)) hr = device->StretchRect(back, nullptr, resolved, nullptr, D3DTEXF_NONE);
    back->Release();
    back = resolved;
  }
  IDirect3DSurface9* copy = nullptr;
  if (SUCCEEDED(hr))
    hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(back, copy);
  if (back) back->Release();
  if (FAILED(hr)) {
    if (copy) copy->Release();
    throw std::runtime_error("Function \"SaveBackBufferPicture\": the back buffer could not be read.");
  }
  hr = D3DXSaveSurfaceToFileA(path, D3DXIFF_JPG, copy, nullptr, nullptr);
  copy->Release();
  if (FAILED(hr)) {
    char message[MAX_PATH + 64];
    snprintf(message, sizeof message, "Function \"SaveBackBufferPicture\": The file \"%s\" could not be created.", path);
    throw std::runtime_error(message);
  }
  return 0;
}
