// CQuorvaneApp's birds: the flock's set-up from "Bird01", its step and its blended draw.
#include "Director/QuorvaneApp.h"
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
  if (m_pBoids && m_bBoidsEnabled) m_pBoids->RenderBoids();
}
