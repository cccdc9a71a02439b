// Cached text: placing, measuring, laying out into quads and drawing.
#include "Engine/CachedText.h"

#include <cmath>
#include <cstring>

#include "Engine/DeviceStateCache.h"
#include "Engine/Font.h"

namespace {
// Field order has to follow kTextFVF: position with rhw, then diffuse colour, then one texture
// coordinate pair. That is seven four-byte values, 28 bytes, which Draw passes as the stream
// stride.
struct TextVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
const DWORD kTextFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// 16-bit indices address 65536 vertices, four per character: longer texts are cut there rather than
// wrapping their indices onto the first characters.
const unsigned kMaxCharacters = 65536 / 4;
}  // namespace

// Creates both buffers for the given number of characters, four vertices and six indices each,
// replacing any earlier pair. The index pattern doesn't depend on the text, so it is written once
// here, while Rebuild writes only vertices. At the cap of 16384 characters the last quad starts at
// vertex 65532 and ends at 65535, the highest value a WORD holds.
void CachedText::Init(unsigned capacity) {
  if (capacity > kMaxCharacters) capacity = kMaxCharacters;
  m_pVertexBuffer = CreateVertexBuffer(capacity * 4 * sizeof(TextVertex), kTextFVF,
                                       D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "CachedText");
  m_pIndexBuffer = CreateIndexBuffer(capacity * 6 * sizeof(WORD), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, true,
                                     "CachedText");
  m_nCapacity = capacity;
  WORD* index = static_cast<WORD*>(m_pIndexBuffer->GetData(true));
  if (!index) return;
  for (unsigned q = 0; q < capacity; ++q) {
    const WORD base = WORD(4 * q);
    // Two triangles share the diagonal from corner 0 to corner 2. For q = 1 the indices are 4, 5,
    // 6 and 6, 7, 4. Rebuild must emit its corners in the matching order around the quad.
    const WORD quad[6] = {base, WORD(base + 1), WORD(base + 2), WORD(base + 2), WORD(base + 3), base};
    memcpy(index + 6 * q, quad, sizeof quad);
  }
}

// Adds up pen advances, not the extents of the glyph quads. An advance of 10 with a kerning of -1
// at scale 2 adds 18. Characters without a glyph add nothing, and a null text or a font with fewer
// than 256 glyph slots measures 0.
float CachedText::MeasureText(const char* text, float scale) const {
  if (!text || !m_pFont || m_pFont->m_Glyphs.size() < 256) return 0.0f;
  const std::vector<Font::Glyph>& glyphs = m_pFont->m_Glyphs;
  const size_t length = strlen(text);
  float width = 0.0f;
  for (size_t i = 0; i < length; ++i) {
    // The cast keeps bytes above 127 from becoming negative indices where char is signed; the
    // 256-slot check above covers the whole byte range.
    const Font::Glyph& g = glyphs[static_cast<unsigned char>(text[i])];
    if (!g.present) continue;
    int kern = 0;
    if (i + 1 < length) {
      auto it = g.kerning.find(static_cast<unsigned char>(text[i + 1]));
      if (it != g.kerning.end()) kern = it->second;
    }
    width += (g.advance + float(kern)) * scale;
  }
  return width;
}

// Stores the entry without laying it out and returns its width cut to whole pixels. The position
// snaps to a half pixel, 10.7 to 10.5 and -3.2 to -3.5, so that it lies midway between Direct3D 9
// pixel centres. m_nCharTotal counts every byte, with or without a glyph, so it is an upper bound
// for the quads needed.
int CachedText::Place(const char* text, float x, float y, float r, float g, float b, float a, float scale) {
  if (!text) return 0;
  m_Entries.push_back({text, std::floor(x) + 0.5f, std::floor(y) + 0.5f, r, g, b, a, scale});
  m_nCharTotal += unsigned(strlen(text));
  return int(MeasureText(text, scale));
}

// The align values are the fractions of the text's size that lie left of x and above y: 0 starts
// at the point, 0.5 centres, 1 ends there. A text 80 wide with x = 400 and alignX = 0.5 starts at
// 360, which Place then snaps to 360.5.
void CachedText::PlaceAligned(const char* text, float x, float y, float alignX, float alignY, float r, float g,
                              float b, float a, float scale) {
  if (!text) return;
  const float width = MeasureText(text, scale);
  const float lineHeight = m_pFont ? float(m_pFont->m_nLineHeight) : 0.0f;
  Place(text, x - width * alignX, y - lineHeight * scale * alignY, r, g, b, a, scale);
}

void CachedText::Clear() {
  m_Entries.clear();
  m_nCharTotal = 0;
  // Draw lays the entries out only while this is false, and Place doesn't reset it. To change the
  // text, call Clear, then Place, then Draw.
  m_bBuilt = false;
}

void CachedText::Rebuild() {
  // Zeroed before the early returns, so a failed layout makes Draw skip the draw call and not
  // reuse an old count.
  m_nQuads = 0;
  if (!m_pVertexBuffer || !m_pFont || m_pFont->m_Glyphs.size() < 256) return;
  // Asking for the data with true also marks it as not uploaded, which is what makes Prepare in
  // Draw send the new vertices.
  TextVertex* v = static_cast<TextVertex*>(m_pVertexBuffer->GetData(true));
  if (!v) return;
  const std::vector<Font::Glyph>& glyphs = m_pFont->m_Glyphs;
  unsigned quad = 0;
  for (const Entry& e : m_Entries) {
    const D3DCOLOR color = Font::PackColor(e.r, e.g, e.b, e.a);
    float pen = 0.0f;
    unsigned char previous = 0;
    for (unsigned char c : e.text) {
      const Font::Glyph& g = glyphs[c];
      if (!g.present) continue;
      // Leaves only the current entry's loop; later entries stop here too at their first character
      // that has a glyph, so nothing is written past the buffer.
      if (quad >= m_nCapacity) break;
      int kern = 0;
      if (previous) {
        auto it = glyphs[previous].kerning.find(c);
        if (it != glyphs[previous].kerning.end()) kern = it->second;
      }
      // The pen runs in unscaled font units and the scale is applied here. With e.x = 10.5, pen
      // 12, xOffset 1, kerning -1 and scale 2, left is 34.5.
      const float left = e.x + (pen + g.xOffset + float(kern)) * e.scale;
      const float top = e.y + g.yOffset * e.scale;
      const float right = left + g.width * e.scale, bottom = top + g.height * e.scale;
      TextVertex* q = v + 4 * quad;
      q[0] = {left, top, 0, 1, color, g.u[0], g.v[0]};
      q[1] = {right, top, 0, 1, color, g.u[1], g.v[1]};
      q[2] = {right, bottom, 0, 1, color, g.u[2], g.v[2]};
      q[3] = {left, bottom, 0, 1, color, g.u[3], g.v[3]};
      pen += float(kern) + g.advance;
      previous = c;
      ++quad;
    }
  }
  m_nQuads = quad;
}

void CachedText::Draw() {
  if (m_nCharTotal == 0) return;
  if (!m_bBuilt) {
    // The spare 1000 characters save re-creating the buffers whenever the text grows a little: 300
    // characters give room for 1300. Once the capacity is at kMaxCharacters a longer text no
    // longer triggers Init, since it couldn't get more room.
    if (!m_pVertexBuffer || (m_nCharTotal > m_nCapacity && m_nCapacity < kMaxCharacters)) Init(m_nCharTotal + 1000);
    Rebuild();
    m_bBuilt = true;
  }
  DeviceStateCache* cache = DeviceStateCache::Instance();
  IDirect3DDevice9* device = cache->m_pDevice;
  if (!device || !m_nQuads) return;
  // Returns at once if the data is already uploaded. After a device loss the managers clear that
  // mark, so the same quads are sent again from system memory without a Rebuild.
  m_pVertexBuffer->Prepare();
  m_pIndexBuffer->Prepare();
  if (!m_pVertexBuffer->m_pBuffer || !m_pIndexBuffer->m_pBuffer) return;
  cache->PushStates();
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  cache->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  cache->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  cache->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  const DWORD filter = m_bSmooth ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  cache->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  cache->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  cache->SetSamplerState(0, D3DSAMP_MIPFILTER, filter);
  for (DWORD stage = 1; stage <= 2; ++stage) {
    cache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  cache->SetRenderState(D3DRS_LIGHTING, FALSE);
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTexture(0, m_pFont ? m_pFont->m_pTexture : nullptr);
  device->SetTexture(1, nullptr);
  device->SetTexture(2, nullptr);
  device->SetStreamSource(0, m_pVertexBuffer->m_pBuffer, m_pVertexBuffer->m_nOffset, sizeof(TextVertex));
  device->SetIndices(m_pIndexBuffer->m_pBuffer);
  device->SetFVF(kTextFVF);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  // The offset is in bytes, while the start index counts WORDs. The vertex offset was already
  // given to SetStreamSource, so the base vertex stays 0.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * m_nQuads, m_pIndexBuffer->m_nOffset / sizeof(WORD),
                               2 * m_nQuads);
  cache->PopStates();
}
