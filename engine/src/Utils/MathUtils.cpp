// Random numbers and small geometry helpers. The single and double precision steps are kept as they are,
// so that results match the values the scene was tuned with.
#include "Engine/MathUtils.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Supplies random values, conversions between directions and angles, intersection tests and vertex
// offsets to callers that pass everything in. Nothing is kept between calls except the shared
// state of rand(), so the random sequence depends on call order. The two angle conversions mirror
// each other, and the transformed box test reduces to the plain one.
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;
const float kLowest = -3.4028235e38f;
const float kHighest = 3.4028235e38f;

}  // namespace

float RandomGaussian() {
  // Keeping u1 at 0.0001 or more keeps the logarithm finite: at that floor r is about 4.29, which
  // bounds the result.
  float u1 = 0.0001f + (0.9999f - 0.0001f) * float(rand()) / 32767.0f;
  float logarithm = float(log(double(u1)));
  float r = float(sqrt(double(-2.0f * logarithm)));
  float angle = float(rand()) / 32767.0f * kTwoPi;
  return float(cos(double(angle))) * r;
}

float RandomRange(float min, float max) { return min + float(rand()) / 32767.0f * (max - min); }

// Expects a unit vector, since pitch comes from z alone; either output pointer may be null.
void DirectionToAngles(const D3DXVECTOR3& d, float* yaw, float* pitch) {
  if (yaw) {
    float h = sqrtf(d.x * d.x + d.y * d.y);
    // A vertical direction gives 0/0 here, and the resulting NaN becomes yaw 0. Since asin covers
    // only the half with x >= 0, negative x is mirrored: (-0.6, 0.8, 0) gives 0.927, then 2.214.
    float a = float(asin(double(d.y / h)));
    if (std::isnan(a))
      *yaw = 0;
    else
      *yaw = d.x < 0 ? float(double(kPi) - double(a)) : a;
  }
  if (pitch) {
    float p = -float(asin(double(d.z)));
    *pitch = std::isnan(p) ? 0.0f : p;
  }
}

D3DXVECTOR3* AnglesToDirection(D3DXVECTOR3* out, float yaw, float pitch) {
  D3DXMATRIX rotateY, rotateZ, both;
  D3DXMatrixRotationY(&rotateY, pitch);
  D3DXMatrixRotationZ(&rotateZ, yaw);
  // Pitch must apply before yaw; the other order would tilt about the wrong axis.
  D3DXMatrixMultiply(&both, &rotateY, &rotateZ);
  const D3DXVECTOR3 axis(1, 0, 0);
  D3DXVec3TransformCoord(out, &axis, &both);
  return out;
}

float LerpAngle(float a, float b, float t) {
  float d = b - a;
  // Takes the shorter way round: from 3 to -3, d goes from -6 to about 0.283. The result is not
  // wrapped back, so t = 1 gives 3.283.
  if (fabsf(d) > kPi) d = d < 0 ? kTwoPi - fabsf(d) : -(kTwoPi - fabsf(d));
  return a + d * t;
}

bool RayIntersectsBox(const D3DXVECTOR3& o, const D3DXVECTOR3& d, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax) {
  float tmin = kLowest, tmax = kHighest;
  for (int axis = 0; axis < 3; ++axis) {
    float origin = o[axis], direction = d[axis], low = boxMin[axis], high = boxMax[axis];
    // A ray parallel to this pair of faces can't be divided through; it only has to start between
    // them.
    if (fabsf(direction) < 0.00001f) {
      if (origin < low || origin > high) return false;
      continue;
    }
    if ((origin < low && direction < 0) || (origin > high && direction > 0)) return false;
    float inverse = 1.0f / direction;
    float t1 = (low - origin) * inverse, t2 = (high - origin) * inverse;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) tmin = t1;
    if (t2 < tmax) tmax = t2;
    // The spans of all axes must overlap, and not wholly behind the origin. An origin inside the
    // box counts as a hit.
    if (tmin > tmax || tmax < 0) return false;
  }
  return true;
}

bool SphereIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float r, const D3DXVECTOR3& c) {
  float sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (c[axis] < boxMin[axis])
      sum += (c[axis] - boxMin[axis]) * (c[axis] - boxMin[axis]);
    else if (c[axis] > boxMax[axis])
      sum += (c[axis] - boxMax[axis]) * (c[axis] - boxMax[axis]);
  }
  // Compares squared distances to the box's nearest point; touching counts, as with offsets 3 and
  // 4 and r = 5.
  return r * r >= sum;
}

bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float r,
                                    const D3DXMATRIX& m, const D3DXVECTOR3& c) {
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &m)) return false;  // a flat box holds no volume to meet
  D3DXVECTOR3 centre, edge, up = c + D3DXVECTOR3(0, 0, r);
  D3DXVec3TransformCoord(&centre, &c, &inverse);
  D3DXVec3TransformCoord(&edge, &up, &inverse);
  // Subtracting the points cancels translation, leaving the radius in box space: a uniform scale
  // of 2 turns 4 into 2.
  D3DXVECTOR3 radius = edge - centre;
  return SphereIntersectsBox(boxMin, boxMax, D3DXVec3Length(&radius), centre);
}

namespace {

// The bytes of a vertex's position with its blend weights.
BYTE PositionSize(DWORD fvf) {
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
      return 16;
    case D3DFVF_XYZB1:
      return 16;
    case D3DFVF_XYZB2:
      return 20;
    case D3DFVF_XYZB3:
      return 24;
    case D3DFVF_XYZB4:
      return 28;
    case D3DFVF_XYZB5:
      return 32;
    default:
      return 12;
  }
}

}  // namespace

FvfLayout* GetFvfLayout(FvfLayout* out, DWORD fvf) {
  // Elements follow each other in the fixed order position, normal, point size, diffuse, specular,
  // texture coordinates.
  BYTE offset = PositionSize(fvf);
  out->hasNormal = (fvf & D3DFVF_NORMAL) ? 1 : 0;
  // Offsets are filled in even for absent elements, so check the flag or count first. Position,
  // normal, diffuse and one texture set give 12, 24 and 28.
  out->normalOffset = offset;
  if (out->hasNormal) offset += 12;
  if (fvf & D3DFVF_PSIZE) offset += 4;
  out->hasDiffuse = (fvf & D3DFVF_DIFFUSE) ? 1 : 0;
  out->diffuseOffset = offset;
  if (out->hasDiffuse) offset += 4;
  if (fvf & D3DFVF_SPECULAR) offset += 4;
  out->texCoordCount = BYTE((fvf >> 8) & 0xF);
  out->texCoordOffset = offset;
  return out;
}
