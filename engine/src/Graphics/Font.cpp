// ".fnt" loading and the solid screen rectangle.
#include "Engine/Font.h"

#include <d3dx9.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/BufferManager.h"
#include "Engine/DeviceStateCache.h"
#include "ScreenQuad.h"

namespace {

// Parses an ".fnt" image held in memory into a 256-entry glyph table, kerning values and an atlas
// texture, and draws solid rectangles in screen space. The file and resource loaders only fetch
// bytes; both hand them to LoadFromMemory, which does the whole parse. It reads the header, the
// glyph records, the kerning records and the image data in that order through one advancing
// pointer, so each section must be consumed in full before the next. Glyphs are indexed by ANSI
// byte, which is why UTF-16 codes pass through ToAnsi. DrawRect uses no glyph data and shares only
// the device and its state cache with the loading code.
int32_t ReadInt(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}
// Copied with memcpy because a record may start at an address that is not aligned for its type.
uint16_t ReadShort(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

// One UTF-16 code unit to one byte of the ANSI code page; false when the page has no such character.
bool ToAnsi(uint16_t unit, unsigned char* out, bool* usedDefault) {
  const wchar_t wide = wchar_t(unit);
  char narrow = 0;
  BOOL defaulted = FALSE;
  // The output buffer holds one byte, so a character that needs two bytes in the code page fails
  // here. A character that is replaced by the page's default still succeeds, and only the
  // defaulted flag tells it apart.
  if (WideCharToMultiByte(CP_ACP, 0, &wide, 1, &narrow, 1, nullptr, &defaulted) != 1) return false;
  *out = static_cast<unsigned char>(narrow);
  if (usedDefault) *usedDefault = defaulted != FALSE;
  return true;
}

// Sizes in bytes of the fixed parts of the file; the parser steps by these, so they must match the
// field offsets read in LoadFromMemory.
const size_t kHeaderSize = 32, kGlyphSize = 32, kKerningSize = 8;

}  // namespace

Font::~Font() {
  if (m_pTexture) m_pTexture->Release();
}

// Clamps each channel before scaling, so none can spill into its neighbour's byte. Rounding is to
// nearest: 0.5 gives 127.5 + 0.5 = 128, or 0x80.
D3DCOLOR Font::PackColor(float red, float green, float blue, float alpha) {
  auto byte = [](float c) -> DWORD {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return DWORD(c * 255.0f + 0.5f);
  };
  return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Returns true only when the atlas texture was created as well. A rejected header leaves the font
// as it was, while a failure after the size check leaves the new glyphs with a null texture.
bool Font::LoadFromMemory(const void* data, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || length < kHeaderSize || memcmp(bytes, "fnt0", 4) != 0) return false;
  // The byte after the tag is an ASCII digit; anything else counts as version 0.
  const int version = (bytes[4] >= '0' && bytes[4] <= '9') ? bytes[4] - '0' : 0;
  const int32_t lineHeight = ReadInt(bytes + 8);
  const int32_t atlasWidth = ReadInt(bytes + 12), atlasHeight = ReadInt(bytes + 16);
  const int32_t imageSize = ReadInt(bytes + 20), glyphCount = ReadInt(bytes + 24), kerningCount = ReadInt(bytes + 28);
  // Every count and size is checked against the data before any of it is used.
  if (atlasWidth <= 0 || atlasHeight <= 0 || imageSize <= 0 || glyphCount < 0 || kerningCount < 0) return false;
  // Summed in 64 bits so that large counts cannot wrap. Two glyphs, one kerning pair and a
  // 100-byte image need 32 + 64 + 8 + 100 = 204 bytes.
  const uint64_t needed = uint64_t(kHeaderSize) + uint64_t(glyphCount) * kGlyphSize +
                          uint64_t(kerningCount) * kKerningSize + uint64_t(imageSize);
  if (needed > length) return false;

  // A font loaded again keeps nothing of what it held: glyphs and kerning pairs come from this file alone.
  m_nLineHeight = lineHeight;
  // One entry for every possible byte, so an unsigned char index is always in range.
  m_Glyphs.assign(256, Glyph());
  if (m_pTexture) {
    m_pTexture->Release();
    m_pTexture = nullptr;
  }
  const uint8_t* record = bytes + kHeaderSize;
  for (int32_t i = 0; i < glyphCount; ++i, record += kGlyphSize) {
    unsigned char code = record[0];
    // Version 1 stores a UTF-16 unit in the first two bytes; other versions use the first byte as
    // the code directly.
    if (version == 1 && !ToAnsi(ReadShort(record), &code, nullptr)) code = '?';
    Glyph& g = m_Glyphs[code];
    const float left = float(ReadInt(record + 12)), top = float(ReadInt(record + 16));
    const float w = float(ReadInt(record + 20)), h = float(ReadInt(record + 24));
    // Pixels become texture coordinates: in an atlas 256 wide, left 64 and width 16 give u = 0.25
    // and du = 0.0625.
    const float u = left / atlasWidth, v = top / atlasHeight, du = w / atlasWidth, dv = h / atlasHeight;
    g.width = w;
    g.height = h;
    // Corners run left-top, right-top, right-bottom, left-bottom, unlike the order DrawRect uses.
    const float us[4] = {u, u + du, u + du, u}, vs[4] = {v, v, v + dv, v + dv};
    memcpy(g.u, us, sizeof us);
    memcpy(g.v, vs, sizeof vs);
    g.xOffset = float(ReadInt(record + 4));
    g.yOffset = float(ReadInt(record + 8));
    g.advance = float(ReadInt(record + 28));
    g.present = true;
  }
  for (int32_t i = 0; i < kerningCount; ++i, record += kKerningSize) {
    unsigned char first, second;
    bool firstDefaulted = false, secondDefaulted = false;
    // A pair the code page cannot express would land on its default character and kern that instead.
    if (!ToAnsi(ReadShort(record), &first, &firstDefaulted) || !ToAnsi(ReadShort(record + 2), &second, &secondDefaulted) ||
        firstDefaulted || secondDefaulted)
      continue;
    // The value is stored on the first character's glyph, and a repeated pair overwrites the
    // earlier one.
    m_Glyphs[first].kerning[second] = ReadInt(record + 4);
  }

  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (!device) return false;
  IDirect3DTexture9* texture = nullptr;
  // After both loops record points at the image data. The managed pool lets the texture survive a
  // device reset.
  HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, record, UINT(imageSize), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                   D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, D3DX_FILTER_BOX, 0,
                                                   nullptr, nullptr, &texture);
  if (FAILED(hr) || !texture) return false;
  m_pTexture = texture;
  DeviceStateCache::Instance()->AddLoadedTextureMemory(DeviceStateCache::GetTextureMemorySize(texture));
  return true;
}

bool Font::LoadFromFile(const char* path) {
  FILE* file = path ? fopen(path, "rb") : nullptr;
  if (!file) return false;
  std::string data;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, n);
  fclose(file);
  // An empty file arrives with length 0 and fails the header check.
  return LoadFromMemory(data.data(), data.size());
}

bool Font::LoadFromResource(const char* name) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC info = FindResourceA(module, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!info) return false;
  HGLOBAL handle = LoadResource(module, info);
  if (!handle) return false;
  const void* bytes = LockResource(handle);
  const DWORD size = SizeofResource(module, info);
  // The parse decides: a resource that is there but broken is a failed load too.
  const bool loaded = bytes && LoadFromMemory(bytes, size);
  FreeResource(handle);
  return loaded;
}

namespace {
struct RectVertex {
  // Member order must follow kRectFVF: a pre-transformed position, then the diffuse colour.
  float x, y, z, rhw;
  D3DCOLOR color;
};
const DWORD kRectFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
}  // namespace

void Font::DrawRect(int left, int top, int right, int bottom, float red, float green, float blue, float alpha) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  IDirect3DDevice9* device = cache->m_pDevice;
  if (!device) return;
  // Kept for the life of the process; the managers rebuild them after device loss.
  static ManagedVertexBufferPtr vertices = CreateVertexBuffer(4 * sizeof(RectVertex), kRectFVF,
                                                              D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
                                                              false, "Font::DrawRect");
  static ManagedIndexBufferPtr indices = CreateQuadIndexBuffer(false, "Font::DrawRect");
  const D3DCOLOR color = PackColor(red, green, blue, alpha);
  RectVertex* v = static_cast<RectVertex*>(vertices->GetData(true));
  // Corners go in reading order because the indices from CreateQuadIndexBuffer expect it. An rhw
  // of 1 marks the coordinates as final screen pixels.
  v[0] = {float(left), float(top), 0, 1, color};
  v[1] = {float(right), float(top), 0, 1, color};
  v[2] = {float(left), float(bottom), 0, 1, color};
  v[3] = {float(right), float(bottom), 0, 1, color};
  vertices->Prepare();
  indices->Prepare();
  // Leaving here, before PushStates, keeps the pushes and pops balanced.
  if (!vertices->m_pBuffer || !indices->m_pBuffer) return;

  cache->PushStates();
  device->SetStreamSource(0, vertices->m_pBuffer, vertices->m_nOffset, sizeof(RectVertex));
  device->SetIndices(indices->m_pBuffer);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetFVF(kRectFVF);
  for (DWORD stage = 0; stage < 3; ++stage) device->SetTexture(stage, nullptr);
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  SetOverlayBlendStates(cache);
  cache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  // The vertex offset is already in the stream source, so the base vertex is 0. The index offset
  // is in bytes and must become an index count: 12 bytes is index 6.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, indices->m_nOffset / sizeof(WORD), 2);
  cache->PopStates();
}
