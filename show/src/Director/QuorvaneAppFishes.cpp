// CQuorvaneApp's fish, shark and turtle: their set-up from the scene, their update and draw each frame,
// the camera they plan and draw with; and the release of all the sea life before the scene goes.
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Particles/Plankton.h"
#include "SeaLife/BendMeshAnimation.h"
#include "SeaLife/BoidsSetup.h"
#include "SeaLife/FishSetup.h"
#include "SeaLife/SunRays.h"

void CQuorvaneApp::InitFishes() {
  m_pFishSetup = std::make_shared<CFishSetup>();
  m_pFishSetup->InitFishes(m_pMainScene, m_Tuning, m_nQualityLevel);
}

void CQuorvaneApp::UpdateFishes() {
  if (!m_pFishSetup) return;
  m_pFishSetup->UpdateSwimmers();
  m_pFishSetup->UpdateFishes();
}

void CQuorvaneApp::RenderFishes() {
  if (m_pFishSetup && m_pMainScene) m_pFishSetup->Render(m_pd3dDevice, m_pMainScene->GetDefaultCamera());
}

void CQuorvaneApp::SetFishesCamera(Camera* camera) {
  if (m_pFishSetup) m_pFishSetup->SetCamera(camera);
}

void CQuorvaneApp::OnFishesTuningChanged(const std::string&) {
  if (m_pFishSetup) m_pFishSetup->ApplyFishSpeedParameters();
}

void CQuorvaneApp::ReleaseFishes() {
  // The whole sea life goes here, while the scene and the device it points into still exist.
  if (m_pFishSetup) m_pFishSetup->Release();
  m_pFishSetup.reset();
  m_pBoids.reset();
  if (m_pPlankton) m_pPlankton->Release();
  m_pPlankton.reset();
  m_pSunRays.reset();
  BendMeshAnimation::ReleaseShaders();
}
