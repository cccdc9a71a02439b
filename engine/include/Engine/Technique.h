// A technique: an ordered list of passes and the named variables the passes read.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/EffectPass.h"
#include "Engine/EffectVariable.h"

class Technique {
 public:
  Technique();
  // A copy gets variables of its own (copies of the source's), and its passes read them; the private
  // variables of constant values stay shared.
  Technique(const Technique& other);
  Technique& operator=(const Technique& other);
  ~Technique() = default;

  // Empties name, passes, variables and usage and takes a new serial; the effect name stays.
  void Clear();
  // Sets the effect name of the technique and of every variable in its map.
  void SetEffectName(const std::string& name);
  std::string GetName() const { return m_strName; }

  // Binds `name` for the pass: creates its variable on the first bind (keeping that bind's component
  // names) and adds the pass to the name's usage.
  void BindVariable(const std::string& name, int passIndex, const std::string (&components)[4]);
  void BindVariable(const std::string& name, int passIndex);
  // The binding of `name`, created (without usage) when missing.
  VariableBinding& GetVariable(const std::string& name);
  // Whether some pass of the effect file binds `name`.
  bool HasVariable(const std::string& name) const;
  // Writes a named variable by the type rule; an unknown name is reported and nothing is created.
  void SetVariable(const std::string& name, const D3DXVECTOR4& value);
  void SetVariable(const std::string& name, IDirect3DBaseTexture9* texture);

  // The program-wide technique without passes that a failed search for a valid technique returns.
  static Technique& GetEmptyTechnique();

  // Called by an owner with the technique before it applies each pass (the owner's own per-pass
  // updates); empty unless an owner sets it. Copies keep it.
  std::function<void(Technique&)> m_Callback;

  int32_t m_nSerial;
  std::vector<EffectPass> m_Passes;
  VariableMap m_Variables;
  std::unordered_map<std::string, std::set<int>> m_VariableUsage;
  std::string m_strName;
  std::string m_strEffectName;

 private:
  const VariableBinding* FindBinding(const std::string& name) const;
};
