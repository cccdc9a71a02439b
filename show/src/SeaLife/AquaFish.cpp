// One individual fish's frame: speed, the speed limit of its path, position, facing and bend.
#include "SeaLife/AquaFish.h"

#include <algorithm>
#include <cmath>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/MathUtils.h"
#include "SeaLife/AquariumGrid.h"

namespace {

// Drives one fish by the distance it has travelled along its planned path. Create measures the
// body and FindStartDirection resets the plan; after that each Update turns speed into distance,
// reads the path at the head and again one body length behind, and derives the bend from the two.
// The body receives the finished pose last, so its own update sees values of a single frame.
D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

}  // namespace

void CAquaFish::Create(Scene* scene, const std::string& objectName, float scaleFactor) {
  m_Body.Bind(scaleFactor, scene, objectName, false);
  GeomObject* body = m_Body.m_pBody;
  if (body) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    float tail = 0;
    for (const RefPtr<Mesh>& mesh : body->m_Parts) {
      D3DXVECTOR3 lo;
      mesh->GetMinTransformed(&lo, identity);
      // The body extends toward negative x, so a lowest x of -30 gives a tail of 30; parts wholly
      // in front of the origin leave it at 0.
      tail = std::max(tail, -lo.x);
    }
    m_fLength = tail * m_Body.m_vRootScale.x * scaleFactor;
    m_Trajectory.m_vExtents = m_Body.GetHalfExtents();
  }
  m_SpeedController.m_pBody = &m_Body;
}

void CAquaFish::FindStartDirection(CAquariumGrid* grid) {
  m_pGrid = grid;
  m_Trajectory.Reset();  // a fish starting over plans from its start position, not from where it strayed
  m_Trajectory.m_pGrid = grid;
  m_fDistance = 0;
  D3DXVECTOR3 direction(1, 0, 0);
  bool found = false;
  for (int attempt = 0; attempt < 100 && !found; ++attempt) {
    const float x = RandomRange(-0.5f, 0.5f), y = RandomRange(-0.5f, 0.5f), z = RandomRange(-0.5f, 0.5f);
    direction = Normalized(D3DXVECTOR3(x, y, z));
    // Only a unit-sized box at the start is tested. Without a grid no attempt succeeds, and the
    // last direction drawn is used after the log line.
    found = grid && !grid->IsBlocked(SwimBox(m_vStartPosition, direction, D3DXVECTOR3(1, 1, 1)));
  }
  if (!found) g_Log.Print("start direction not found \n");
  m_Trajectory.m_vPosition = m_vStartPosition;
  m_Trajectory.m_vDirection = direction;
  m_Trajectory.m_fEvaluatedDistance = 0;
}

void CAquaFish::SetCaustic(float width, float height, float speedU, float speedV) {
  BendMeshAnimation& bend = m_Body.m_Bend;
  bend.m_fCausticWidth = width;
  bend.m_fCausticHeight = height;
  bend.m_fCausticSpeedU = speedU;
  bend.m_fCausticSpeedV = speedV;
}

float CAquaFish::BandFactor(const TrajectoryPoint& point, float speed) {
  return speed <= 70 ? point.slow : speed <= 233 ? point.middle : point.fast;
}

float CAquaFish::StepBend(float current, float target, float rate, float dt) {
  const float most = std::fabs(rate * dt);
  return current + std::max(-most, std::min(most, target - current));
}

void CAquaFish::Update() {
  const float dt = float(m_Clock.GetDeltaTime());
  float speed = m_SpeedController.Update();

  CFishTrajectory& path = m_Trajectory;
  if (!path.m_Segments.empty()) {
    const int i = path.FindSegment(m_fDistance);
    const float h = path.SegmentFraction(i, m_fDistance);
    const TrajectoryPoint& a = path.m_Points[size_t(i)];
    // The index is held to the last point, so the final segment never reads past the end.
    const TrajectoryPoint& b = path.m_Points[std::min(size_t(i) + 1, path.m_Points.size() - 1)];
    const float f = (1 - h) * BandFactor(a, speed) + h * BandFactor(b, speed);
    const float cap = (1 - h) * a.cap + h * b.cap;
    // The factor is applied before the cap. With h = 0.25 and factors 1 and 2, a speed of 100
    // becomes 125, and a cap of 110 then holds it to 110.
    speed = std::min(cap, speed * f);
  }
  m_fSpeed = speed;
  m_fDistance += speed * dt;

  path.EvaluateAt(m_fDistance);
  m_vHead = path.m_vPosition;
  m_vFacing = path.FacingAt(m_fDistance);
  const float tailDistance = std::max(0.0f, m_fDistance - m_fLength);
  // This second evaluation overwrites the path's position, so the head had to be copied out before
  // it.
  path.EvaluateAt(tailDistance);
  const D3DXVECTOR3 tail = path.m_vPosition;

  float target = 0;
  if (!path.m_Segments.empty() && !path.m_Segments[size_t(path.FindSegment(tailDistance))].backing) {
    const D3DXVECTOR3 u = Normalized(m_vHead - tail);
    const float cross = u.x * m_vFacing.y - u.y * m_vFacing.x;
    // The cross product is the sine of the horizontal turn from body line to facing; clamping
    // keeps rounding from pushing asinf into NaN. A sine of 0.5 gives about -0.52 radians.
    target = -asinf(std::max(-1.0f, std::min(1.0f, cross)));
  }
  m_fBendAngle = StepBend(m_fBendAngle, target, m_fBendRate, dt);

  m_Body.m_vPosition = m_vHead;
  m_Body.m_vDirection = m_vFacing;
  AngleFromVector(Normalized(m_vFacing), &m_Body.m_fYaw, &m_Body.m_fPitch);
  m_Body.m_fSpeed = speed;
  m_Body.m_fBendAngle = m_fBendAngle;
  m_Body.Update();

  if (m_vHead.z <= -1000) FindStartDirection(m_pGrid);
}
