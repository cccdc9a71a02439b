// CWaterfallPond: construction, the director's set-up calls, the wave geometry's placement and builds,
// and the mixed-bump effect.
#include "Water/WaterfallPond.h"

#include <cmath>

#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "Water/FFTWater.h"

namespace {

// The height field clock's slowest speed: 0 would stop the waves' clock for good.
const float kSlowestSpeed = 1.1920929e-7f;

}  // namespace

// The D3DX matrix constructor leaves its elements unset, so the matrices start as identity here,
// and the texture matrix starts as all zeros.
CWaterfallPond::CWaterfallPond()
    : m_Timer(1.0f, 0.0f), m_pCache(DeviceStateCache::Instance()), m_strWaterEffectName("WaterfallWater") {
  D3DXMatrixIdentity(&m_World);
  D3DXMatrixIdentity(&m_ViewProjection);
  D3DXMatrixIdentity(&m_WorldViewProjection);
  m_TextureViewProjection = D3DXMATRIX(D3DMATRIX{});
}

CWaterfallPond::~CWaterfallPond() = default;

// D3DX multiplies row vectors, so the scaling acts first and the position is not scaled. With
// width 2 and position (10, 20, 5), the point (1, 3, 7) goes to (12, 26, 5): the zero z scale
// drops its own z. A geometry already built keeps its copy of the matrix until CreateFFTWater runs
// again.
void CWaterfallPond::SetTransform(float width, const D3DXVECTOR3* position) {
  D3DXMATRIX scaling, translation;
  D3DXMatrixScaling(&scaling, width, width, 0);
  D3DXMatrixTranslation(&translation, position->x, position->y, position->z);
  m_World = scaling * translation;
}

void CWaterfallPond::SetEffectName(bool pixelShaders) {
  m_bRefractionEnabled = false;
  m_bPlanarReflectionRendered = true;
  m_bWavesAnimated = true;
  m_bPixelShadersEnabled = pixelShaders;
  m_strWaterEffectName = "WaterfallWater";
}

void CWaterfallPond::ApplyLocation() {
  if (!m_pWater) return;
  // The zeros overwrite the pond's own settings, so animating again needs new values. Zero
  // chopping also cuts the height field's update to one transform.
  if (!m_bWavesAnimated) {
    m_fHeight = 0;
    m_fChopping = 0;
  }
  m_pWater->m_fHeightScale = m_fHeight;
  m_pWater->m_fStabRadiusMin = m_fStabRadiusMin;
  m_pWater->m_fStabRadiusMax = m_fStabRadiusMax;
  if (!m_pWater->m_pHeightField) return;
  m_pWater->m_pHeightField->m_fChoppiness = m_fChopping;
  // Only the magnitude is tested: -0.5 passes unchanged, while 0 or a tiny negative speed becomes
  // the small positive one.
  m_pWater->m_pHeightField->m_Timer.SetSpeed(fabsf(m_fSpeed) < kSlowestSpeed ? kSlowestSpeed : m_fSpeed);
}

void CWaterfallPond::CreateFFTWater() {
  m_pCache = DeviceStateCache::Instance();
  m_pWater = std::make_shared<CFFTWater>(m_pCache, int(m_nGridSize));
  m_pWater->m_World = m_World;
  if (m_pMesh) m_pWater->CreateFromMesh(m_pMesh);
  m_pWater->CreateHeightField(m_fAmplitude, m_fFrequency, m_Wind, m_strSpectrumFileName, m_bGenerateSpectrum);
  // This needs the height field to exist, and must precede the update so that the first vertices
  // already use the tuned height, radii and choppiness.
  ApplyLocation();
  m_pWater->Update();
  ++m_nGeometryBuilds;
}

HRESULT CWaterfallPond::InitMixedBumpEffect() {
  if (!m_bMixedBumpEnabled) return 0;
  const HRESULT hr = m_MixedBumpTarget.Init(m_pCache->m_pDevice, true, m_nMixedBumpWidth, m_nMixedBumpHeight);
  if (FAILED(hr)) {
    // With the flag off BindMixedBumpVariables does nothing, and a later call here returns 0
    // instead of the failure.
    m_bMixedBumpEnabled = false;
    return hr;
  }
  const Effect* effect = EffectManager::GetInstance(Storage::GetMainStorage())->GetEffect("WaterMixedBump");
  // Without the effect file the mixed-bump pass only clears its target, as with no valid technique.
  m_MixedBumpEffect = effect ? *effect : Effect();
  if (effect)
    m_MixedBumpTechnique = m_MixedBumpEffect.FindValidTechnique();
  else
    g_Log.Print("FAILED to find effect %s\n", "WaterMixedBump");
  // The technique must be in place first, because the binding looks in its variable table for
  // "Bump" at once.
  BindMixedBumpVariables();
  return hr;
}
