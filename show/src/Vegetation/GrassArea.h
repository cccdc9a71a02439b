// One rectangular part of a grass patch, culled and drawn on its own, and the eight-corner boxes the
// patch and its areas are culled with.
#pragma once

#include <d3dx9.h>

#include <vector>

class GrassGenerator;

// The eight corners of the box x0..x1, y0..y1, low..high: the four lower ones counter-clockwise from
// (x0, y0), then the same four at the top.
void ComputeBoxCorners(float x0, float y0, float x1, float y1, float low, float high, D3DXVECTOR3 corners[8]);

// Visible unless, for one of the six planes, none of the corners lies strictly in front of it
// (a·x + b·y + c·z + d > 0).
bool IsBoxInFrustum(const D3DXVECTOR3 corners[8], const D3DXPLANE planes[6]);

struct GrassArea {
  struct Entry {
    float x, y, z, scale;
  };

  GrassGenerator* m_pOwner = nullptr;
  int m_nCount = 0;
  std::vector<Entry> m_Entries;  // kept only while generating
  float m_fX0 = 0, m_fY0 = 0, m_fX1 = 0, m_fY1 = 0;
  float m_fLowestZ = 3.4028235e38f;
  float m_fHighestZ = -3.4028235e38f;
  D3DXVECTOR3 m_Corners[8];
  bool m_bVisible = true;

  // Whether the rectangle holds the point, edges included.
  bool Contains(float x, float y) const { return x >= m_fX0 && x <= m_fX1 && y >= m_fY0 && y <= m_fY1; }
};
