// Random numbers and small geometry helpers shared by the scene code: normal random numbers, direction
// and angle conversions, angle interpolation, box intersection tests, the fixed-function vertex layout.
#pragma once

#include <d3dx9.h>

// A standard normal random number (mean 0, deviation 1) from two draws of the C runtime's rand; its
// magnitude never exceeds 4.2919.
float RandomGaussian();

// min + (max - min) times one draw of rand scaled to 0..1 (both ends included).
float RandomRange(float min, float max);

// The yaw (angle of x, y from +X towards +Y, in -pi/2..3pi/2) and the pitch (positive pointing down) of a
// direction; either output may be null. Undefined angles come out as 0.
void DirectionToAngles(const D3DXVECTOR3& direction, float* yaw, float* pitch);
// The unit direction with the given yaw and pitch: (cos p cos y, cos p sin y, -sin p).
D3DXVECTOR3* AnglesToDirection(D3DXVECTOR3* out, float yaw, float pitch);

// The same conversions under the names the object and fish code use.
inline void AngleFromVector(const D3DXVECTOR3& direction, float* yaw, float* pitch) {
  DirectionToAngles(direction, yaw, pitch);
}
inline D3DXVECTOR3 VectorFromAngles(float yaw, float pitch) {
  D3DXVECTOR3 out;
  AnglesToDirection(&out, yaw, pitch);
  return out;
}

// a + (b - a) t, going the shorter way round the circle; the result is not wrapped.
float LerpAngle(float a, float b, float t);

// Whether the ray from `origin` along `direction` (non-negative parameters) meets the box; an origin
// inside the box counts.
bool RayIntersectsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax);
// Whether the sphere and the box overlap; touching counts.
bool SphereIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                         const D3DXVECTOR3& centre);
// The same for a world-space sphere and a box in the local space of an object with world matrix
// `boxMatrix` (exact for matrices that scale evenly).
bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                                    const D3DXMATRIX& boxMatrix, const D3DXVECTOR3& centre);

// Where a fixed-function vertex keeps its normal, diffuse colour and texture coordinates.
struct FvfLayout {
  BYTE hasNormal;
  BYTE normalOffset;
  BYTE hasDiffuse;
  BYTE diffuseOffset;
  BYTE texCoordCount;
  BYTE texCoordOffset;
};
// The layout of a vertex format code: where each element starts, after a position of the format's own
// size (with its blend weights, or transformed).
FvfLayout* GetFvfLayout(FvfLayout* out, DWORD fvf);
