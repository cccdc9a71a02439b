// Techniques: serials, copying with variables of their own, and the named-variable operations.
#include "Engine/Technique.h"

#include "Engine/Log.h"

namespace {

// Construction, copying, assignment and Clear each take a fresh number, so a changed serial shows
// that the contents were replaced.
int32_t g_NextTechniqueSerial = 1;

int32_t TakeSerial() { return g_NextTechniqueSerial++; }

}  // namespace

Technique::Technique() : m_nSerial(TakeSerial()) {}

// Takes two serials, one here and one in the assignment: copying the first technique, serial 1,
// gives a copy with serial 3.
Technique::Technique(const Technique& other) : m_nSerial(TakeSerial()) { *this = other; }

Technique& Technique::operator=(const Technique& other) {
  if (this == &other) return *this;
  m_Callback = other.m_Callback;
  m_Passes = other.m_Passes;
  m_strName = other.m_strName;
  m_strEffectName = other.m_strEffectName;
  m_VariableUsage = other.m_VariableUsage;
  m_Variables.clear();
  for (const auto& entry : other.m_Variables) {
    if (!entry.second.m_pVariable) continue;
    VariableBinding& binding = m_Variables[entry.first];
    // A new variable object and not a shared pointer, so setting a value on the copy leaves the
    // original's alone.
    binding.m_pVariable = std::make_shared<EffectVariable>(*entry.second.m_pVariable);
    for (int i = 0; i < 4; ++i) binding.m_ComponentNames[i] = entry.second.m_ComponentNames[i];
  }
  // The passes were copied from the other technique, so they are pointed at this one's variables,
  // which the loop above must have filled first.
  for (EffectPass& pass : m_Passes) pass.RebindVariables(m_Variables);
  m_nSerial = TakeSerial();
  return *this;
}

// The effect name and the callback stay as they are.
void Technique::Clear() {
  m_strName.clear();
  m_Passes.clear();
  m_Variables.clear();
  m_VariableUsage.clear();
  m_nSerial = TakeSerial();
}

void Technique::SetEffectName(const std::string& name) {
  m_strEffectName = name;
  // Variables created earlier carry the old name; later ones receive the new one when they are
  // made.
  for (auto& entry : m_Variables)
    if (entry.second.m_pVariable) entry.second.m_pVariable->m_strEffectName = name;
}

// Only the first binding of a name creates the variable and sets its component names. Later calls
// ignore `components` and just add the pass index.
void Technique::BindVariable(const std::string& name, int passIndex, const std::string (&components)[4]) {
  auto it = m_Variables.find(name);
  if (it == m_Variables.end()) {
    VariableBinding& binding = m_Variables[name];
    binding.m_pVariable = std::make_shared<EffectVariable>(name, m_strEffectName);
    for (int i = 0; i < 4; ++i) binding.m_ComponentNames[i] = components[i];
  }
  m_VariableUsage[name].insert(passIndex);
}

void Technique::BindVariable(const std::string& name, int passIndex) {
  static const std::string kNone[4];
  BindVariable(name, passIndex, kNone);
}

VariableBinding& Technique::GetVariable(const std::string& name) {
  // Creates a missing variable but records no usage, so HasVariable stays false for it until
  // BindVariable is called.
  VariableBinding& binding = m_Variables[name];
  if (!binding.m_pVariable) binding.m_pVariable = std::make_shared<EffectVariable>(name, m_strEffectName);
  return binding;
}

bool Technique::HasVariable(const std::string& name) const { return m_VariableUsage.count(name) != 0; }

const VariableBinding* Technique::FindBinding(const std::string& name) const {
  auto it = m_Variables.find(name);
  if (it == m_Variables.end() || !it->second.m_pVariable) {
    g_Log.Print("Error: Can't find variable \"%s\" in effect \"%s\"\n", name.c_str(), m_strEffectName.c_str());
    return nullptr;
  }
  return &it->second;
}

void Technique::SetVariable(const std::string& name, const D3DXVECTOR4& value) {
  if (const VariableBinding* b = FindBinding(name)) b->m_pVariable->SetFloat4(value);
}

void Technique::SetVariable(const std::string& name, IDirect3DBaseTexture9* texture) {
  if (const VariableBinding* b = FindBinding(name)) b->m_pVariable->SetTexture(texture);
}

Technique& Technique::GetEmptyTechnique() {
  // One shared object, handed out by a non-const reference: a change made through it is seen by
  // all callers.
  static Technique empty;
  return empty;
}
