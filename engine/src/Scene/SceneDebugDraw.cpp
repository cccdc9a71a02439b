// Debug markers of scene nodes.
#include "Engine/SceneDebugDraw.h"

#include <algorithm>

#include "Engine/DebugInfo.h"
#include "Engine/DeviceStateCache.h"

namespace SceneDebugDraw {

// Vectors are rows in D3DX, so rows 0 to 2 of the world matrix are the object's own axes and row 3
// is its position. The rows are normalised to take out the object's scale: an object scaled by 5
// still gets lines of the given length, in red, green and blue for x, y and z.
void DrawAxes(const D3DXMATRIX& world, float length) {
  static const float kColors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const D3DXVECTOR3 origin(world._41, world._42, world._43);
  for (int axis = 0; axis < 3; ++axis) {
    D3DXVECTOR3 direction(world(axis, 0), world(axis, 1), world(axis, 2));
    D3DXVec3Normalize(&direction, &direction);
    CDebugInfo::Instance()->AddLine(origin, origin + direction * length, kColors[axis]);
  }
}

// Bits 0, 1 and 2 of a corner's number choose b over a for x, y and z, so corner 5 is (b.x, a.y,
// b.z). The corners are transformed one by one, so the drawn box turns with the object. Drawing
// only from a clear bit to a set one gives each of the twelve edges once.
void DrawBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXMATRIX& world, const float color[4]) {
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3 c((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
    D3DXVec3TransformCoord(&corners[i], &c, &world);
  }
  // Corners that differ in one coordinate bit share an edge.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) CDebugInfo::Instance()->AddLine(corners[i], corners[i | bit], color);
}

// The outputs are written only when the result is true, so a caller must test it before reading
// them.
bool ProjectToScreen(const D3DXVECTOR3& point, float* x, float* y, bool* inside) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  D3DVIEWPORT9 viewport;
  if (!cache->m_pDevice || FAILED(cache->m_pDevice->GetViewport(&viewport)) || !viewport.Width || !viewport.Height)
    return false;
  // View comes first in the product because points are multiplied from the left as rows.
  const D3DXMATRIX viewProjection = *cache->GetTransformSlot(D3DTS_VIEW) * *cache->GetTransformSlot(D3DTS_PROJECTION);
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &point, &viewProjection);
  // At or behind the eye plane the division by w would fail or mirror the point onto the screen.
  // The negated test also turns away a NaN.
  if (!(clip.w > 0)) return false;
  *x = float(viewport.X) + (clip.x / clip.w * 0.5f + 0.5f) * float(viewport.Width);
  *y = float(viewport.Y) + (0.5f - clip.y / clip.w * 0.5f) * float(viewport.Height);
  *inside = *x >= float(viewport.X) && *x < float(viewport.X + viewport.Width) && *y >= float(viewport.Y) &&
            *y < float(viewport.Y + viewport.Height);
  // The flag was set from the unclamped position, so it still tells that the point lay outside. A
  // viewport of 800 pixels at X 0 clamps x to 0..799.
  if (!*inside) {
    *x = std::min(std::max(*x, float(viewport.X)), float(viewport.X + viewport.Width - 1));
    *y = std::min(std::max(*y, float(viewport.Y)), float(viewport.Y + viewport.Height - 1));
  }
  return true;
}

void DrawName(const std::string& name, const D3DXVECTOR3& point, bool onScreen, bool atEdge) {
  static const float kWhite[4] = {1, 1, 1, 1}, kEdge[4] = {1, 0.7f, 0.7f, 1};
  float x, y;
  bool inside;
  if (!ProjectToScreen(point, &x, &y, &inside)) return;
  if (inside && onScreen) CDebugInfo::Instance()->AddTextEx(unsigned(x), unsigned(y), 0.5f, 0.5f, name.c_str(), kWhite, false);
  if (!inside && atEdge) {
    // Keep the whole label on screen at the edge nearest the object.
    const float alignX = x <= 0 ? 0.0f : 1.0f, alignY = y <= 0 ? 0.0f : 1.0f;
    CDebugInfo::Instance()->AddTextEx(unsigned(x), unsigned(y), alignX, alignY, name.c_str(), kEdge, false);
  }
}

}  // namespace SceneDebugDraw
