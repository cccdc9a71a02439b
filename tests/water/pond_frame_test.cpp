// The pond drawn on Wine's Direct3D device from a camera above a lattice, with the shipped tuning,
// effects, spectrum and textures: what a person sees of the water. Its region moves between frames,
// shows the planar reflection it is given, and at the lowest quality draws the diffuse texture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../materials/TestDevice.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Storage.h"
#include "Engine/TuningControl.h"
#include "Water/FFTWater.h"
#include "Water/WaterfallPond.h"
#include "Water/WaveSpectrum.h"
#include "WaterLattice.h"

namespace {

const int kWidth = 160, kHeight = 120;

template <class T>
T* LoadTexture(IDirect3DDevice9* device, const char* name) {
  std::string bytes;
  if (!Storage::ReadWholeFile(Storage::GetMainStorage(), name, &bytes)) return nullptr;
  T* texture = nullptr;
  HRESULT hr;
  if constexpr (std::is_same<T, IDirect3DCubeTexture9>::value)
    hr = D3DXCreateCubeTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &texture);
  else
    hr = D3DXCreateTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &texture);
  return SUCCEEDED(hr) ? texture : nullptr;
}

IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, D3DCOLOR colour) {
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return nullptr;
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] = colour;
  texture->UnlockRect(0);
  return texture;
}

// Mean red, green, blue (0..255) of the water's region (the back buffer's lower half) and of its far
// band, seen at grazing angles, where the Fresnel term lets the most reflection through.
struct Colour {
  double r = 0, g = 0, b = 0;
  double farR = 0, farB = 0;
};

class PondFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(device.Get(), nullptr);
    DeviceStateCache::Instance()->ResetToDefaults(device.Get());
    ASSERT_TRUE(tuning.LoadControlFile());
    lattice = MakeWaterLattice(40, -80, -20, 80, 100);
    bump = LoadTexture<IDirect3DTexture9>(device.Get(), "Bump.dds");
    environment = LoadTexture<IDirect3DCubeTexture9>(device.Get(), "Environment.dds");
    foam = LoadTexture<IDirect3DTexture9>(device.Get(), "Seafoam02.jpg");
    diffuse = SolidTexture(device.Get(), 0xFF406080);
    ASSERT_TRUE(bump && environment && foam && diffuse);
    // The camera 4 m above the water's near edge, looking down along +y, framed as the scene's cameras
    // are: rows right, up and back (it looks along its -z), right = forward x up in the scene's
    // right-handed axes. A mirrored frame would show the water's triangles with the other winding.
    const D3DXVECTOR3 eye(0, -1000, 400), at(0, 1200, 0), worldUp(0, 0, 1);
    D3DXVECTOR3 forward = at - eye, right, up;
    D3DXVec3Normalize(&forward, &forward);
    D3DXVec3Cross(&right, &forward, &worldUp);
    D3DXVec3Normalize(&right, &right);
    D3DXVec3Cross(&up, &right, &forward);
    D3DXMATRIX world(right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, -forward.x, -forward.y, -forward.z, 0,
                     eye.x, eye.y, eye.z, 1);
    camera.GetWorldMatrix() = world;
    camera.SetAspect(float(kWidth) / float(kHeight));
    camera.SetFarPlane(100000);
    camera.Apply();
  }
  void TearDown() override {
    pond.reset();
    for (IUnknown* t : std::initializer_list<IUnknown*>{bump, environment, foam, diffuse})
      if (t) t->Release();
    CIndexBufferManager::DeleteInstance();
    CVertexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->ResetToDefaults(nullptr);
    g_fWaveGravitation = 9.81f;
  }

  // A pond set up as the director does at the quality (2: the "Water" set, 0: "Water.Low" without
  // pixel shaders and mixed bump).
  void SetUpPond(int quality, IDirect3DTexture9* reflection) {
    pond.reset(new CWaterfallPond());
    CWaterfallPond& p = *pond;
    p.m_bGenerateSpectrum = false;
    p.SetSpectrumFileName(quality == 2 ? "Spectrum0164.dat" : "Spectrum0132.dat");
    p.m_pMesh = lattice->m_Parts[0].get();
    const D3DXVECTOR3 origin(0, 0, 0);
    p.SetTransform(6400, &origin);
    p.m_pDiffuse = diffuse;
    if (quality > 0) {
      p.m_pBump = bump;
      p.m_pSpecular = p.m_pEnvironment = p.m_pEnvironmentCubeMap = environment;
      p.m_pFroth = p.m_pSimpleFroth = foam;
      p.m_nMixedBumpWidth = p.m_nMixedBumpHeight = 128;
      ASSERT_EQ(p.InitMixedBumpEffect(), D3D_OK);
      p.m_pPlanarReflection = reflection;
    } else {
      p.m_strRefractBranch = "Refract.WithoutShader";
    }
    p.SetEffectName(quality > 0);
    p.RegisterTuning(quality == 2 ? "Water" : "Water.Low", &tuning);
    p.m_pCamera = &camera;
    p.m_fFogDensity = 0.00005f;
  }

  // The back buffer as a picture in the test's folder, to look at.
  void Save(const char* name) {
    IDirect3DSurface9* back = nullptr;
    if (SUCCEEDED(device.Get()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
      D3DXSaveSurfaceToFileA(name, D3DXIFF_PNG, back, nullptr, nullptr);
      back->Release();
    }
  }

  Colour Frame(double seconds) {
    device.Get()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device.Get()->BeginScene();
    camera.Apply();
    pond->m_Timer.SetTime(float(seconds));
    pond->m_pWater->m_pHeightField->m_Timer.SetTime(float(-3 * seconds));
    DeviceStateCache::Instance()->PushStates();
    DeviceStateCache::Instance()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    pond->Render();
    DeviceStateCache::Instance()->PopStates();
    device.Get()->EndScene();
    Colour c;
    int count = 0, farCount = 0;
    for (int y = kHeight / 2 + 4; y < kHeight; y += 3) {
      for (int x = 0; x < kWidth; x += 3) {
        const uint32_t p = device.BackBufferPixel(x, y);
        c.r += (p >> 16) & 0xFF, c.g += (p >> 8) & 0xFF, c.b += p & 0xFF;
        ++count;
        if (y < kHeight / 2 + 14) c.farR += (p >> 16) & 0xFF, c.farB += p & 0xFF, ++farCount;
        pixels.push_back(p);
      }
    }
    c.r /= count, c.g /= count, c.b /= count;
    c.farR /= farCount, c.farB /= farCount;
    return c;
  }

  TestDevice device{kWidth, kHeight};
  TuningControl tuning;
  Camera camera{"PondCamera"};
  std::unique_ptr<GeomObject> lattice;
  std::unique_ptr<CWaterfallPond> pond;
  IDirect3DTexture9 *bump = nullptr, *foam = nullptr, *diffuse = nullptr;
  IDirect3DCubeTexture9* environment = nullptr;
  std::vector<uint32_t> pixels;
};

TEST_F(PondFrameTest, TheWaterMovesAndReflectsWhatItIsGiven) {
  IDirect3DTexture9* orange = SolidTexture(device.Get(), 0xFFFF8000);
  IDirect3DTexture9* blue = SolidTexture(device.Get(), 0xFF0020FF);
  SetUpPond(2, orange);
  ASSERT_EQ(pond->m_WaterTechnique.GetName(), "") << "the effect is made at the first render";
  const Colour first = Frame(0.0);
  Save("pond_orange.png");
  EXPECT_EQ(pond->m_WaterTechnique.GetName(), "Bump14");
  EXPECT_EQ(pond->m_WaterTechnique.m_Passes.size(), 4u);
  const std::vector<uint32_t> before = pixels;
  pixels.clear();
  Frame(1.5);
  int changed = 0;
  for (size_t i = 0; i < pixels.size(); ++i) changed += pixels[i] != before[i] ? 1 : 0;
  EXPECT_GT(changed, int(pixels.size()) / 4) << "the water's region moves between frames";
  EXPECT_GT(first.r + first.g + first.b, 60) << "the water is drawn";

  pond->m_pPlanarReflection = blue;
  pixels.clear();
  const Colour reflectingBlue = Frame(0.0);
  Save("pond_blue.png");
  EXPECT_GT(first.r - reflectingBlue.r, 2) << "the orange reflection shows in the water";
  EXPECT_GT(reflectingBlue.b - first.b, 2) << "the blue reflection shows in the water";
  EXPECT_GT(first.farR - reflectingBlue.farR, 1.4 * (first.r - reflectingBlue.r))
      << "more of it at grazing angles, far away";
  orange->Release();
  blue->Release();
}

TEST_F(PondFrameTest, AtTheLowestQualityTheDiffuseTextureIsDrawnWithoutPixelShaders) {
  SetUpPond(0, nullptr);
  const Colour c = Frame(0.5);
  Save("pond_low.png");
  EXPECT_EQ(pond->m_WaterTechnique.m_Passes.size(), 2u);
  EXPECT_GT(c.r + c.g + c.b, 60) << "the water is drawn";
  EXPECT_FALSE(pond->m_bPixelShadersEnabled);
}

}  // namespace
