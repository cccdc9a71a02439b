// FogController: fog colour and density by the heading and pitch of the view, from eight points round the
// horizon and two bands above and below it, all read from the tuning tree; and the angle helpers the
// scene's heading tables share with it.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <string>
#include <vector>

class Camera;
class TuningControl;

// 2 pi in single precision, as every heading computation here uses it.
constexpr float kTwoPi = 6.2831855f;
// One step of the heading ring (45 degrees).
constexpr float kQuarterPi = 0.7853982f;

float DegToRad(float degrees);
// x wrapped into [0, 2 pi].
float WrapAngle(float x);
// Whether x lies in [lo, hi] (hi taken one turn on when below lo), also when x is one turn on.
bool IsAngleInRange(float x, float lo, float hi);
// The blend factor of heading x between the angles `from` and `to` (both wrapped, `to` and x taken one
// turn on when they lie before `from`); 0 when the two angles coincide.
float AngleBlendFactor(float x, float fromAngle, float toAngle);
// The value at heading x between `from` at fromAngle and `to` at toAngle.
float InterpolateByAngle(float x, float from, float to, float fromAngle, float toAngle);
D3DXCOLOR InterpolateByAngle(float x, const D3DXCOLOR& from, const D3DXCOLOR& to, float fromAngle, float toAngle);

// A colour channel as a byte: 255 from 1 up, 0 from 0 down, else rounded.
BYTE ColorChannelToByte(float channel);
// The colour as a D3DCOLOR, channel by channel.
D3DCOLOR ToD3DColor(const D3DXCOLOR& color);

// Where a heading falls on a ring of eight entries 45 degrees apart beginning at `startAngle`: the entry
// before it and the blend factor towards the next one.
struct HeadingSegment {
  int index;
  float t;
};
HeadingSegment FindHeadingSegment(float heading, float startAngle);
// The ring of eight colours blended at the heading.
D3DXCOLOR BlendHeadingTable(const D3DXCOLOR table[8], float heading, float startAngle);

struct FogPoint {
  float angle = 0;  // radians, in [0, 2 pi]
  D3DXCOLOR color = D3DXCOLOR(0, 0, 0, 0);
  float density = 0;
};

class FogController {
 public:
  FogController() = default;
  // The tuning tree's handlers point at the controller: it never moves or copies.
  FogController(const FogController&) = delete;
  FogController& operator=(const FogController&) = delete;

  // Eight points, and the handlers of the keys under `prefix` for `variant`; each handler runs at once,
  // so the controller is complete on return.
  void Init(TuningControl& tuning, const std::string& prefix, const std::string& variant);

  void SetStartAngle(float radians);
  void SetPoint(unsigned index, float angle, const D3DXCOLOR& color, float density);
  void SetHorizHiAngle(float minAngle, float maxAngle, const D3DXCOLOR& color);
  void SetHorizLowAngle(float minAngle, float maxAngle, const D3DXCOLOR& color);
  void SetHorizHiDensity(float density) { m_fHighDensity = density; }
  void SetHorizLowDensity(float density) { m_fLowDensity = density; }
  float GetStartAngle() const { return m_fStartAngle; }

  void SetCamera(Camera* camera) { m_pCamera = camera; }
  Camera* GetCamera() const { return m_pCamera; }
  // The heading and pitch (positive below the horizon) of the camera's view; 0 and 0 without a camera.
  void GetViewAngles(float* heading, float* pitch) const;
  // Evaluate for the camera's current view, then the result.
  void GetFogColor(D3DXCOLOR* out);
  float GetFogDensity();
  void Evaluate(float heading, float pitch);

  const std::vector<FogPoint>& GetPoints() const { return m_Points; }
  const D3DXCOLOR& GetResultColor() const { return m_ResultColor; }
  float GetResultDensity() const { return m_fResultDensity; }

 private:
  std::vector<FogPoint> m_Points;
  float m_fLowMinAngle = 0;
  float m_fHighMinAngle = 0;
  float m_fLowMaxAngle = 0;
  D3DXCOLOR m_LowColor = D3DXCOLOR(0, 0, 0, 0);
  float m_fLowDensity = 0;
  float m_fHighMaxAngle = 0;
  D3DXCOLOR m_HighColor = D3DXCOLOR(0, 0, 0, 0);
  float m_fHighDensity = 0;
  Camera* m_pCamera = nullptr;
  D3DXCOLOR m_ResultColor = D3DXCOLOR(0, 0, 0, 0);
  float m_fResultDensity = 0;
  float m_fStartAngle = 0;
};
