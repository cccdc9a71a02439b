// Shader code generation: vertex declarations from Declaration elements, the HLSL declarations of a
// pass's constants and samplers, and compiler messages annotated with the source lines they name.
#include <tinyxml.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <cstring>
#include <regex>

#include "EffectFormat.h"
#include "Engine/EffectFileLoader.h"
#include "Engine/EffectStateTables.h"

namespace {

// The lengths must agree as well as the letters, so an element whose name merely begins with the
// wanted one is no match.
bool IsNamed(const TiXmlElement* element, const char* name) {
  return element->ValueStr().size() == strlen(name) && EqualsNoCase(element->ValueStr(), name);
}

// Built on first use and shared from then on. A type added here also needs a look at
// DeclarationTypeSize, whose default would count it as 4 bytes.
const NamedValueTable& DeclarationTypes() {
  static const NamedValueTable t = {{"FLOAT1", D3DDECLTYPE_FLOAT1}, {"FLOAT2", D3DDECLTYPE_FLOAT2},
                                    {"FLOAT3", D3DDECLTYPE_FLOAT3}, {"FLOAT4", D3DDECLTYPE_FLOAT4},
                                    {"COLOR", D3DDECLTYPE_D3DCOLOR}, {"UBYTE4", D3DDECLTYPE_UBYTE4},
                                    {"SHORT2", D3DDECLTYPE_SHORT2}, {"SHORT4", D3DDECLTYPE_SHORT4}};
  return t;
}

const NamedValueTable& DeclarationUsages() {
  static const NamedValueTable t = {
      {"POSITION", D3DDECLUSAGE_POSITION}, {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
      {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}, {"NORMAL", D3DDECLUSAGE_NORMAL},
      {"TEXCOORD", D3DDECLUSAGE_TEXCOORD}, {"TANGENT", D3DDECLUSAGE_TANGENT},
      {"BINORMAL", D3DDECLUSAGE_BINORMAL}, {"COLOR", D3DDECLUSAGE_COLOR}};
  return t;
}

// The size in bytes by which a stream's offset advances past one element. A wrong size here shifts
// each later element of the same stream.
uint16_t DeclarationTypeSize(int type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_SHORT4: return 8;
    default: return 4;  // D3DCOLOR, UBYTE4, SHORT2
  }
}

std::string ConstantLine(const ConstantDeclaration& c) {
  const std::string& t = c.m_strType;
  unsigned reg = unsigned(c.m_nRegister);
  const char* name = c.m_strVariable.c_str();
  const char* hlsl = "float4";
  int length = 1;  // the array length; 1 declares no array
  if (EqualsNoCase(t, "Matrix")) {
    hlsl = "float4x4";
  } else if (EqualsNoCase(t, "MatrixArray")) {
    hlsl = "float4x4";
    length = c.m_nCount;
  } else if (EqualsNoCase(t, "MatrixArray4x3")) {
    hlsl = "float4x3";
    // The count is in registers for this type, three to a matrix: 30 gives an array of 10, and a
    // remainder is dropped.
    length = c.m_nCount / 3;
  } else if (EqualsNoCase(t, "Float4Array")) {
    length = c.m_nCount;
  }
  // An array type whose length comes out as 1 or less is declared without brackets, like a single
  // value.
  if (length > 1) return FormatText("%s %s[%u] : register(c%u);\n", hlsl, name, unsigned(length), reg);
  return FormatText("%s %s : register(c%u);\n", hlsl, name, reg);
}

}  // namespace

// ReadStreamRegister takes an `expected` that is still empty as a match and a filled one as a
// miss, so pass in an empty string.
int FindDeclarationType(const std::string& text, std::string& expected) {
  return FindNamedValue(DeclarationTypes(), text, expected);
}

int FindDeclarationUsage(const std::string& text, std::string& expected) {
  return FindNamedValue(DeclarationUsages(), text, expected);
}

// Starts from nothing each time, so a later Declaration replaces the earlier one. The usage
// counters are cleared here and not per stream: the second TEXCOORD gets index 1 even when it sits
// in another stream.
void EffectFileLoader::ReadDeclaration(const TiXmlElement* element) {
  m_nStreamNumber = 0;
  m_VertexElements.clear();
  m_InputSemantics.clear();
  m_UsageCounters.clear();
  for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!IsNamed(e, "Stream")) continue;
    ReadStream(e);
    ++m_nStreamNumber;
  }
  // The end marker. CreateVertexDeclaration receives a bare pointer without a count and finds the
  // end of the list by this element.
  m_VertexElements.push_back(D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0});
  // Set only once the list is terminated; ReadVertexShaderCode checks it before it hands the list
  // to the device.
  m_bHaveDeclaration = true;
}

void EffectFileLoader::ReadStream(const TiXmlElement* element) {
  // Offsets are relative to the start of a vertex within its own stream, so each stream begins at
  // 0 again.
  m_nStreamOffset = 0;
  for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement())
    if (IsNamed(e, "Register")) ReadStreamRegister(e);
}

// Appends one element, placed by the order of the Registers. In one stream, FLOAT3 POSITION,
// FLOAT2 TEXCOORD and FLOAT2 TEXCOORD get offsets 0, 12 and 20 and usage indices 0, 0 and 1.
void EffectFileLoader::ReadStreamRegister(const TiXmlElement* element) {
  const char* semantics = element->Attribute("Semantics");
  const char* number = element->Attribute("Number");
  const char* typeText = element->Attribute("Type");
  if (!semantics) {
    AddMessage("Error in Declaration->Stream->Register->Semantics: empty value\n");
    return;
  }
  uint32_t read = 0;
  // The number is only checked; neither the offset nor the usage index comes from it. A value of
  // -1 is turned away like text that is no integer.
  if (!number || !ReadCInteger(number, read) || int32_t(read) == -1) {
    AddMessage(FormatText("Error in Declaration->Stream->Register->Number: Find %s; Expected Integer\n", OrNull(number)));
    return;
  }
  // A Register without Type is outside the format: reported like an unknown type.
  std::string typeExpected, usageExpected;
  int type = FindDeclarationType(typeText ? typeText : "", typeExpected);
  int usage = FindDeclarationUsage(semantics, usageExpected);
  // Counted before the type is checked: a TEXCOORD with an unknown type still uses up index 0, and
  // the next TEXCOORD gets 1.
  int usageIndex = m_UsageCounters[usage]++;
  if (!typeExpected.empty())
    AddMessage(FormatText("Error in Declaration->Stream->Register->Type: Find %s; Expected one of: %s\n",
                          OrNull(typeText), typeExpected.c_str()));
  if (!usageExpected.empty())
    AddMessage(FormatText("Error in Declaration->Stream->Register->Semantic: Find %s; Expected one of: %s\n", semantics,
                          usageExpected.c_str()));
  // A refused Register adds no element and leaves the offset alone, so the next one takes its
  // place in the stream.
  if (typeExpected.empty() && usageExpected.empty()) {
    m_VertexElements.push_back(D3DVERTEXELEMENT9{m_nStreamNumber, m_nStreamOffset, BYTE(type), D3DDECLMETHOD_DEFAULT,
                                                 BYTE(usage), BYTE(usageIndex)});
    m_nStreamOffset = uint16_t(m_nStreamOffset + DeclarationTypeSize(type));
  }
  // Recorded even when the element was refused, so this list can be longer than the element list
  // without its end marker.
  m_InputSemantics.push_back(semantics);
}

// The generated lines come first, so the compiler's line numbers count them too.
// ReadVertexShaderCode therefore annotates messages against this joined text and not against the
// Code element's own.
std::string EffectFileLoader::BuildVertexShaderSource(const std::string& code) const {
  std::string source;
  for (const ConstantDeclaration& c : m_VertexConstantDeclarations) source += ConstantLine(c);
  return source + code;
}

std::string EffectFileLoader::BuildPixelShaderSource(const std::string& code) const {
  std::string source;
  for (const SamplerEntry& s : m_Samplers)
    source += FormatText("sampler %s : register(s%u);\n", s.m_strVariable.c_str(), unsigned(s.m_nStage));
  // This blank line counts in the compiler's line numbers as well.
  source += "\n";
  for (const ConstantDeclaration& c : m_PixelConstantDeclarations) source += ConstantLine(c);
  return source + code;
}

// Keeps the messages that carry a position and puts the source line they name below each. For
// "a(3,5): error" the output is that message, the third source line, and a caret after five
// spaces.
std::string AnnotateCompilerMessages(const std::string& source, const std::string& messages) {
  std::vector<std::string> messageLines;
  // Compressing makes "\r\n" a single break and drops blank lines between messages.
  boost::algorithm::split(messageLines, messages, boost::algorithm::is_any_of("\n\r"),
                          boost::algorithm::token_compress_on);
  std::vector<std::string> sourceLines;
  // Not compressed, unlike the messages: blank source lines must keep their place, or the row
  // would pick the wrong line.
  boost::algorithm::split(sourceLines, source, boost::algorithm::is_any_of("\n"));

  // The compiler of Windows writes "file(line,column): ..."; Wine's compiler "<anonymous>:line:column: ..."
  // and its assembler "Line line: ..." (no column).
  static const std::regex windowsForm(".*\\((\\d+),(\\d+)\\):.*");
  static const std::regex wineCompilerForm("[^:]*:(\\d+):(\\d+):.*");
  static const std::regex wineAssemblerForm("Line (\\d+): .*");
  std::string out;
  for (const std::string& line : messageLines) {
    std::smatch m;
    long row = 0, column = -1;
    if (std::regex_match(line, m, windowsForm) || std::regex_match(line, m, wineCompilerForm)) {
      // A number too large for a long comes back from strtol as the largest long, which the range
      // check below then turns away.
      row = std::strtol(m[1].str().c_str(), nullptr, 10);
      column = std::strtol(m[2].str().c_str(), nullptr, 10);
    } else if (std::regex_match(line, m, wineAssemblerForm)) {
      row = std::strtol(m[1].str().c_str(), nullptr, 10);
    } else {
      continue;  // no position: nothing to point at
    }
    out += line + "\n";
    // A line number outside the source has no line to show: the message stands alone.
    if (row < 1 || size_t(row) > sourceLines.size()) continue;
    std::string text = sourceLines[size_t(row - 1)];
    boost::algorithm::trim_right_if(text, boost::algorithm::is_any_of("\r"));
    out += text + "\n";
    // The assembler form leaves the column at -1 and gets no caret. The upper bound keeps an
    // absurd column from building a huge run of spaces.
    if (column >= 0 && column < 100000) out += std::string(size_t(column), ' ') + "^\n";
  }
  return out;
}
