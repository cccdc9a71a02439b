// Paths of Catmull-Rom spans addressed by distance.
#include "Engine/SplinePath.h"

#include <cstdlib>

#include "Engine/Log.h"

namespace {

// With the platform's RAND_MAX of 32767 the result spans -1 to 1.
float RandomOffset() { return float(rand()) / 32767.0f * 2 - 1; }

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

}  // namespace

// Each span runs between its two middle control points, so four input points give two spans and
// the last point only shapes the second one's end. Spans are laid end to end by distance, each
// starting where the one before ends.
void CSplinePath::Build(const std::vector<D3DXVECTOR3>& input) {
  std::vector<D3DXVECTOR3> points = input;
  m_Spans.clear();
  if (points.empty()) return;
  const D3DXVECTOR3 first = input.front();
  // A span needs points[k + 2], so short input is padded to three points. The extras go in front,
  // which keeps the given points last and the finish point unchanged.
  while (points.size() < 3) {
    D3DXVECTOR3 extra = first;
    extra.x += RandomOffset();
    extra.y += RandomOffset();
    extra.z += RandomOffset();
    points.insert(points.begin(), extra);
  }
  const size_t m = points.size();
  float start = 0;
  for (size_t k = 0; k + 2 < m; ++k) {
    TPathSpan span;
    // The first span has no point before it, so its start doubles as the outer control point.
    const D3DXVECTOR3& p0 = k == 0 ? points[0] : points[k - 1];
    span.m_Span.Set(p0, points[k], points[k + 1], points[k + 2]);
    span.m_Span.Build();
    span.m_fStart = start;
    span.m_fEnd = start + span.m_Span.GetLength();
    start = span.m_fEnd;
    m_Spans.push_back(span);
  }
}

float CSplinePath::GetLength() const { return m_Spans.empty() ? 0 : m_Spans.back().m_fEnd; }

// Ranges are half-open: a joint belongs to the later span, a zero-length span never matches, and
// the path's full length gives -1.
int CSplinePath::FindSpan(float distance) const {
  for (int k = int(m_Spans.size()) - 1; k >= 0; --k)
    if (m_Spans[size_t(k)].m_fStart <= distance && distance < m_Spans[size_t(k)].m_fEnd) return k;
  return -1;
}

// Direction comes from a second sample 0.1 further on. Both samples must lie on the path, so this
// returns false within the last 0.1 and leaves out untouched.
bool CSplinePath::GetPointAndDirection(float distance, TPathPoint* out) {
  const int k = FindSpan(distance);
  if (k < 0) return false;
  TPathSpan& span = m_Spans[size_t(k)];
  const D3DXVECTOR3 position = span.m_Span.GetPoint((distance - span.m_fStart) / (span.m_fEnd - span.m_fStart));
  const float ahead = distance + 0.1f;
  const int j = FindSpan(ahead);
  if (j < 0) return false;
  TPathSpan& next = m_Spans[size_t(j)];
  const D3DXVECTOR3 aheadPoint = next.m_Span.GetPoint((ahead - next.m_fStart) / (next.m_fEnd - next.m_fStart));
  out->m_vPosition = position;
  out->m_vDirection = Normalized(aheadPoint - position);
  return true;
}

CSplinePath::TPathPoint CSplinePath::GetFinishPoint() const {
  if (m_Spans.empty()) {
    g_Log.Print("no Finish Point: no path \n");
    return {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)};
  }
  const CCatmullRomSegment& last = m_Spans.back().m_Span;
  return {last.m_p3, Normalized(last.m_p3 - last.m_p2)};
}

// Shifts the last span's control points by one, so the new span ends at the former m_p3 and the
// new point becomes the finish point. Existing spans and distances stay as they are.
void CSplinePath::AppendPoint(const D3DXVECTOR3& point) {
  if (m_Spans.empty()) return;
  const TPathSpan& last = m_Spans.back();
  TPathSpan span;
  span.m_Span.Set(last.m_Span.m_p1, last.m_Span.m_p2, last.m_Span.m_p3, point);
  span.m_Span.Build();
  span.m_fStart = last.m_fEnd;
  span.m_fEnd = span.m_fStart + span.m_Span.GetLength();
  m_Spans.push_back(span);
}

void CSplinePath::CollectPointsFrom(float distance, std::vector<D3DXVECTOR3>* out) const {
  out->clear();
  if (m_Spans.empty()) return;
  int k = FindSpan(distance);
  // A distance outside the path collects from the first span.
  if (k < 0) k = 0;
  for (size_t i = size_t(k); i < m_Spans.size(); ++i) out->push_back(m_Spans[i].m_Span.m_p1);
  out->push_back(m_Spans.back().m_Span.m_p2);
  out->push_back(m_Spans.back().m_Span.m_p3);
}
