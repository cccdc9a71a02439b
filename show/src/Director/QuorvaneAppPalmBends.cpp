// CQuorvaneApp's palm bends: the bend of each palm trunk in the wind.
#include "Director/QuorvaneApp.h"
#include "Vegetation/PalmBends.h"

void CQuorvaneApp::InitPalmBends() {
  if (!m_pMainScene) return;
  m_pPalmBends = std::make_shared<CPalmBends>();
  m_pPalmBends->Attach(*m_pMainScene, m_Tuning);
}

void CQuorvaneApp::ReleasePalmBends() { m_pPalmBends.reset(); }
