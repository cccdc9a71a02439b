// Draws one frame of a small scene written by the authoring library: a checker-textured ground, a lit
// box, a strip skinned to two bones and bent, a camera and a light. Writes the frame ("frame.bmp") and the
// screen positions of the points a check looks at ("probes.txt") into the working folder.
//
//   scene_frame.exe
#include <windows.h>

#include <d3d9.h>
#include <d3dx9.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"
#include "Engine/SkeletalAnimationModifier.h"
#include "Engine/Storage.h"
#include "Engine/Timer.h"
#include "SceneAuthoring/Images.h"
#include "SceneAuthoring/Recipes.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "TestDevice.h"

using namespace SceneAuthoring;

namespace {

const int kWidth = 320, kHeight = 240;
const float kBend = 1.0471976f;  // the upper bone turns 60 degrees about Y

void BuildScene(SceneBuilder& scene) {
  scene.SetAmbient({0.4f, 0.4f, 0.4f, 1});
  scene.AddTextureImage("Checker.tga", MakeTgaImage(64, 64, [](int x, int y) -> uint32_t {
                          return ((x / 8 + y / 8) % 2) ? 0xFFE0E0E0u : 0xFF404040u;
                        }));
  scene.AddTextureImage("Blue.tga", MakeSolidTgaImage(8, 8, 0xFF2060FF));
  scene.AddMaterial("Ground").AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("Checker.tga"));
  scene.AddMaterial("BoxPaint").SetDiffuse({0.9f, 0.1f, 0.1f, 1}).SetAmbient({0.9f, 0.1f, 0.1f, 1});
  scene.AddMaterial("StripSkin").SetTwoSided(true).AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("Blue.tga"));

  AddTestLitGeometry(scene);

  // Above, behind and to the left of the box: its top is lit, its front (facing the camera) is not; the
  // strip faces the camera too, so it shows its texture in the ambient light only.
  scene.AddLight("Light01", LightType::Point).SetMatrix(Matrix4::Translation(-6, 6, 8)).SetRange(100);
  scene.AddCamera("Camera01").SetPerspective(1.0471976f, 4.0f / 3, 1, 200).SetMatrix(CameraLookingAt({0, -16, 9}, {0, 0, 1}));
}

struct Probe {
  const char* name;
  D3DXVECTOR3 point;
};

}  // namespace

int main() {
  g_TimerMode = 1;  // a fixed-step clock: the frame is the same on every run
  g_Log.Open("scene_frame.log");
  Storage::CDiskStorage work;
  work.SetRoot(".");
  Storage::GetMainStorage()->AddStorage(&work, false);

  TestDevice device(kWidth, kHeight);
  if (!device.Get()) {
    std::printf("no device\n");
    return 1;
  }
  DeviceStateCache::Instance()->ResetToDefaults(device.Get());
  EffectManager::GetInstance(Storage::GetMainStorage())->SetMaterialSetName("QV");

  SceneBuilder builder;
  BuildScene(builder);
  if (!builder.WriteFile("Frame.SSS")) {
    std::printf("cannot write Frame.SSS\n");
    return 1;
  }

  int status = 0;
  {
    Scene scene(device.Get());
    scene.ParseSceneFile("Frame.SSS");
    scene.LoadSceneFile("Frame.SSS", nullptr);
    GeomObject* strip = scene.GetGeomObject("Strip");
    GeomObject* bone = scene.GetGeomObject("Bone02");
    Camera* camera = scene.GetDefaultCamera();
    if (!strip || !bone || !camera) {
      std::printf("scene incomplete\n");
      return 1;
    }
    SkeletalAnimationModifierSSE skin(&scene);
    strip->AddModifier(&skin);
    GetGlobalTimer()->Update();
    scene.GetRoot()->Update();  // binds the strip in its rest pose
    D3DXMATRIX turn, pivot;
    D3DXMatrixRotationY(&turn, kBend);
    D3DXMatrixTranslation(&pivot, 0, 0, 2);
    bone->GetLocalMatrix() = turn * pivot;
    bone->ClearStatic();
    GetGlobalTimer()->Update();
    scene.GetRoot()->Update();  // skins the bent strip

    IDirect3DDevice9* d3d = device.Get();
    camera->Apply();
    scene.GetLightList()->ApplyToDevice();
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    d3d->BeginScene();
    scene.GetRenderQueue().Render();
    d3d->EndScene();

    IDirect3DSurface9* back = nullptr;
    if (FAILED(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) ||
        FAILED(D3DXSaveSurfaceToFileA("frame.bmp", D3DXIFF_BMP, back, nullptr, nullptr))) {
      std::printf("cannot save the frame\n");
      status = 1;
    }
    if (back) back->Release();
    d3d->Present(nullptr, nullptr, nullptr, nullptr);

    // Where the checks look, projected with the scene camera.
    const float s = std::sin(kBend), c = std::cos(kBend);
    const Probe probes[] = {
        {"ground", D3DXVECTOR3(-5, -3, 0)},
        {"box_top", D3DXVECTOR3(0, 0, 2)},
        {"box_front", D3DXVECTOR3(0, -1, 1)},
        // The strip's upper end where the bent bone carries it, and where it stood before.
        {"strip_bent", D3DXVECTOR3(4 + 1.8f * s, 0, 2 + 1.8f * c)},
        {"strip_straight", D3DXVECTOR3(4, 0, 3.8f)},
        {"strip_lower", D3DXVECTOR3(4, 0, 0.5f)},
    };
    D3DVIEWPORT9 viewport = {0, 0, DWORD(kWidth), DWORD(kHeight), 0, 1};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    FILE* out = std::fopen("probes.txt", "w");
    if (!out) return 1;
    for (const Probe& p : probes) {
      D3DXVECTOR3 screen;
      D3DXVec3Project(&screen, &p.point, &viewport, &camera->GetProjectionMatrix(), &camera->GetViewMatrix(), &identity);
      std::fprintf(out, "%s %d %d\n", p.name, int(screen.x), int(screen.y));
    }
    std::fclose(out);
    strip->RemoveModifier(&skin);
  }
  if (const ULONG left = device.Release()) {
    std::printf("the device is still referenced %lu times at the end\n", left);
    status = 1;
  }
  g_Log.Close();
  return status;
}
