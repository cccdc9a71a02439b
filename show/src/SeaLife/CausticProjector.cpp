// The caustic projector: set-up from the scene and the tuning, the projection's matrices and parameters,
// and the additive pass over the receiving mesh parts.
#include "SeaLife/CausticProjector.h"

#include <cmath>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MathUtils.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/TuningControl.h"

namespace {

const char kEffectName[] = "Caustic";
const char kSampleName[] = "Caustic_sample01";
const char kCameraName[] = "Camera_caustic01";

float SafeSize(float size) { return size > 0 ? size : 1.0f; }

// The fractional part, in 0..1, so that a long run keeps the scroll's precision.
float Fraction(double value) { return float(value - std::floor(value)); }

}  // namespace

bool CCausticProjector::CanReceive(DWORD fvf) {
  if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) return false;
  FvfLayout layout;
  GetFvfLayout(&layout, fvf);
  return layout.hasNormal && layout.normalOffset == 12 && layout.texCoordCount >= 1 && layout.texCoordOffset == 24;
}

D3DXMATRIX CCausticProjector::ProjectionMatrix(const D3DXMATRIX& view, float width, float height) {
  D3DXMATRIX scale, projection, transposed;
  D3DXMatrixScaling(&scale, 1 / SafeSize(width), 1 / SafeSize(height), 1);
  projection = view * scale;
  D3DXMatrixTranspose(&transposed, &projection);
  return transposed;
}

D3DXVECTOR4 CCausticProjector::GetProjectionParameters(double time) const {
  return D3DXVECTOR4(Fraction(double(m_fSpeedU) * time), Fraction(double(m_fSpeedV) * time), m_fStrength, 0);
}

D3DXVECTOR4 CCausticProjector::DepthFadeParameters(float start, float end) {
  const float range = end - start;
  return D3DXVECTOR4(start, end, range != 0 ? 1 / range : 0.0f, 0);
}

bool CCausticProjector::Init(Scene* scene, TuningControl& tuning, const std::vector<GeomObject*>& receivers) {
  m_bReady = false;
  m_Receivers.clear();
  if (!scene) return false;

  // The frames: the sample object's diffuse map, animated here; the sample itself is never drawn.
  GeomObject* sample = scene->GetGeomObject(kSampleName);
  if (sample) sample->SetVisible(false, true);
  if (sample && !sample->m_Parts.empty() && sample->m_Parts[0]->GetMaterial()) {
    m_pFrameMaterial = sample->m_Parts[0]->GetMaterial();
    m_pFrames = &m_pFrameMaterial->m_Effect.m_DiffuseMaps[0];
  }
  if (!m_pFrames || m_pFrames->m_Textures.empty()) {
    g_Log.Print("FAILED to find the caustic frames of %s: no caustics\n", kSampleName);
    return false;
  }
  m_pCamera = scene->GetCamera(kCameraName);
  if (!m_pCamera) {
    g_Log.Print("FAILED to find the caustic camera %s: no caustics\n", kCameraName);
    return false;
  }
  m_pCamera->UpdateView();
  m_pCamera->UpdateFrustumPlanes();

  EffectManager* effects = EffectManager::GetInstance(Storage::GetMainStorage());
  const Effect* effect = effects ? effects->GetEffect(kEffectName) : nullptr;
  if (!effect) {
    g_Log.Print("FAILED to find the effect %s: no caustics\n", kEffectName);
    return false;
  }
  m_Control.SetEffect(effect);
  m_Control.SetMatrix("CausticViewMatrix", ProjectionMatrix(m_pCamera->GetViewMatrix(), 1, 1));
  const D3DXVECTOR3 eye = *m_pCamera->GetPosition();
  m_Control.SetVector("CausticCameraPosition", D3DXVECTOR4(eye.x, eye.y, eye.z, 1));
  m_Control.SetVector("FogDensity", D3DXVECTOR4(0, 0, 0, 0));

  for (GeomObject* object : receivers) {
    if (!object) continue;
    for (unsigned i = 0; i < object->m_Parts.size(); ++i)
      if (CanReceive(object->m_Parts[i]->GetFVF())) m_Receivers.push_back({object, i});
  }

  // The handlers watch the projector: the tuning tree outlives it.
  std::weak_ptr<CCausticProjector> weak = shared_from_this();
  m_pFrameMaterial->SetMapFrameRate(20, MaterialMapID_Diffuse);
  tuning.AddChangeHandler("Caustic.FrameRate", [weak](float rate) {
    if (auto alive = weak.lock())
      if (alive->m_pFrameMaterial)
        alive->m_pFrameMaterial->SetMapFrameRate(rate > 0 ? unsigned(rate + 0.5f) : 0u, MaterialMapID_Diffuse);
  });
  tuning.AddChangeHandler("Caustic.Size.Width", "Caustic.Size.Height", [weak](float width, float height) {
    if (auto alive = weak.lock()) alive->SetSize(width, height);
  });
  tuning.AddChangeHandler("Caustic.Speed.U", "Caustic.Speed.V", [weak](float u, float v) {
    if (auto alive = weak.lock()) {
      alive->m_fSpeedU = u;
      alive->m_fSpeedV = v;
    }
  });
  tuning.AddChangeHandler("Caustic.Projection.Strength", [weak](float strength) {
    if (auto alive = weak.lock()) alive->m_fStrength = strength;
  });
  tuning.AddChangeHandler("Caustic.DepthFade.Start", "Caustic.DepthFade.End", [weak](float start, float end) {
    if (auto alive = weak.lock()) alive->m_Control.SetVector("DepthFadeParams", DepthFadeParameters(start, end));
  });

  // The technique is chosen now, outside any scene: validating a device in the middle of a scene (the
  // first frame) lost that scene's caustic draws under Wine.
  m_bReady = !m_Receivers.empty() && m_Control.GetPassCount() > 0;
  g_Log.Print("Caustics: %d mesh parts under water\n", int(m_Receivers.size()));
  return m_bReady;
}

void CCausticProjector::SetSize(float width, float height) {
  if (m_pCamera) m_Control.SetMatrix("CausticViewMatrix", ProjectionMatrix(m_pCamera->GetViewMatrix(), width, height));
}

void CCausticProjector::SetFogDensity(float density) {
  m_Control.SetVector("FogDensity", D3DXVECTOR4(density, density, density, density));
}

void CCausticProjector::Render(IDirect3DDevice9* device) {
  if (!m_bReady || !device || !m_pFrames) return;
  const int passes = m_Control.GetPassCount();
  if (passes <= 0) return;
  DeviceStateCache* cache = DeviceStateCache::Instance();
  m_Control.SetVector("ProjectionParameters", GetProjectionParameters(m_Clock.GetTime()));
  m_Control.SetTexture("Diffuse", m_pFrames->GetTexture());
  for (const Receiver& receiver : m_Receivers) {
    GeomObject* object = receiver.object;
    if (!object->IsVisible()) continue;
    Mesh* mesh = object->m_Parts[receiver.part].get();
    // The world transform first: the effect's transform variables are read from it.
    object->SetWorldTransformOnly();
    if (!mesh->IsInFrustum(true)) continue;
    Material* material = mesh->GetMaterial();
    // A part without an alpha map takes the opaque frame itself: an empty sampler's alpha is not the same
    // on every driver.
    IDirect3DBaseTexture9* alpha = m_pFrames->GetTexture();
    if (material && material->m_Effect.m_MapBindings.size() > size_t(MaterialMapID_Alpha) &&
        material->m_Effect.m_MapBindings[MaterialMapID_Alpha].m_bPresent)
      alpha = material->m_Effect.m_AlphaMap.GetTexture();
    m_Control.SetTexture("Alpha", alpha);
    // The part draws once per pass with the pass's shaders and states, not through its material.
    mesh->m_bSetFVF = false;
    mesh->m_bUseMaterial = false;
    for (int pass = 0; pass < passes; ++pass) {
      cache->PushStates();
      m_Control.Apply(pass);
      object->RenderMesh(device, receiver.part);
      cache->PopStates();
    }
    mesh->m_bSetFVF = true;
    mesh->m_bUseMaterial = true;
  }
}

void CCausticProjector::Release() {
  m_bReady = false;
  m_Receivers.clear();
  m_pCamera = nullptr;
  m_pFrames = nullptr;
  m_pFrameMaterial = nullptr;
}
