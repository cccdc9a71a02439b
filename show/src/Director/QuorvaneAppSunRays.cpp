// CQuorvaneApp's sun rays and caustics: the rays' billboards switched, faded and drawn under water, and the
// caustic frames' sample object kept out of sight (the fish bodies borrow its frames).
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Scene.h"
#include "SeaLife/SunRays.h"

void CQuorvaneApp::InitSunRays() {
  m_pSunRays = std::make_shared<SunRayController>();
  m_pSunRays->InitFromScene(m_pMainScene, m_Tuning);
}

void CQuorvaneApp::InitCaustic() {
  if (!m_pMainScene) return;
  if (GeomObject* sample = m_pMainScene->GetGeomObject("Caustic_sample01")) sample->SetVisible(false, true);
}

void CQuorvaneApp::UpdateCausticProjection() {}

void CQuorvaneApp::UpdateSunRaysProjection() {
  if (!m_pSunRays || !m_pMainScene) return;
  m_pSunRays->Update(m_pMainScene->GetDefaultCamera());
  m_pSunRays->Render();
}

void CQuorvaneApp::SetCausticFogDensity(float) {}
