// Debug markers of scene nodes on the debug overlay: axis lines, boxes and names placed at the screen
// position of a world point.
#pragma once

#include <d3dx9.h>

#include <string>

namespace SceneDebugDraw {

// Three lines of `length` from the world position along the world matrix's x, y and z axes, in red,
// green and blue.
void DrawAxes(const D3DXMATRIX& world, float length);
// The twelve edges of the box min..max carried by the world matrix.
void DrawBox(const D3DXVECTOR3& min, const D3DXVECTOR3& max, const D3DXMATRIX& world, const float color[4]);
// Where a world point lands on the screen under the current view, projection and viewport; false when it
// lies behind the camera or there is no device.
bool ProjectToScreen(const D3DXVECTOR3& point, float* x, float* y, bool* inside);
// The name at the point's screen position in white when on screen (`onScreen`), or clamped to the
// screen's edge in pale red when off screen but in front (`atEdge`).
void DrawName(const std::string& name, const D3DXVECTOR3& point, bool onScreen, bool atEdge);

}  // namespace SceneDebugDraw
