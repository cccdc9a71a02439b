// An individual fish's planned path: a chain of points joined by Catmull-Rom curves, extended a little
// ahead of the fish as it swims, with the cells in front of it reserved in the aquarium grid. Turns of
// more than 90 degrees are swum as reversals: the fish backs along the next segment facing the way it came.
#pragma once

#include <d3dx9.h>

#include <vector>

#include "Engine/CatmullRom.h"
#include "SeaLife/AquariumGrid.h"

struct TrajectoryPoint {
  D3DXVECTOR3 position{0, 0, 0};
  float slow = 1, middle = 1, fast = 1;  // speed factors of the three speed bands at this point
  float cap = 700;                       // the most speed allowed at this point
};

struct TrajectorySegment {
  CSpline curve;
  float start = 0, end = 0;  // arc length along the whole trajectory since its first point
  bool backing = false;      // swum backwards, facing against the motion
};

class CFishTrajectory {
 public:
  // The most plan steps one advance takes (a fish of almost no length would otherwise plan for ever).
  static constexpr int kMaxExtendsPerAdvance = 100;

  // Appends a point; from the third on, builds the segment before the last point, its backing flag and
  // the speed factors of the point before the new one.
  void AddPoint(const D3DXVECTOR3& point);
  // The next point to swim to from P heading along the unit v.
  D3DXVECTOR3 FindNextPoint(const D3DXVECTOR3& P, const D3DXVECTOR3& v);
  // Plans one more point and re-reserves the cells from half a swim box behind `distance` to the end.
  void Extend(float distance);
  // Keeps at least 70 units planned ahead of d and evaluates the position and direction there.
  void AdvanceTo(float d);
  // Evaluates at d only when it differs from the last evaluation (or there was none).
  void EvaluateAt(float d);
  // The way the body faces at the evaluated distance d (not normalised).
  D3DXVECTOR3 FacingAt(float d) const;
  // The segment holding distance d, searched from the last backwards; 0 when none does.
  int FindSegment(float d) const;
  // The fraction of segment i at distance d (0 for a segment of no length).
  float SegmentFraction(int i, float d) const;
  // Frees every cell this trajectory reserved and forgets the plan.
  void Reset();

  bool m_bReversing = false;
  std::vector<TrajectorySegment> m_Segments;
  std::vector<TrajectoryPoint> m_Points;
  CAquariumGrid* m_pGrid = nullptr;
  float m_fEvaluatedDistance = 0;
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXVECTOR3 m_vDirection{1, 0, 0};
  int m_nFirstReservedPoint = 0;
  D3DXVECTOR3 m_vExtents{1, 1, 1};

 private:
  // Reserves (set) or frees the swim boxes of the points from `first` to the last (never point 0).
  void MarkPoints(int first, bool set);
  D3DXVECTOR3 PointAt(float d);
};
