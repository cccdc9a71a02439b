// The pond drawn on Wine's Direct3D device from a camera above a lattice, with the shipped tuning,
// effects, spectrum and textures: what a person sees of the water. Its region moves between frames,
// shows the planar reflection it is given (what stands on the water is mirrored right below it), draws
// its bump map with the wider field of view, and at the lowest quality draws the diffuse texture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "../materials/TestDevice.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/RenderToTexture.h"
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

// Mean red of the back buffer's pixels in the rows y0..y1 and columns x0..x1.
double MeanRed(TestDevice& device, int x0, int x1, int y0, int y1) {
  double sum = 0;
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x, ++count) sum += (device.BackBufferPixel(x, y) >> 16) & 0xFF;
  return count ? sum / count : 0;
}

// The reflection drawn as the director draws it, through the camera's mirrored view into a render
// target: a red post standing on the far water against a blue sky. Its reflection must lie in the water
// right below the post (the mirrored picture is upside down and the water reads it so), not beside it.
TEST_F(PondFrameTest, WhatStandsOnTheWaterIsMirroredRightBelowIt) {
  CRenderToTexture reflection;
  ASSERT_EQ(reflection.Init(device.Get(), true, kWidth, kHeight), D3D_OK);
  struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  const float postY = 2600, halfWidth = 900, height = 1500;
  const Vertex post[6] = {{-halfWidth, postY, 0, 0xFFFF0000},      {halfWidth, postY, 0, 0xFFFF0000},
                          {halfWidth, postY, height, 0xFFFF0000}, {-halfWidth, postY, 0, 0xFFFF0000},
                          {halfWidth, postY, height, 0xFFFF0000}, {-halfWidth, postY, height, 0xFFFF0000}};
  DeviceStateCache* cache = DeviceStateCache::Instance();
  IDirect3DDevice9* d = device.Get();
  d->BeginScene();
  camera.SetReflect(true);
  camera.Apply();
  ASSERT_EQ(reflection.Begin(), D3D_OK);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3070FF, 1.0f, 0);
  cache->PushStates();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  cache->SetTransform(D3DTS_WORLD, identity);
  cache->SetRenderState(D3DRS_LIGHTING, FALSE);
  cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetVertexShader(nullptr);
  d->SetPixelShader(nullptr);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, post, sizeof(Vertex));
  cache->PopStates();
  reflection.End();
  camera.SetReflect(false);
  camera.Apply();
  d->EndScene();

  SetUpPond(2, reflection.m_pTexture);
  Frame(0.0);
  Save("pond_post.png");
  // Where the post's foot and sides lie on the screen.
  const D3DXMATRIX viewProjection = camera.GetViewMatrix() * camera.GetProjectionMatrix();
  auto screen = [&viewProjection](float x, float y, float z) {
    D3DXVECTOR4 clip;
    const D3DXVECTOR3 p(x, y, z);
    D3DXVec3Transform(&clip, &p, &viewProjection);
    return D3DXVECTOR2((clip.x / clip.w * 0.5f + 0.5f) * kWidth, (0.5f - clip.y / clip.w * 0.5f) * kHeight);
  };
  const D3DXVECTOR2 left = screen(-halfWidth, postY, 0), right = screen(halfWidth, postY, 0);
  const int foot = int(left.y) + 2, x0 = int(left.x) + 2, x1 = int(right.x) - 2, width = x1 - x0;
  ASSERT_GT(width, 8);
  ASSERT_LT(foot + 10, kHeight);
  const double below = MeanRed(device, x0, x1, foot, foot + 6);
  const double beside = (MeanRed(device, x0 - 3 * width, x0 - 2 * width, foot, foot + 6) +
                         MeanRed(device, x1 + 2 * width, x1 + 3 * width, foot, foot + 6)) / 2;
  EXPECT_GT(below, beside + 20) << "the post's reflection lies below it (red " << below << ", beside it " << beside
                                << ")";
}

// The screen-space bump map is drawn with the field of view widened by the FOV factor (0.7: the
// projection's scales times 0.7), the water's passes with the frame's own projection, which the device
// has again afterwards.
TEST_F(PondFrameTest, TheBumpMapIsDrawnWithTheWiderFieldOfViewAndTheWaterWithTheFramesOwn) {
  IDirect3DTexture9* orange = SolidTexture(device.Get(), 0xFFFF8000);
  SetUpPond(2, orange);
  Frame(0.0);
  const D3DXMATRIX view = camera.GetViewMatrix(), projection = camera.GetProjectionMatrix();
  D3DXMATRIX scaled = projection;
  scaled._11 *= 0.7f;
  scaled._22 *= 0.7f;
  const D3DXMATRIX bumpProduct = pond->m_World * view * scaled, waterProduct = view * projection;
  D3DXMATRIX bump, water;
  D3DXMatrixTranspose(&bump, &bumpProduct);
  D3DXMatrixTranspose(&water, &waterProduct);
  const D3DXMATRIX& bumpSet = pond->m_MixedBumpTechnique.GetVariable("WorldViewProjectionMatrix").m_pVariable->m_mValue;
  const D3DXMATRIX& waterSet = pond->m_WaterTechnique.GetVariable("ViewProjectionMatrix").m_pVariable->m_mValue;
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(bumpSet.m[i / 4][i % 4], bump.m[i / 4][i % 4], 1e-4f * (1 + fabsf(bump.m[i / 4][i % 4]))) << i;
    EXPECT_NEAR(waterSet.m[i / 4][i % 4], water.m[i / 4][i % 4], 1e-4f * (1 + fabsf(water.m[i / 4][i % 4]))) << i;
  }
  const D3DXMATRIX& after = *DeviceStateCache::Instance()->GetTransformSlot(D3DTS_PROJECTION);
  EXPECT_EQ(memcmp(&after, &projection, sizeof after), 0) << "the frame's projection is set back";
  orange->Release();
}

TEST_F(PondFrameTest, AtTheLowestQualityTheDiffuseTextureIsDrawnWithoutPixelShaders) {
  SetUpPond(0, nullptr);
  const Colour c = Frame(0.5);
  Save("pond_low.png");
  EXPECT_EQ(pond->m_WaterTechnique.m_Passes.size(), 2u);
  EXPECT_GT(c.r + c.g + c.b, 60) << "the water is drawn";
  EXPECT_FALSE(pond->m_bPixelShadersEnabled);
}

// Every pass culls the triangles seen clockwise, the scene's water being wound counter-clockwise seen
// from above; each lies a little in front of the one before it, or the depth test the base pass wrote
// would drop it (the reflections would not show); the base pass takes its texture factor from the
// water's back colour. The next pass draws over the base pass completely (unblended, nearer, writing
// colour and depth), so the base pass is left out of the frame; every later pass shows.
TEST_F(PondFrameTest, EveryPassCullsClockwiseAndLiesInFrontOfTheOneBefore) {
  // Released on every way out, or the device would still be held at the end.
  std::unique_ptr<IDirect3DTexture9, void (*)(IDirect3DTexture9*)> reflection(
      SolidTexture(device.Get(), 0xFF808080), [](IDirect3DTexture9* t) { t->Release(); });
  for (int quality : {2, 0}) {
    SetUpPond(quality, quality ? reflection.get() : nullptr);
    Frame(0.0);
    const std::vector<EffectPass>& passes = pond->m_WaterTechnique.m_Passes;
    ASSERT_EQ(passes.size(), quality ? 4u : 2u);
    float previousBias = 1;
    for (size_t i = 0; i < passes.size(); ++i) {
      std::map<D3DRENDERSTATETYPE, const EffectVariable*> states;
      for (const RenderStateEntry& e : passes[i].m_RenderStates) states[e.m_State] = e.m_pVariable.get();
      ASSERT_TRUE(states.count(D3DRS_CULLMODE) && states.count(D3DRS_DEPTHBIAS)) << quality << " " << i;
      EXPECT_EQ(states[D3DRS_CULLMODE]->m_nValue, D3DCULL_CW) << quality << " " << i;
      float bias;
      memcpy(&bias, &states[D3DRS_DEPTHBIAS]->m_nValue, sizeof bias);
      if (i == 0) {
        EXPECT_EQ(bias, 0);
        ASSERT_TRUE(states.count(D3DRS_TEXTUREFACTOR)) << quality;
        EXPECT_EQ(states[D3DRS_TEXTUREFACTOR]->m_strName, "WaterBackColor");
      } else {
        EXPECT_LT(bias, previousBias) << quality << " " << i;
      }
      previousBias = bias;
      if (i + 1 < passes.size()) {
        EXPECT_EQ(passes[i].IsHiddenBy(passes[i + 1]), i == 0) << quality << " " << i;
      }
    }
  }
}

}  // namespace
