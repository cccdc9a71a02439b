// CQuorvaneApp's grass: the generated grass by the graphics quality, its tuning, and its far-to-near draw.
#include "Director/QuorvaneApp.h"
#include "Engine/Scene.h"
#include "Vegetation/GrassSetup.h"

void CQuorvaneApp::InitGrass() {
  if (!m_pMainScene) return;
  m_pGrass = std::make_shared<CGrassSetup>(m_pMainScene, &m_Tuning, m_d3dCaps);
  m_pGrass->Init(m_nQualityLevel);
}

void CQuorvaneApp::RenderGrass() {
  if (m_pGrass && m_pMainScene) m_pGrass->Render(m_pMainScene->GetDefaultCamera());
}

void CQuorvaneApp::OnGrassTuningChanged(const std::string& name) {
  if (m_pGrass) m_pGrass->OnTuningChanged(name);
}

void CQuorvaneApp::ReleaseGrass() { m_pGrass.reset(); }
