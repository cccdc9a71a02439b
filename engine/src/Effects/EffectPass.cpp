// Effect passes: building the entry lists, re-pointing them at a technique's variables, and whether a pass
// leaves anything of the one before it to be seen.
#include "Engine/EffectPass.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Builds a pass as lists of entries whose values sit in shared variables, so that a fixed state
// and one fed by a technique look alike to the code that applies them. The Add methods for states,
// textures and transforms make a private variable with a "Local..." name when none is given, and
// RebindVariables later swaps variables by name for those of a map. IsHiddenBy reads the same
// lists, tells fixed render states by their private name, and answers true only when all its tests
// on both passes hold.
EffectVariablePtr PrivateInt(const char* name, DWORD value) {
  auto v = std::make_shared<EffectVariable>(name, std::string());
  v->SetInt(int32_t(value));
  return v;
}

// Matches by name alone. The variable stays as it is when the map lacks the name or holds a null
// pointer for it, so a private "Local..." variable survives unless the map uses its name.
void Rebind(EffectVariablePtr& variable, const VariableMap& variables) {
  if (!variable) return;
  auto it = variables.find(variable->m_strName);
  if (it != variables.end() && it->second.m_pVariable) variable = it->second.m_pVariable;
}

// The value of a render state the pass sets to a constant of its own; false when it does not set the
// state or takes it from a variable.
bool ConstantState(const EffectPass& pass, D3DRENDERSTATETYPE state, DWORD* value) {
  for (const RenderStateEntry& entry : pass.m_RenderStates) {
    if (entry.m_State != state) continue;
    // A fixed value is known by the name AddRenderState gives its private variable; a variable of
    // another name may change after this check.
    if (!entry.m_pVariable || entry.m_pVariable->m_strName != "LocalRenderState") return false;
    *value = DWORD(entry.m_pVariable->m_nValue);
    return true;
  }
  return false;
}

// Looks only at whether a state is listed, whatever its value or source, so a pass that sets one
// to its default counts too.
bool SetsAny(const EffectPass& pass, std::initializer_list<D3DRENDERSTATETYPE> states) {
  for (const RenderStateEntry& entry : pass.m_RenderStates)
    for (D3DRENDERSTATETYPE state : states)
      if (entry.m_State == state) return true;
  return false;
}

// Whether a pixel shader may drop pixels or set their depth: texkill, texdepth, texm3x2depth or a write
// to the depth output. The tokens are looked at one by one without decoding the instructions, so a
// parameter or constant that looks like one of these only makes the answer "may".
bool MayDropPixelsOrSetDepth(IDirect3DPixelShader9* shader) {
  UINT size = 0;
  // Nothing is known about the pixels of a null shader or one that cannot be read, so the answer
  // is the cautious true.
  if (!shader || FAILED(shader->GetFunction(nullptr, &size)) || size < 4) return true;
  // GetFunction reports bytes and a token has four: 200 bytes give 50 tokens.
  std::vector<DWORD> tokens(size / 4);
  if (FAILED(shader->GetFunction(tokens.data(), &size))) return true;
  // Token 0 holds the shader version, so reading starts at 1.
  for (size_t i = 1; i < tokens.size(); ++i) {
    const DWORD token = tokens[i];
    if (token == D3DPS_END()) break;
    if ((token & D3DSI_OPCODE_MASK) == D3DSIO_COMMENT) {
      // The token carries the comment's length in DWORDs. At i = 3 with length 5 the text fills 4
      // to 8; i becomes 8 here and the loop's ++i resumes at 9.
      i += (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
      continue;
    }
    // Bit 31 is clear in instruction tokens and set in parameter tokens; the latter split the
    // register type over two bit fields, joined again below.
    if ((token & 0x80000000u) == 0) {
      const DWORD opcode = token & D3DSI_OPCODE_MASK;
      if (opcode == D3DSIO_TEXKILL || opcode == D3DSIO_TEXDEPTH || opcode == D3DSIO_TEXM3x2DEPTH) return true;
    } else if (D3DSHADER_PARAM_REGISTER_TYPE(((token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT) |
                                             ((token & D3DSP_REGTYPE_MASK2) >> D3DSP_REGTYPE_SHIFT2)) ==
               D3DSPR_DEPTHOUT) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A state that is absent or taken from a variable answers false where a fixed value is required,
// so false means "not proven hidden" rather than "visible".
bool EffectPass::IsHiddenBy(const EffectPass& next) const {
  // States that would let either pass draw elsewhere than the depth test of its triangles allows, or
  // leave pixels of the next one unwritten.
  if (SetsAny(*this, {D3DRS_ZFUNC, D3DRS_STENCILENABLE, D3DRS_TWOSIDEDSTENCILMODE, D3DRS_SLOPESCALEDEPTHBIAS,
                      D3DRS_FILLMODE}) ||
      SetsAny(next, {D3DRS_ZFUNC, D3DRS_STENCILENABLE, D3DRS_TWOSIDEDSTENCILMODE, D3DRS_SLOPESCALEDEPTHBIAS,
                     D3DRS_FILLMODE, D3DRS_COLORWRITEENABLE, D3DRS_SRGBWRITEENABLE}))
    return false;
  DWORD zEnable = 0, nextZEnable = 0, nextZWrite = 0, nextBlend = 0, nextAlphaTest = 0;
  // Without its depth test this pass could paint pixels that the depth-tested next pass does not
  // reach.
  if (!ConstantState(*this, D3DRS_ZENABLE, &zEnable) || zEnable == D3DZB_FALSE) return false;
  if (!ConstantState(next, D3DRS_ZENABLE, &nextZEnable) || nextZEnable == D3DZB_FALSE) return false;
  // The next pass must leave its own depth and replace the colour outright: blending would let
  // this pass show through, and an alpha test could leave holes.
  if (!ConstantState(next, D3DRS_ZWRITEENABLE, &nextZWrite) || nextZWrite == FALSE) return false;
  if (!ConstantState(next, D3DRS_ALPHABLENDENABLE, &nextBlend) || nextBlend != FALSE) return false;
  if (!ConstantState(next, D3DRS_ALPHATESTENABLE, &nextAlphaTest) || nextAlphaTest != FALSE) return false;
  DWORD cull = 0, nextCull = 0, biasBits = 0, nextBiasBits = 0;
  // With different culling the two passes draw different triangles, and some of this one could
  // stay uncovered.
  if (!ConstantState(*this, D3DRS_CULLMODE, &cull) || !ConstantState(next, D3DRS_CULLMODE, &nextCull) ||
      cull != nextCull)
    return false;
  if (!ConstantState(*this, D3DRS_DEPTHBIAS, &biasBits) || !ConstantState(next, D3DRS_DEPTHBIAS, &nextBiasBits))
    return false;
  float bias = 0, nextBias = 0;
  // The bias is a float whose bits travel in a DWORD; copying the bytes brings the number back.
  memcpy(&bias, &biasBits, sizeof bias);
  memcpy(&nextBias, &nextBiasBits, sizeof nextBias);
  // The next pass must lie strictly nearer: -0.0002 against -0.0001 goes on, equal values do not.
  // Written as a negated comparison, it also returns false when either side is NaN.
  if (!(nextBias < bias)) return false;
  // Every variant is checked, since Apply picks one by a variable's value at that moment. An empty
  // list passes.
  for (const PixelShaderVariant& variant : next.m_PixelShaders)
    if (MayDropPixelsOrSetDepth(variant.m_Shader.Get())) return false;
  return true;
}

// A given variable takes the place of value, which is then ignored. Otherwise value gets its own
// variable, so Apply can read the entry without a null test.
void EffectPass::AddTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE state, DWORD value,
                                      EffectVariablePtr variable) {
  if (!variable) variable = PrivateInt("LocalTextureStageState", value);
  m_TextureStageStates.push_back({stage, state, std::move(variable)});
}

// The sampler number is stored as given; Apply skips one that is out of range.
void EffectPass::AddSamplerState(int32_t sampler, D3DSAMPLERSTATETYPE state, DWORD value, EffectVariablePtr variable) {
  if (!variable) variable = PrivateInt("LocalSamplerState", value);
  m_SamplerStates.push_back({sampler, state, std::move(variable)});
}

// ConstantState relies on the name given here. Changing it in one place only would make IsHiddenBy
// answer false for every pair of passes.
void EffectPass::AddRenderState(D3DRENDERSTATETYPE state, DWORD value, EffectVariablePtr variable) {
  if (!variable) variable = PrivateInt("LocalRenderState", value);
  m_RenderStates.push_back({state, std::move(variable)});
}

// The substitute holds a null texture, so applying the entry unbinds the stage instead of leaving
// an earlier texture there.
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

// A null matchVariable makes the variant fit whatever the values are, so variants added after it
// are not reached. A caller that shares the shader, as ReadPixelShader does, takes a reference for
// the pass first.
void EffectPass::AddPixelShader(IDirect3DPixelShader9* shader, uint32_t matchValue, EffectVariablePtr matchVariable) {
  PixelShaderVariant v;
  v.m_nMatchValue = matchValue;
  v.m_pMatchVariable = std::move(matchVariable);
  v.m_Shader = CountedRef<IDirect3DPixelShader9>(shader);
  m_PixelShaders.push_back(std::move(v));
}

// Shader and declaration are kept as a pair, so that Apply sets the declaration belonging to the
// variant it picks.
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
  // The place in this array is the bit number: "Normal" and "TexCoord" together give 2 | 4 = 6.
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
  // Reset along with the lists because AddVertexSemantics only adds bits.
  m_nVertexSemantics = 0;
}

// Entries hold shared pointers, so a copied pass goes on following the variables of its source
// until this is called.
void EffectPass::RebindVariables(const VariableMap& variables) {
  for (auto& e : m_TextureStageStates) Rebind(e.m_pVariable, variables);
  for (auto& e : m_SamplerStates) Rebind(e.m_pVariable, variables);
  for (auto& e : m_RenderStates) Rebind(e.m_pVariable, variables);
  for (auto& e : m_Textures) Rebind(e.m_pVariable, variables);
  for (auto& e : m_Transforms) Rebind(e.m_pVariable, variables);
  for (auto& e : m_PixelShaderConstants) Rebind(e.m_pVariable, variables);
  for (auto& e : m_VertexShaderConstants) Rebind(e.m_pVariable, variables);
  // Shader variants have only their match variable re-pointed; a null one stays null and keeps
  // fitting every value.
  for (auto& e : m_PixelShaders) Rebind(e.m_pMatchVariable, variables);
  for (auto& e : m_VertexShaders) Rebind(e.m_pMatchVariable, variables);
}
