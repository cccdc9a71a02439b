// Where things stand in the rendered frame: the projection to pixels and the capture run's line.
#include "SeaLife/FramePlaces.h"

#include <cstdio>

// Turns world points into pixel positions and gathers those in view into one log line, with
// FramePlacesLine calling ProjectToFrame per point and leaving out the rejected ones.
bool ProjectToFrame(const D3DXVECTOR3& point, const D3DXMATRIX& viewProjection, float width, float height,
                    D3DXVECTOR2* out) {
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &point, &viewProjection);
  // Dividing by a negative w would mirror points behind the camera into view; the negated test
  // also rejects NaN.
  if (!(clip.w > 0)) return false;
  const float x = clip.x / clip.w, y = clip.y / clip.w;
  // Past this test, (0.5, 0.5) in an 800 by 600 frame becomes pixel (600, 150), as y is flipped.
  if (x < -1 || x > 1 || y < -1 || y > 1) return false;
  *out = D3DXVECTOR2((x + 1) * 0.5f * width, (1 - y) * 0.5f * height);
  return true;
}

std::string FramePlacesLine(const char* what, const std::vector<D3DXVECTOR3>& points,
                            const D3DXMATRIX& viewProjection, float width, float height) {
  std::string places;
  int inView = 0;
  for (const D3DXVECTOR3& point : points) {
    D3DXVECTOR2 p;
    if (!ProjectToFrame(point, viewProjection, width, height, &p)) continue;
    char place[32];
    snprintf(place, sizeof place, " %d,%d", int(p.x), int(p.y));
    places += place;
    ++inView;
  }
  return std::string("Testing: ") + what + " on screen: " + std::to_string(inView) + " of " +
         std::to_string(points.size()) + (inView ? " at" : "") + places;
}
