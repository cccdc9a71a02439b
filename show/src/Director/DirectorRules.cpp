// The scene director's small rules.
#include "Director/DirectorRules.h"

#include <cmath>
#include <cstring>

namespace DirectorRules {

int DeclaredGraphicsQuality(int pixelShaderVersion, unsigned videoMemoryBytes) {
  // The condition covers both tests: exactly 268435456 bytes still gives 0, one byte more gives 4
  // on shader 3.0.
  return pixelShaderVersion < 30 || videoMemoryBytes <= 256u * 1024 * 1024 ? 0 : 4;
}

float CameraSpeedFactor(int cameraSpeed) {
  switch (cameraSpeed) {
    case 0: return 0.5f;
    case 1: return 0.75f;
    case 3: return 1.5f;
    case 4: return 2.0f;
    default: return 1.0f;
  }
}

StartupFade GetStartupFade(double seconds) {
  if (seconds >= 3.0) return StartupFade{false, 1.0f, 100};
  // At 1.5 seconds f is 0.5: the factor is already about 0.707 while the sounds stand at 50
  // percent.
  const float f = float(seconds / 3.0);
  return StartupFade{true, std::sin(f * 3.14159265f / 2), int(f * 100)};
}

D3DXMATRIX SkyboxProjection(const D3DXMATRIX& projection) {
  D3DXMATRIX sky = projection;
  // Clip z becomes a constant, so with a perspective w equal to the view depth, z / w shrinks with
  // distance and never reaches the far limit.
  sky._33 = 0;
  sky._43 = 0.99999899f;
  return sky;
}

D3DXPLANE WaterClipPlane(const D3DXVECTOR3& waterPosition, float shift) {
  const D3DXVECTOR3 point(waterPosition.x, waterPosition.y, waterPosition.z - shift), normal(0, 0, 1);
  D3DXPLANE plane;
  D3DXPlaneFromPointNormal(&plane, &point, &normal);
  return plane;
}

DWORD FloatBits(float value) {
  // Copies the bit pattern without converting the number: 1.0f gives 0x3F800000.
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace DirectorRules
