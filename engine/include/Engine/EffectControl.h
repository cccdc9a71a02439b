// The effect control: drives one effect outside the materials (the caustic projection) with values set
// by name, transform and fog variables computed from the device state cache, and technique validation.
#pragma once

#include <d3dx9.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Effect.h"

class DeviceStateCache;

class CEffectControl {
 public:
  typedef std::function<void(EffectVariable&)> Callback;

  CEffectControl();
  CEffectControl(const CEffectControl&) = delete;
  CEffectControl& operator=(const CEffectControl&) = delete;

  // Takes a copy of the effect (null: an empty one); the next use selects a technique.
  void SetEffect(const Effect* effect);
  // Values by name, kept across technique changes and written into the current technique's variable of
  // the same name at every Apply (a value set so wins over a computed variable of that name).
  void SetVector(const std::string& name, const D3DXVECTOR4& value);
  void SetTexture(const std::string& name, IDirect3DBaseTexture9* texture);
  // Also makes the next use select a technique again.
  void SetMatrix(const std::string& name, const D3DXMATRIX& value);

  int GetPassCount();
  // Updates the variables and applies the pass; an index out of range applies nothing.
  void Apply(int pass);

  // Chooses the first technique every pass of which the device validates. When none validates the
  // control has no passes: nothing is drawn with settings the device refuses.
  void SelectTechnique();
  void BindVariables();
  void UpdateVariables();

  const Technique& GetTechnique() const { return m_Technique; }
  const Effect& GetEffect() const { return m_Effect; }

 private:
  template <class T>
  struct Binding {
    EffectVariablePtr variable;
    T value;
  };
  template <class T>
  void SetValue(const std::string& name, const T& value, std::map<std::string, T>& values,
                std::vector<Binding<T>>& bindings, std::map<std::string, int>& index);
  template <class T>
  void BindValues(const std::map<std::string, T>& values, std::vector<Binding<T>>& bindings,
                  std::map<std::string, int>& index);
  void RegisterComputedVariables();

  std::map<std::string, Callback> m_ComputedVariables;
  Effect m_Effect;
  Technique m_Technique;
  std::vector<std::pair<EffectVariablePtr, Callback>> m_CallbackBindings;
  std::vector<Binding<D3DXVECTOR4>> m_VectorBindings;
  std::vector<Binding<IDirect3DBaseTexture9*>> m_TextureBindings;
  std::vector<Binding<D3DXMATRIX>> m_MatrixBindings;
  DeviceStateCache* m_pStateCache = nullptr;
  D3DXMATRIX m_View, m_Projection, m_World;
  std::map<std::string, D3DXVECTOR4> m_VectorValues;
  std::map<std::string, IDirect3DBaseTexture9*> m_TextureValues;
  std::map<std::string, D3DXMATRIX> m_MatrixValues;
  std::map<std::string, int> m_VectorIndex, m_TextureIndex, m_MatrixIndex;
  bool m_bTechniqueSelected = false;
};
