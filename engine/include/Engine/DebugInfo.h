// CDebugInfo: the program-wide collector of debugging output: world-space lines, triangles, markers and
// arrows, screen texts drawn at once or with the frame's debug pass.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/CachedText.h"
#include "Engine/Font.h"

class CDebugInfo {
 public:
  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
  };

  static CDebugInfo* Instance();
  // Deletes the instance with its font texture and text buffers (at shutdown, before the device goes);
  // a later Instance makes a new one.
  static void DestroyInstance();

  void AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float color[4]);
  void AddTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, const float color[4]);
  // A double pyramid of 12 lines around the point.
  void AddShape3D(const D3DXVECTOR3& point, const float color[4]);
  // An arrow of 6 triangles from `from` to `to` with a head one unit long beyond `to`.
  void AddSegment3D(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float color[4]);
  void AddText(unsigned x, unsigned y, const char* text, const float color[4], float scale, bool drawNow);
  void AddTextEx(unsigned x, unsigned y, float alignX, float alignY, const char* text, const float color[4],
                 bool drawNow);
  int GetTextWidth(const char* text) const;
  void SetConsole(int x, int y, int lineHeight);

  // The frame start: empties the lists and the deferred text and restarts the console line.
  void Clear();
  // Draws what was collected this frame: lines and triangles under the current world, view and
  // projection, then the deferred text.
  void Draw();

  std::vector<Vertex> m_LineVertices;
  std::vector<uint32_t> m_LineIndices;
  std::vector<Vertex> m_TriangleVertices;
  std::vector<uint32_t> m_TriangleIndices;
  Font m_Font;
  CachedText m_DeferredText;
  CachedText m_DrawNowText;
  int m_nConsoleX = 0, m_nConsoleY = 0, m_nConsoleLineHeight = 0, m_nConsoleLine = 0;

 private:
  CDebugInfo();
};
