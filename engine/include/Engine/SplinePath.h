// A smooth path through a list of points: Catmull-Rom spans laid end to end and addressed by the distance
// travelled from the path's start.
#pragma once

#include <d3dx9.h>

#include <vector>

#include "Engine/CatmullRom.h"

class CSplinePath {
 public:
  struct TPathSpan {
    CCatmullRomSegment m_Span;
    float m_fStart = 0;
    float m_fEnd = 0;
  };
  struct TPathPoint {
    D3DXVECTOR3 m_vPosition;
    D3DXVECTOR3 m_vDirection;
  };

  // Replaces the path with one through the points: it runs from the first point to the last but one, the
  // last only shaping the final tangent. Lists of one or two points get random points in front.
  void Build(const std::vector<D3DXVECTOR3>& points);
  float GetLength() const;
  // The position and heading at a distance along the path; false (and `out` untouched) outside it, also
  // within its last 0.1.
  bool GetPointAndDirection(float distance, TPathPoint* out);
  // The path's last control point and the heading onto it; the origin and the x axis for an empty path.
  TPathPoint GetFinishPoint() const;
  // Extends the path by one span towards `point`, which becomes the new finish point.
  void AppendPoint(const D3DXVECTOR3& point);
  // The control points from the span at `distance` onwards (from the first span when none holds it).
  void CollectPointsFrom(float distance, std::vector<D3DXVECTOR3>* out) const;

  const std::vector<TPathSpan>& GetSpans() const { return m_Spans; }

 private:
  int FindSpan(float distance) const;

  std::vector<TPathSpan> m_Spans;
};
