// Applying an effect pass to the device: states through the device state cache, textures, the stage
// switched off after the last one used, transforms, and the shader variants with their constants.
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectPass.h"

namespace {

// Writes one constant entry's registers from its variable's slot for the constant's type.
template <class SetConstants>
void WriteConstant(const ShaderConstantEntry& c, SetConstants set) {
  const EffectVariable& v = *c.m_pVariable;
  UINT reg = UINT(c.m_nRegister);
  switch (c.m_nType) {
    case kConstantFloat4:
      set(reg, &v.m_vValue.x, 1);
      break;
    case kConstantMatrix:
      set(reg, &v.m_mValue._11, 4);
      break;
    case kConstantMatrixArray:
      // Counts are in registers of four floats, so three matrices take 12. An empty array writes
      // nothing and leaves the registers as they were.
      if (v.m_pMatrices && v.m_nMatrixCount) set(reg, &v.m_pMatrices[0]._11, 4 * v.m_nMatrixCount);
      break;
    case kConstantMatrixArray4x3:
    // Both array kinds are sent as plain rows, so the row count is the register count as it
    // stands.
    case kConstantFloat4Array:
      if (v.m_pRows && v.m_nRowCount) set(reg, &v.m_pRows[0].x, v.m_nRowCount);
      break;
    default:
      break;
  }
}

// The first fitting variant wins. One without a match variable fits regardless of values, so it
// must stand last to serve as a fallback; null means that none fits.
template <class Variant>
const Variant* SelectVariant(const std::vector<Variant>& variants) {
  for (const Variant& v : variants)
    if (!v.m_pMatchVariable || uint32_t(v.m_pMatchVariable->m_nValue) == v.m_nMatchValue) return &v;
  return nullptr;
}

}  // namespace

// Entries are read through their variables at this moment, so values changed since the pass was
// built take effect. Without a device nothing happens.
void EffectPass::Apply() const {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  IDirect3DDevice9* device = cache->m_pDevice;
  if (!device) return;

  for (const RenderStateEntry& e : m_RenderStates) cache->SetRenderState(e.m_State, DWORD(e.m_pVariable->m_nValue));
  // The highest stage used by the stage states, samplers and textures together; at -1, with none
  // used, stage 0 is the one switched off.
  int highest = -1;
  for (const TextureStageStateEntry& e : m_TextureStageStates) {
    // Stages beyond the device's eight are outside the format; they are not sent.
    if (e.m_nStage < 0 || e.m_nStage >= DeviceStateCache::kStages) continue;
    cache->SetTextureStageState(DWORD(e.m_nStage), e.m_State, DWORD(e.m_pVariable->m_nValue));
    if (e.m_nStage > highest) highest = e.m_nStage;
  }
  for (const SamplerStateEntry& e : m_SamplerStates) {
    if (e.m_nSampler < 0 || e.m_nSampler >= DeviceStateCache::kSamplers) continue;
    cache->SetSamplerState(DWORD(e.m_nSampler), e.m_State, DWORD(e.m_pVariable->m_nValue));
    if (e.m_nSampler > highest) highest = e.m_nSampler;
  }
  for (const TextureEntry& e : m_Textures) {
    if (e.m_nStage < 0 || e.m_nStage >= DeviceStateCache::kStages) continue;
    device->SetTexture(DWORD(e.m_nStage), e.m_pVariable->m_pTexture);
    if (e.m_nStage > highest) highest = e.m_nStage;
  }
  // Fixed-function blending ends at the first disabled stage, so disabling one keeps leftovers of
  // earlier passes out: with highest 1 it is stage 2. From 7 on there is no stage left to disable.
  if (highest < 7) {
    DWORD next = DWORD(highest + 1);
    cache->SetTextureStageState(next, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(next, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTexture(next, nullptr);
  }
  for (const TransformEntry& e : m_Transforms) cache->SetTransform(e.m_Transform, e.m_pVariable->m_mValue);

  if (const PixelShaderVariant* ps = SelectVariant(m_PixelShaders)) {
    for (const ShaderConstantEntry& c : m_PixelShaderConstants)
      WriteConstant(c, [device](UINT reg, const float* data, UINT count) {
        device->SetPixelShaderConstantF(reg, data, count);
      });
    device->SetPixelShader(ps->m_Shader.Get());
  } else {
    // A shader left from an earlier pass would otherwise run in place of the stage states set
    // above.
    device->SetPixelShader(nullptr);
  }

  const VertexShaderVariant* vs = SelectVariant(m_VertexShaders);
  if (!vs) return;
  for (const ShaderConstantEntry& c : m_VertexShaderConstants)
    WriteConstant(c, [device](UINT reg, const float* data, UINT count) {
      device->SetVertexShaderConstantF(reg, data, count);
    });
  // Stage i reads coordinate set i without a texture transform. This comes after the pass's own
  // stage states and so overrides its entries for these two states.
  for (DWORD i = 0; i < 8; ++i) {
    cache->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, i);
    cache->SetTextureStageState(i, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  }
  device->SetVertexShader(vs->m_Shader.Get());
  device->SetVertexDeclaration(vs->m_Declaration.Get());
}
