// Drawing and texture utilities shared by the application frame, the show program and the scene code:
// the pausable application clock, screen-space textured rectangles, the display gamma curve, fog
// states, texture loading through the virtual file system and projection to screen pixels.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

namespace DXUtil {

// 1 starts, 2 stops (both return 0), 5 returns the application time in seconds; anything else -1.
float Timer(int command);
enum { TIMER_START = 1, TIMER_STOP = 2, TIMER_GETAPPTIME = 5 };
// Forgets the clock's state (the next call decides the clock source again); for tests.
void ResetTimer();

// The texture stretched over a pixel rectangle with a global alpha byte; blend enables alpha blending.
void DrawTexturedRect(IDirect3DDevice9* device, const RECT& rect, IDirect3DTexture9* texture, BYTE alpha, bool blend);
// The texture over (0, 0) .. (width, height) pixels; leaves its states set.
void DrwaRect(IDirect3DDevice9* device, float width, float height, IDirect3DBaseTexture9* texture);

// Gamma: the device ramp becomes the user's ramp (saved on first use) passed through a curve.
typedef double (*GammaCurve)(double entry, double parameter);
double GammaScale(double entry, double parameter);
double GammaPower(double entry, double parameter);
void ApplyGammaCurve(IDirect3DDevice9* device, GammaCurve curve, double parameter);
// Puts the user's ramp back exactly as it was read; does nothing when the ramp was never changed.
void RestoreGamma(IDirect3DDevice9* device);
// Whether a ramp was saved, and the saved ramp as read from the device; for tests.
bool HasSavedGamma();
const D3DGAMMARAMP& GetSavedGamma();
void ForgetSavedGamma();

struct FogState {
  D3DCOLOR color;
  DWORD mode;  // D3DFOGMODE
  int rangeFog;
  float density;
  float start;
  float end;
};
void ApplyFog(const FogState& fog);

// A texture or cube texture from the main storage on the state cache's device; null when the file is
// missing or cannot be decoded. The caller owns the result.
IDirect3DTexture9* LoadTexture(const char* name);
IDirect3DCubeTexture9* LoadCubeTexture(const char* name);

// Screen pixel position of a world point under the cached view and projection; z is not divided by w.
D3DXVECTOR3 ProjectToScreen(const D3DXVECTOR3& point);

}  // namespace DXUtil
