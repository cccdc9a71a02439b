// FogController: the heading ring, the two pitch bands, their tuning keys, and the angle helpers.
#include "Director/FogController.h"

#include <algorithm>
#include <cmath>

#include "Engine/Camera.h"
#include "Engine/MathUtils.h"
#include "Engine/TuningControl.h"

// Computes fog colour and density for a view direction. Init registers tuning handlers that fill
// eight points round the horizon and two pitch bands. GetFogColor and GetFogDensity each take the
// camera's heading and pitch and run Evaluate, which blends the two ring points around the heading
// and then mixes in a band. The setters take radians; the handlers convert from the degrees of the
// tuning keys. The free angle helpers keep no state and work without a controller.
float DegToRad(float degrees) { return degrees * 0.017453292f; }

// fmod keeps the sign of x, so negative results are moved up one turn. A tiny negative angle can
// round to exactly kTwoPi, which is why the upper end belongs to the range.
float WrapAngle(float x) {
  float r = float(std::fmod(double(x), double(kTwoPi)));
  if (r < 0)
    r += kTwoPi;
  else if (r > kTwoPi)
    r -= kTwoPi;
  return r;
}

bool IsAngleInRange(float x, float lo, float hi) {
  // Handles a range across zero: from 315 to 0 degrees hi becomes 360, so 350 lies inside at once
  // and 0 matches on the second try as 360.
  if (lo > hi) hi += kTwoPi;
  if (lo <= x && x <= hi) return true;
  x += kTwoPi;
  return lo <= x && x <= hi;
}

float AngleBlendFactor(float x, float fromAngle, float toAngle) {
  float p = WrapAngle(fromAngle);
  float xr = WrapAngle(x);
  // Both x and the end angle are measured forward from the start: between 315 and 0 degrees, a
  // heading of 22.5 becomes 382.5 and gives 1.5, so callers choose the matching segment first. The
  // factor is not clamped here.
  if (p > xr) xr += kTwoPi;
  float q = WrapAngle(toAngle);
  if (p > q) q += kTwoPi;
  // Two points on one angle would divide by zero: the first one's value holds.
  return q == p ? 0.0f : (xr - p) / (q - p);
}

float InterpolateByAngle(float x, float from, float to, float fromAngle, float toAngle) {
  float t = AngleBlendFactor(x, fromAngle, toAngle);
  return (1 - t) * from + t * to;
}

D3DXCOLOR InterpolateByAngle(float x, const D3DXCOLOR& from, const D3DXCOLOR& to, float fromAngle, float toAngle) {
  float t = AngleBlendFactor(x, fromAngle, toAngle);
  return from * (1 - t) + to * t;
}

BYTE ColorChannelToByte(float channel) {
  if (channel >= 1.0f) return 255;
  if (channel <= 0.0f) return 0;
  // Adding a half before truncating rounds to nearest: 0.5 gives 128.
  return BYTE(int(channel * 255.0f + 0.5f));
}

D3DCOLOR ToD3DColor(const D3DXCOLOR& c) {
  return D3DCOLOR_ARGB(ColorChannelToByte(c.a), ColorChannelToByte(c.r), ColorChannelToByte(c.g),
                       ColorChannelToByte(c.b));
}

namespace {

// Unlike WrapAngle, adds the full turn in double precision and rounds to float only once, at the
// end.
float WrapDouble(float angle) {
  double r = std::fmod(double(angle), double(kTwoPi));
  if (r < 0) r += double(kTwoPi);
  return float(r);
}

}  // namespace

// Tries the eight segments in turn, and the first that holds the heading wins. With a start angle
// of 0, heading 100 degrees falls between 90 and 135: index 2, t about 0.22. A heading on a shared
// boundary therefore belongs to the earlier segment, with t at about 1.
HeadingSegment FindHeadingSegment(float heading, float startAngle) {
  const float h = WrapDouble(heading);
  float angle = startAngle;  // accumulated in single precision, one step a segment
  for (int k = 0; k < 8; ++k) {
    float lo = WrapDouble(angle);
    angle += kQuarterPi;
    float hi = WrapDouble(angle);
    if (lo > hi) hi += kTwoPi;
    for (float x : {h, h + kTwoPi}) {
      if (lo <= x && x <= hi) return HeadingSegment{k, hi > lo ? (x - lo) / (hi - lo) : 0.0f};
    }
  }
  // Reached when no segment matches, for instance for a heading that is not a number; the first
  // entry then holds unblended.
  return HeadingSegment{0, 0.0f};
}

D3DXCOLOR BlendHeadingTable(const D3DXCOLOR table[8], float heading, float startAngle) {
  HeadingSegment s = FindHeadingSegment(heading, startAngle);
  // The remainder closes the ring: entry 7 blends towards entry 0.
  return table[s.index] * (1 - s.t) + table[(s.index + 1) % 8] * s.t;
}

void FogController::Init(TuningControl& tuning, const std::string& prefix, const std::string& variant) {
  // The points must exist before the handlers are added, because those run at once and SetPoint
  // ignores an index past the end.
  m_Points.assign(8, FogPoint());
  // The variant picks the colour and density keys, while the angle keys are shared by all
  // variants. With prefix "Fog" and variant "Deep" the second point reads
  // "Fog.Points.45.Color_Deep.R" and "Fog.Points.45.Density_Deep"; without a variant,
  // "Fog.Points.45.R" and "Fog.Points.45.Density".
  const bool named = !variant.empty();
  const std::string pointColor = named ? ".Color_" + variant : "";
  const std::string pointDensity = named ? "_" + variant : "";
  const std::string bandColor = named ? "Color_" + variant + "." : "Color.";
  const std::string bandDensity = named ? "Density_" + variant : "Density";

  tuning.AddChangeHandler(prefix + ".StartAngle", [this](float degrees) { SetStartAngle(DegToRad(degrees)); });
  for (unsigned i = 0; i < 8; ++i) {
    const std::string point = prefix + ".Points." + std::to_string(45 * i);
    const float angle = DegToRad(float(45 * i));
    tuning.AddChangeHandler(point + pointColor + ".R", point + pointColor + ".G", point + pointColor + ".B",
                            point + ".Density" + pointDensity, [this, i, angle](float r, float g, float b, float d) {
                              SetPoint(i, angle, D3DXCOLOR(r, g, b, 1.0f), d);
                            });
  }
  struct Band {
    const char* name;
    void (FogController::*setAngles)(float, float, const D3DXCOLOR&);
    void (FogController::*setDensity)(float);
  };
  const Band bands[] = {{".HorizHiAngle.", &FogController::SetHorizHiAngle, &FogController::SetHorizHiDensity},
                        {".HorizLowAngle.", &FogController::SetHorizLowAngle, &FogController::SetHorizLowDensity}};
  for (const Band& band : bands) {
    const std::string key = prefix + band.name;
    // The handlers copy these member pointers, since the band array is gone once Init returns.
    auto setAngles = band.setAngles;
    auto setDensity = band.setDensity;
    tuning.AddChangeHandler(key + "MinAngle", key + "MaxAngle", key + bandColor + "R", key + bandColor + "G",
                            key + bandColor + "B", [this, setAngles](float lo, float hi, float r, float g, float b) {
                              (this->*setAngles)(DegToRad(lo), DegToRad(hi), D3DXCOLOR(r, g, b, 1.0f));
                            });
    tuning.AddChangeHandler(key + bandDensity, [this, setDensity](float d) { (this->*setDensity)(d); });
  }
}

// Lays all points out afresh in 45 degree steps, so a later change of the start angle turns the
// whole ring and leaves colours and densities alone.
void FogController::SetStartAngle(float radians) {
  m_fStartAngle = radians;
  float angle = radians;
  for (FogPoint& point : m_Points) {
    point.angle = WrapAngle(angle);
    angle += kQuarterPi;
  }
}

void FogController::SetPoint(unsigned index, float angle, const D3DXCOLOR& color, float density) {
  if (index >= m_Points.size()) return;
  FogPoint& point = m_Points[index];
  // The angle passed in is relative to the start angle, which keeps a point in place when only its
  // colour key changes.
  point.angle = WrapAngle(angle + m_fStartAngle);
  point.color = color;
  point.density = density;
}

void FogController::SetHorizHiAngle(float minAngle, float maxAngle, const D3DXCOLOR& color) {
  m_fHighMinAngle = minAngle;
  m_fHighMaxAngle = maxAngle;
  m_HighColor = color;
}

void FogController::SetHorizLowAngle(float minAngle, float maxAngle, const D3DXCOLOR& color) {
  m_fLowMinAngle = minAngle;
  m_fLowMaxAngle = maxAngle;
  m_LowColor = color;
}

void FogController::GetViewAngles(float* heading, float* pitch) const {
  float yaw = 0, down = 0;
  if (m_pCamera) {
    D3DXVECTOR3 direction;
    m_pCamera->GetViewDirection(&direction);
    AngleFromVector(direction, &yaw, &down);
  }
  *heading = WrapAngle(-yaw);
  if (pitch) *pitch = down;
}

void FogController::GetFogColor(D3DXCOLOR* out) {
  float heading, pitch;
  GetViewAngles(&heading, &pitch);
  Evaluate(heading, pitch);
  *out = m_ResultColor;
}

// Evaluates again for itself, so it needs no earlier GetFogColor call; both overwrite the stored
// result.
float FogController::GetFogDensity() {
  float heading, pitch;
  GetViewAngles(&heading, &pitch);
  Evaluate(heading, pitch);
  return m_fResultDensity;
}

void FogController::Evaluate(float heading, float pitch) {
  D3DXCOLOR color(0, 0, 0, 0);
  float density = 0;
  const size_t n = m_Points.size();
  // Starting values: a single point applies to every heading, and no points give zero colour and
  // density.
  if (n > 0) {
    color = m_Points[0].color;
    density = m_Points[0].density;
  }
  bool found = false;
  for (size_t k = 1; k < n && !found; ++k) {
    const FogPoint& from = m_Points[k - 1];
    const FogPoint& to = m_Points[k];
    if (IsAngleInRange(heading, from.angle, to.angle)) {
      color = InterpolateByAngle(heading, from.color, to.color, from.angle, to.angle);
      density = InterpolateByAngle(heading, from.density, to.density, from.angle, to.angle);
      found = true;
    }
  }
  // Headings outside the tested pairs belong to the closing segment, from the last point back to
  // the first.
  if (!found && n >= 2) {
    const FogPoint& from = m_Points[n - 1];
    const FogPoint& to = m_Points[0];
    color = InterpolateByAngle(heading, from.color, to.color, from.angle, to.angle);
    density = InterpolateByAngle(heading, from.density, to.density, from.angle, to.angle);
  }

  float t = 0;
  D3DXCOLOR bandColor(0, 0, 0, 0);
  float bandDensity = 0;
  // Pitch is positive downwards, so it is negated for the upper band. With that band from 10 to 30
  // degrees, a view 20 degrees up gives t = 0.5, half ring and half band. Equal limits divide a
  // positive number by zero, and the clamp turns that infinity into 1.
  if (-pitch > m_fHighMinAngle) {
    t = (-pitch - m_fHighMinAngle) / (m_fHighMaxAngle - m_fHighMinAngle);
    bandColor = m_HighColor;
    bandDensity = m_fHighDensity;
  } else if (pitch > m_fLowMinAngle) {
    t = (pitch - m_fLowMinAngle) / (m_fLowMaxAngle - m_fLowMinAngle);
    bandColor = m_LowColor;
    bandDensity = m_fLowDensity;
  }
  // A band whose maximum lies below its minimum would give a negative weight and colours outside 0..1:
  // the weight is kept in [0, 1] both ways.
  t = std::max(0.0f, std::min(t, 1.0f));
  m_ResultColor = color * (1 - t) + bandColor * t;
  m_fResultDensity = (1 - t) * density + t * bandDensity;
}
