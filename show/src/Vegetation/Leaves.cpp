// A palm leaf object: its wind, its wave variables, its draw, and its distance for the far-to-near order.
#include "Vegetation/Leaves.h"

#include <cfloat>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Material.h"
#include "Engine/Noise.h"
#include "Engine/Scene.h"

// UpdateSortKey supplies the distance key, while Render turns the clock into a wind strength,
// scales the tuned distortion vectors by it and passes them to the materials before drawing the
// mesh parts. The manager fills in the scene, the object and the initialised flag after
// construction; until then nothing is drawn.
Leaves::Leaves(LeavesManager* manager)
    : m_pManager(manager),
      m_pStateCache(DeviceStateCache::Instance()),
      m_pDevice(DeviceStateCache::Instance()->m_pDevice),
      m_Clock(1.0f, 0.0f) {
  m_nRenderOrder = 200000;
  // Stays until a camera and an object are known, and sorts behind every measured key, since those
  // are zero or negative.
  m_fSortKey = FLT_MAX;
}

void Leaves::UpdateSortKey() {
  Camera* camera = m_pScene ? m_pScene->GetDefaultCamera() : nullptr;
  if (!camera || !m_pObject) return;
  const D3DXVECTOR3 offset = *m_pObject->GetPosition() - *camera->GetPosition();
  m_fSortKey = -D3DXVec3Length(&offset);
}

float Leaves::WindScale(float t) const {
  const float c = m_fWindChangeFrequency * t;
  // With a minimum of 0.5, a maximum of 1.5 and a noise value of 0.25 the strength is 0.75. A
  // change frequency of 0 samples one fixed point, so the wind stays constant.
  return m_fWindMinScale + Noise3D(c, c, c) * (m_fWindMaxScale - m_fWindMinScale);
}

void Leaves::Render() {
  if (!m_pObject || !m_pObject->SetWorldTransformOnly() || !m_bInitialised) return;
  if (m_bPendingEnable) {
    m_bEnabled = true;
    m_bPendingEnable = false;
  }
  if (!m_bEnabled) return;
  const float scale = WindScale(float(m_Clock.GetTime()));
  m_CurrentDistortX = m_WaveDistortX * scale;
  m_CurrentDistortY = m_WaveDistortY * scale;
  m_CurrentDistortZ = m_WaveDistortZ * scale;
  SetWaveVariables();
  if (!m_pDevice) m_pDevice = m_pStateCache->m_pDevice;
  for (unsigned part = 0; part < m_pObject->m_Parts.size(); ++part) {
    Mesh* mesh = m_pObject->m_Parts[part].get();
    // Without a vertex shader the material is used whatever the flag says.
    mesh->m_bUseMaterial = m_bUseMaterialEffect || !m_pVertexShader;
    m_pObject->RenderMesh(m_pDevice, part);
    mesh->m_bUseMaterial = true;
  }
}

void Leaves::SetWaveVariables() {
  for (const RefPtr<Mesh>& part : m_pObject->m_Parts) {
    Material* material = part->GetMaterial();
    if (!material) continue;
    // A newly chosen effect takes hold in Update, so this must come before the technique is
    // fetched.
    if (material->IsDirty()) material->Update();
    Technique* technique = material->GetTechnique();
    if (!technique || !technique->HasVariable("waveDistortx")) continue;
    technique->SetVariable("waveDistortx", m_CurrentDistortX);
    technique->SetVariable("waveDistorty", m_CurrentDistortY);
    technique->SetVariable("waveDistortz", m_CurrentDistortZ);
    technique->SetVariable("waveDirx", m_WaveDirX * m_fWaveFrequency);
    technique->SetVariable("waveDiry", m_WaveDirY * m_fWaveFrequency);
    technique->SetVariable("waveSpeed", m_WaveSpeed);
  }
}
