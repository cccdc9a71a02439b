// CQuorvaneApp's sun rays and caustics: the rays' billboards switched, faded and drawn under water, and
// the caustic light projected onto what lies under water.
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Scene.h"
#include "SeaLife/CausticProjector.h"
#include "SeaLife/SunRays.h"

void CQuorvaneApp::InitSunRays() {
  m_pSunRays = std::make_shared<SunRayController>();
  m_pSunRays->InitFromScene(m_pMainScene, m_Tuning);
}

void CQuorvaneApp::InitCaustic() {
  if (!m_pMainScene) return;
  // The receivers are the under-water list the spine has built by now (the sea floor, corals, rocks).
  m_pCaustics = std::make_shared<CCausticProjector>();
  m_pCaustics->Init(m_pMainScene, m_Tuning, m_UnderwaterObjects);
}

void CQuorvaneApp::UpdateCausticProjection() {
  if (m_pCaustics) m_pCaustics->Render(m_pd3dDevice);
}

void CQuorvaneApp::UpdateSunRaysProjection() {
  if (!m_pSunRays || !m_pMainScene) return;
  m_pSunRays->Update(m_pMainScene->GetDefaultCamera());
  m_pSunRays->Render();
}

void CQuorvaneApp::SetCausticFogDensity(float density) {
  if (m_pCaustics) m_pCaustics->SetFogDensity(density);
}
