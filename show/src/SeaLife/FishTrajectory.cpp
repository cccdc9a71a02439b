// Planning, reserving and walking an individual fish's path.
#include "SeaLife/FishTrajectory.h"

#include <algorithm>
#include <cmath>

#include "Engine/MathUtils.h"

namespace {

// Plans a fish's path point by point and tells where the fish is and how its body faces at a swum
// distance. EvaluateAt leads to AdvanceTo, which calls Extend while too little path lies ahead;
// Extend takes a target from FindNextPoint, turns it into a curve with AddPoint and moves the grid
// reservation with MarkPoints. Segment i runs from point i to point i + 1, so points and segments
// must be trimmed together.
D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVec3Dot(&a, &b); }

}  // namespace

void CFishTrajectory::AddPoint(const D3DXVECTOR3& point) {
  TrajectoryPoint added;
  added.position = point;
  m_Points.push_back(added);
  const size_t n = m_Points.size();
  if (n <= 2) return;
  auto P = [&](size_t i) { return m_Points[i].position; };

  TrajectorySegment segment;
  // The curve runs between its two middle controls, so the first point is doubled to get a piece
  // from point 0 to point 1.
  if (n == 3)
    segment.curve.Set(P(0), P(0), P(1), P(2));
  else
    segment.curve.Set(P(n - 4), P(n - 3), P(n - 2), P(n - 1));
  segment.start = m_Segments.empty() ? 0 : m_Segments.back().end;
  segment.end = segment.start + segment.curve.GetLength();
  if (m_Segments.empty() || n < 4)
    segment.backing = false;
  else
    segment.backing = m_Segments.back().backing != (Dot(P(n - 3) - P(n - 4), P(n - 2) - P(n - 3)) < 0);
  // Looks one segment further, to the one leaving the next-to-last point; FindNextPoint reads this
  // to seek the sharp turn that ends the backing.
  m_bReversing = segment.backing != (Dot(P(n - 1) - P(n - 2), P(n - 2) - P(n - 3)) < 0);

  // D is the cosine of the turn at the next-to-last point: 0 is 90 degrees, 0.5 is 60, 0.8 about
  // 37.
  const float D = Dot(Normalized(P(n - 1) - P(n - 2)), Normalized(P(n - 2) - P(n - 3)));
  TrajectoryPoint& turn = m_Points[n - 2];
  turn.slow = turn.middle = turn.fast = 1;
  turn.cap = 700;
  if (D < 0) {
    turn.cap = RandomRange(10, 20);
  } else if (segment.backing) {
    turn.cap = RandomRange(15, 25);
  } else if (D < 0.5f) {
    turn.slow = 1.75f, turn.middle = 0.8f, turn.fast = 0.4f;
  } else if (D < 0.8f) {
    turn.slow = 1.1f, turn.middle = 0.9f, turn.fast = 0.7f;
  }
  m_Segments.push_back(segment);
}

D3DXVECTOR3 CFishTrajectory::FindNextPoint(const D3DXVECTOR3& P, const D3DXVECTOR3& v) {
  const float L = m_vExtents.x;
  if (!m_pGrid) return P + v * std::max(L, 1.0f);  // no aquarium to plan in: straight on
  const TPlacedDirection from{P, v};
  float y0 = 0, p0 = 0;
  AngleFromVector(v, &y0, &p0);
  if (m_bReversing) {
    // Near about-turns are tried first and the first free one wins. The limits keep the summed
    // pitch within 45 degrees of level: with a = 20, a pitch of 30 is skipped, as it would make
    // 50.
    const int a = int(p0 * kRadiansToDegrees);
    for (int Y = 170; Y >= 100; Y -= 5)
      for (int S = 10; S <= 50; S += 5)
        for (int yaw : {-Y, Y})
          for (int pitch : {-S, S}) {
            if (pitch < -45 - a || pitch > 45 - a) continue;
            const float R = m_pGrid->FreeDistance(from, yaw, pitch, m_vExtents, L, L);
            if (R > 0)
              return P + VectorFromAngles(y0 + float(yaw) * kDegreesToRadians, p0 + float(pitch) * kDegreesToRadians) * R;
          }
  }
  TPlacedDirection found;
  if (m_pGrid->FindNextPoint(&found, from, m_vExtents, 180, 50)) return found.position;
  return P + D3DXVECTOR3(0, 0, -1000);
}

void CFishTrajectory::MarkPoints(int first, bool set) {
  if (!m_pGrid) return;
  // Point 0 has no predecessor to give a heading. The boxes are worked out afresh, so freeing
  // needs the same extents as reserving.
  for (size_t k = size_t(std::max(first, 1)); k < m_Points.size(); ++k) {
    const D3DXVECTOR3 heading = Normalized(m_Points[k].position - m_Points[k - 1].position);
    m_pGrid->MarkBox(SwimBox(m_Points[k].position, heading, m_vExtents), set, false);
  }
}

void CFishTrajectory::Extend(float distance) {
  const float L = m_vExtents.x;
  if (m_Points.empty()) {
    AddPoint(m_vPosition);
    AddPoint(FindNextPoint(m_vPosition, m_vDirection));
  }
  // The fish's own cells are freed before planning, so that its old reservation does not block the
  // new point.
  MarkPoints(m_nFirstReservedPoint, false);
  while (m_nFirstReservedPoint > 1 && !m_Segments.empty() && m_Segments.front().end < distance - L) {
    m_Points.erase(m_Points.begin());
    m_Segments.erase(m_Segments.begin());
    --m_nFirstReservedPoint;
  }
  const D3DXVECTOR3 last = m_Points.back().position;
  const D3DXVECTOR3 before = m_Points[m_Points.size() - 2].position;
  AddPoint(FindNextPoint(last, Normalized(last - before)));
  const int n = FindSegment(std::max(distance - L / 2, 0.0f));
  MarkPoints(n, true);
  m_nFirstReservedPoint = n;
}

int CFishTrajectory::FindSegment(float d) const {
  // The ranges are half open: at a joint the later segment is chosen.
  for (int i = int(m_Segments.size()) - 1; i >= 0; --i)
    if (m_Segments[size_t(i)].start <= d && d < m_Segments[size_t(i)].end) return i;
  return 0;
}

float CFishTrajectory::SegmentFraction(int i, float d) const {
  const TrajectorySegment& s = m_Segments[size_t(i)];
  return s.end > s.start ? (d - s.start) / (s.end - s.start) : 0.0f;
}

D3DXVECTOR3 CFishTrajectory::PointAt(float d) {
  const int i = FindSegment(d);
  return m_Segments[size_t(i)].curve.GetPoint(SegmentFraction(i, d));
}

void CFishTrajectory::AdvanceTo(float d) {
  for (int extends = 0; (m_Segments.empty() || m_Segments.back().end - d < 70) && extends < kMaxExtendsPerAdvance;
       ++extends)
    Extend(d);
  if (m_Segments.empty()) return;
  m_vPosition = PointAt(d);
  const D3DXVECTOR3 ahead = PointAt(d + 0.1f);
  m_vDirection = Normalized(ahead - m_vPosition);
}

void CFishTrajectory::EvaluateAt(float d) {
  // Zero doubles as "not evaluated yet", which is how Reset forces a fresh evaluation.
  if (std::fabs(d - m_fEvaluatedDistance) > 1e-6f || m_fEvaluatedDistance == 0) {
    AdvanceTo(d);
    m_fEvaluatedDistance = d;
  }
}

D3DXVECTOR3 CFishTrajectory::FacingAt(float d) const {
  const D3DXVECTOR3 T = m_vDirection;
  if (m_Segments.empty()) return T;
  const int e = FindSegment(d);
  const float K = SegmentFraction(e, d);
  const bool b = m_Segments[size_t(e)].backing;
  auto P = [&](int i) { return m_Points[size_t(i)].position; };
  if (size_t(e) + 2 >= m_Points.size()) return b ? -T : T;
  const bool sA = e > 0 && Dot(P(e) - P(e - 1), P(e + 1) - P(e)) < 0;
  const bool sB = Dot(P(e + 1) - P(e), P(e + 2) - P(e + 1)) < 0;
  // A and B point outward from the corners at the segment's start and end. Blending toward B
  // before a sharp turn and away from A after it keeps the facing continuous: a forward fish at K
  // = 0.25 faces 0.75 T + 0.25 B, reaches B at the corner, and the backing segment starts from
  // that same vector.
  const D3DXVECTOR3 A = e > 0 ? Normalized(((P(e) - P(e - 1)) + (P(e) - P(e + 1))) * 0.5f) : Normalized(P(e) - P(e + 1));
  const D3DXVECTOR3 B = Normalized(((P(e + 1) - P(e + 2)) + (P(e + 1) - P(e))) * 0.5f);
  if (!sA && !sB) return b ? -T : T;
  if (!sA && sB) return b ? -((1 - K) * T + K * B) : K * B + (1 - K) * T;
  if (sA && !sB) return b ? -K * T + (1 - K) * A : K * T - (1 - K) * A;
  return b ? -K * B + (1 - K) * A : K * B - (1 - K) * A;
}

void CFishTrajectory::Reset() {
  // Must precede the clearing, since the boxes to free are computed from the points.
  MarkPoints(m_nFirstReservedPoint, false);
  m_Points.clear();
  m_Segments.clear();
  m_nFirstReservedPoint = 0;
  m_bReversing = false;
  m_fEvaluatedDistance = 0;
}
