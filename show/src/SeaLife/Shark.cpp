// Planning and swimming the shark's and the turtle's crossings.
#include "SeaLife/Shark.h"

#include <cmath>
#include <cstdlib>

#include "Engine/GeomObject.h"
#include "Engine/MathUtils.h"
#include "Engine/Object.h"

namespace {

// Plans and swims crossings for a body that follows a spline path. CShark::Update alternates
// between two phases: while m_bStarted is false it adds one path point per call and keeps the body
// hidden, and afterwards it moves the root along the path by clock time until the end, where
// Restart begins a new plan. MarkCells keeps the grid in step with the plan, so cells must be
// freed before the path changes. CTrajectoryFunctor reads the same path to place the spine behind
// the swimmer.
D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

const int kSharkTurnTable[] = {1, 2, 4, 6, 8, 13, 15, 17, 20, 25, 30, 40};

}  // namespace

// --- the path ---

void CSharkPath::Restart() {
  // Comes first, because the cells to free are found by sampling the old path.
  MarkCells(false);
  m_bStarted = false;
  if (m_StartPoints.empty()) {  // nowhere to start from: no crossing
    m_Path.Build({});
    return;
  }
  const D3DXVECTOR3 P = m_StartPoints[size_t(rand()) % m_StartPoints.size()];
  // Without a grid the heading is simply along positive x.
  const D3DXVECTOR3 c = m_pGrid ? m_pGrid->GetCentre() : P + D3DXVECTOR3(1, 0, 0);
  const D3DXVECTOR3 h = Normalized(D3DXVECTOR3(c.x - P.x, c.y - P.y, 0));
  m_Path.Build({P, P + h * 10, P + h * 20});
}

void CSharkPath::MarkCells(bool set) {
  if (!m_pGrid || !(m_fCellRadius > 0)) return;
  const float length = m_Path.GetLength();
  int samples = 0;
  // Samples lie one box width apart, so on a straight run the boxes touch. The cap ends the
  // marking after 199 samples: with a radius of 15, the last one is at 5940.
  for (float b = 0; b <= length && samples < 199; b += 2 * m_fCellRadius, ++samples) {
    CSplinePath::TPathPoint point;
    if (m_Path.GetPointAndDirection(b, &point)) m_pGrid->MarkBox(BoxAround(point.m_vPosition, m_fCellRadius), set, false);
  }
}

bool CSharkPath::FindNext(TPlacedDirection* out, const TPlacedDirection& from, const D3DXVECTOR3& extents) {
  if (!m_pGrid) return false;
  float y0 = 0, p0 = 0;
  AngleFromVector(from.direction, &y0, &p0);
  const float r = extents.x;
  std::vector<TPlacedDirection> candidates;
  for (int turn : kSharkTurnTable) {
    // Both signs share one jittered angle, cut to whole degrees: a turn of 8 with a Gaussian of
    // 0.4 gives 8.6, so -8 and 8 are tried.
    const float b = float(turn) + 1.5f * RandomGaussian();
    for (int s = -1; s <= 1; s += 2) {
      const int w = int(float(s) * b);
      const float R = m_pGrid->FreeDistance(from, w, 0, extents, r, 30);
      // A little less than the full 30 is enough, yet the candidate is still placed 30 ahead.
      if (R > 27) {
        const D3DXVECTOR3 u = VectorFromAngles(y0 + float(w) * kDegreesToRadians, p0);
        candidates.push_back({from.position + u * 30, u});
      }
    }
  }
  if (candidates.empty()) return false;
  *out = candidates[size_t(rand()) % candidates.size()];
  return true;
}

// --- the functor ---

void CTrajectoryFunctor::Evaluate(float x) {
  // Points that would lie before the path's start are held at it: a reference of 50 and x = 60
  // give 0. Asking Position and then Direction for the same x computes once.
  const float b = std::max(m_fReference - x, 0.0f);
  // Nothing planned yet (the spine may ask before the first crossing is built): the last answer stays.
  if (std::fabs(b - m_fCachedDistance) <= 1e-5f || !m_pPath || m_pPath->GetSpans().empty()) return;
  CSplinePath::TPathPoint point;
  if (b < m_pPath->GetLength() && m_pPath->GetPointAndDirection(b, &point)) {
    m_vPosition = point.m_vPosition;
    m_vDirection = point.m_vDirection;
  } else {
    point = m_pPath->GetFinishPoint();
    m_vPosition = point.m_vPosition;
    m_vDirection = point.m_vDirection;
  }
  m_fCachedDistance = b;
}

D3DXVECTOR3 CTrajectoryFunctor::Position(float x) {
  Evaluate(x);
  return m_vPosition;
}

D3DXVECTOR3 CTrajectoryFunctor::Direction(float x) {
  Evaluate(x);
  return m_vDirection;
}

// --- the swimmer ---

CShark::CShark() { m_Functor.m_pPath = &m_Path.m_Path; }

CShark::~CShark() {
  if (m_pBodyModifier) {
    // The bones hold a raw pointer to the modifier, so it must be taken off before the shared
    // pointer lets it go; the bones have to outlive this object.
    for (Object* bone : m_SpineBones) bone->RemoveModifier(m_pBodyModifier.get());
  }
}

void CShark::ShowBody(bool visible) {
  if (m_pBody) m_pBody->SetVisible(visible, true);
}

void CShark::SetBody(GeomObject* body) {
  m_pBody = body;
  if (!body) return;
  m_pBodyModifier = std::make_shared<CFishBodyModifier>();
  m_pBodyModifier->m_pFunctor = &m_Functor;
  // Hooks up the bones added so far; AddSpineBone does the same for later ones, so either order of
  // calls works.
  for (Object* bone : m_SpineBones) {
    m_pBodyModifier->AddBone(bone);
    bone->AddModifier(m_pBodyModifier.get());
  }
  body->SetVisible(false, true);
  body->ExcludeFromAmbient(true);
}

void CShark::SetRoot(Object* root) { m_pRoot = root; }

void CShark::AddSpineBone(Object* bone) {
  if (!bone) return;
  m_SpineBones.push_back(bone);
  if (m_pBodyModifier) {
    m_pBodyModifier->AddBone(bone);
    bone->AddModifier(m_pBodyModifier.get());
  }
}

void CShark::SetBodyAnimation(float animationSpeed, float attenuation, float positionFactor, float sinFactor) {
  // The modifier is made in CShark::SetBody, so settings given earlier have no effect.
  if (!m_pBodyModifier) return;
  m_pBodyModifier->m_fAnimationSpeed = animationSpeed;
  m_pBodyModifier->m_fAttenuation = attenuation;
  m_pBodyModifier->m_fPositionFactor = positionFactor;
  m_pBodyModifier->m_fSinFactor = sinFactor;
}

void CShark::SetGrid(CAquariumGrid* grid) {
  m_pGrid = grid;
  m_Path.m_pGrid = grid;
}

D3DXMATRIX CShark::HeadingMatrix(const D3DXVECTOR3& h, const D3DXVECTOR3& p, float scale) {
  const float flat = sqrtf(h.x * h.x + h.y * h.y);
  const float length = D3DXVec3Length(&h);
  D3DXMATRIX F;
  D3DXMatrixIdentity(&F);
  if (flat > 1e-6f && length > 1e-6f) {
    // Rows are forward, level side and up. For h = (3, 0, 4), flat is 3 and length 5, giving (0.6,
    // 0, 0.8), (0, 1, 0) and (-0.8, 0, 0.6). A vertical or zero heading has no level side and
    // keeps the identity.
    F(0, 0) = h.x / length, F(0, 1) = h.y / length, F(0, 2) = h.z / length;
    F(1, 0) = -h.y / flat, F(1, 1) = h.x / flat, F(1, 2) = 0;
    F(2, 0) = -h.x * h.z / (flat * length), F(2, 1) = -h.y * h.z / (flat * length), F(2, 2) = flat * flat / (flat * length);
  }
  F(3, 0) = p.x, F(3, 1) = p.y, F(3, 2) = p.z;
  D3DXMATRIX S;
  D3DXMatrixScaling(&S, scale, scale, scale);
  // Scaling comes first, so the position is not scaled.
  return S * F;
}

bool CShark::Update() {
  const float d = m_fSpeed * float(m_Clock.GetTime());
  CSplinePath& path = m_Path.m_Path;
  if (m_Path.m_bStarted) {
    CSplinePath::TPathPoint point;
    if (d < path.GetLength() && path.GetPointAndDirection(d, &point)) {
      // The blend is per call, not per second, so how fast the heading catches up depends on the
      // frame rate.
      m_vHeading = Normalized(m_vHeading * 0.9f + point.m_vDirection * 0.1f);
      ShowBody(true);
      if (m_pRoot) m_pRoot->GetLocalMatrix() = HeadingMatrix(m_vHeading, point.m_vPosition, m_fScale);
      m_Functor.m_fReference = d;
      return true;
    }
    m_Path.Restart();
    ShowBody(false);
    return false;
  }
  ShowBody(false);
  if (path.GetSpans().empty()) m_Path.Restart();
  if (!path.GetSpans().empty()) {
    m_Path.MarkCells(false);
    // Copied, because the path is changed below.
    const CSplinePath::TPathPoint finish = path.GetFinishPoint();
    const float r = m_Path.m_fCellRadius;
    TPlacedDirection found;
    if (m_Path.FindNext(&found, {finish.m_vPosition, finish.m_vDirection}, D3DXVECTOR3(r, r, r))) {
      path.AppendPoint(found.position);
      m_Path.MarkCells(true);
      bool away = true;
      if (m_Path.m_pCamera) {
        const D3DXVECTOR3 gap = found.position - *m_Path.m_pCamera->GetPosition();
        away = D3DXVec3Length(&gap) >= 510;
      }
      // The swim begins once the plan is over 200 long and its newest point is at least 510 from
      // the camera; with no camera the distance does not matter.
      if (path.GetLength() > 200 && away) {
        path.AppendPoint(found.position + Normalized(found.direction));
        m_Path.m_bStarted = true;
      }
    } else {
      m_Path.Restart();
    }
  }
  // Reset on each planning call, so that the crossing starts at distance 0.
  m_Clock.SetTime(0);
  CSplinePath::TPathPoint start;
  if (path.GetLength() > 0 && path.GetPointAndDirection(0, &start)) {
    m_vHeading = start.m_vDirection;
  } else {
    m_Path.Restart();
    m_vHeading = D3DXVECTOR3(0, 0, 0);
  }
  return true;
}

// --- the turtle ---

void CTurtle::SetBody(GeomObject* body) {
  // No body modifier is made here, so the turtle's spine is not bent by the path.
  m_pBody = body;
  if (!body) return;
  body->SetVisible(false, true);
  body->ExcludeFromAmbient(true);
}

void CTurtle::SetRoot(Object* root) {
  m_pRoot = root;
  // Cleared first, so a root without an armature does not leave the previous one in place.
  m_pArmature = nullptr;
  if (!root) return;
  // The armature is the first child named "Armature..."; it may be a plain node or geometry.
  for (Object* child : root->GetChildren())
    if (child->GetName().compare(0, 8, "Armature") == 0) {
      m_pArmature = child;
      break;
    }
  if (m_pArmature) m_pArmature->StartAnimation(0, 0, m_pArmature->GetAnimTimeEnd(), 1.0f, -1, true, false);
}
