// The effect file loader, constants and shaders: shader constants with their registers, Match, and the
// VertexShader and PixelShader elements with Name and Link.
#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "EffectFormat.h"
#include "Engine/EffectFileLoader.h"
#include "Engine/EffectStateTables.h"

namespace {

// Turns shader constants and shader elements of an effect file into entries of the current pass. A
// constant takes the next register of its kind unless it names one, and its value is either a
// bound variable or a literal vector. A shader element first clears the match state and shader
// name, then reads its children in document order, and last resolves its Link, where the match
// recorded by a child is bound to a variable. Constants and links that cannot be read or found add
// a message and are left out.
bool IsNamed(const TiXmlElement* element, const char* name) {
  return element->ValueStr().size() == strlen(name) && EqualsNoCase(element->ValueStr(), name);
}

// atoi's reading (blanks, sign, decimal digits, no digits gives 0) without its overflow. A negative
// count would hand registers back that earlier constants hold: it counts as 0.
int ReadArraySize(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  // The caller multiplies the count by 3 or 4, and under this cap the product still fits an int.
  if (value > INT_MAX / 4) return INT_MAX / 4;
  if (value < 0) return 0;
  return int(value);
}

}  // namespace

// The index in the table is the type code, so its order must follow the kConstant values that
// WriteConstant switches on. An unknown text returns 0 as "Float4" does; only expected being
// filled tells them apart.
int FindShaderConstantType(const std::string& text, std::string& expected) {
  static const char* const kNames[] = {"Float4", "Matrix", "MatrixArray", "MatrixArray4x3", "Float4Array"};
  for (int i = 0; i < 5; ++i)
    if (EqualsNoCase(text, kNames[i])) return i;
  expected = "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"";
  return 0;
}

// Reads texts such as "(1, 0.5, 0, 1)". The variable is not touched unless all four numbers are
// read.
bool ParseVectorValue(const std::string& text, EffectVariable& variable) {
  if (text.empty() || text[0] != '(') return false;
  float v[4];
  size_t position = 1;
  for (int i = 0; i < 4; ++i) {
    size_t used = 0;
    if (!ReadCFloat(text.substr(position), v[i], &used)) return false;
    // used includes the blanks skipped before the number, so position lands right behind its last
    // character.
    position += used;
    if (i < 3) {
      // "%f, %f": the comma right after the number, then any blanks (the next number skips them).
      if (position >= text.size() || text[position] != ',') return false;
      ++position;
    }
  }
  // An untyped variable becomes a Float4; one of another type keeps its value, though the text
  // still counts as read.
  if (variable.m_Type == EffectVariableType::Undefined) variable.m_Type = EffectVariableType::Float4;
  if (variable.m_Type == EffectVariableType::Float4) variable.m_vValue = D3DXVECTOR4(v[0], v[1], v[2], v[3]);
  return true;
}

void EffectFileLoader::ReadVertexShaderConstant(const TiXmlElement* element) { ReadShaderConstant(element, false); }

void EffectFileLoader::ReadPixelShaderConstant(const TiXmlElement* element) { ReadShaderConstant(element, true); }

// The register counter moves once type and register are good. A constant whose value then fails
// still uses up its registers, so the following constants keep their places.
void EffectFileLoader::ReadShaderConstant(const TiXmlElement* element, bool pixel) {
  const char* kind = pixel ? "PixelShaderConstant" : "VertexShaderConstant";
  const char* typeText = element->Attribute("Type");
  const char* registerText = element->Attribute("Register");
  const char* arraySize = element->Attribute("ArraySize");
  const char* value = element->Attribute("Value");
  const char* params = element->Attribute("Params");
  const char* components[4] = {element->Attribute("ParamX"), element->Attribute("ParamY"),
                               element->Attribute("ParamZ"), element->Attribute("ParamW")};

  // A constant without Type is outside the format: reported like an unknown type.
  std::string expected;
  int type = FindShaderConstantType(typeText ? typeText : "", expected);
  if (!expected.empty()) {
    AddMessage(FormatText("Error in %s->Type: Find %s; Expected %s\n", kind, OrNull(typeText), expected.c_str()));
    return;
  }

  // A reference, so that the update below reaches the loader's member. Vertex and pixel registers
  // are counted separately.
  int& next = pixel ? m_nNextPixelRegister : m_nNextVertexRegister;
  int first = next;
  if (registerText) {
    uint32_t read = 0;
    // -1 marks a Register that could not be read, and a written "-1" is turned away in the same
    // manner.
    first = ReadCInteger(registerText, read) ? int32_t(read) : -1;
  }
  int count = arraySize ? ReadArraySize(arraySize) : 1;
  // A 4x3 matrix fills three registers, so ArraySize 20 makes count 60. For full matrices count
  // stays in matrices and only taken is in registers: ArraySize 2 takes 8.
  if (type == kConstantMatrixArray4x3) count *= 3;
  int taken = (type == kConstantMatrix || type == kConstantMatrixArray) ? 4 * count : count;
  if (first == -1) {
    // The constant is skipped; the automatic registers go on where they were, so that the following
    // constants do not land on registers already given out.
    AddMessage(FormatText("Error in %s->Register: Find %s; Expected Integer\n", kind, OrNull(registerText)));
    return;
  }
  // An explicit register moves the counter too: a single Matrix at register 10 makes 14 the next
  // automatic one.
  next = first + taken;

  std::string name;
  std::vector<ShaderConstantEntry>& constants = pixel ? m_Pass.m_PixelShaderConstants : m_Pass.m_VertexShaderConstants;
  if (value && ParseVariableReference(value, name)) {
    std::string names[4];
    // ParamX to ParamW each win over the common Params for their own component; with neither, the
    // name is empty.
    for (int i = 0; i < 4; ++i) names[i] = components[i] ? components[i] : (params ? params : "");
    EffectVariablePtr variable = BindReference(name, names);
    variable->m_nRowCapacity = count > 0 ? uint32_t(count) : 0;
    if (type == kConstantMatrixArray)
      variable->SetEmptyMatrixArray();
    else if (type == kConstantMatrixArray4x3 || type == kConstantFloat4Array)
      variable->SetFloat4Array(nullptr, 0);
    constants.push_back({first, type, variable, count});
    (pixel ? m_PixelConstantDeclarations : m_VertexConstantDeclarations).push_back({first, typeText, name, count});
    return;
  }
  // A literal also becomes a variable, so Apply reads both kinds of constant alike.
  auto literal = std::make_shared<EffectVariable>(pixel ? "LocalPixelShaderConstant" : "LocalVertexShaderConstant",
                                                  std::string());
  if (value && ParseVectorValue(value, *literal)) {
    constants.push_back({first, type, literal, 0});
    return;
  }
  AddMessage(FormatText("Error in %s->Value: Find %s; Expected variable or vector\n", kind, OrNull(value)));
}

// Only records the match in members; BindMatch makes the variable when a shader is added to the
// pass.
void EffectFileLoader::ReadMatch(const TiXmlElement* element) {
  const char* value = element->Attribute("Value");
  const char* equal = element->Attribute("Equal");
  const char* fallback = element->Attribute("Default");
  std::string name;
  if (!value || !ParseVariableReference(value, name)) {
    AddMessage("Expected variable in 'Value' attribute\n");
    return;
  }
  m_strMatchVariable = name;
  uint32_t matchValue = 0;
  if (!equal || !ReadCUnsigned(equal, matchValue)) {
    AddMessage("Expected integer in 'Equal' attribute\n");
    return;
  }
  m_nMatchValue = matchValue;
  uint32_t defaultValue = 0;
  // -1 stands for "no default", so a missing, unreadable or negative Default leaves the variable's
  // value alone in BindMatch.
  m_nMatchDefault = (fallback && ReadCInteger(fallback, defaultValue)) ? int32_t(defaultValue) : -1;
}

// Without a Match the variable comes back null, which SelectVariant takes as fitting every value.
void EffectFileLoader::BindMatch(uint32_t& value, EffectVariablePtr& variable) {
  value = 0;
  variable.reset();
  if (m_strMatchVariable.empty()) return;
  variable = BindReference(m_strMatchVariable);
  // The default goes into the bound variable itself and holds until something else sets it.
  if (m_nMatchDefault >= 0) variable->SetInt(m_nMatchDefault);
  value = m_nMatchValue;
}

// Must run before the children are read, or a shader without Match would inherit that of the
// element before it.
void EffectFileLoader::StartShaderElement(const TiXmlElement* element) {
  m_strMatchVariable.clear();
  m_nMatchValue = 0;
  m_nMatchDefault = -1;
  const char* name = element->Attribute("Name");
  m_strShaderName = name ? name : "";
}

void EffectFileLoader::ReadVertexShader(const TiXmlElement* element) {
  StartShaderElement(element);
  for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsNamed(e, "Declaration"))
      ReadDeclaration(e);
    else if (IsNamed(e, "Code"))
      ReadVertexShaderCode(e);
    else if (IsNamed(e, "Match"))
      ReadMatch(e);
  }
  const char* link = element->Attribute("Link");
  if (!link) return;
  auto it = m_NamedVertexShaders.find(link);
  if (it == m_NamedVertexShaders.end()) {
    AddMessage(FormatText("Can't find link to vertex shader %s\n", link));
    return;
  }
  uint32_t matchValue;
  EffectVariablePtr matchVariable;
  BindMatch(matchValue, matchVariable);
  const NamedVertexShader& named = it->second;
  // The map keeps its reference for later links, so the pass is given one of its own.
  if (named.m_Shader.Get()) named.m_Shader.Get()->AddRef();
  if (named.m_Declaration.Get()) named.m_Declaration.Get()->AddRef();
  m_Pass.AddVertexShader(named.m_Shader.Get(), named.m_Declaration.Get(), matchValue, matchVariable);
  // The semantics come with the named shader, because the linking element need not have a
  // Declaration itself.
  m_Pass.AddVertexSemantics(named.m_Semantics);
}

void EffectFileLoader::ReadPixelShader(const TiXmlElement* element) {
  StartShaderElement(element);
  for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (IsNamed(e, "Code"))
      ReadPixelShaderCode(e);
    else if (IsNamed(e, "Match"))
      ReadMatch(e);
  }
  const char* link = element->Attribute("Link");
  if (!link) return;
  auto it = m_NamedPixelShaders.find(link);
  if (it == m_NamedPixelShaders.end()) {
    AddMessage(FormatText("Can't find link to pixel shader %s\n", link));
    return;
  }
  uint32_t matchValue;
  EffectVariablePtr matchVariable;
  BindMatch(matchValue, matchVariable);
  // As with vertex shaders, the map and the pass each need a reference.
  if (it->second.Get()) it->second.Get()->AddRef();
  m_Pass.AddPixelShader(it->second.Get(), matchValue, matchVariable);
}
