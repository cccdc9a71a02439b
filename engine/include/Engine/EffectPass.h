// An effect pass: the device settings of one drawing pass, each value read from an effect variable
// when the pass is applied.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/EffectVariable.h"

// One counted reference on a Direct3D object; copies add a reference, destruction releases it.
template <class T>
class CountedRef {
 public:
  CountedRef() = default;
  // Takes over the reference the caller holds.
  explicit CountedRef(T* object) : m_pObject(object) {}
  CountedRef(const CountedRef& other) : m_pObject(other.m_pObject) {
    if (m_pObject) m_pObject->AddRef();
  }
  CountedRef(CountedRef&& other) noexcept : m_pObject(other.m_pObject) { other.m_pObject = nullptr; }
  CountedRef& operator=(CountedRef other) {
    std::swap(m_pObject, other.m_pObject);
    return *this;
  }
  ~CountedRef() {
    if (m_pObject) m_pObject->Release();
  }
  // A new reference of its own on `object`.
  static CountedRef Share(T* object) {
    if (object) object->AddRef();
    return CountedRef(object);
  }
  T* Get() const { return m_pObject; }

 private:
  T* m_pObject = nullptr;
};

// The layout of a shader constant's registers, by its index in effect files.
enum ShaderConstantType {
  kConstantFloat4 = 0,
  kConstantMatrix = 1,
  kConstantMatrixArray = 2,
  kConstantMatrixArray4x3 = 3,
  kConstantFloat4Array = 4,
};

struct ShaderConstantEntry {
  int32_t m_nRegister = 0;
  int32_t m_nType = 0;  // a ShaderConstantType
  EffectVariablePtr m_pVariable;
  int32_t m_nCount = 0;
};

struct TextureStageStateEntry {
  int32_t m_nStage;
  D3DTEXTURESTAGESTATETYPE m_State;
  EffectVariablePtr m_pVariable;
};

struct SamplerStateEntry {
  int32_t m_nSampler;
  D3DSAMPLERSTATETYPE m_State;
  EffectVariablePtr m_pVariable;
};

struct RenderStateEntry {
  D3DRENDERSTATETYPE m_State;
  EffectVariablePtr m_pVariable;
};

struct TextureEntry {
  int32_t m_nStage;
  EffectVariablePtr m_pVariable;
};

struct TransformEntry {
  D3DTRANSFORMSTATETYPE m_Transform;
  EffectVariablePtr m_pVariable;
};

// A shader variant: used when it has no match variable or the variable's integer equals the match value.
struct PixelShaderVariant {
  uint32_t m_nMatchValue = 0;
  EffectVariablePtr m_pMatchVariable;
  CountedRef<IDirect3DPixelShader9> m_Shader;
};

struct VertexShaderVariant {
  uint32_t m_nMatchValue = 0;
  EffectVariablePtr m_pMatchVariable;
  CountedRef<IDirect3DVertexShader9> m_Shader;
  CountedRef<IDirect3DVertexDeclaration9> m_Declaration;
};

// The vertex inputs a pass's vertex declarations use, as bits.
enum VertexSemanticFlag {
  kSemanticPosition = 1,
  kSemanticNormal = 2,
  kSemanticTexCoord = 4,
  kSemanticTangent = 8,
  kSemanticBinormal = 16,
};

class EffectPass {
 public:
  // With a variable the entry reads it and `value` is ignored; without one the entry gets a private
  // variable holding the value as an integer.
  void AddTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE state, DWORD value, EffectVariablePtr variable);
  void AddSamplerState(int32_t sampler, D3DSAMPLERSTATETYPE state, DWORD value, EffectVariablePtr variable);
  void AddRenderState(D3DRENDERSTATETYPE state, DWORD value, EffectVariablePtr variable);
  // Without a variable: a private variable holding no texture, or the identity matrix.
  void AddTexture(int32_t stage, EffectVariablePtr variable);
  void AddTransform(D3DTRANSFORMSTATETYPE transform, EffectVariablePtr variable);
  // The pass takes over the caller's references.
  void AddPixelShader(IDirect3DPixelShader9* shader, uint32_t matchValue, EffectVariablePtr matchVariable);
  void AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration, uint32_t matchValue,
                       EffectVariablePtr matchVariable);
  // Sets the flags of the names "Position", "Normal", "TexCoord", "Tangent" and "Binormal" (exact case);
  // any other name sets the Position flag.
  void AddVertexSemantics(const std::vector<std::string>& semantics);
  void Clear();
  // Points every entry whose variable's name is in `variables` at that variable.
  void RebindVariables(const VariableMap& variables);
  // Sets the pass on the device of the device state cache: states through the cache, then textures,
  // the stage after the last one used switched off, transforms, pixel shader and its constants, vertex
  // shader, its constants and declaration (a pass without a matching vertex shader leaves the previous
  // one in place).
  void Apply() const;

  bool HasVertexSemantic(int flag) const { return (m_nVertexSemantics & flag) != 0; }
  // Whether `next`, drawn right after this pass over the same triangles at the same place, leaves nothing
  // of this pass to be seen: it draws unblended, without alpha test, pixel kill or a depth of its own, and
  // writes colour and depth; this pass is depth-tested and `next` lies nearer by a smaller depth bias.
  // The depth test the two inherit must be "less" or "less or equal", and no stencil test may be on.
  bool IsHiddenBy(const EffectPass& next) const;

  std::vector<TextureStageStateEntry> m_TextureStageStates;
  std::vector<SamplerStateEntry> m_SamplerStates;
  std::vector<RenderStateEntry> m_RenderStates;
  std::vector<TextureEntry> m_Textures;
  std::vector<TransformEntry> m_Transforms;
  std::vector<PixelShaderVariant> m_PixelShaders;
  std::vector<VertexShaderVariant> m_VertexShaders;
  std::vector<ShaderConstantEntry> m_PixelShaderConstants;
  std::vector<ShaderConstantEntry> m_VertexShaderConstants;
  uint8_t m_nVertexSemantics = 0;
};
