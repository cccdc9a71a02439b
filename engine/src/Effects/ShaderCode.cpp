// Shader code compilation: HLSL through D3DXCompileShader with the generated declarations, assembly
// through D3DXAssembleShader, and the vertex declaration and shader objects made on the device.
#include <tinyxml.h>

#include <d3dx9.h>

#include "EffectFormat.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectFileLoader.h"
#include "Engine/EffectStateTables.h"
#include "Engine/ResultCode.h"

namespace {

// The code text: the Code element's first child when it is text (a CDATA section in effect files).
bool GetCodeText(const TiXmlElement* code, std::string& text) {
  const TiXmlNode* first = code->FirstChild();
  if (!first || !first->ToText()) return false;
  text = first->ValueStr();
  return true;
}

// The compiler's message text. Wine's buffer is not zero-terminated (and may carry padding zeros), so it
// is read by its size.
std::string BufferText(ID3DXBuffer* buffer) {
  if (!buffer) return std::string();
  std::string text(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
  size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// Compiles HLSL (`hlsl`) or assembles the source; the function tokens, or null with the messages.
ID3DXBuffer* CompileSource(const std::string& source, bool hlsl, const std::string& entry, const std::string& profile,
                           std::string& messages) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr;
  if (hlsl)
    hr = D3DXCompileShader(source.c_str(), UINT(source.size()), nullptr, nullptr, entry.c_str(), profile.c_str(), 0,
                           &code, &errors, nullptr);
  else
    hr = D3DXAssembleShader(source.c_str(), UINT(source.size()), nullptr, nullptr, 0, &code, &errors);
  messages = BufferText(errors);
  if (errors) errors->Release();
  if (FAILED(hr) || !code) {
    if (code) code->Release();
    return nullptr;
  }
  return code;
}

bool IsHlslCode(const TiXmlElement* code) {
  const char* type = code->Attribute("Type");
  return type && EqualsNoCase(type, "hlsl");
}

// Compiles a Code element's source with its Entry and Profile (defaultProfile when it names none).
ID3DXBuffer* CompileCodeElement(const TiXmlElement* code, const std::string& source, const char* defaultProfile,
                                std::string& messages) {
  const char* profile = code->Attribute("Profile");
  const char* entry = code->Attribute("Entry");
  return CompileSource(source, IsHlslCode(code), entry ? entry : "main", profile ? profile : defaultProfile, messages);
}

}  // namespace

IDirect3DDevice9* EffectFileLoader::Device() const {
  return m_pDevice ? m_pDevice : DeviceStateCache::Instance()->m_pDevice;
}

void EffectFileLoader::ReadVertexShaderCode(const TiXmlElement* element) {
  std::string code;
  if (!GetCodeText(element, code)) return;
  const std::string source = IsHlslCode(element) ? BuildVertexShaderSource(code) : code;
  std::string messages;
  ID3DXBuffer* tokens = CompileCodeElement(element, source, "vs_2_0", messages);
  if (!tokens) {
    AddMessage(FormatText("Error in vertex shader: %s\n", AnnotateCompilerMessages(source, messages).c_str()));
    // A pass without the shader it was written for would draw with whatever shader came before it.
    throw ErrorVertexShaderLoading();
  }
  CountedRef<ID3DXBuffer> function(tokens);
  IDirect3DDevice9* device = Device();
  if (!m_bHaveDeclaration || !device) {
    // Without a Declaration read before it the element list is empty, not even terminated: it must not
    // reach the device. Treated like a declaration the device refused.
    AddMessage(FormatText("Effect %s: Failed to create vertex declaration: %s\n", EffectName().c_str(),
                          device ? "no Declaration before the vertex shader" : "no device"));
    throw ErrorVertexShaderLoading();
  }
  IDirect3DVertexDeclaration9* declaration = nullptr;
  HRESULT hr = device->CreateVertexDeclaration(m_VertexElements.data(), &declaration);
  if (FAILED(hr) || !declaration) {
    AddMessage(FormatText("Effect %s: Failed to create vertex declaration: %s\n", EffectName().c_str(),
                          GetResultCodeName(hr)));
    throw ErrorVertexShaderLoading();
  }
  CountedRef<IDirect3DVertexDeclaration9> declarationRef(declaration);
  IDirect3DVertexShader9* shader = nullptr;
  hr = device->CreateVertexShader(static_cast<const DWORD*>(function.Get()->GetBufferPointer()), &shader);
  if (FAILED(hr) || !shader) {
    AddMessage(FormatText("Effect %s: Failed to create vertex shader: %s\n", EffectName().c_str(),
                          GetResultCodeName(hr)));
    throw ErrorVertexShaderLoading();
  }
  CountedRef<IDirect3DVertexShader9> shaderRef(shader);
  uint32_t matchValue;
  EffectVariablePtr matchVariable;
  BindMatch(matchValue, matchVariable);
  shader->AddRef();
  declaration->AddRef();
  m_Pass.AddVertexShader(shader, declaration, matchValue, matchVariable);
  m_Pass.AddVertexSemantics(m_InputSemantics);
  if (!m_strShaderName.empty()) {
    NamedVertexShader& named = m_NamedVertexShaders[m_strShaderName];
    named.m_Shader = shaderRef;
    named.m_Semantics = m_InputSemantics;
    named.m_Declaration = declarationRef;
  }
}

void EffectFileLoader::ReadPixelShaderCode(const TiXmlElement* element) {
  std::string code;
  if (!GetCodeText(element, code)) return;
  const std::string source = IsHlslCode(element) ? BuildPixelShaderSource(code) : code;
  std::string messages;
  ID3DXBuffer* tokens = CompileCodeElement(element, source, "ps_2_0", messages);
  if (!tokens) {
    AddMessage(FormatText("Error in pixel shader: \n%s\n", AnnotateCompilerMessages(source, messages).c_str()));
    throw ErrorPixelShaderLoading();
  }
  CountedRef<ID3DXBuffer> function(tokens);
  IDirect3DDevice9* device = Device();
  IDirect3DPixelShader9* shader = nullptr;
  HRESULT hr = device ? device->CreatePixelShader(static_cast<const DWORD*>(function.Get()->GetBufferPointer()), &shader)
                      : E_POINTER;
  if (FAILED(hr) || !shader) {
    AddMessage(FormatText("Effect %s: Failed to create pixel shader: %s\n", EffectName().c_str(), GetResultCodeName(hr)));
    throw ErrorPixelShaderLoading();
  }
  CountedRef<IDirect3DPixelShader9> shaderRef(shader);
  uint32_t matchValue;
  EffectVariablePtr matchVariable;
  BindMatch(matchValue, matchVariable);
  shader->AddRef();
  m_Pass.AddPixelShader(shader, matchValue, matchVariable);
  if (!m_strShaderName.empty()) m_NamedPixelShaders[m_strShaderName] = shaderRef;
}
