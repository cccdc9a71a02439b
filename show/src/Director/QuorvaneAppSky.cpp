// CQuorvaneApp's sky: the sky box, drawn first with the far plane out of the way, and its slow turn.
#include <cstdlib>

#include "Director/DirectorRules.h"
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/RotationModifier.h"

namespace {

const char kSkyboxName[] = "Skybox01";

}  // namespace

void CQuorvaneApp::InitSkybox() {
  // A missing scene or object leaves m_pSkybox null, and both the turn's set-up and the draw then
  // return early.
  m_pSkybox = m_pMainScene ? m_pMainScene->GetGeomObject(kSkyboxName) : nullptr;
  if (!m_pSkybox) {
    g_Log.Print("FAILED to find sky box object %s\n", kSkyboxName);
    return;
  }
  // It surrounds the camera: never culled, never fogged, never in the object lists.
  for (RefPtr<Mesh>& mesh : m_pSkybox->m_Parts)
    if (mesh) mesh->m_bCullTest = false;
  m_pSkybox->m_bOctreeCullable = false;
}

void CQuorvaneApp::InitSkyAnimation() {
  if (!m_pSkybox) return;
  m_pSkyRotation = std::make_shared<CRotationModifier>();
  m_pSkyRotation->m_nAxis = 2;
  m_pSkyRotation->m_nMode = CRotationModifier::kObjectSpace;
  // The tuning handler captures this raw pointer, which does not extend the object's life;
  // m_pSkyRotation holds it.
  CRotationModifier* rotation = m_pSkyRotation.get();
  // The tuning value is in degrees and is turned into radians: 90 becomes about 1.5708.
  m_Tuning.AddChangeHandler("Skybox.RotationSpeed",
                            [rotation](float degrees) { rotation->SetSpeed(degrees * 0.017453292f); });
  // With rand() running from 0 to 32767, the start angle spans one full turn; 16384 gives about
  // 3.1417 radians.
  rotation->SetAngle(float(rand()) / 32767.0f * 6.2831855f);
  m_pSkybox->AddModifier(rotation);
}

void CQuorvaneApp::RenderSkybox(GeomObject* skybox) {
  if (!skybox) return;
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->PushStates();
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // Taken by value, because the next call replaces the projection and the old one is needed after
  // the draw.
  const D3DXMATRIX projection = *cache->GetTransformSlot(D3DTS_PROJECTION);
  cache->SetTransform(D3DTS_PROJECTION, DirectorRules::SkyboxProjection(projection));
  // In Direct3D 9 this stops depth writes too, so whatever is drawn later covers the sky at any
  // distance.
  cache->SetRenderState(D3DRS_ZENABLE, FALSE);
  for (unsigned i = 0; i < skybox->GetPartCount(); ++i) skybox->GetPart(i)->Render();
  cache->SetTransform(D3DTS_PROJECTION, projection);
  cache->PopStates();
}
