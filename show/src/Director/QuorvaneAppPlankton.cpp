// CQuorvaneApp's plankton: the emitter round the camera, pre-warmed at set-up, and its particles' step and
// draw each frame ("Plankton.Enable" 0 leaves it out).
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/Scene.h"
#include "Particles/Plankton.h"

void CQuorvaneApp::InitPlankton() {
  if (!m_pMainScene || *m_Tuning.GetValuePtrWithDefault("Plankton.Enable", 1) == 0) return;
  m_pPlankton = std::make_shared<CPlankton>();
  m_pPlankton->Init(m_pMainScene, m_Tuning, m_pd3dDevice, m_pMainScene->GetDefaultCamera());
}

void CQuorvaneApp::RenderPlankton(Camera* camera) {
  if (!m_pPlankton) return;
  m_pPlankton->SetCamera(camera);
  m_pPlankton->Update();
  m_pPlankton->Render();  // the dead particles leave the emitter here
}
