// The effect control: named values, computed transform and fog variables, technique selection with
// device validation, and pass application.
#include "Engine/EffectControl.h"

#include <cstring>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"

namespace {

// Holds named vector, texture and matrix values for its own copy of an effect and writes them into
// the variables of the technique in use. A setter stores the value by name and, if the current
// technique has that name, writes it at once. Choosing a technique waits until GetPassCount or
// Apply needs one; SelectTechnique then tries them in order, with values bound, and keeps the
// first the device validates. SetEffect must come first, as selection and update do nothing
// without the state cache it fetches. Stored values outlive a change of effect.
void Write(EffectVariable& v, const D3DXVECTOR4& value) { v.SetFloat4(value); }
void Write(EffectVariable& v, IDirect3DBaseTexture9* value) { v.SetTexture(value); }
void Write(EffectVariable& v, const D3DXMATRIX& value) { v.SetMatrix(value); }

// The inverse, or the identity for a matrix without one.
D3DXMATRIX Inverse(const D3DXMATRIX& m) {
  D3DXMATRIX out;
  if (!D3DXMatrixInverse(&out, nullptr, &m)) D3DXMatrixIdentity(&out);
  return out;
}

D3DXMATRIX Transposed(const D3DXMATRIX& m) {
  D3DXMATRIX out;
  D3DXMatrixTranspose(&out, &m);
  return out;
}

}  // namespace

CEffectControl::CEffectControl() {
  D3DXMatrixIdentity(&m_View);
  D3DXMatrixIdentity(&m_Projection);
  D3DXMatrixIdentity(&m_World);
  RegisterComputedVariables();
}

// Fills a table from variable name to the function that computes it. The functions read the matrix
// members when called, so UpdateVariables loads those first.
void CEffectControl::RegisterComputedVariables() {
  // Matrices are held transposed, the form in which shader constants take them.
  m_ComputedVariables["EyePosition"] = [this](EffectVariable& v) {
    // The fourth row of the inverse view matrix is the camera's place in the world. A view that
    // only moves by (0, 0, 5) gives the eye (0, 0, -5).
    D3DXMATRIX inverse = Inverse(m_View);
    v.SetFloat4(D3DXVECTOR4(inverse._41, inverse._42, inverse._43, 1.0f));
  };
  m_ComputedVariables["FogColor"] = [this](EffectVariable& v) {
    v.SetInt(int32_t(m_pStateCache->GetRenderState(D3DRS_FOGCOLOR)));
  };
  m_ComputedVariables["FogDensity"] = [this](EffectVariable& v) {
    DWORD bits = m_pStateCache->GetRenderState(D3DRS_FOGDENSITY);
    float density;
    // The render state carries the bits of a float in a DWORD. Copying the bits keeps the value:
    // 0x3F000000 becomes 0.5, where a numeric cast would give about a billion.
    std::memcpy(&density, &bits, sizeof density);
    v.SetFloat4(D3DXVECTOR4(density, density, density, density));
  };
  // Two transposes cancel out: the inverse transpose, transposed again for the shader, is the
  // plain inverse.
  m_ComputedVariables["InverseTransposeWorldMatrix"] = [this](EffectVariable& v) { v.SetMatrix(Inverse(m_World)); };
  m_ComputedVariables["ViewProjectionMatrix"] = [this](EffectVariable& v) {
    v.SetMatrix(Transposed(m_View * m_Projection));
  };
  m_ComputedVariables["WorldMatrix"] = [this](EffectVariable& v) { v.SetMatrix(Transposed(m_World)); };
  m_ComputedVariables["WorldViewMatrix"] = [this](EffectVariable& v) { v.SetMatrix(Transposed(m_World * m_View)); };
  m_ComputedVariables["WorldViewProjectionMatrix"] = [this](EffectVariable& v) {
    // Direct3D multiplies row vectors from the left, so the product runs world, view, projection,
    // and is transposed last.
    v.SetMatrix(Transposed(m_World * m_View * m_Projection));
  };
}

void CEffectControl::SetEffect(const Effect* effect) {
  if (!m_pStateCache) m_pStateCache = DeviceStateCache::Instance();
  // The effect is copied, so later changes to the caller's object do not show here. Null gives an
  // empty effect.
  m_Effect = effect ? *effect : Effect();
  m_bTechniqueSelected = false;
}

template <class T>
void CEffectControl::SetValue(const std::string& name, const T& value, std::map<std::string, T>& values,
                              std::vector<Binding<T>>& bindings, std::map<std::string, int>& index) {
  // Kept even if the current technique lacks the name, so that a technique chosen later can bind
  // it.
  values[name] = value;
  if (!m_Technique.HasVariable(name)) return;
  EffectVariablePtr variable = m_Technique.GetVariable(name).m_pVariable;
  auto it = index.find(name);
  if (it != index.end()) {
    // The index maps a name to its place in bindings, so a repeated set replaces the value there
    // instead of adding a second entry.
    bindings[size_t(it->second)].value = value;
  } else {
    index[name] = int(bindings.size());
    bindings.push_back({variable, value});
  }
  Write(*variable, value);
}

void CEffectControl::SetVector(const std::string& name, const D3DXVECTOR4& value) {
  SetValue(name, value, m_VectorValues, m_VectorBindings, m_VectorIndex);
}

void CEffectControl::SetTexture(const std::string& name, IDirect3DBaseTexture9* texture) {
  SetValue(name, texture, m_TextureValues, m_TextureBindings, m_TextureIndex);
}

void CEffectControl::SetMatrix(const std::string& name, const D3DXMATRIX& value) {
  // A new matrix forces a new selection at the next GetPassCount or Apply, which for a meta effect
  // also generates its text again.
  m_bTechniqueSelected = false;
  SetValue(name, value, m_MatrixValues, m_MatrixBindings, m_MatrixIndex);
}

template <class T>
void CEffectControl::BindValues(const std::map<std::string, T>& values, std::vector<Binding<T>>& bindings,
                                std::map<std::string, int>& index) {
  // The old entries point to variables of the previous technique, so list and index are rebuilt
  // together.
  bindings.clear();
  index.clear();
  for (const auto& entry : values) {
    if (!m_Technique.HasVariable(entry.first)) continue;
    index[entry.first] = int(bindings.size());
    bindings.push_back({m_Technique.GetVariable(entry.first).m_pVariable, entry.second});
  }
}

void CEffectControl::BindVariables() {
  m_CallbackBindings.clear();
  for (const auto& computed : m_ComputedVariables)
    if (m_Technique.HasVariable(computed.first))
      m_CallbackBindings.push_back({m_Technique.GetVariable(computed.first).m_pVariable, computed.second});
  BindValues(m_VectorValues, m_VectorBindings, m_VectorIndex);
  BindValues(m_TextureValues, m_TextureBindings, m_TextureIndex);
  BindValues(m_MatrixValues, m_MatrixBindings, m_MatrixIndex);
}

void CEffectControl::UpdateVariables() {
  if (!m_pStateCache) return;  // no effect given yet
  // The transforms are fetched before the computed variables, which are worked out from them.
  m_View = *m_pStateCache->GetTransformSlot(D3DTS_VIEW);
  m_Projection = *m_pStateCache->GetTransformSlot(D3DTS_PROJECTION);
  m_World = *m_pStateCache->GetTransformSlot(D3DTS_WORLD);
  for (auto& binding : m_CallbackBindings) binding.second(*binding.first);
  // Written after the computed ones, so a value set under a computed name wins.
  for (auto& b : m_VectorBindings) Write(*b.variable, b.value);
  for (auto& b : m_TextureBindings) Write(*b.variable, b.value);
  for (auto& b : m_MatrixBindings) Write(*b.variable, b.value);
}

void CEffectControl::SelectTechnique() {
  if (!m_pStateCache) return;
  // The trial passes below change device states; the matching PopStates at the end takes those
  // changes back.
  m_pStateCache->PushStates();
  if (m_Effect.IsMeta()) {
    // The old result is dropped, the script's text generated anew, and the techniques rebuilt from
    // it. This must precede the loop, which runs over those techniques.
    m_Effect.m_MetaText.m_strResult.clear();
    m_Effect.m_MetaText.m_bUpdated = false;
    m_Effect.m_bMetaGenerated = false;
    CLuaMetaText::SetCurrentSourceName(m_Effect.m_strFileName);
    LuaVariableMap none;
    m_Effect.m_MetaText.Update(&none);
    m_Effect.UpdateMetaEffect();
  }
  // An effect with no techniques is not reported as a failure.
  bool found = m_Effect.m_Techniques.empty();
  for (const Technique& technique : m_Effect.m_Techniques) {
    m_Technique = technique;
    // Binding and writing come before the passes are applied, so the device validates them with
    // the current values.
    BindVariables();
    UpdateVariables();
    bool valid = true;
    for (const EffectPass& pass : m_Technique.m_Passes) {
      pass.Apply();
      DWORD passes = 0;
      IDirect3DDevice9* device = m_pStateCache->m_pDevice;
      if (!device || FAILED(device->ValidateDevice(&passes))) valid = false;
    }
    if (valid) {
      found = true;
      break;
    }
  }
  if (!found) {
    g_Log.Print("FAILED to find valid technique: %s effect!\n", m_Effect.GetName().c_str());
    m_Technique = Technique();
    // Rebuilds the binding lists for the empty technique, so they no longer refer to the one just
    // refused.
    BindVariables();
  }
  // Set after a failure too, so a refused effect is not tried again on each call, only after
  // SetEffect or SetMatrix.
  m_bTechniqueSelected = true;
  m_pStateCache->PopStates();
}

int CEffectControl::GetPassCount() {
  if (!m_bTechniqueSelected) SelectTechnique();
  return int(m_Technique.m_Passes.size());
}

// The variables are refreshed on each call, so transforms changed between passes take effect. With
// two passes, 0 and 1 are applied, while -1 and 2 apply nothing.
void CEffectControl::Apply(int pass) {
  if (!m_bTechniqueSelected) SelectTechnique();
  UpdateVariables();
  if (pass >= 0 && pass < int(m_Technique.m_Passes.size())) m_Technique.m_Passes[size_t(pass)].Apply();
}
