// vegetation_capture: the island scene with its vegetation set up as the show sets it up (grass by the
// graphics quality, the palm leaves and palm bends from quality 2, the swaying coral at 3 and 4), drawn
// from a free camera at given moments of the fixed-step clock into pictures, so that a test can see the
// grass and the leaves, and see them move while nothing else does.
//
//   vegetation_capture --out Z:\tmp\meadow --size 320x240 --quality 4 --eye 6000,-3900,2150
//                      --at 7000,-2600,1750 --times 0,1.5
//
// It writes <out>_<n>.png for each moment and <out>.log, and prints the patches' tufts and the leaf
// objects it set up.
#include <windows.h>

#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/BufferManager.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"
#include "RealDevice.h"
#include "SceneView.h"
#include "Vegetation/CoralSway.h"
#include "Vegetation/GrassSetup.h"
#include "Vegetation/Leaves.h"
#include "Vegetation/LeavesSetup.h"
#include "Vegetation/PalmBends.h"

namespace {

struct Options {
  std::string out;
  int width = 320, height = 240, quality = 4;
  D3DXVECTOR3 eye{0, 0, 280}, at{1000, 0, 280};
  std::vector<float> times{0, 1.5f};
};

std::vector<float> Numbers(const std::string& text) {
  std::vector<float> values;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) values.push_back(std::strtof(item.c_str(), nullptr));
  return values;
}

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    const std::vector<float> n = Numbers(value);
    if (key == "--out") {
      o->out = value;
    } else if (key == "--size" && std::sscanf(value.c_str(), "%dx%d", &o->width, &o->height) == 2) {
    } else if (key == "--quality") {
      o->quality = std::atoi(value.c_str());
    } else if (key == "--eye" && n.size() == 3) {
      o->eye = D3DXVECTOR3(n[0], n[1], n[2]);
    } else if (key == "--at" && n.size() == 3) {
      o->at = D3DXVECTOR3(n[0], n[1], n[2]);
    } else if (key == "--times" && !n.empty()) {
      o->times = n;
    } else {
      return false;
    }
  }
  return !o->out.empty() && o->width >= 16 && o->height >= 16;
}

bool IsFlowingWater(const std::string& name) {
  return name == "Surf01" || name == "Waterfall01" || name == "Waterfall_foam01";
}

int Run(const Options& o) {
  g_TimerMode = 1;  // the fixed-step clock: the moments are exact
  GetGlobalTimer()->SetTime(0);
  g_Log.Open(o.out + ".log");
  HWND window = RealDevice::CreateWindowFor(o.width, o.height, WS_POPUP);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = nullptr;
  if (window && d3d) {
    D3DPRESENT_PARAMETERS pp = RealDevice::WindowedParameters(window, o.width, o.height, true);
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
  }
  if (!device) {
    std::fprintf(stderr, "vegetation_capture: no Direct3D device\n");
    return 1;
  }
  D3DCAPS9 caps;
  device->GetDeviceCaps(&caps);
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->ResetToDefaults(device);
  EffectManager::GetInstance(Storage::GetMainStorage())->SetMaterialSetName("MI");
  int status = 0;
  {
    TuningControl tuning;
    tuning.LoadControlFile();
    Scene scene(device);
    scene.ParseSceneFile("Quorvane.SSS");
    scene.LoadSceneFile("Quorvane.SSS", nullptr);
    scene.GetRoot()->Update();
    GeomObject* sky = scene.GetGeomObject("Skybox01");
    if (sky)
      for (auto& part : sky->GetParts()) part->m_bCullTest = false;
    Camera camera("VegetationCamera");
    camera.SetAspect(float(o.width) / float(o.height));
    camera.SetNearPlane(20);
    camera.SetFarPlane(500000);
    SceneView::PlaceCamera(&camera, o.eye, o.at);

    // The set-ups in the show's order, at the show's qualities.
    std::unique_ptr<LeavesManager> leaves;
    if (o.quality >= 2) leaves = SetUpLeaves(scene, tuning, ReadListFileLines("Leaves.txt"));
    CGrassSetup grass(&scene, &tuning, caps);
    grass.Init(o.quality);
    CCoralSway corals;
    corals.Attach(scene, o.quality);
    std::unique_ptr<CPalmBends> bends;
    if (o.quality >= 2) {
      bends.reset(new CPalmBends);
      bends->Attach(scene, tuning);
    }
    int tufts = 0;
    if (grass.GetRenderer())
      for (const auto& patch : grass.GetRenderer()->GetGenerators()) tufts += patch->GetTotalVertices() / std::max(1, patch->GetVerticesPerInstance());
    std::printf("grass patches %d with %d tufts; leaf objects %d; palm bends %d; swaying corals %d\n",
                grass.GetRenderer() ? int(grass.GetRenderer()->GetGenerators().size()) : 0, tufts,
                leaves ? int(leaves->m_Leaves.size()) : 0, bends ? int(bends->GetBends().size()) : 0,
                int(corals.GetModifiers().size()));

    // Everything the scene still draws itself (the leaf objects left it), in one queue.
    RenderQueue objects;
    for (const auto& entry : scene.GetObjects()) {
      Object* object = entry.second;
      if (object->GetType() != Object::kGeomObject || object == sky) continue;
      // The island's flowing water (the waterfall, its foam and mist, the surf) is the show's to animate:
      // left out, so that all that moves in the pictures is the vegetation.
      if (IsFlowingWater(entry.first)) continue;
      GeomObject* geometry = static_cast<GeomObject*>(object);
      if (!geometry->GetParts().empty() && geometry->IsVisible()) objects.AddObject(geometry);
    }

    for (size_t n = 0; n < o.times.size(); ++n) {
      GetGlobalTimer()->SetTime(o.times[n]);
      corals.Update(tuning, o.times[n]);
      scene.GetRoot()->Update();
      camera.Apply();
      scene.GetLightList()->ApplyToDevice();
      cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(110, 110, 110));
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(120, 170, 230), 1.0f, 0);
      device->BeginScene();
      if (sky) SceneView::DrawSky(cache, sky, &camera);
      objects.Render();
      grass.Render(&camera);
      if (leaves) {
        cache->PushStates();
        cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        std::vector<RenderQueueObjectPart*> parts;
        for (const auto& leaf : leaves->m_Leaves) {
          leaf->m_pScene = nullptr;  // sorted from this camera, not the scene's
          const D3DXVECTOR3 d = *leaf->m_pObject->GetPosition() - o.eye;
          leaf->m_fSortKey = -D3DXVec3Length(&d);
          parts.push_back(leaf.get());
        }
        std::sort(parts.begin(), parts.end(), RenderQueue::ComparePartsByOrder);
        for (RenderQueueObjectPart* part : parts) part->Render();
        cache->PopStates();
      }
      device->EndScene();
      IDirect3DSurface9* back = nullptr;
      char path[MAX_PATH];
      std::snprintf(path, sizeof path, "%s_%u.png", o.out.c_str(), unsigned(n + 1));
      if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) ||
          FAILED(D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, back, nullptr, nullptr))) {
        std::fprintf(stderr, "vegetation_capture: cannot write %s\n", path);
        status = 1;
      }
      if (back) back->Release();
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    bends.reset();
    leaves.reset();
  }
  // Everything that holds the device's resources lets go before the device does.
  EffectManager::DestroyInstance();
  CVertexBufferManager::DeleteInstance();
  CIndexBufferManager::DeleteInstance();
  cache->NotifyDeviceLost();
  cache->m_pDevice = nullptr;
  device->Release();
  d3d->Release();
  DestroyWindow(window);
  g_Log.Close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: vegetation_capture --out <path> [--size WxH] [--quality Q] [--eye X,Y,Z] [--at X,Y,Z] "
                 "[--times T1,T2,...]\n");
    return 2;
  }
  return Run(options);
}
