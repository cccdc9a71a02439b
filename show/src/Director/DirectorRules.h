// The scene director's small rules, kept apart from the application object so that tests can state them:
// the graphics quality a device gets, the camera speed factor, the start-up fade and the sky projection.
#pragma once

#include <windows.h>
#include <d3dx9.h>

namespace DirectorRules {

// 4, or 0 for a device below pixel shader 3.0 or with 256 MB of video memory or less.
int DeclaredGraphicsQuality(int pixelShaderVersion, unsigned videoMemoryBytes);

// The factor the "CameraSpeed" setting gives the camera noise frequencies: 0 0.5, 1 0.75, 3 1.5, 4 2, else 1.
float CameraSpeedFactor(int cameraSpeed);

// The start-up fade of sounds and music at t seconds after start: the factor sin(f pi / 2) of f = t / 3
// over the first three seconds, then 1; `soundsPercent` the sounds' volume, f 100 truncated, then 100.
struct StartupFade {
  bool fading;
  float factor;
  int soundsPercent;
};
StartupFade GetStartupFade(double seconds);

// The camera's projection with the third column changed so that the sky box is never cut by the far plane.
D3DXMATRIX SkyboxProjection(const D3DXMATRIX& projection);

// The water's clip plane: through (x, y, z - shift) with the normal (0, 0, 1).
D3DXPLANE WaterClipPlane(const D3DXVECTOR3& waterPosition, float shift);

// A float as the DWORD a render state takes.
DWORD FloatBits(float value);

}  // namespace DirectorRules
