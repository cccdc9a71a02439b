// The debug information overlay.
#include "Engine/DebugInfo.h"

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"

#include <algorithm>
#include <cmath>

namespace {
// Gathers debug lines, triangles and text, and draws them over the scene on request. The Add calls
// turn shapes into coloured vertices in two growing lists and place text in a deferred batch. Draw
// sends these to the device but leaves the vertex lists filled, so Clear must run before a new set
// is gathered or the old shapes show again. Text can also bypass the batch and be drawn at once
// through a second text object that uses the same font.
D3DCOLOR Pack(const float c[4]) { return Font::PackColor(c[0], c[1], c[2], c[3]); }
}  // namespace

namespace {
CDebugInfo* g_pDebugInfo = nullptr;
}

CDebugInfo* CDebugInfo::Instance() {
  if (!g_pDebugInfo) g_pDebugInfo = new CDebugInfo();
  return g_pDebugInfo;
}

// Resetting the pointer lets a later Instance call build a fresh object; pointers handed out
// earlier are dead after this.
void CDebugInfo::DestroyInstance() {
  delete g_pDebugInfo;
  g_pDebugInfo = nullptr;
}

CDebugInfo::CDebugInfo() {
  DeviceStateCache::Instance();
  // A font file in the working folder comes first; else the program's own font keeps the overlay readable.
  if (!m_Font.LoadFromFile("SmallFont.fnt") && !m_Font.LoadFromFile("NewFont.fnt") &&
      !m_Font.LoadFromResource("NEWFONT.FNT"))
    g_Log.Print("CDebugInfo: FAILED to find any fonts\n");
  m_DeferredText.m_pFont = &m_Font;
  m_DrawNowText.m_pFont = &m_Font;
  m_DeferredText.m_bSmooth = false;
  m_DrawNowText.m_bSmooth = false;
}

void CDebugInfo::AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float color[4]) {
  const D3DCOLOR c = Pack(color);
  for (const D3DXVECTOR3* p : {&from, &to}) {
    m_LineIndices.push_back(uint32_t(m_LineVertices.size()));
    m_LineVertices.push_back({p->x, p->y, p->z, c});
  }
}

void CDebugInfo::AddTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c3, const float color[4]) {
  const D3DCOLOR c = Pack(color);
  for (const D3DXVECTOR3* p : {&a, &b, &c3}) {
    m_TriangleIndices.push_back(uint32_t(m_TriangleVertices.size()));
    m_TriangleVertices.push_back({p->x, p->y, p->z, c});
  }
}

void CDebugInfo::AddShape3D(const D3DXVECTOR3& p, const float color[4]) {
  const D3DXVECTOR3 corners[4] = {{p.x - 2.5f, p.y - 2.5f, p.z},
                                  {p.x - 2.5f, p.y + 2.5f, p.z},
                                  {p.x + 2.5f, p.y + 2.5f, p.z},
                                  {p.x + 2.5f, p.y - 2.5f, p.z}};
  const D3DXVECTOR3 top(p.x, p.y, p.z + 3.75f), bottom(p.x, p.y, p.z - 3.75f);
  // The corners run in order round the square, so neighbours form its sides and the modulo joins
  // corner 3 back to corner 0.
  for (int i = 0; i < 4; ++i) AddLine(corners[i], corners[(i + 1) % 4], color);
  for (int i = 0; i < 4; ++i) AddLine(top, corners[i], color);
  for (int i = 0; i < 4; ++i) AddLine(bottom, corners[i], color);
}

// Builds an arrow from six flat triangles: two crossed ones for the head and two crossed strips
// for the shaft, so it can be seen from around its axis. From (0,0,0) to (10,0,0), d is (1,0,0),
// side is (0,-1,0), up is (0,0,-1) and the tip lands at (11,0,0), one unit past the end point.
void CDebugInfo::AddSegment3D(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float color[4]) {
  D3DXVECTOR3 d = to - from;
  if (D3DXVec3LengthSq(&d) == 0.0f) return;  // no direction, no arrow
  D3DXVec3Normalize(&d, &d);
  // The reference axis must not be parallel to the arrow, whichever way along z it points.
  const D3DXVECTOR3 axis = std::fabs(d.z) < 0.99f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
  D3DXVECTOR3 side, up;
  D3DXVec3Cross(&side, &d, &axis);
  D3DXVec3Normalize(&side, &side);
  D3DXVec3Cross(&up, &d, &side);
  D3DXVec3Normalize(&up, &up);
  const D3DXVECTOR3 tip = to + d;
  AddTriangle(to - 0.5f * side, to + 0.5f * side, tip, color);
  AddTriangle(to - 0.5f * up, to + 0.5f * up, tip, color);
  const float w = 0.099999994f;
  for (const D3DXVECTOR3& v : {side, up}) {
    const D3DXVECTOR3 a = from - w * v, b = from + w * v, c = to + w * v, e = to - w * v;
    AddTriangle(a, b, c, color);
    AddTriangle(a, c, e, color);
  }
}

// Immediate text empties its own object first, so that earlier immediate strings are not drawn
// again; deferred text piles up until Clear.
void CDebugInfo::AddText(unsigned x, unsigned y, const char* text, const float color[4], float scale, bool drawNow) {
  if (!text) return;
  CachedText& target = drawNow ? m_DrawNowText : m_DeferredText;
  if (drawNow) target.Clear();
  target.Place(text, float(x), float(y), color[0], color[1], color[2], color[3], scale);
  if (drawNow) target.Draw();
}

void CDebugInfo::AddTextEx(unsigned x, unsigned y, float alignX, float alignY, const char* text, const float color[4],
                           bool drawNow) {
  if (!text) return;
  CachedText& target = drawNow ? m_DrawNowText : m_DeferredText;
  if (drawNow) target.Clear();
  target.PlaceAligned(text, float(x), float(y), alignX, alignY, color[0], color[1], color[2], color[3], 1.0f);
  if (drawNow) target.Draw();
}

// Measured at scale 1 and cut to a whole number, so text placed at another scale has a different
// width.
int CDebugInfo::GetTextWidth(const char* text) const { return int(m_DeferredText.MeasureText(text, 1.0f)); }

void CDebugInfo::SetConsole(int x, int y, int lineHeight) {
  m_nConsoleX = x;
  m_nConsoleY = y;
  m_nConsoleLineHeight = lineHeight;
  m_nConsoleLine = y;
}

void CDebugInfo::Clear() {
  m_LineVertices.clear();
  m_LineIndices.clear();
  m_TriangleVertices.clear();
  m_TriangleIndices.clear();
  m_DeferredText.Clear();
  m_nConsoleLine = m_nConsoleY;
}

// Sets no transforms, so shapes are placed by the matrices the device holds at this moment.
// Without a device the text is skipped too.
void CDebugInfo::Draw() {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  IDirect3DDevice9* device = cache->m_pDevice;
  if (!device) return;
  if (!m_LineVertices.empty() || !m_TriangleVertices.empty()) {
    // Must stay paired with PopStates below, which puts back the caller's render and stage states.
    cache->PushStates();
    cache->SetRenderState(D3DRS_LIGHTING, FALSE);
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    cache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // These four calls go straight to the device, outside the state cache, so PopStates does not
    // restore them.
    device->SetTexture(0, nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Drawn in chunks that the device's index limits and 16-bit-free lists allow.
    const UINT kChunk = 30000;
    // The index steps in vertices while the count is in lines: 70000 lines give calls at vertices
    // 0, 60000 and 120000 with 30000, 30000 and 10000 lines.
    for (size_t i = 0; i < m_LineVertices.size(); i += 2 * kChunk) {
      const UINT lines = UINT(std::min<size_t>(kChunk, (m_LineVertices.size() - i) / 2));
      device->DrawPrimitiveUP(D3DPT_LINELIST, lines, &m_LineVertices[i], sizeof(Vertex));
    }
    for (size_t i = 0; i < m_TriangleVertices.size(); i += 3 * kChunk) {
      const UINT triangles = UINT(std::min<size_t>(kChunk, (m_TriangleVertices.size() - i) / 3));
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, &m_TriangleVertices[i], sizeof(Vertex));
    }
    cache->PopStates();
  }
  m_DeferredText.Draw();
}
