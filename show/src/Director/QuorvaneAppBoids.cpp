// CQuorvaneApp's birds: the flock's set-up from "Bird01", its step and its blended draw; in a capture run
// also where each frame shows them (and the log line the fish use for the same), for the run's checks.
#include "Director/QuorvaneApp.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "SeaLife/BoidFlock.h"
#include "SeaLife/BoidsSetup.h"
#include "SeaLife/FramePlaces.h"

void CQuorvaneApp::InitBoids() {
  m_pBoids = std::make_shared<CBoidsSetup>();
  m_pBoids->InitBoids(m_pMainScene, m_Tuning, m_nQualityLevel);
  m_bBoidsEnabled = m_pBoids->GetFlock() && m_pBoids->GetFlock()->GetCount() > 0;
}

void CQuorvaneApp::UpdateBoids() {
  if (m_pBoids) m_pBoids->UpdateBoids();
}

void CQuorvaneApp::RenderBoids() {
  if (!m_pBoids || !m_bBoidsEnabled) return;
  m_pBoids->RenderBoids();
  if (m_bTestingMode) LogBirdsOnScreen();
}

void CQuorvaneApp::LogBirdsOnScreen() {
  LogPlacesOnScreen("birds", m_pBoids->GetBirdPositions());
}

void CQuorvaneApp::LogPlacesOnScreen(const char* what, const std::vector<D3DXVECTOR3>& points) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  const D3DXMATRIX viewProjection = *cache->GetTransformSlot(D3DTS_VIEW) * *cache->GetTransformSlot(D3DTS_PROJECTION);
  g_Log.Print("%s\n", FramePlacesLine(what, points, viewProjection, float(m_d3dsdBackBuffer.Width),
                                      float(m_d3dsdBackBuffer.Height)).c_str());
}
