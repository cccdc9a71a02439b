// The grass renderer: assembling the wind programs and making the grass vertex declaration.
#include "Vegetation/GrassRenderer.h"

#include <d3dx9.h>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"
#include "Engine/Storage.h"

namespace {

// Takes the pointer by reference so that it is null afterwards, which makes releasing twice
// harmless.
template <class T>
void ReleaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

// The programs are created at once, so the state cache must already hold the device; without one
// both programs stay null.
GrassRenderer::GrassRenderer(Scene* scene, const D3DCAPS9& caps) : m_pScene(scene), m_Caps(caps) { LoadShaders(); }

GrassRenderer::~GrassRenderer() {
  // The patches go before the shaders and declaration they draw with.
  for (std::unique_ptr<GrassGenerator>& generator : m_Generators) generator->Destroy();
  // Cleared by hand because members are destroyed only after this body ends, when the shaders and
  // the declaration would already be gone.
  m_Generators.clear();
  ReleaseShaders();
  ReleaseAndClear(m_pDeclaration);
}

// Starts by releasing the old programs, so a repeated call replaces them without leaking a
// reference.
void GrassRenderer::LoadShaders() {
  ReleaseShaders();
  m_pGrassProgram = AssembleVertexShader("Grass.vsh");
  m_pShadowProgram = AssembleVertexShader("GrassProjShadows.vsh");
}

void GrassRenderer::ReleaseShaders() {
  ReleaseAndClear(m_pGrassProgram);
  ReleaseAndClear(m_pShadowProgram);
}

// Reads the source text, assembles it to byte code and creates the shader from that. The caller
// owns the reference returned, and each early exit first gives back what it holds.
IDirect3DVertexShader9* GrassRenderer::AssembleVertexShader(const std::string& fileName) {
  if (m_Caps.VertexShaderVersion < D3DVS_VERSION(1, 1)) return nullptr;
  Storage::IStorage* storage = Storage::GetMainStorage();
  Storage::IStorageFile* file = storage->OpenFile(fileName);
  if (!file) {
    g_Log.Print("Error while generating grass. Failed to open file with shader \"%s\". \n", fileName.c_str());
    return nullptr;
  }
  const int size = file->GetSize();
  std::string text(size > 0 ? size_t(size) : 0, '\0');
  // An empty file is never passed to the assembler: read stays false and the E_FAIL below sends it
  // down the same error path as a bad program.
  const bool read = size > 0 && file->Read(&text[0], size) > 0;
  storage->CloseFile(file);
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  const HRESULT hr = read ? D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, &errors)
                          : E_FAIL;
  if (FAILED(hr) || !code) {
    // The assembler's message buffer is not always zero-terminated: it is copied by its size.
    std::string message = errors ? std::string(static_cast<const char*>(errors->GetBufferPointer()),
                                               errors->GetBufferSize())
                                 : std::string(read ? GetResultCodeName(hr) : "the file cannot be read");
    while (!message.empty() && (message.back() == '\0' || message.back() == '\n')) message.pop_back();
    g_Log.Print("Error while generating grass. Failed to assemble shader from file \"%s\": %s\n", fileName.c_str(),
                message.c_str());
    ReleaseAndClear(errors);
    ReleaseAndClear(code);
    return nullptr;
  }
  // The assembler can return messages even when it succeeds, so the buffer is released on this
  // path too.
  ReleaseAndClear(errors);
  IDirect3DVertexShader9* shader = nullptr;
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (!device || FAILED(device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader)) ||
      !shader) {
    g_Log.Print("Error while generating grass. Failed to create vertex shader \"%s\".\n", fileName.c_str());
    shader = nullptr;
  }
  // The byte code is needed only while the shader is created; the device does not refer to it
  // afterwards.
  ReleaseAndClear(code);
  return shader;
}

IDirect3DVertexDeclaration9* GrassRenderer::GetVertexDeclaration() {
  if (m_pDeclaration) return m_pDeclaration;
  // The offsets follow GrassGenerator::kOutputFVF: position at 0, normal at 12 and a three-float
  // texture coordinate at 24, 36 bytes in all. A change to the baked vertex layout must be made in
  // both places.
  static const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  const HRESULT hr = device ? device->CreateVertexDeclaration(elements, &m_pDeclaration) : E_FAIL;
  // The pointer goes back to null on failure, which is what makes the next call try again.
  if (FAILED(hr) || !m_pDeclaration) {
    g_Log.Print("FAILED to create grass vertex declaration: %s\n", DXGetErrorStringA(hr));
    m_pDeclaration = nullptr;
  }
  return m_pDeclaration;
}
