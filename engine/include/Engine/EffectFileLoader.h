// The effect file loader: reads an effect's XML text (TinyXML) into an Effect's name, condition,
// techniques and passes, with shader constants, vertex declarations and shaders, collecting messages.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Effect.h"
#include "Engine/EffectPass.h"
#include "Engine/Technique.h"

class TiXmlElement;

// Thrown when the device refuses a vertex declaration or a shader; the technique being read is dropped.
class ErrorShaderLoading {};
class ErrorVertexShaderLoading : public ErrorShaderLoading {};
class ErrorPixelShaderLoading : public ErrorShaderLoading {};

// A shader constant bound to a variable, as the generated HLSL declarations need it.
struct ConstantDeclaration {
  int m_nRegister = 0;
  std::string m_strType;  // the Type text as written
  std::string m_strVariable;
  int m_nCount = 0;
};

// A vertex shader registered under its Name, for Link.
struct NamedVertexShader {
  CountedRef<IDirect3DVertexShader9> m_Shader;
  std::vector<std::string> m_Semantics;
  CountedRef<IDirect3DVertexDeclaration9> m_Declaration;
};

// A stage texture given as a variable; HLSL pixel shaders get a sampler of that name on the stage.
struct SamplerEntry {
  int m_nStage = 0;
  std::string m_strVariable;
};

// Whether `value` is a variable reference ("Variable:" in any case, then the name, possibly empty).
bool ParseVariableReference(const std::string& value, std::string& name);
// The ShaderConstantType of a Type text (any case); otherwise 0 and the expected list in `expected`.
int FindShaderConstantType(const std::string& text, std::string& expected);
// A vector literal "(%f, %f, %f, %f)": true when `text` is one; then an Undefined or Float4 variable takes
// the four numbers (one of another type is left as it is).
bool ParseVectorValue(const std::string& text, EffectVariable& variable);
// Vertex element types and usages of declarations: the D3DDECLTYPE / D3DDECLUSAGE code, or 0 and the
// table's names appended to `expected`.
int FindDeclarationType(const std::string& text, std::string& expected);
int FindDeclarationUsage(const std::string& text, std::string& expected);
// The compiler's messages, each line with a position followed by the source line it names and a caret
// under the column. Understands "(line,column):" and the forms Wine's compiler and assembler write.
std::string AnnotateCompilerMessages(const std::string& source, const std::string& messages);

class EffectFileLoader {
 public:
  EffectFileLoader() = default;
  EffectFileLoader(const EffectFileLoader&) = delete;
  EffectFileLoader& operator=(const EffectFileLoader&) = delete;

  // Reads `length` bytes of XML text (not necessarily terminated) into `effect`. A text that is not
  // well-formed is reported and nothing of it is read.
  void Load(const char* text, size_t length, Effect* effect);
  const std::vector<std::string>& GetMessages() const { return m_Messages; }
  void AddMessage(const std::string& message);
  void SetEffect(Effect* effect) { m_pEffect = effect; }
  // The device that creates shaders and declarations; by default the device state cache's.
  void SetDevice(IDirect3DDevice9* device) { m_pDevice = device; }

  // The text of an element's first child when that is text (or CDATA), else empty.
  static std::string GetElementText(const TiXmlElement* element);
  void ReadCondition(const TiXmlElement* condition);

  // The readers, one per element kind.
  void ReadEffect(const TiXmlElement* effect);
  void ReadTechnique(const TiXmlElement* technique);
  void ReadPass(const TiXmlElement* pass);
  void ReadStage(const TiXmlElement* stage, int number);
  void ReadTextureStageState(const TiXmlElement* element, int stage);
  void ReadSamplerState(const TiXmlElement* element, int stage);
  void ReadStageTexture(const TiXmlElement* element, int stage);
  void ReadRenderState(const TiXmlElement* element);
  void ReadTransform(const TiXmlElement* element);
  void ReadVertexShaderConstant(const TiXmlElement* element);
  void ReadPixelShaderConstant(const TiXmlElement* element);
  void ReadVertexShader(const TiXmlElement* element);
  void ReadPixelShader(const TiXmlElement* element);
  void ReadMatch(const TiXmlElement* element);
  void ReadDeclaration(const TiXmlElement* element);
  void ReadStream(const TiXmlElement* element);
  void ReadStreamRegister(const TiXmlElement* element);
  void ReadVertexShaderCode(const TiXmlElement* code);
  void ReadPixelShaderCode(const TiXmlElement* code);

  // The generated HLSL sources: declarations of the pass's constants (and, for pixel shaders, samplers
  // and one empty line) in front of the code.
  std::string BuildVertexShaderSource(const std::string& code) const;
  std::string BuildPixelShaderSource(const std::string& code) const;

  // Reading state, open for the tests.
  std::vector<std::string> m_Messages;
  Effect* m_pEffect = nullptr;
  Technique m_Technique;
  EffectPass m_Pass;
  int m_nPassIndex = 0;
  uint16_t m_nStreamNumber = 0;
  std::vector<D3DVERTEXELEMENT9> m_VertexElements;
  std::vector<std::string> m_InputSemantics;
  std::map<int, int> m_UsageCounters;
  uint16_t m_nStreamOffset = 0;
  std::string m_strShaderName;
  int m_nNextVertexRegister = 0;
  int m_nNextPixelRegister = 0;
  std::map<std::string, NamedVertexShader> m_NamedVertexShaders;
  std::map<std::string, CountedRef<IDirect3DPixelShader9>> m_NamedPixelShaders;
  std::string m_strMatchVariable;
  uint32_t m_nMatchValue = 0;
  int m_nMatchDefault = -1;
  std::vector<ConstantDeclaration> m_VertexConstantDeclarations;
  std::vector<ConstantDeclaration> m_PixelConstantDeclarations;
  std::vector<SamplerEntry> m_Samplers;
  // Whether a Declaration has been read in this load (a vertex shader needs one).
  bool m_bHaveDeclaration = false;

 private:
  void ReadDocument(const class TiXmlDocument& document);
  void ReadState(const TiXmlElement* element, int stage, int kind);
  void ReadShaderConstant(const TiXmlElement* element, bool pixel);
  // Binds a variable reference of the current pass and returns its variable.
  EffectVariablePtr BindReference(const std::string& name);
  EffectVariablePtr BindReference(const std::string& name, const std::string (&components)[4]);
  // The match state for a variant added now: its value and variable (none without a match).
  void BindMatch(uint32_t& value, EffectVariablePtr& variable);
  // Starts a VertexShader or PixelShader element: its name, and no match read yet.
  void StartShaderElement(const TiXmlElement* element);
  IDirect3DDevice9* Device() const;
  std::string EffectName() const;

  IDirect3DDevice9* m_pDevice = nullptr;
};
