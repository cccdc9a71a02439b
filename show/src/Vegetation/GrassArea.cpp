// Culling boxes of grass patches and their areas.
#include "Vegetation/GrassArea.h"

// Builds axis-aligned boxes as eight corners and tests such corners against six planes for
// culling.
void ComputeBoxCorners(float x0, float y0, float x1, float y1, float low, float high, D3DXVECTOR3 corners[8]) {
  const float z[2] = {low, high};
  for (int level = 0; level < 2; ++level) {
    corners[level * 4 + 0] = D3DXVECTOR3(x0, y0, z[level]);
    corners[level * 4 + 1] = D3DXVECTOR3(x1, y0, z[level]);
    corners[level * 4 + 2] = D3DXVECTOR3(x1, y1, z[level]);
    corners[level * 4 + 3] = D3DXVECTOR3(x0, y1, z[level]);
  }
}

// False is certain, true is not: a box outside the frustum still passes when no single plane has
// all eight corners behind or on it.
bool IsBoxInFrustum(const D3DXVECTOR3 corners[8], const D3DXPLANE planes[6]) {
  for (int p = 0; p < 6; ++p) {
    bool anyInFront = false;
    for (int c = 0; c < 8 && !anyInFront; ++c)
      anyInFront = planes[p].a * corners[c].x + planes[p].b * corners[c].y + planes[p].c * corners[c].z +
                       planes[p].d >
                   0;
    if (!anyInFront) return false;
  }
  return true;
}
