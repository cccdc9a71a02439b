// Steering and stepping the bird flock.
#include "SeaLife/BoidFlock.h"

#include <cmath>
#include <cstdlib>

#include "Engine/GeomObject.h"
#include "Engine/Noise.h"
#include "Engine/Scene.h"
#include "Engine/SceneDebugDraw.h"

namespace {

// The Microsoft runtime's rand() tops out at 32767, so the result runs from 0 to 1 with both ends
// possible.
float Random01() { return float(rand()) / 32767.0f; }
float RandomIn(float a, float b) { return a + Random01() * (b - a); }

// The unit vector of v; false (and `out` untouched) for a vector of no length, which has no direction.
bool Normalize(const D3DXVECTOR3& v, D3DXVECTOR3* out) {
  const float length = D3DXVec3Length(&v);
  // Written as a negated comparison so that a NaN length is refused together with zero.
  if (!(length > 0) || !std::isfinite(length)) return false;
  *out = v / length;
  return true;
}

// Direction += v * factor * dt, then back to unit length; a sum of no length keeps the old direction.
void Steer(CBoid& boid, const D3DXVECTOR3& v, float factor, float dt) {
  // The turn grows with factor and dt: heading (1, 0, 0) steered by (0, 1, 0) with factor 1 and dt
  // 0.1 becomes (1, 0.1, 0), which normalizes to about (0.995, 0.0995, 0), a turn of nearly 6
  // degrees.
  Normalize(boid.direction + v * (factor * dt), &boid.direction);
}

}  // namespace

// D3DXMATRIX leaves its elements unset by default, so the matrix is made identity here, before the
// first Orient fills it.
CBoid::CBoid() : noiseClock(1.0f, RandomIn(0, 1000)) { D3DXMatrixIdentity(&world); }

// Starting from the clock's present reading makes the first Update cover only the time since
// construction.
CBoidFlock::CBoidFlock(Scene* scene) : m_pScene(scene) { m_fLastTime = m_Clock.GetTime(); }

CBoidFlock::~CBoidFlock() = default;

CBoid* CBoidFlock::AddBoid(const std::string& objectName, const std::string& nodeName) {
  if (!m_pScene) return nullptr;
  Object* object = m_pScene->GetObject(objectName);
  Object* node = m_pScene->GetObject(nodeName);
  // The type is checked before the downcast below, since a name can belong to another kind of
  // scene object.
  if (!object || !node || object->GetType() != Object::kGeomObject) return nullptr;
  return AddBoid(static_cast<GeomObject*>(object), node);
}

CBoid* CBoidFlock::AddBoid(GeomObject* object, Object* node) {
  std::unique_ptr<CBoid> boid(new CBoid());
  boid->object = object;
  boid->node = node;
  boid->flock = this;
  // Separate statements fix the order of the random draws; as constructor arguments they could be
  // evaluated in any order.
  const float x = RandomIn(-1, 1), y = RandomIn(-1, 1), z = RandomIn(-1, 1);
  if (!Normalize(D3DXVECTOR3(x, y, z), &boid->direction)) boid->direction = D3DXVECTOR3(1, 0, 0);
  // The area must be set before birds are added, because the start position is drawn from it here
  // and not corrected later.
  const D3DXVECTOR3 half = m_vAreaDimension * 0.5f;
  const float px = RandomIn(m_vAreaCentre.x - half.x, m_vAreaCentre.x + half.x);
  const float py = RandomIn(m_vAreaCentre.y - half.y, m_vAreaCentre.y + half.y);
  const float pz = RandomIn(m_vAreaCentre.z - half.z, m_vAreaCentre.z + half.z);
  boid->position = D3DXVECTOR3(px, py, pz);
  // The flock owns the boid through a unique_ptr, so the returned pointer stays valid when the
  // vector grows, until the flock itself is destroyed.
  m_Boids.push_back(std::move(boid));
  m_bMeasureNextStep = true;
  return m_Boids.back().get();
}

CBoid* CBoidFlock::GetBoid(int index) {
  return index >= 0 && size_t(index) < m_Boids.size() ? m_Boids[size_t(index)].get() : nullptr;
}

void CBoidFlock::SetMaxUpdateDelta(float delta) {
  // The value is a request: the measurement in the next Update may raise it.
  m_fMaxUpdateDelta = delta;
  m_bMeasureNextStep = true;
}

void CBoidFlock::SetCollisionCheckRadius(float radius) {
  // Reaches only the birds already in the flock; one added later starts with its own default.
  for (auto& boid : m_Boids) boid->collisionCheckRadius = radius;
}

// With a maximum delta of 0.1 and ten updates allowed, a frame of 0.35 gives 0.1, 0.1, 0.1 and a
// remainder of about 0.05. Without smoothing the whole frame is one step.
std::vector<float> CBoidFlock::SplitFrame(float t) const {
  std::vector<float> steps;
  if (m_bSmoothedUpdate && t > m_fMaxUpdateDelta && m_fMaxUpdateDelta > 0) {
    const int n = int(t / m_fMaxUpdateDelta);
    // A very long frame keeps the step count bounded and lets the steps grow instead: 2 seconds
    // become ten steps of 0.2, so no time is dropped.
    if (n > m_nMaxUpdates) {
      for (int i = 0; i < m_nMaxUpdates; ++i) steps.push_back(t / float(m_nMaxUpdates));
      return steps;
    }
    for (int i = 0; i < n; ++i) steps.push_back(m_fMaxUpdateDelta);
    t -= float(n) * m_fMaxUpdateDelta;
  }
  steps.push_back(t);
  return steps;
}

void CBoidFlock::Update() {
  if (m_bMeasureNextStep) {
    CQueryPerformanceTimer timer;
    const double start = timer.GetTime();
    // A step of zero time moves no bird, so it can be timed without disturbing the flock.
    Step(0);
    m_fMeasuredStepTime = float(timer.GetTime() - start);
    // The limit is only ever raised here: a measured 0.06 seconds lifts a maximum delta of 0.1 to
    // 0.12.
    if (m_fMaxUpdateDelta < 2 * m_fMeasuredStepTime) m_fMaxUpdateDelta = 2 * m_fMeasuredStepTime;
    m_bMeasureNextStep = false;
  }
  const double now = m_Clock.GetTime();
  const float t = float(now - m_fLastTime);
  m_fLastTime = now;
  for (float step : SplitFrame(t)) Step(step);
}

void CBoidFlock::Step(float dt) {
  if (!m_Boids.empty()) {
    D3DXVECTOR3 sum(0, 0, 0);
    // The centre is taken once, before any bird moves, and stays fixed for the step. Neighbour
    // positions do not: birds later in the list see the earlier ones already moved.
    for (auto& boid : m_Boids) sum += boid->position;
    m_vCentreOfMass = sum / float(m_Boids.size());
  }
  for (auto& boid : m_Boids) StepBoid(*boid, dt);
}

void CBoidFlock::StepBoid(CBoid& boid, float dt) {
  boid.startDelay -= dt;
  // A waiting bird gets its matrix but neither steers nor moves. When the delay runs out the bird
  // moves for the full dt: a delay of 0.05 and a dt of 0.1 give -0.05, reset to 0 below.
  if (boid.startDelay >= 0) {
    Orient(boid);
    return;
  }
  boid.startDelay = 0;

  D3DXVECTOR3 v;
  // Each rule turns the heading left by the one before, so their order affects the result. A lone
  // bird is its own centre of mass and gets no pull.
  if (Normalize(m_vCentreOfMass - boid.position, &v)) Steer(boid, v, boid.centerOfMassFactor, dt);

  // Separation: a bird exactly on top of this one has no direction to flee and is left out.
  D3DXVECTOR3 away(0, 0, 0);
  for (auto& other : m_Boids) {
    if (other.get() == &boid) continue;
    const D3DXVECTOR3 d = other->position - boid.position;
    const float distance = D3DXVec3Length(&d);
    // The unit vector is divided by the distance again, so near birds count more: one at 50 weighs
    // 0.02, one at 100 weighs 0.01. The sum points towards the neighbours, hence the minus sign
    // when steering.
    if (distance <= boid.collisionCheckRadius && distance > 0) away += (d / distance) / distance;
  }
  if (Normalize(away, &v)) Steer(boid, -v, boid.collisionFactor, dt);

  const D3DXVECTOR3 half = m_vAreaDimension * 0.5f;
  const D3DXVECTOR3& p = boid.position;
  // A bird exactly on a face counts as outside. The area is a pull towards its centre and not a
  // wall, so birds can overshoot it.
  const bool inside = m_vAreaCentre.x - half.x < p.x && p.x < m_vAreaCentre.x + half.x &&
                      m_vAreaCentre.y - half.y < p.y && p.y < m_vAreaCentre.y + half.y &&
                      m_vAreaCentre.z - half.z < p.z && p.z < m_vAreaCentre.z + half.z;
  if (!inside && Normalize(m_vAreaCentre - boid.position, &v)) Steer(boid, v, boid.areaDimensionsFactor, dt);

  D3DXVECTOR3 heading(0, 0, 0);
  for (auto& other : m_Boids) {
    if (other.get() == &boid) continue;
    const D3DXVECTOR3 d = other->position - boid.position;
    if (D3DXVec3Length(&d) <= boid.flockDirectionCheckRadius) heading += other->direction;
  }
  if (Normalize(heading, &v)) Steer(boid, v, boid.flockDirectionFactor, dt);

  for (CBoidObstacle* obstacle : m_Obstacles) {
    const float distance = obstacle->Distance(boid.position);
    if (distance > boid.obstacleCheckDistance) continue;
    if (Normalize(obstacle->AvoidanceDirection(boid.position, boid.direction), &v))
      Steer(boid, v, boid.obstacleCorrectionFactor, dt);
    // Close in, a push straight away from the centre is added: with a check distance of 90 it
    // starts at 30.
    if (distance <= boid.obstacleCheckDistance / 3 && Normalize(boid.position - obstacle->Centre(), &v))
      Steer(boid, v, boid.obstacleCorrectionFactor, dt);
  }

  // Damping the vertical motion; a bird heading straight up or down keeps a level heading of its own.
  D3DXVECTOR3 damped = boid.direction;
  // The factor applies once per step and is not scaled by dt, so the number of slices in a frame
  // influences the damping.
  damped.z *= boid.zAxisMovementFactor;
  if (!Normalize(damped, &boid.direction)) boid.direction = D3DXVECTOR3(1, 0, 0);
  boid.position += boid.direction * boid.speed * dt;
  Orient(boid);
}

void CBoidFlock::Orient(CBoid& boid) {
  // The noise goes into the drawn position only; boid.position stays free of it, so the wobble
  // neither accumulates nor affects steering.
  D3DXVECTOR3 drawn = boid.position;
  if (boid.noise) {
    const float t = float(boid.noiseClock.GetTime());
    drawn.x += Noise3D(t * boid.noiseFrequency.x, 0, 0) * boid.noiseScale.x;
    drawn.y += Noise3D(t * boid.noiseFrequency.y, 0, 0) * boid.noiseScale.y;
    drawn.z += Noise3D(t * boid.noiseFrequency.z, 0, 0) * boid.noiseScale.z;
  }
  const D3DXVECTOR3 up(0, 0, 1);
  D3DXVECTOR3 side, lift, cross;
  D3DXVec3Cross(&cross, &boid.direction, &up);
  if (!Normalize(cross, &side)) side = D3DXVECTOR3(1, 0, 0);  // straight up or down: any level side
  D3DXVec3Cross(&cross, &side, &boid.direction);
  if (!Normalize(cross, &lift)) lift = up;
  D3DXMATRIX& m = boid.world;
  // Rows are the model's axes in the world: x to the side, y along the flight, z up. For heading
  // (1, 0, 0) the side is (0, -1, 0) and the lift (0, 0, 1).
  m(0, 0) = side.x, m(0, 1) = side.y, m(0, 2) = side.z, m(0, 3) = 0;
  m(1, 0) = boid.direction.x, m(1, 1) = boid.direction.y, m(1, 2) = boid.direction.z, m(1, 3) = 0;
  m(2, 0) = lift.x, m(2, 1) = lift.y, m(2, 2) = lift.z, m(2, 3) = 0;
  m(3, 0) = drawn.x, m(3, 1) = drawn.y, m(3, 2) = drawn.z, m(3, 3) = 1;
  if (boid.object) {
    boid.object->GetLocalMatrix() = m;
    boid.object->SetWorldMatrix(m);
  }
}

void CBoidFlock::DrawArea() {
  static const float white[4] = {1, 1, 1, 1};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXVECTOR3 half = m_vAreaDimension * 0.5f;
  SceneDebugDraw::DrawBox(m_vAreaCentre - half, m_vAreaCentre + half, identity, white);
}
