// CQuorvaneApp's corals: the swaying coral's set-up and its per-frame phase.
#include "Director/QuorvaneApp.h"
#include "Vegetation/CoralSway.h"

void CQuorvaneApp::InitCorals() {
  m_pCoralSway = std::make_shared<CCoralSway>();
  if (m_pMainScene) m_pCoralSway->Attach(*m_pMainScene, m_nQualityLevel);
  UpdateCorals();
}

void CQuorvaneApp::UpdateCorals() {
  if (m_pCoralSway) m_pCoralSway->Update(m_Tuning, m_Clock.GetTime());
}

void CQuorvaneApp::ReleaseCorals() { m_pCoralSway.reset(); }
