// CWaterfallPond::Render: the frame's water. The screen-space bump map first (with the field of view
// scaled by the FOV factor), then every pass of the water technique over the wave grid that the next one
// does not draw over completely.
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Water/FFTWater.h"
#include "Water/WaterfallPond.h"

void CWaterfallPond::Render() {
  if (!m_pMesh || !m_pCamera) return;
  if (m_bRebuildEffect || (m_WaterTechnique.GetName().empty() && !m_bEffectTried)) {
    CreateWaterEffect();
    m_bEffectTried = true;  // an effect without techniques is tried again only when the Fresnel number changes
  }
  if (!m_pWater) {
    CreateFFTWater();
  } else {
    if (m_bLocationDirty) {
      ApplyLocation();
      m_bLocationDirty = false;
    }
    if (m_bGeometryDirty) {
      CreateFFTWater();
      m_bGeometryDirty = false;
    }
  }
  IDirect3DDevice9* device = m_pCache->m_pDevice;
  if (!device) return;

  m_ViewProjection = m_pCamera->GetViewMatrix() * m_pCamera->GetProjectionMatrix();
  m_WorldViewProjection = m_World * m_ViewProjection;
  device->SetTransform(D3DTS_WORLD, &m_World);
  m_pCamera->Apply();
  if (m_bWavesAnimated) m_pWater->Update();
  m_pCamera->Apply();

  const D3DXMATRIX projection = *m_pCache->GetTransformSlot(D3DTS_PROJECTION);
  D3DXMATRIX scaled = projection;
  scaled._11 *= m_FovFactor.x;
  scaled._22 *= m_FovFactor.y;
  m_pCache->SetTransform(D3DTS_PROJECTION, scaled);
  RenderMixedBump();
  m_pCache->SetTransform(D3DTS_PROJECTION, projection);

  const bool bump14 = m_WaterTechnique.GetName() == "Bump14";
  m_ViewProjection = m_pCamera->GetViewMatrix() * projection;
  m_WorldViewProjection = m_World * m_ViewProjection;
  m_pCamera->Apply();

  UpdateWaterVariables();
  if (m_WaterTechnique.m_Variables.count("TextureViewProjectionMatrix"))
    m_WaterTechnique.GetVariable("TextureViewProjectionMatrix").m_pVariable->SetMatrix(m_TextureViewProjection);
  if (m_WaterTechnique.m_Variables.count("CustomLightDirection"))
    m_WaterTechnique.GetVariable("CustomLightDirection")
        .m_pVariable->SetFloat4(D3DXVECTOR4(m_CustomLightDirection.x, m_CustomLightDirection.y, m_CustomLightDirection.z, 1));
  if (m_WaterTechnique.m_Variables.count("DepthFactorShadow"))
    m_WaterTechnique.GetVariable("DepthFactorShadow")
        .m_pVariable->SetFloat4(D3DXVECTOR4(m_DepthFactorShadow.x, m_DepthFactorShadow.y, m_DepthFactorShadow.z, 0));

  // A pass that the next one draws over completely is not drawn: nothing of it would be seen (with the
  // pixel shaders the environment pass covers the base pass). Every pass draws the same wave grid.
  const DWORD depthTest = m_pCache->GetRenderState(D3DRS_ZFUNC);
  const bool passesMayHide = (depthTest == D3DCMP_LESSEQUAL || depthTest == D3DCMP_LESS) &&
                             m_pCache->GetRenderState(D3DRS_STENCILENABLE) == FALSE;
  const size_t passes = m_WaterTechnique.m_Passes.size();
  for (size_t p = 0; p < passes; ++p) {
    if (passesMayHide && p < m_PassHiddenByNext.size() && m_PassHiddenByNext[p]) continue;
    m_pCache->PushStates();
    device->SetFVF(m_pWater->m_nFVF);
    for (DWORD stage = 0; stage < 4; ++stage) {
      m_pCache->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
      m_pCache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
      m_pCache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      device->SetTexture(stage, nullptr);
    }
    device->SetVertexShader(nullptr);
    if (m_WaterTechnique.m_Callback) m_WaterTechnique.m_Callback(m_WaterTechnique);
    m_WaterTechnique.m_Passes[p].Apply();
    m_pWater->Draw(bump14 && p + 1 == passes);
    m_pCache->PopStates();
  }
}

void CWaterfallPond::RenderMixedBump() {
  if (!m_bMixedBumpEnabled || !m_MixedBumpTarget.m_bInitialized) return;
  if (FAILED(m_MixedBumpTarget.Begin())) return;
  for (const EffectPass& pass : m_MixedBumpTechnique.m_Passes) {
    m_pCache->PushStates();
    m_WorldViewProjection = m_World * *m_pCache->GetTransformSlot(D3DTS_VIEW) * *m_pCache->GetTransformSlot(D3DTS_PROJECTION);
    if (m_bMixedBumpEnabled)
      for (VariableBinding& binding : m_MixedBumpBindings) binding.Update();
    if (m_MixedBumpTechnique.m_Callback) m_MixedBumpTechnique.m_Callback(m_MixedBumpTechnique);
    pass.Apply();
    m_pWater->Draw(false);
    m_pCache->PopStates();
  }
  m_MixedBumpTarget.End();
}
