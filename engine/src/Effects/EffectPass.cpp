// Effect passes: building the entry lists and re-pointing them at a technique's variables.
#include "Engine/EffectPass.h"

namespace {

EffectVariablePtr PrivateInt(const char* name, DWORD value) {
  auto v = std::make_shared<EffectVariable>(name, std::string());
  v->SetInt(int32_t(value));
  return v;
}

void Rebind(EffectVariablePtr& variable, const VariableMap& variables) {
  if (!variable) return;
  auto it = variables.find(variable->m_strName);
  if (it != variables.end() && it->second.m_pVariable) variable = it->second.m_pVariable;
}

}  // namespace

void EffectPass::AddTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE state, DWORD value,
                                      EffectVariablePtr variable) {
  if (!variable) variable = PrivateInt("LocalTextureStageState", value);
  m_TextureStageStates.push_back({stage, state, std::move(variable)});
}

void EffectPass::AddSamplerState(int32_t sampler, D3DSAMPLERSTATETYPE state, DWORD value, EffectVariablePtr variable) {
  if (!variable) variable = PrivateInt("LocalSamplerState", value);
  m_SamplerStates.push_back({sampler, state, std::move(variable)});
}

void EffectPass::AddRenderState(D3DRENDERSTATETYPE state, DWORD value, EffectVariablePtr variable) {
  if (!variable) variable = PrivateInt("LocalRenderState", value);
  m_RenderStates.push_back({state, std::move(variable)});
}

void EffectPass::AddTexture(int32_t stage, EffectVariablePtr variable) {
  if (!variable) {
    variable = std::make_shared<EffectVariable>("LocalTexture", std::string());
    variable->SetTexture(nullptr);
  }
  m_Textures.push_back({stage, std::move(variable)});
}

void EffectPass::AddTransform(D3DTRANSFORMSTATETYPE transform, EffectVariablePtr variable) {
  if (!variable) variable = std::make_shared<EffectVariable>("LocalTransformationVariable", std::string());
  m_Transforms.push_back({transform, std::move(variable)});
}

void EffectPass::AddPixelShader(IDirect3DPixelShader9* shader, uint32_t matchValue, EffectVariablePtr matchVariable) {
  PixelShaderVariant v;
  v.m_nMatchValue = matchValue;
  v.m_pMatchVariable = std::move(matchVariable);
  v.m_Shader = CountedRef<IDirect3DPixelShader9>(shader);
  m_PixelShaders.push_back(std::move(v));
}

void EffectPass::AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration,
                                 uint32_t matchValue, EffectVariablePtr matchVariable) {
  VertexShaderVariant v;
  v.m_nMatchValue = matchValue;
  v.m_pMatchVariable = std::move(matchVariable);
  v.m_Shader = CountedRef<IDirect3DVertexShader9>(shader);
  v.m_Declaration = CountedRef<IDirect3DVertexDeclaration9>(declaration);
  m_VertexShaders.push_back(std::move(v));
}

void EffectPass::AddVertexSemantics(const std::vector<std::string>& semantics) {
  static const char* const kNames[] = {"Position", "Normal", "TexCoord", "Tangent", "Binormal"};
  for (const std::string& name : semantics) {
    int index = 0;
    for (int i = 0; i < 5; ++i)
      if (name == kNames[i]) index = i;
    m_nVertexSemantics = uint8_t(m_nVertexSemantics | (1 << index));
  }
}

void EffectPass::Clear() {
  m_TextureStageStates.clear();
  m_SamplerStates.clear();
  m_RenderStates.clear();
  m_Textures.clear();
  m_Transforms.clear();
  m_PixelShaders.clear();
  m_VertexShaders.clear();
  m_PixelShaderConstants.clear();
  m_VertexShaderConstants.clear();
  m_nVertexSemantics = 0;
}

void EffectPass::RebindVariables(const VariableMap& variables) {
  for (auto& e : m_TextureStageStates) Rebind(e.m_pVariable, variables);
  for (auto& e : m_SamplerStates) Rebind(e.m_pVariable, variables);
  for (auto& e : m_RenderStates) Rebind(e.m_pVariable, variables);
  for (auto& e : m_Textures) Rebind(e.m_pVariable, variables);
  for (auto& e : m_Transforms) Rebind(e.m_pVariable, variables);
  for (auto& e : m_PixelShaderConstants) Rebind(e.m_pVariable, variables);
  for (auto& e : m_VertexShaderConstants) Rebind(e.m_pVariable, variables);
  for (auto& e : m_PixelShaders) Rebind(e.m_pMatchVariable, variables);
  for (auto& e : m_VertexShaders) Rebind(e.m_pMatchVariable, variables);
}
