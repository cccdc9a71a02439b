// CQuorvaneApp's water: the set-up of the waterfall pond by the graphics quality (its water object, tuning
// branch, spectrum, textures, the reflection target with its blur, the texture mixer at the lowest
// quality), and every frame the mirrored scene into the reflection, the pond's inputs and its draw.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "Director/QuorvaneApp.h"
#include "Engine/BlurRender.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/ManagedTexture.h"
#include "Engine/Material.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"
#include "Engine/RenderToTexture.h"
#include "Engine/ResultCode.h"
#include "Engine/Storage.h"
#include "Engine/TextUtils.h"
#include "Engine/TextureMixer.h"
#include "Water/WaterfallPond.h"

// What the water set-up keeps: the pond and the textures and targets it is fed with.
struct QuorvaneWater {
  ~QuorvaneWater() {
    for (IUnknown* t : std::initializer_list<IUnknown*>{bump, environment, specular, foam})
      if (t) t->Release();
  }
  CWaterfallPond pond;
  IDirect3DTexture9* diffuse = nullptr;  // the water mesh's own (the scene holds it)
  IDirect3DTexture9* bump = nullptr;
  IDirect3DCubeTexture9* environment = nullptr;
  IDirect3DCubeTexture9* specular = nullptr;
  IDirect3DTexture9* foam = nullptr;
  CRenderToTexture reflection;
  std::unique_ptr<CRandomBlur> blur;
  RefPtr<CManagedTexture> mixed;
  std::unique_ptr<TextureMixer> mixer;
};

namespace {

template <class T>
T* LoadWaterTexture(IDirect3DDevice9* device, const char* name) {
  std::string bytes;
  if (!Storage::ReadWholeFile(Storage::GetMainStorage(), name, &bytes)) {
    g_Log.Print("FAILED to load water texture %s: no such file\n", name);
    return nullptr;
  }
  T* texture = nullptr;
  HRESULT hr;
  if constexpr (std::is_same<T, IDirect3DCubeTexture9>::value)
    hr = D3DXCreateCubeTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &texture);
  else
    hr = D3DXCreateTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &texture);
  if (FAILED(hr)) {
    g_Log.Print("FAILED to load water texture %s: %s\n", name, DXGetErrorStringA(hr));
    return nullptr;
  }
  return texture;
}

// The size of the device's back buffer; 0 x 0 when it cannot be read.
SIZE BackBufferSize(IDirect3DDevice9* device) {
  SIZE size = {0, 0};
  IDirect3DSurface9* back = nullptr;
  if (device && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(back->GetDesc(&desc))) size = {LONG(desc.Width), LONG(desc.Height)};
    back->Release();
  }
  return size;
}

// The direction towards the sun where the sky shows it: the sun light "Light01" shines back along its
// object's z axis, and its disc on the sky dome turns with the dome. Zero without the light.
D3DXVECTOR3 VisibleSunDirection(Scene* scene, GeomObject* sky) {
  Object* light = scene ? scene->GetObject("Light01", Object::kLight) : nullptr;
  if (!light) return D3DXVECTOR3(0, 0, 0);
  const D3DXMATRIX& m = light->GetWorldMatrix();
  D3DXVECTOR3 toSun(m._31, m._32, m._33);
  if (sky) D3DXVec3TransformNormal(&toSun, &toSun, &sky->GetWorldMatrix());
  if (D3DXVec3Length(&toSun) < 1e-6f) return D3DXVECTOR3(0, 0, 0);
  D3DXVec3Normalize(&toSun, &toSun);
  return toSun;
}

}  // namespace

void CQuorvaneApp::InitWater() {
  if (!m_pMainScene) return;
  try {
    m_pWater = std::make_shared<QuorvaneWater>();
    CWaterfallPond& pond = m_pWater->pond;
    std::string prefix = "Water";
    if (m_nQualityLevel == 0) pond.m_strRefractBranch = "Refract.WithoutShader";
    // Qualities 3 and 4 take the water of quality 2.
    const bool high = m_nQualityLevel >= 2;
    if (!high) prefix = "Water.Low";
    GeomObject* spare = m_pMainScene->GetGeomObject(high ? "Water02" : "Water01");
    m_pWaterObject = m_pMainScene->GetGeomObject(high ? "Water01" : "Water02");
    if (spare) m_pMainScene->RemoveObject(spare);
    if (!m_pWaterObject || m_pWaterObject->m_Parts.empty()) {
      g_Log.Print("FAILED to find water object\n");
      m_pWaterObject = nullptr;
      return;
    }

    const int size = int(*m_Tuning.GetValuePtr(prefix + ".WaveGeometry.Size"));
    const std::string spectrum = FormatString("Spectrum%02i%s.dat", rand() % 5 + 1, FormatString("%02i", size).c_str());
    g_Log.Print("Loading %s\n", spectrum.c_str());
    pond.m_bGenerateSpectrum = false;
    pond.SetSpectrumFileName(spectrum);

    m_pMainScene->RemoveObject(m_pWaterObject);
    if (m_pWaterObject->m_Parts.size() > 1)
      g_Log.Print("WARNING: %s contains more than one meshes\n", m_pWaterObject->GetName().c_str());
    Mesh* mesh = m_pWaterObject->m_Parts[0].get();
    Material* material = mesh->GetMaterial();
    const std::vector<IDirect3DBaseTexture9*>* textures =
        material ? &material->m_Effect.m_DiffuseMaps[0].m_Textures : nullptr;
    if (!textures || textures->empty() || !(*textures)[0])
      g_Log.Print("ERROR: Water mesh in object %s doesn't contain diffuse texture\n", m_pWaterObject->GetName().c_str());
    else
      m_pWater->diffuse = static_cast<IDirect3DTexture9*>((*textures)[0]);
    pond.m_pMesh = mesh;

    D3DXVECTOR3 low, highCorner;
    mesh->GetMinTransformed(&low, m_pWaterObject->GetWorldMatrix());
    mesh->GetMaxTransformed(&highCorner, m_pWaterObject->GetWorldMatrix());
    const D3DXVECTOR3 position = *m_pWaterObject->GetPosition();
    pond.SetTransform(fabsf(highCorner.x - low.x), &position);
    pond.m_fLocationX = position.x;
    pond.m_fLocationY = position.y;
    if (position.z != 0)
      pond.ApplyLocation();
    else
      pond.m_bLocationDirty = true;

    InitWaterMaps();
    pond.m_pScene = m_pMainScene;
    pond.SetEffectName(m_nQualityLevel > 0);
    pond.RegisterTuning(prefix, &m_Tuning);
  } catch (...) {
    g_Log.Print("EXCEPTION: Water initialization failed\n");
  }
}

void CQuorvaneApp::InitWaterMaps() {
  QuorvaneWater& w = *m_pWater;
  CWaterfallPond& pond = w.pond;
  pond.m_pDiffuse = w.diffuse;
  // Without a device (a set-up that draws nothing) there are no textures to make, and no reason to lower
  // the quality for their lack.
  if (!m_pd3dDevice) return;
  if (m_nQualityLevel > 0) {
    w.bump = LoadWaterTexture<IDirect3DTexture9>(m_pd3dDevice, "Bump.dds");
    w.environment = LoadWaterTexture<IDirect3DCubeTexture9>(m_pd3dDevice, "Environment.dds");
    w.specular = LoadWaterTexture<IDirect3DCubeTexture9>(m_pd3dDevice, "Specular.dds");
    w.foam = LoadWaterTexture<IDirect3DTexture9>(m_pd3dDevice, "Seafoam02.jpg");
    pond.m_pBump = w.bump;
    pond.m_pSpecular = w.specular;
    pond.m_pEnvironment = pond.m_pEnvironmentCubeMap = w.environment;
    pond.m_pFroth = pond.m_pSimpleFroth = w.foam;
    // Quality 2 and above tries level 2, then 1; failing both the quality goes down to 0 for good.
    HRESULT hr = E_FAIL;
    if (m_nQualityLevel >= 2) {
      hr = InitWaterTextures(2);
      if (FAILED(hr)) m_nQualityLevel = 1;
    }
    if (m_nQualityLevel == 1) hr = InitWaterTextures(1);
    if (FAILED(hr)) m_nQualityLevel = 0;
  }
  if (m_nQualityLevel > 0) {
    int blurSize = int(*m_Tuning.GetValuePtr("Water.Reflect.Smooth.TextureSize"));
    if (m_nQualityLevel == 1) blurSize /= 2;
    if (w.reflection.m_bInitialized) {
      if (!w.reflection.m_pTexture) w.reflection.CreateTexture();
      // The blur is read at the reflection's own texture coordinates: a side longer than the reflection's
      // adds no detail, only pixels for every pass to fill.
      const int blurWidth = std::min(blurSize, int(w.reflection.m_nWidth));
      const int blurHeight = std::min(blurSize, int(w.reflection.m_nHeight));
      w.blur.reset(new CRandomBlur(m_pd3dDevice, w.reflection.m_pTexture, blurHeight, blurWidth));
      w.blur->SetTotalBlur(int(*m_Tuning.GetValuePtr("Water.Reflect.Smooth.TotalBlur")));
      m_pd3dDevice->BeginScene();
      pond.m_pPlanarReflection = w.blur->Render();
      m_pd3dDevice->EndScene();
    }
    return;
  }
  if (SUCCEEDED(InitWaterTextureMixer()) && w.mixed) pond.m_pDiffuse = w.mixed->GetTexture();
}

HRESULT CQuorvaneApp::InitWaterTextures(int level) {
  QuorvaneWater& w = *m_pWater;
  auto value = [this](const char* key) { return int(*m_Tuning.GetValuePtr(std::string("Water.Textures.") + key)); };
  int bumpWidth = value("Bump.Width"), bumpHeight = value("Bump.Height");
  int reflectionWidth = value("Reflection.Width"), reflectionHeight = value("Reflection.Height");
  value("Specular.Width");
  value("Specular.Height");
  if (level == 1) {
    bumpWidth >>= 1, bumpHeight >>= 1, reflectionWidth >>= 1, reflectionHeight >>= 1;
  }
  w.pond.m_nMixedBumpWidth = unsigned(bumpWidth);
  w.pond.m_nMixedBumpHeight = unsigned(bumpHeight);
  // The reflection is read at the frame's own screen positions: a target larger than the frame adds no
  // detail, only the cost of drawing and blurring it (a 2048 x 2048 one with its blur costs a hundred
  // small frames under software rendering).
  const SIZE frame = BackBufferSize(m_pd3dDevice);
  if (frame.cx > 0 && reflectionWidth > frame.cx) reflectionWidth = frame.cx;
  if (frame.cy > 0 && reflectionHeight > frame.cy) reflectionHeight = frame.cy;
  HRESULT hr = w.reflection.Init(m_pd3dDevice, true, unsigned(reflectionWidth), unsigned(reflectionHeight));
  if (FAILED(hr)) {
    g_Log.Print("FAILED to create reflect texture: %s\n", DXGetErrorStringA(hr));
  } else {
    // A failed try turned the mixed bump off: a retry at a lower level tries it again.
    w.pond.m_bMixedBumpEnabled = true;
    hr = w.pond.InitMixedBumpEffect();
    if (FAILED(hr)) g_Log.Print("FAILED to init mixed bump texture: %s\n", DXGetErrorStringA(hr));
  }
  if (FAILED(hr)) {
    w.reflection.OnLostDevice();
    return hr;
  }
  return 0;
}

HRESULT CQuorvaneApp::InitWaterTextureMixer() {
  QuorvaneWater& w = *m_pWater;
  if (!w.diffuse) return E_FAIL;
  D3DSURFACE_DESC desc;
  HRESULT hr = w.diffuse->GetLevelDesc(0, &desc);
  if (FAILED(hr)) return hr;
  w.mixed = RefPtr<CManagedTexture>(new CManagedTexture(desc.Width, desc.Height, desc.Format));
  if (!w.mixed->GetTexture()) return w.mixed->m_hrCreate;
  w.mixer.reset(new TextureMixer(w.diffuse, w.diffuse, w.mixed->GetTexture(), 1, 1));
  TextureMixer* mixer = w.mixer.get();
  m_SceneTuningHandlers.AddChangeHandler(m_Tuning, "Water.TextureMixer.MixMode",
                                         [mixer](float v) { mixer->SetMixMode(int(v)); });
  m_SceneTuningHandlers.AddChangeHandler(m_Tuning, "Water.TextureMixer.MoveSpeed1.x", "Water.TextureMixer.MoveSpeed1.y",
                                         [mixer](float u, float v) { mixer->SetMoveSpeed1(u, v); });
  m_SceneTuningHandlers.AddChangeHandler(m_Tuning, "Water.TextureMixer.MoveSpeed2.x", "Water.TextureMixer.MoveSpeed2.y",
                                         [mixer](float u, float v) { mixer->SetMoveSpeed2(u, v); });
  return hr;
}

void CQuorvaneApp::UpdateWaterReflection() {
  QuorvaneWater& w = *m_pWater;
  Camera* camera = m_pMainScene->GetDefaultCamera();
  if (!camera || !w.reflection.m_bInitialized || FAILED(w.reflection.Begin())) return;
  DeviceStateCache* cache = DeviceStateCache::Instance();
  // The scene above the water, seen from the mirrored camera (whose picture is upside down, so that the
  // triangles keep their winding).
  const float level = m_pWaterObject->GetPosition()->z;
  camera->SetReflect(true);
  camera->Apply();
  RenderSkybox(m_pSkybox);
  cache->m_bWorldPlaneOnDevice = true;
  cache->SetClipPlane(D3DXPLANE(0, 0, 1, -level));
  cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  RenderSurfaceObjects();
  cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  camera->SetReflect(false);
  camera->Apply();
  w.reflection.End();
  if (w.blur) w.pond.m_pPlanarReflection = w.blur->Render();
}

void CQuorvaneApp::RenderWater() {
  if (!m_pWater || !m_pWaterObject) return;
  QuorvaneWater& w = *m_pWater;
  CWaterfallPond& pond = w.pond;
  if (m_nQualityLevel > 0) {
    if (pond.m_bPlanarReflectionRendered) UpdateWaterReflection();
  } else if (w.mixer && w.mixed) {
    w.mixer->Mix(m_pd3dDevice);
    pond.m_pDiffuse = w.mixed->GetTexture();
  }
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->PushStates();
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  pond.m_pCamera = m_pMainScene->GetDefaultCamera();
  pond.m_CustomLightDirection = VisibleSunDirection(m_pMainScene, m_pSkybox);
  pond.Render();
  cache->PopStates();
}

void CQuorvaneApp::SetWaterFog(const D3DXCOLOR& underwaterColor, float underwaterDensity, const D3DXCOLOR& refraction,
                               const D3DXCOLOR& deepRefraction) {
  if (!m_pWater) return;
  CWaterfallPond& pond = m_pWater->pond;
  if (m_pUnderwaterSection) {
    pond.m_WaterBackColor = D3DXVECTOR4(underwaterColor.r, underwaterColor.g, underwaterColor.b, 1);
    pond.m_fFogDensity = underwaterDensity;
  }
  pond.m_RefractionFogColor = D3DXVECTOR3(refraction.r, refraction.g, refraction.b);
  pond.m_RefractionFogColorDeep = D3DXVECTOR3(deepRefraction.r, deepRefraction.g, deepRefraction.b);
}

void CQuorvaneApp::ReleaseWater() { m_pWater.reset(); }
