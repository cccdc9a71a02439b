// Effect variables: construction values and the type rule of the setters.
#include "Engine/EffectVariable.h"

#include "Engine/Log.h"

// Each single-value setter asks Accepts before storing, so the first one to succeed fixes an
// undefined variable's type and later calls of another type are dropped without a log line. The
// two array setters skip that check and overwrite the type, after which single-value setters have
// no effect.
EffectVariable::EffectVariable(const std::string& name, const std::string& effectName)
    : m_strName(name), m_strEffectName(effectName) {
  D3DXMatrixIdentity(&m_mValue);
}

bool EffectVariable::Accepts(EffectVariableType type) {
  if (m_Type == EffectVariableType::Undefined) m_Type = type;
  return m_Type == type;
}

void EffectVariable::SetInt(int32_t value) {
  if (Accepts(EffectVariableType::Int)) m_nValue = value;
}

void EffectVariable::SetFloat4(const D3DXVECTOR4& value) {
  if (Accepts(EffectVariableType::Float4)) m_vValue = value;
}

void EffectVariable::SetMatrix(const D3DXMATRIX& value) {
  if (Accepts(EffectVariableType::Matrix)) m_mValue = value;
}

void EffectVariable::SetTexture(IDirect3DBaseTexture9* texture) {
  if (Accepts(EffectVariableType::Texture)) m_pTexture = texture;
}

// Stores the pointer without copying the rows, so the caller's array must outlive its use here.
void EffectVariable::SetFloat4Array(const D3DXVECTOR4* rows, uint32_t count) {
  if (count > m_nRowCapacity) {
    g_Log.Print("Error: constant float4 vector array too big (%u > %u) [%s: %s]\n", count, m_nRowCapacity,
                m_strEffectName.c_str(), m_strName.c_str());
  }
  m_pRows = rows;
  m_Type = EffectVariableType::Float4Array;
  // An oversized array is cut, not rejected: with capacity 4, a count of 6 logs the error and
  // keeps 4.
  m_nRowCount = count < m_nRowCapacity ? count : m_nRowCapacity;
}

void EffectVariable::SetEmptyMatrixArray() {
  m_Type = EffectVariableType::MatrixArray;
  m_pMatrices = nullptr;
  m_nMatrixCount = 0;
}
