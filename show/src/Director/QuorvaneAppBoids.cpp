// CQuorvaneApp's birds: the flock's set-up from "Bird01", its step and its blended draw; in a capture run
// also where each frame shows them, for the run's checks.
#include <cstdio>
#include <string>

#include "Director/QuorvaneApp.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "SeaLife/BoidFlock.h"
#include "SeaLife/BoidsSetup.h"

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
  DeviceStateCache* cache = DeviceStateCache::Instance();
  const D3DXMATRIX viewProjection = *cache->GetTransformSlot(D3DTS_VIEW) * *cache->GetTransformSlot(D3DTS_PROJECTION);
  const std::vector<D3DXVECTOR2> positions = m_pBoids->ScreenPositions(
      viewProjection, float(m_d3dsdBackBuffer.Width), float(m_d3dsdBackBuffer.Height));
  std::string line = "Testing: birds on screen: " + std::to_string(positions.size()) + " of " +
                     std::to_string(m_pBoids->GetBirds().size()) + (positions.empty() ? "" : " at");
  for (const D3DXVECTOR2& p : positions) {
    char place[32];
    snprintf(place, sizeof place, " %d,%d", int(p.x), int(p.y));
    line += place;
  }
  g_Log.Print("%s\n", line.c_str());
}
