// Small-fish schools: planning the school's path, swimming it, and the members' weaving paths.
#include "SeaLife/FishSchool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Engine/MathUtils.h"
#include "Engine/Object.h"

namespace {

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

// Separate declarators fix the order of the random draws, which constructor arguments would leave
// to the compiler.
D3DXVECTOR3 Jitter(float range) {
  const float x = RandomRange(-range, range), y = RandomRange(-range, range), z = RandomRange(-range, range);
  return D3DXVECTOR3(x, y, z);
}

// The most path extensions one member step may take (each adds a point, so this is never reached in
// open water).
const int kMaxExtendsPerStep = 16;

}  // namespace

// --- a member ---

CSchoolFish::CSchoolFish(Scene* scene, const std::string& modelName, int index, CAquariumGrid* privateGrid,
                         const D3DXVECTOR3& latticePosition, float spacing)
    : m_fSpacing(spacing), m_nIndex(index), m_pGrid(privateGrid), m_pPath(new CSplinePath()) {
  m_Local.position = latticePosition;
  // Gives the path a finish point, which InitPath reads as its starting place.
  m_pPath->Build({latticePosition});
  char suffix[16];
  snprintf(suffix, sizeof(suffix), "_%02i", index);
  // The model is looked up by name and two-digit index, such as "_03" for member 3. Bound plain,
  // it never bends.
  m_Body.Bind(RandomRange(0.7f, 1.0f), scene, modelName + suffix, true);
  m_Body.SetVisible(true);
  m_Body.SetAnimationMultiplier(2.0f);
  m_fWeave = RandomRange(0.15f, 0.4f);
  m_pGrid->MarkBox(BoxAround(latticePosition, spacing), true, false);
}

// Clearing must use the distance the marks were set from, or some boxes stay reserved;
// m_fReservationStart keeps it for ExtendPath.
void CSchoolFish::MarkPointsFrom(float distance, bool set) {
  std::vector<D3DXVECTOR3> points;
  m_pPath->CollectPointsFrom(distance, &points);
  for (const D3DXVECTOR3& p : points) m_pGrid->MarkBox(BoxAround(p, m_fSpacing), set, false);
}

void CSchoolFish::InitPath() {
  const CSplinePath::TPathPoint F = m_pPath->GetFinishPoint();
  // The member's own box must go first, or it would block its own measurement.
  m_pGrid->MarkBox(BoxAround(F.m_vPosition, m_fSpacing), false, false);
  const float r1 = RandomRange(0, 1), r2 = RandomRange(0, 1), r3 = RandomRange(0, 1);
  const D3DXVECTOR3 D = Normalized(F.m_vDirection + D3DXVECTOR3(r1, r2, r3));
  const float s = m_fSpacing;
  const float R = m_pGrid->FreeDistance({F.m_vPosition, D}, 0, 0, D3DXVECTOR3(s, s, s), s / 3, 3 * s);
  // Stops at 0.8 of the free distance, so 15 free units give a move of 12; with none free the
  // point stays where it was.
  m_pPath->Build({F.m_vPosition + D * (0.8f * R)});
  m_pGrid->MarkBox(BoxAround(m_pPath->GetFinishPoint().m_vPosition, s), true, false);
}

void CSchoolFish::ExtendPath() {
  // Frees the member's own reservation before the search, including the stretch swum since the
  // last extension.
  MarkPointsFrom(m_fReservationStart, false);
  const CSplinePath::TPathPoint F = m_pPath->GetFinishPoint();
  const TPlacedDirection from{F.m_vPosition, F.m_vDirection};
  float y0 = 0, p0 = 0;
  AngleFromVector(F.m_vDirection, &y0, &p0);
  bool found = false;
  D3DXVECTOR3 next(0, 0, 0);
  // Long steps are preferred: the reach halves from two spacings while it is above 1, so a spacing
  // of 12 tries 24, 12, 6, 3 and 1.5. At each reach all yaws are tried level before any pitch, so
  // a member turns right round before it climbs or dives.
  for (float a = 2 * m_fSpacing; a > 1 && !found; a /= 2)
    for (int p = 0; p <= 90 && !found; p += 15)
      for (int y = 0; y <= 180 && !found; y += 15)
        for (int yaw : {-y, y})
          for (int pitch : {-p, p}) {
            // This leaves just the pitch loop; the yaw loop may still take its second value, and
            // the check then stops it from replacing the first hit.
            if (found) break;
            const float R = m_pGrid->FreeDistance(from, yaw, pitch, D3DXVECTOR3(a, a, a), a, 2 * a);
            if (R > 0) {
              // FreeDistance takes degrees relative to the heading, while this needs absolute
              // radians, hence the added heading angles.
              const D3DXVECTOR3 v =
                  VectorFromAngles(y0 + float(yaw) * kDegreesToRadians, p0 + float(pitch) * kDegreesToRadians);
              next = F.m_vPosition + v * std::min(a, R);
              found = true;
            }
          }
  if (!found && m_pPath->GetSpans().empty()) {
    next = F.m_vPosition;
  } else if (!found) {
    const CCatmullRomSegment& last = m_pPath->GetSpans().back().m_Span;
    const D3DXVECTOR3 gap = last.m_p3 - last.m_p2;
    // With nothing free, the path doubles back if the last two control points are far enough
    // apart. Otherwise that would add almost no length, so the point is nudged by 1 on each axis,
    // about 1.7 in all.
    if (D3DXVec3Length(&gap) > 1) {
      next = last.m_p2;  // turn back
    } else {
      next = last.m_p3;
      next.x += (rand() & 1) ? 1.0f : -1.0f;
      next.y += (rand() & 1) ? 1.0f : -1.0f;
      next.z += (rand() & 1) ? 1.0f : -1.0f;
    }
  }
  if (m_pPath->GetSpans().empty())
    m_pPath->Build({next});
  else
    m_pPath->AppendPoint(next);
  // Reserves just the path still ahead; the part already swum stays free for the other members.
  m_fReservationStart = m_fPathDistance;
  MarkPointsFrom(m_fReservationStart, true);
}

void CSchoolFish::Update(float step, const TPlacedDirection& frame) {
  const float dt = float(m_Clock.GetDeltaTime());
  // A random walk of at most 0.3 per second, so 0.006 in a 0.02 second frame. The weave is the
  // member's own speed as a share of the school's.
  m_fWeave = Clamp(m_fWeave + (12 * RandomRange(0, 1) - 6) * 0.05f * dt, 0.15f, 0.4f);
  const float m = m_fWeave * step;
  // Keeps at least one spacing of path ahead; the limit stops a boxed-in member from looping
  // forever.
  for (int i = 0; i < kMaxExtendsPerStep && m_pPath->GetLength() < m_fPathDistance + m + m_fSpacing; ++i) ExtendPath();
  m_fPathDistance += m;
  CSplinePath::TPathPoint local;
  if (m_pPath->GetPointAndDirection(m_fPathDistance, &local)) m_Local = {local.m_vPosition, local.m_vDirection};
  const D3DXVECTOR3 world = frame.position + m_Local.position;
  // The frame moves by step and the member by weave * step within it, so this weighted sum points
  // along the combined motion.
  const D3DXVECTOR3 facing = Normalized(frame.direction + m_Local.direction * m_fWeave);
  const D3DXVECTOR3 previous = m_Body.m_vPosition;
  m_Body.m_vPosition = world;
  m_Body.m_vDirection = facing;
  AngleFromVector(facing, &m_Body.m_fYaw, &m_Body.m_fPitch);
  m_Body.m_fBendAngle = 0;
  const D3DXVECTOR3 delta = world - previous;
  const float moved = D3DXVec3Length(&delta);
  m_fTravelled += moved;
  // The speed comes from the distance really covered and drives the body's animation; a near-zero
  // time step keeps the old speed rather than dividing by it.
  if (dt > 1e-6f) m_Body.m_fSpeed = moved / dt;
  m_Body.Update();
}

// --- the school ---

int CFishSchool::LatticeSide(int memberCount) {
  // The cube of the side always exceeds the count, so every member gets a cell: 26 gives 3, 27
  // gives 4, and zero or less gives 1. The small addend covers a cube root that falls just short
  // of a whole number.
  return int(std::cbrt(double(std::max(memberCount, 0))) + 1e-9) + 1;
}

// Returns the centre of cell i in a cube from -size to size. For side 3 and size 60 the cells are
// 40 wide, and i = 5 gives (-40, 0, 40). The side must be at least 1.
D3DXVECTOR3 CFishSchool::LatticePosition(int i, int side, float size) {
  const float u = 2 * size / float(side);
  const float v = u / 2 - size;
  const int layer = side * side;
  return D3DXVECTOR3(float(i / layer) * u + v, float((i % layer) / side) * u + v, float((i % layer) % side) * u + v);
}

CFishSchool::CFishSchool(Scene* scene, const std::string& modelName, int memberCount, CAquariumGrid* aquarium)
    : m_pAquarium(aquarium), m_pPath(new CSplinePath()), m_strName(modelName) {
  const int side = LatticeSide(memberCount);
  // Makes a lattice cell 2 * size / side = 8 spacings wide, whatever the member count.
  m_fSize = kSpacing * 2 * float(side) * 2;
  m_fSpeed = RandomRange(18, 55);
  // Centred on the origin because member positions are relative to the school's frame. It must be
  // ready before the members, whose constructors mark it.
  m_PrivateGrid.Init({D3DXVECTOR3(-m_fSize, -m_fSize, -m_fSize), D3DXVECTOR3(m_fSize, m_fSize, m_fSize)},
                     D3DXVECTOR3(5, 5, 5));
  for (int i = 0; i < memberCount; ++i)
    m_Members.push_back(
        new CSchoolFish(scene, modelName, i, &m_PrivateGrid, LatticePosition(i, side, m_fSize), kSpacing));
  // A second pass, so that each member looks for room with all the starting places already marked.
  for (CSchoolFish* member : m_Members) member->InitPath();
}

CFishSchool::~CFishSchool() { Destroy(); }

void CFishSchool::MarkPath(bool set) {
  if (!m_pAquarium) return;
  std::vector<D3DXVECTOR3> points;
  m_pPath->CollectPointsFrom(0, &points);
  for (const D3DXVECTOR3& p : points) m_pAquarium->MarkBox(BoxAround(p, m_fSize), set, false);
}

// Returns false only when the path is used up. Before the start, each call does one planning step
// and returns true, so planning is spread over frames and the members don't move yet.
bool CFishSchool::Update() {
  if (!m_pAquarium) return true;
  if (!m_bStarted) {
    if (m_pPath->GetSpans().empty()) {
      D3DXVECTOR3 P;
      if (!m_pAquarium->RandomStartPoint(m_fSize, &P)) return true;
      const D3DXVECTOR3 centre = m_pAquarium->GetCentre();
      // Heads for the centre horizontally, so the opening points lead inward from the random
      // start.
      const D3DXVECTOR3 h = Normalized(D3DXVECTOR3(centre.x - P.x, centre.y - P.y, 0));
      const D3DXVECTOR3 P2 = P + h * 30 + Jitter(10);
      const D3DXVECTOR3 P3 = P2 + h * 30 + Jitter(10);
      m_pPath->Build({P, P2, P3});
      return true;
    }
    // The search must not run into the school's own boxes; they are marked again once a point has
    // been added.
    MarkPath(false);
    const CSplinePath::TPathPoint finish = m_pPath->GetFinishPoint();
    TPlacedDirection found;
    const bool ok = m_pAquarium->FindNextPoint(&found, {finish.m_vPosition, finish.m_vDirection},
                                              D3DXVECTOR3(m_fSize, m_fSize, m_fSize), 90, 50);
    if (ok && m_pPath->GetLength() < 1300) {
      m_pPath->AppendPoint(found.position);
      MarkPath(true);
      bool away = true;
      if (m_pCamera) {
        const D3DXVECTOR3 d = found.position - *m_pCamera->GetPosition();
        // The path may end only at a point well clear of the camera. If it isn't, planning goes on
        // until the length reaches 1300 and the path is dropped; without a camera any point will
        // do.
        away = D3DXVec3Length(&d) >= m_fSize + 500;
      }
      if (m_pPath->GetLength() > 500 && away) {
        m_pPath->AppendPoint(found.position + Normalized(found.direction));
        m_bStarted = true;
      }
    } else {
      m_pPath->Build({});  // dropped: the next frame starts over from a new random point
    }
    return true;
  }
  const float dt = float(m_Clock.GetDeltaTime());
  // Changes by at most 42 per second, or 0.84 in a 0.02 second frame, and stays between 18 and 55.
  m_fSpeed = Clamp(m_fSpeed + (12 * RandomRange(0, 1) - 6) * 7 * dt, 18, 55);
  const float step = m_fSpeed * dt;
  m_fDistance += step;
  // Ends 10 units before the path does and gives its boxes back to the aquarium.
  if (m_pPath->GetLength() < m_fDistance + 10) {
    MarkPath(false);
    return false;
  }
  CSplinePath::TPathPoint point;
  if (m_pPath->GetPointAndDirection(m_fDistance, &point)) m_Frame = {point.m_vPosition, point.m_vDirection};
  // Runs after the frame has moved, since members add their own offset to it.
  for (CSchoolFish* member : m_Members) member->Update(step, m_Frame);
  return true;
}

void CFishSchool::Destroy() {
  for (CSchoolFish* member : m_Members) {
    // Hiding must come before Release, which drops the body pointer that SetVisible needs.
    member->m_Body.SetVisible(false);
    member->m_Body.Release();
    delete member;
  }
  m_Members.clear();
  if (m_pPath) m_pPath->Build({});
  // The members hold raw pointers to this grid, so they are deleted first.
  m_PrivateGrid.Release();
  m_strName.clear();
}
