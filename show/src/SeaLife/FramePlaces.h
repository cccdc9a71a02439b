// Where things stand in the rendered frame: a point's pixel through a view and projection, and the log
// line a capture run writes with the places of the creatures in view.
#pragma once

#include <d3dx9.h>

#include <string>
#include <vector>

// Where a point falls in a frame of `width` by `height` pixels through `viewProjection`, in pixels from the
// top left; false when it is behind the camera or outside the frame.
bool ProjectToFrame(const D3DXVECTOR3& point, const D3DXMATRIX& viewProjection, float width, float height,
                    D3DXVECTOR2* out);

// "Testing: <what> on screen: N of M at x,y x,y ..." for the `points` that are in view (no line end).
std::string FramePlacesLine(const char* what, const std::vector<D3DXVECTOR3>& points,
                            const D3DXMATRIX& viewProjection, float width, float height);
