// Shader text from the program's storage, assembled with D3DX.
#include "Particles/ShaderSource.h"

#include "Engine/Storage.h"

bool ReadShaderText(const std::string& name, std::string* text) {
  Storage::IStorage* storage = Storage::GetMainStorage();
  Storage::IStorageFile* file = storage ? storage->OpenFile(name) : nullptr;
  if (!file) return false;
  const int size = file->GetSize();
  text->assign(size_t(size > 0 ? size : 0), '\0');
  const int read = size > 0 ? file->Read(&(*text)[0], size) : 0;
  text->resize(size_t(read > 0 ? read : 0));
  storage->CloseFile(file);
  return true;
}

ID3DXBuffer* AssembleShaderText(const std::string& text, std::string* error) {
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
  if (messages) messages->Release();
  return code;
}
