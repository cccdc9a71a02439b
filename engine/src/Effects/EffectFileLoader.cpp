// The effect file loader, structure and states: effect, condition, techniques, passes, stages, states,
// stage textures and transforms.
#include "Engine/EffectFileLoader.h"

#include <tinyxml.h>

#include <cstring>

#include "Engine/EffectStateTables.h"
#include "EffectFormat.h"

namespace {

// Builds an Effect from XML by walking from the Effect element down through techniques, passes and
// stages to single states. Techniques and passes are gathered in the working members m_Technique
// and m_Pass and copied to their parent only once fully read, so one that is disabled partway is
// dropped whole. State names and values are looked up in tables, and a value written as
// VARIABLE:name is bound to a technique variable instead. A bad state adds a message and is
// skipped, while reading goes on with the next element.
enum StateKind { kTextureStageState, kSamplerState, kRenderState };

bool IsNamed(const TiXmlElement* element, const char* name) {
  return element->ValueStr().size() == strlen(name) && EqualsNoCase(element->ValueStr(), name);
}

}  // namespace

bool ParseVariableReference(const std::string& value, std::string& name) {
  static const std::string kPrefix = "VARIABLE:";
  // Only the prefix ignores case; the name keeps its own. "variable:Glow" gives "Glow", and
  // "VARIABLE:" alone gives an empty name and true. On false, name is not touched.
  if (value.size() < kPrefix.size() || ToUpperAscii(value.substr(0, kPrefix.size())) != kPrefix) return false;
  name = value.substr(kPrefix.size());
  return true;
}

void EffectFileLoader::AddMessage(const std::string& message) { m_Messages.push_back(message); }

// Looks at the first child only: an element that begins with a comment or another element gives an
// empty string, as does a null element.
std::string EffectFileLoader::GetElementText(const TiXmlElement* element) {
  if (!element) return std::string();
  const TiXmlNode* first = element->FirstChild();
  if (first && first->ToText()) return first->ValueStr();
  return std::string();
}

// The effect is filled in place and not cleared first, so a caller that reloads one empties it
// beforehand, as Effect::UpdateMetaEffect does. The pointer is kept after the call.
void EffectFileLoader::Load(const char* text, size_t length, Effect* effect) {
  m_pEffect = effect;
  // The parser needs a closing zero, which the caller's text may lack, so it works on a copy. Null
  // text becomes an empty document whatever the length.
  std::string terminated(text ? text : "", text ? length : 0);
  TiXmlDocument document;
  document.Parse(terminated.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document.Error()) {
    // A broken file must not pass for a whole one: what the parser built before the error may be any
    // part of an effect, so nothing of it is read.
    m_Messages.clear();
    AddMessage(FormatText("Error: the effect text is not well-formed XML: %s (line %i, column %i)",
                      document.ErrorDesc(), document.ErrorRow(), document.ErrorCol()));
    return;
  }
  ReadDocument(document);
}

void EffectFileLoader::ReadDocument(const TiXmlDocument& document) {
  // The messages describe the latest document only.
  m_Messages.clear();
  bool found = false;
  for (const TiXmlElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement()) {
    // Other root elements are skipped. If there are several Effect elements, each is read into the
    // same effect.
    if (!IsNamed(e, "Effect")) continue;
    found = true;
    ReadEffect(e);
  }
  // An empty text, or one cut inside its XML declaration, parses without an error: it must not pass for
  // an effect that simply has nothing in it.
  if (!found) AddMessage("Error: the effect text holds no Effect element");
}

// Children are handled in document order, so a technique gets the effect name read up to that
// point.
void EffectFileLoader::ReadEffect(const TiXmlElement* effect) {
  for (const TiXmlElement* e = effect->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsNamed(e, "Name"))
      m_pEffect->m_strName = GetElementText(e);
    else if (IsNamed(e, "Condition"))
      ReadCondition(e);
    else if (IsNamed(e, "Technique"))
      ReadTechnique(e);
  }
}

void EffectFileLoader::ReadCondition(const TiXmlElement* condition) {
  for (const TiXmlElement* e = condition->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!IsNamed(e, "Texture")) continue;
    const TiXmlNode* first = e->FirstChild();
    // A Texture element whose first child is not text is skipped without a message.
    if (!first || !first->ToText()) continue;
    // Attribute gives null when Type is missing, which AddConditionTexture stores as an empty
    // string.
    m_pEffect->AddConditionTexture(first->ValueStr(), e->Attribute("Type"));
  }
}

// Reads into the shared m_Technique and adds a copy to the effect at the end. A Disabled element
// anywhere among the children leaves before that, so passes already read are dropped with it.
void EffectFileLoader::ReadTechnique(const TiXmlElement* technique) {
  m_Technique.Clear();
  m_Technique.SetEffectName(m_pEffect->m_strName);
  // Counts the passes stored so far, not the Pass elements. If the second of three is disabled,
  // the first and third get the indices 0 and 1.
  m_nPassIndex = 0;
  try {
    for (const TiXmlElement* e = technique->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsNamed(e, "Name"))
        m_Technique.m_strName = GetElementText(e);
      else if (IsNamed(e, "Pass"))
        ReadPass(e);
      else if (IsNamed(e, "Disabled"))
        return;
    }
  } catch (const ErrorShaderLoading&) {
    return;  // the device refused a shader of this technique; its message is in the list
  }
  m_pEffect->AddTechnique(m_Technique);
}

// Starts each pass from nothing: constant declarations, samplers and the next free registers do
// not carry over from the pass before.
void EffectFileLoader::ReadPass(const TiXmlElement* pass) {
  m_Pass.Clear();
  m_VertexConstantDeclarations.clear();
  m_PixelConstantDeclarations.clear();
  m_Samplers.clear();
  m_nNextVertexRegister = 0;
  m_nNextPixelRegister = 0;
  // Stages are numbered by their place among the Stage elements, so the third is stage 2. A
  // disabled stage still uses up its number.
  int stage = 0;
  for (const TiXmlElement* e = pass->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsNamed(e, "Stage"))
      ReadStage(e, stage++);
    else if (IsNamed(e, "RenderState"))
      ReadRenderState(e);
    else if (IsNamed(e, "Transform"))
      ReadTransform(e);
    else if (IsNamed(e, "VertexShaderConstant"))
      ReadVertexShaderConstant(e);
    else if (IsNamed(e, "PixelShaderConstant"))
      ReadPixelShaderConstant(e);
    else if (IsNamed(e, "VertexShader"))
      ReadVertexShader(e);
    else if (IsNamed(e, "PixelShader"))
      ReadPixelShader(e);
    else if (IsNamed(e, "Disabled"))
      return;
  }
  // Reached only if no Disabled element was met, so the pass is stored and the index raised
  // together.
  m_Technique.m_Passes.push_back(m_Pass);
  ++m_nPassIndex;
}

// Unlike in a pass or technique, Disabled here only stops the reading: states read before it are
// already in m_Pass and stay there.
void EffectFileLoader::ReadStage(const TiXmlElement* stage, int number) {
  for (const TiXmlElement* e = stage->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsNamed(e, "TextureStageState"))
      ReadTextureStageState(e, number);
    else if (IsNamed(e, "Texture"))
      ReadStageTexture(e, number);
    else if (IsNamed(e, "SamplerState"))
      ReadSamplerState(e, number);
    else if (IsNamed(e, "Disabled"))
      return;
  }
}

void EffectFileLoader::ReadTextureStageState(const TiXmlElement* element, int stage) {
  ReadState(element, stage, kTextureStageState);
}

void EffectFileLoader::ReadSamplerState(const TiXmlElement* element, int stage) {
  ReadState(element, stage, kSamplerState);
}

// Render states belong to no stage; the -1 is not used for this kind.
void EffectFileLoader::ReadRenderState(const TiXmlElement* element) { ReadState(element, -1, kRenderState); }

// Shared by the three kinds of state: look up the name, then take the value as a variable or a
// constant, then add it to the pass. A failure in either lookup adds a message and leaves the pass
// as it was.
void EffectFileLoader::ReadState(const TiXmlElement* element, int stage, int kind) {
  const char* state = element->Attribute("State");
  const char* value = element->Attribute("Value");
  std::string expected;
  int code = 0;
  // An element without State is outside the format: reported like a name that is in no table.
  const std::string stateName = state ? state : "";
  if (kind == kTextureStageState)
    code = FindTextureStageStateType(stateName, expected);
  else if (kind == kSamplerState)
    code = FindSamplerStateType(stateName, expected);
  else
    code = FindRenderStateType(stateName, expected);
  // The lookup reports failure by filling expected, so that string and not the code is tested.
  if (!expected.empty()) {
    AddMessage(FormatText("Error: Find: %s; expected: %s.", OrNull(state), expected.c_str()));
    return;
  }
  std::string name;
  EffectVariablePtr variable;
  uint32_t constant = 0;
  if (value && ParseVariableReference(value, name)) {
    // For a reference the constant stays 0 and the variable supplies the value; for a plain value
    // the variable stays null.
    variable = BindReference(name);
  } else {
    // A missing Value is handed on as empty text, so the value parser decides whether to accept
    // it.
    std::string text = value ? value : "";
    if (kind == kTextureStageState)
      constant = ParseTextureStageStateValue(code, text, expected);
    else if (kind == kSamplerState)
      constant = ParseSamplerStateValue(code, text, expected);
    else
      constant = ParseRenderStateValue(code, text, expected);
    // The string was empty after the name lookup, so text in it now comes from the value parser.
    if (!expected.empty()) {
      AddMessage(FormatText("Error: Find: %s; expected: %s.", OrNull(value), expected.c_str()));
      return;
    }
  }
  if (kind == kTextureStageState)
    m_Pass.AddTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(code), constant, variable);
  else if (kind == kSamplerState)
    m_Pass.AddSamplerState(stage, D3DSAMPLERSTATETYPE(code), constant, variable);
  else
    m_Pass.AddRenderState(D3DRENDERSTATETYPE(code), constant, variable);
}

// A transform can only come from a variable. A missing or plain value gives a message, and the
// element is skipped.
void EffectFileLoader::ReadTransform(const TiXmlElement* element) {
  const char* state = element->Attribute("State");
  const char* value = element->Attribute("Value");
  std::string expected;
  int code = FindTransformType(state ? state : "", expected);
  if (!expected.empty()) {
    AddMessage(FormatText("Error: Find %s; Expected: %s\n", OrNull(state), expected.c_str()));
    return;
  }
  std::string name;
  if (!value || !ParseVariableReference(value, name)) {
    AddMessage("Transformation value must be variable\n");
    return;
  }
  m_Pass.AddTransform(D3DTRANSFORMSTATETYPE(code), BindReference(name));
}

void EffectFileLoader::ReadStageTexture(const TiXmlElement* element, int stage) {
  const char* value = element->Attribute("Value");
  std::string name;
  if (!value || !ParseVariableReference(value, name)) {
    AddMessage(FormatText("Warning: Texture value is not a variable(\"%s\").", OrNull(value)));
    return;
  }
  m_Pass.AddTexture(stage, BindReference(name));
  // Remembers which stage uses which texture variable for as long as this pass is being read.
  m_Samplers.push_back({stage, name});
}

EffectVariablePtr EffectFileLoader::BindReference(const std::string& name) {
  // The variable must be bound before it is fetched. The index is the one the current pass will
  // have once it is stored.
  m_Technique.BindVariable(name, m_nPassIndex);
  return m_Technique.GetVariable(name).m_pVariable;
}

EffectVariablePtr EffectFileLoader::BindReference(const std::string& name, const std::string (&components)[4]) {
  // The same order as above, with four component strings handed on to the binding.
  m_Technique.BindVariable(name, m_nPassIndex, components);
  return m_Technique.GetVariable(name).m_pVariable;
}

// Works before an effect is set too, giving an empty name.
std::string EffectFileLoader::EffectName() const { return m_pEffect ? m_pEffect->m_strName : std::string(); }
