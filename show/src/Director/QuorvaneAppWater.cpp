// CQuorvaneApp's water: the set-up of the pond by the graphics quality, its textures and reflection, and
// its draw each frame. Until the pond is built here, the set-up only picks the water object (the clip plane
// follows it) and takes it and the spare out of the scene: its lattice is the pond's, not a sheet to draw.
#include "Director/QuorvaneApp.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"

void CQuorvaneApp::InitWater() {
  if (!m_pMainScene) return;
  // Qualities 3 and 4 take the water of quality 2.
  const bool high = m_nQualityLevel >= 2;
  GeomObject* spare = m_pMainScene->GetGeomObject(high ? "Water02" : "Water01");
  m_pWaterObject = m_pMainScene->GetGeomObject(high ? "Water01" : "Water02");
  if (spare) m_pMainScene->RemoveObject(spare);
  if (!m_pWaterObject) {
    g_Log.Print("FAILED to find water object\n");
    return;
  }
  m_pMainScene->RemoveObject(m_pWaterObject);
}

void CQuorvaneApp::RenderWater() {}

void CQuorvaneApp::SetWaterFog(const D3DXCOLOR&, float, const D3DXCOLOR&, const D3DXCOLOR&) {}

void CQuorvaneApp::ReleaseWater() {}
