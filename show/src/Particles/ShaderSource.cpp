// Shader text from the program's storage, assembled with D3DX.
#include "Particles/ShaderSource.h"

#include "Engine/Log.h"
#include "Engine/Storage.h"

// Loads shader source by name from the main storage and turns it into bytecode. LoadShaderCode
// runs the chain: the text is read whole, stripped of comments and given to the D3DX assembler,
// with each failure logged. A file that exists but is empty or fails to read passes as found with
// empty text. The code buffer that comes back belongs to the caller, who must release it.
bool ReadShaderText(const std::string& name, std::string* text) {
  Storage::IStorage* storage = Storage::GetMainStorage();
  Storage::IStorageFile* file = storage ? storage->OpenFile(name) : nullptr;
  if (!file) return false;
  const int size = file->GetSize();
  text->assign(size_t(size > 0 ? size : 0), '\0');
  // Read answers 1 when the whole block was copied (as fread counts blocks), else 0.
  if (size > 0 && file->Read(&(*text)[0], size) <= 0) text->clear();
  storage->CloseFile(file);
  return true;
}

std::string StripShaderComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool comment = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The newline ends the comment before the copy test, so it is kept and the assembler's line
    // numbers still fit the source file.
    if (c == '\n') comment = false;
    if (!comment && (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/'))) comment = true;
    if (!comment) out += c;
  }
  return out;
}

ID3DXBuffer* AssembleShaderText(const std::string& source, std::string* error) {
  // Wine's assembler stops at a comment before the version token, so the comments go first.
  const std::string text = StripShaderComments(source);
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* messages = nullptr;
  const HRESULT hr = D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, &messages);
  if (FAILED(hr) || !code) {
    error->clear();
    if (messages) error->assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
    while (!error->empty() && (error->back() == '\0' || error->back() == '\n')) error->pop_back();
    if (error->empty()) error->assign("no message");
    if (code) code->Release();
    code = nullptr;
  }
  // Messages can accompany a success too, so they are released on both paths.
  if (messages) messages->Release();
  return code;
}

ID3DXBuffer* LoadShaderCode(const std::string& name, const char* assembleFailed) {
  std::string text, error;
  if (!ReadShaderText(name, &text)) {
    g_Log.Print("FAILED to find shader file: %s\n", name.c_str());
    return nullptr;
  }
  ID3DXBuffer* code = AssembleShaderText(text, &error);
  if (!code) g_Log.Print(assembleFailed, error.c_str());
  return code;
}
