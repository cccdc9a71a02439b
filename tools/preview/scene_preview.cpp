// scene_preview: draws scene files through the engine's Scene and materials from a named camera into a
// picture, with a plain fog, light and sky set-up like the show's: the sky first without depth or fog,
// then the under-water objects in the under-water fog, then everything else in the fog above water, cut
// just under the sea level. Content authors look at their scenes with it before the show draws them.
//
//   scene_preview --out island.png --size 800x450 --mount build/generated/resources Quorvane.SSS
//
// It prints what it drew (objects, triangles, texture memory) and keeps the engine's log beside the
// picture (<picture>.log).
#include <windows.h>

#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Director/MaterialMetadata.h"
#include "Engine/Camera.h"
#include "Engine/DeviceRelease.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/TextureMap.h"
#include "Engine/Timer.h"
#include "PreviewOptions.h"
#include "RealDevice.h"
#include "SceneView.h"

namespace {

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

DWORD ToColor(const PreviewColor& c) {
  auto byte = [](float v) { return v >= 1 ? 255u : v <= 0 ? 0u : unsigned(v * 255 + 0.5f); };
  return D3DCOLOR_XRGB(byte(c.r), byte(c.g), byte(c.b));
}

void SetFog(DeviceStateCache* cache, const PreviewFog& fog) {
  cache->SetRenderState(D3DRS_FOGENABLE, fog.mode != 0);
  cache->SetRenderState(D3DRS_FOGCOLOR, ToColor(fog.color));
  cache->SetRenderState(D3DRS_FOGVERTEXMODE, DWORD(fog.mode));
  cache->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  cache->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.density));
  cache->SetRenderState(D3DRS_FOGSTART, FloatBits(0));
  cache->SetRenderState(D3DRS_FOGEND, FloatBits(0));
}

// Puts the camera at the eye looking at the target, image up along +z.
void PlaceCamera(Camera* camera, const PreviewOptions& options) {
  SceneView::PlaceCamera(camera, D3DXVECTOR3(options.eye[0], options.eye[1], options.eye[2]),
                         D3DXVECTOR3(options.target[0], options.target[1], options.target[2]));
}

std::string LogPathFor(const std::string& picture) { return picture + ".log"; }

bool SavePicture(IDirect3DDevice9* device, const std::string& path) {
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return false;
  const bool bmp = path.size() > 4 && _stricmp(path.c_str() + path.size() - 4, ".bmp") == 0;
  HRESULT hr = D3DXSaveSurfaceToFileA(path.c_str(), bmp ? D3DXIFF_BMP : D3DXIFF_PNG, back, nullptr, nullptr);
  back->Release();
  return SUCCEEDED(hr);
}

struct DrawLists {
  RenderQueue underwater, surface;
  int objects = 0;
  unsigned triangles = 0;
};

// Sorts the scene's drawable objects into the two lists; hidden and sky objects go into neither.
void BuildLists(Scene& scene, const PreviewOptions& options, GeomObject* sky, DrawLists* lists) {
  const std::regex under(options.underwater, std::regex::ECMAScript);
  std::unique_ptr<std::regex> hide;
  if (!options.hide.empty()) hide.reset(new std::regex(options.hide, std::regex::ECMAScript));
  const DWORD fogColor = ToColor(options.underwaterFog.color);
  for (const auto& entry : scene.GetObjects()) {
    Object* object = entry.second;
    if (object->GetType() != Object::kGeomObject || object == sky) continue;
    GeomObject* geometry = static_cast<GeomObject*>(object);
    if (hide && std::regex_match(entry.first, *hide)) {
      geometry->SetVisible(false, false);
      continue;
    }
    if (geometry->GetParts().empty() || !geometry->IsVisible()) continue;
    ++lists->objects;
    lists->triangles += geometry->GetTriangleCount();
    if (std::regex_match(entry.first, under)) {
      geometry->m_FogColor.Set(fogColor);
      geometry->m_FogDensity.Set(FloatBits(options.underwaterFog.density));
      geometry->m_FogVertexMode.Set(DWORD(options.underwaterFog.mode));
      lists->underwater.AddObject(geometry);
    } else {
      lists->surface.AddObject(geometry);
    }
  }
}

// Scene files are read through the main storage like the show's: each file's folder is mounted and the
// file is named without it.
std::vector<std::string> MountSceneFolders(const PreviewOptions& options,
                                           std::vector<std::unique_ptr<Storage::CDiskStorage>>* mounts) {
  std::vector<std::string> folders = options.mounts, names;
  for (const std::string& path : options.scenes) {
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  for (const std::string& folder : folders) {
    mounts->emplace_back(new Storage::CDiskStorage);
    mounts->back()->SetRoot(folder);
    Storage::GetMainStorage()->AddStorage(mounts->back().get(), false);
  }
  return names;
}

int Run(const PreviewOptions& options) {
  g_TimerMode = 1;  // the fixed-step clock: the same picture on every run
  // Whole mip chains, as the shipped tuning's "MipMapNumber" 0 asks of the show.
  TextureMipLevels::s_nDiffuse = TextureMipLevels::s_nAlpha = 0;
  TextureMipLevels::s_nDiffuseAlpha = TextureMipLevels::s_nLight = 0;
  g_Log.Open(LogPathFor(options.output));
  std::vector<std::unique_ptr<Storage::CDiskStorage>> mounts;
  const std::vector<std::string> scenes = MountSceneFolders(options, &mounts);

  HWND window = RealDevice::CreateWindowFor(options.width, options.height, WS_POPUP);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = nullptr;
  if (window && d3d) {
    D3DPRESENT_PARAMETERS pp = RealDevice::WindowedParameters(window, options.width, options.height, true);
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
  }
  if (!device) {
    std::fprintf(stderr, "scene_preview: no Direct3D device\n");
    return 1;
  }
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->ResetToDefaults(device);
  EffectManager::GetInstance(Storage::GetMainStorage())->SetMaterialSetName("MI");

  int status = 0;
  {
    Scene scene(device);
    for (const std::string& name : scenes)
      if (scene.ParseSceneFile(name) == 0) std::fprintf(stderr, "scene_preview: %s holds nothing or cannot be read\n", name.c_str());
    for (const std::string& name : scenes) scene.LoadSceneFile(name, nullptr);
    ApplyMaterialMetadata(scene);
    Camera* camera = scene.GetCamera(options.camera);
    if (!camera) {
      std::fprintf(stderr, "scene_preview: no camera \"%s\"; using the scene's first camera\n", options.camera.c_str());
      camera = scene.GetDefaultCamera();
    }
    if (!camera) {
      std::fprintf(stderr, "scene_preview: the scenes hold no camera\n");
      return 1;
    }
    camera->SetAspect(float(options.width) / float(options.height));
    GeomObject* sky = options.sky.empty() ? nullptr : scene.GetGeomObject(options.sky);
    if (sky)
      for (auto& part : sky->GetParts()) part->m_bCullTest = false;
    DrawLists lists;
    BuildLists(scene, options, sky, &lists);

    for (int frame = 0; frame < options.frames; ++frame) {
      GetGlobalTimer()->Update();
      scene.GetRoot()->Update();
    }
    if (options.freeCamera) PlaceCamera(camera, options);
    camera->UpdateProjection();
    camera->Apply();
    scene.GetLightList()->ApplyToDevice();
    cache->SetRenderState(D3DRS_AMBIENT, ToColor(options.ambient));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ToColor(options.clear), 1.0f, 0);
    device->BeginScene();
    if (sky) SceneView::DrawSky(cache, sky, camera);
    SetFog(cache, options.underwaterFog);
    lists.underwater.Render();
    SetFog(cache, options.fog);
    if (options.clipShift >= 0) {
      cache->SetClipPlane(D3DXPLANE(0, 0, 1, options.clipShift));
      cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    }
    lists.surface.Render();
    cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->EndScene();
    if (!SavePicture(device, options.output)) {
      std::fprintf(stderr, "scene_preview: cannot write %s\n", options.output.c_str());
      status = 1;
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
    D3DXVECTOR3 view;
    camera->GetViewDirection(&view);
    const D3DXMATRIX& w = camera->m_WorldMatrix;
    std::printf("%s: %d objects, %u triangles%s; textures %.1f MB; camera \"%s\" at (%.0f, %.0f, %.0f) looking "
                "(%.2f, %.2f, %.2f); log %s\n",
                options.output.c_str(), lists.objects, lists.triangles, sky ? " and the sky" : "",
                cache->m_nLoadedTextureMemory / 1048576.0, camera->GetName().c_str(), w._41, w._42, w._43, view.x,
                view.y, view.z, LogPathFor(options.output).c_str());
  }
  ReleaseEngineDeviceObjects();  // so that the device goes here, not while the process ends
  cache->m_pDevice = nullptr;
  device->Release();
  d3d->Release();
  DestroyWindow(window);
  g_Log.Close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  PreviewOptions options;
  std::string error;
  if (!ParsePreviewOptions(args, &options, &error)) {
    std::fprintf(stderr, "scene_preview: %s\n%s", error.c_str(), PreviewUsage());
    return 2;
  }
  return Run(options);
}
