// An effect: a name, the texture maps it needs and alternative techniques; a meta effect also keeps the
// Lua meta text its techniques are generated from.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Engine/LuaMetaText.h"
#include "Engine/Technique.h"

// A texture map an effect needs: its binding name ("Diffuse", "Light", ...) and the Type text of the file.
struct ConditionTexture {
  std::string m_strName;
  std::string m_strType;
};

class Effect {
 public:
  Effect() = default;
  Effect(const Effect&) = default;
  Effect& operator=(const Effect&) = default;

  std::string GetName() const { return m_strName; }
  // Appends a copy of the technique and gives it (and its variables) this effect's name.
  void AddTechnique(const Technique& technique);
  void AddConditionTexture(const std::string& name, const char* type);

  // Offers a whole effect file as meta text; true when it holds Lua blocks. Then the effect takes its
  // name (and a one-line condition) from the source and has no techniques until UpdateMetaEffect.
  bool ParseMetaEffect(const char* text, size_t length);
  // Reads the first one-line <Name> or <Condition> element of the source text.
  void ParseMetaEffectBlock(const std::string& blockName);
  // Rebuilds condition and techniques from the meta text's generated text (run its Update first).
  void UpdateMetaEffect();

  // Writes the named variable of every technique that has it, by the type rule; a name no technique
  // has is reported and nothing is created.
  void SetVariable(const std::string& name, const D3DXVECTOR4& value);
  void SetVariable(const std::string& name, IDirect3DBaseTexture9* texture);

  // The first technique the device can run with every pass, or the shared empty technique.
  Technique& FindValidTechnique();

  bool IsMeta() const { return m_bIsMeta; }

  std::vector<Technique> m_Techniques;
  std::string m_strName;
  std::vector<ConditionTexture> m_Condition;
  CLuaMetaText m_MetaText;
  bool m_bIsMeta = false;
  bool m_bMetaGenerated = false;
  std::string m_strFileName;

 private:
  template <class T>
  void WriteVariable(const std::string& name, const T& value);
};
