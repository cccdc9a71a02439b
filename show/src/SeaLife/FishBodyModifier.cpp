// Spine bend angles from the path's turn and the travelling wave.
#include "SeaLife/FishBodyModifier.h"

#include <algorithm>
#include <cmath>

namespace {

const float kTwoPi = 6.2831853f;

// The x, y part of a vector at unit length ((1, 0) for a vector of no horizontal length).
D3DXVECTOR2 Flat(const D3DXVECTOR3& v) {
  const float length = sqrtf(v.x * v.x + v.y * v.y);
  return length > 0 ? D3DXVECTOR2(v.x / length, v.y / length) : D3DXVECTOR2(1, 0);
}

D3DXVECTOR2 Flat2(float x, float y) { return Flat(D3DXVECTOR3(x, y, 0)); }

// Rounding can push the cross product of two unit vectors just past 1, where asinf returns NaN.
// Results stay within a quarter turn either way.
float SafeAsin(float x) { return asinf(std::max(-1.0f, std::min(1.0f, x))); }

}  // namespace

CFishBodyModifier::CFishBodyModifier() { m_fPhase = 0; }

// Add bones from head to tail in their rest pose: s sums the gaps between neighbours (gaps of 10
// and 12 give 0, 10, 22), and the local matrix is kept as the rest.
void CFishBodyModifier::AddBone(Object* bone) {
  if (!bone) return;
  SpineBone record;
  record.bone = bone;
  if (!m_Bones.empty()) {
    const D3DXVECTOR3 d = *bone->GetPosition() - *m_Bones.back().bone->GetPosition();
    record.s = m_Bones.back().s + D3DXVec3Length(&d);
  }
  record.rest = bone->GetLocalMatrix();
  m_BoneIndex[bone] = m_Bones.size();
  m_Bones.push_back(record);
}

void CFishBodyModifier::ComputeAngles() {
  const size_t n = m_Bones.size();
  if (!m_pFunctor || n == 0) return;
  std::vector<D3DXVECTOR3> P(n);
  for (size_t i = 0; i < n; ++i) P[i] = m_pFunctor->Position(m_Bones[i].s);
  const float dt = float(m_Clock.GetDeltaTime());
  // The wave's share divides by the attenuation: none (0) leaves the wave out.
  const bool wave = std::fabs(m_fAttenuation) > 1e-9f;
  std::vector<float> u(n), w(n);
  for (size_t i = 0; i < n; ++i) {
    // Both vectors point toward the tail. The end bones lack a neighbour, so the path's forward
    // direction, negated, stands in.
    const D3DXVECTOR3 A = i == 0 ? -m_pFunctor->Direction(m_Bones[0].s) : P[i] - P[i - 1];
    const D3DXVECTOR3 B = i + 1 == n ? -m_pFunctor->Direction(m_Bones[i].s) : P[i + 1] - P[i];
    const D3DXVECTOR2 a = Flat(A), b = Flat(B);
    // The cross product of unit vectors is the sine of the turn between them: (1, 0) to (0.966,
    // 0.259) gives about -0.26 radians.
    m_Bones[i].angle = -SafeAsin(a.x * b.y - a.y * b.x);
  }
  for (size_t i = 0; i < n; ++i) {
    m_fPhase += dt * m_fAnimationSpeed;
    // Wrapping to one turn keeps the sine precise (7 becomes about 0.717). A NaN would otherwise
    // persist in every later phase.
    if (std::isfinite(m_fPhase)) m_fPhase -= kTwoPi * floorf(m_fPhase / kTwoPi);
    else m_fPhase = 0;
    // Subtracting the phase moves the wave toward larger s, the tail, as the phase grows.
    u[i] = m_fPositionFactor * m_Bones[i].s - m_fPhase;
    w[i] = sinf(u[i]) * m_fSinFactor;
  }
  if (!wave) return;
  for (size_t i = 0; i + 1 < n; ++i) {
    const D3DXVECTOR2 C = i == 0 ? D3DXVECTOR2(1, 0) : Flat2(u[i] - u[i - 1], w[i] - w[i - 1]);
    const D3DXVECTOR2 D = Flat2(u[i + 1] - u[i], w[i + 1] - w[i]);
    // Added to the path's turn, with a weight that grows tailward: at attenuation 10, 0.1 for the
    // first bone and 0.5 for the fifth. The last bone has no next point and gets no wave.
    m_Bones[i].angle += -SafeAsin(C.x * D.y - C.y * D.x) * float(i + 1) / m_fAttenuation;
  }
}

void CFishBodyModifier::Modify(Object* object) {
  if (!m_pFunctor) return;
  // The first bone modified after time has passed computes the angles for the whole spine;
  // resetting the clock lets the other bones reuse them.
  if (m_Clock.GetTime() > 0) {
    ComputeAngles();
    m_Clock.SetTime(0);
  }
  auto found = m_BoneIndex.find(object);
  if (found == m_BoneIndex.end()) return;
  SpineBone& record = m_Bones[found->second];
  // Each bone has its own clock so that a repeated call at the same time doesn't turn an animated
  // bone twice, since its base is the current matrix.
  if (record.clock.GetTime() > 0) {
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, record.angle);
    const D3DXMATRIX& base = object->IsAnimationStarted(false) ? object->GetLocalMatrix() : record.rest;
    // The turn comes first, so it acts in the bone's own space before the base pose places it.
    object->GetLocalMatrix() = turn * base;
    record.clock.SetTime(0);
  }
}
