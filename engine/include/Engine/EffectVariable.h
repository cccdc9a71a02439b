// Effect variables: typed value cells that effect passes read when they are applied, and the bindings
// under which a technique names them.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

enum class EffectVariableType { Undefined = 0, Int = 1, Float4 = 2, Matrix = 3, Texture = 4, MatrixArray = 5, Float4Array = 6 };

// One value a pass applies. A variable takes the type of the first value written into it and from then on
// ignores writes of another type (the row-array setter excepted).
class EffectVariable {
 public:
  EffectVariable(const std::string& name, const std::string& effectName);

  void SetInt(int32_t value);
  void SetFloat4(const D3DXVECTOR4& value);
  void SetMatrix(const D3DXMATRIX& value);
  // The variable holds no reference: the texture's owner keeps it alive while the variable may be applied.
  void SetTexture(IDirect3DBaseTexture9* texture);
  // Rows of four floats owned by the writer, read each time a pass is applied. Makes the variable a
  // Float4Array whatever it was; at most `capacity` rows count (more are reported).
  void SetFloat4Array(const D3DXVECTOR4* rows, uint32_t count);
  // The loader's empty matrix array: type MatrixArray, no matrices.
  void SetEmptyMatrixArray();

  int32_t m_nValue = 0;
  D3DXVECTOR4 m_vValue{0, 0, 0, 0};
  D3DXMATRIX m_mValue;
  IDirect3DBaseTexture9* m_pTexture = nullptr;
  EffectVariableType m_Type = EffectVariableType::Undefined;
  std::string m_strName;
  std::string m_strEffectName;
  const D3DXMATRIX* m_pMatrices = nullptr;
  uint32_t m_nMatrixCount = 0;
  const D3DXVECTOR4* m_pRows = nullptr;
  uint32_t m_nRowCount = 0;
  // The largest row count accepted: the count of the shader constants bound to the variable.
  uint32_t m_nRowCapacity = 0;

 private:
  // Whether a write of type `type` is taken (fixing the type on the first write).
  bool Accepts(EffectVariableType type);
};

typedef std::shared_ptr<EffectVariable> EffectVariablePtr;

// A technique's named variable and the names under which a material offers its four components (x, y,
// z, w) as tunable values; empty names offer nothing.
struct VariableBinding {
  EffectVariablePtr m_pVariable;
  std::string m_ComponentNames[4];
};

// A technique's variables by name.
typedef std::unordered_map<std::string, VariableBinding> VariableMap;
