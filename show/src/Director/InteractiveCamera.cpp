// CInteractiveCamera: the axes' elastic limits and eased return, the cursor filter, the tuning keys and
// the derived camera.
#include "Director/InteractiveCamera.h"

#include <algorithm>
#include <cmath>

#include "Engine/Camera.h"
#include "Engine/ControlledCamera.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"

namespace {

// Floor for the divisors below, so an overshoot, return speed or duration of 0 cannot divide by
// zero; it is also the lowest move threshold.
const float kEpsilon = 1.1920929e-7f;
const float kDegrees = 0.017453292f;
const float kPi = 3.14159265f;

}  // namespace

const char* const CInteractiveCamera::kDerivedCameraName = "347c70a7-f3f8-4619-b4a1-0a73d1be4521";
const char* const CInteractiveCamera::kControlledCameraName = "ControlledCamera";

CInteractiveCamera::CAxis::CAxis() : m_ReturnClock(1.0f, 0.0f) {}

// A negative limit switches limiting off. Otherwise a step is kept whole while the result stays
// within the limit on either side; past it, an outward step shrinks with depth and may start the
// timed return that GetValue plays back. With limit 0 and overshoot 12, a step of 6 from 0 gives e
// = 0.5 and moves the angle by 3.
bool CInteractiveCamera::CAxis::Move(float delta) {
  const float v = m_fValue;
  const float n = v + delta;
  if (m_fLimit < 0 || std::fabs(n) <= m_fLimit) {
    m_fValue = n;
    return false;
  }
  float e = (std::fabs(n) - m_fLimit) / std::max(m_fOvershoot, kEpsilon);
  e = std::max(0.0f, std::min(e, 1.0f));
  // A step back towards zero is taken whole; one further out is damped the deeper it goes.
  m_fValue = v + delta * (v * delta < 0 ? 1.0f : 1.0f - e);
  // A step this small leaves a running return on its course; restarting for it would hold the
  // angle out while the filtered velocity fades.
  if (std::fabs(delta) <= m_fThreshold) return false;
  m_fStart = m_fValue;
  m_ReturnClock.SetTime(0);
  // Seven degrees past the limit at 0.7 degrees per second take 10 seconds, so the clock runs at
  // 0.1 and reads 1 when the return ends. A return speed of 0 gives so long a duration that the
  // angle in effect stays out.
  float duration = (std::fabs(m_fValue) - m_fLimit) / std::max(m_fReturnSpeed, kEpsilon);
  m_ReturnClock.SetSpeed(1.0f / std::max(duration, kEpsilon));
  return true;
}

// Reading also stores the eased angle, so the next Move continues from what was last shown. The
// curve runs from the fixed m_fStart, not from m_fValue, so repeated reads do not compound.
float CInteractiveCamera::CAxis::GetValue() {
  if (m_fLimit >= 0 && std::fabs(m_fValue) > m_fLimit) {
    float t = float(m_ReturnClock.GetTime());
    float target = m_fValue < 0 ? -m_fLimit : m_fLimit;
    m_fValue = target;
    if (t < 1) {
      // Slow at both ends: t = 0.25 gives s of about 0.15, and t = 0.5 gives 0.5.
      float s = 0.5f - 0.5f * std::cos(kPi * t);
      m_fValue = (1 - s) * m_fStart + s * target;
    }
  }
  return m_fValue;
}

// Replaces the duration that Move chose. It does not shift an axis within its limit, because
// GetValue consults the clock only beyond the limit.
void CInteractiveCamera::CAxis::RestartReturn(float duration) {
  m_fStart = m_fValue;
  m_ReturnClock.SetTime(0);
  m_ReturnClock.SetSpeed(1.0f / std::max(duration, kEpsilon));
}

void CInteractiveCamera::CAxis::PutAtRest() {
  m_fValue = 0;
  // Any time of 1 or more counts as a finished return, so an old m_fStart is not eased from again.
  m_ReturnClock.SetTime(2.0f);
}

CInteractiveCamera::CInteractiveCamera(ICameraInput* input) : m_pInput(input ? input : GetSystemCameraInput()) {}

// Defined here because destroying m_pDerived needs the complete Camera type, which the header only
// forward declares.
CInteractiveCamera::~CInteractiveCamera() = default;

void CInteractiveCamera::Init(TuningControl& tuning, const std::string& prefix) {
  struct Group {
    const char* mode;
    const char* axis;
    float limit, overshoot, returnSpeed;
    int slot;
  };
  // Angles are in degrees and return speeds in degrees per second; the handlers convert them to
  // radians. A negative limit stays negative and so leaves that axis unlimited.
  const Group groups[] = {{"Screensaver", "Horizontal", 27, 38, 0, kScreensaverHorizontal},
                          {"Wallpaper", "Horizontal", 0, 12, 0.7f, kWallpaperHorizontal},
                          {"Screensaver", "Vertical", 25, 25, 0.7f, kScreensaverVertical},
                          {"Wallpaper", "Vertical", 0, 9, 0.5f, kWallpaperVertical}};
  auto key = [&prefix](const Group& g, const char* what) {
    return prefix + "." + g.mode + "." + g.axis + what;
  };
  // Defaults go in before the handlers, since a handler runs as soon as it is added and takes
  // three keys at once.
  for (const Group& g : groups) {
    tuning.GetValuePtrWithDefault(key(g, "Limit"), g.limit);
    tuning.GetValuePtrWithDefault(key(g, "Overshoot"), g.overshoot);
    tuning.GetValuePtrWithDefault(key(g, "ReturnSpeed"), g.returnSpeed);
  }
  for (const Group& g : groups) {
    // The handler outlives this function, so it captures a pointer into the member array and not
    // the local group. This object must therefore stay alive while the tuning control can run its
    // handlers.
    float* slot = &m_ModeParameters[g.slot];
    tuning.AddChangeHandler(key(g, "Limit"), key(g, "Overshoot"), key(g, "ReturnSpeed"),
                            [this, slot](float limit, float overshoot, float returnSpeed) {
                              slot[0] = limit * kDegrees;
                              slot[1] = overshoot * kDegrees;
                              slot[2] = returnSpeed * kDegrees;
                              ApplyModeParameters();
                            });
  }

  struct Filter {
    const char* name;
    float* value;
  };
  const Filter filters[] = {{".Screensaver.FilterKMove", &m_fFilterMove[0]},
                            {".Screensaver.FilterKReturn", &m_fFilterReturn[0]},
                            {".Wallpaper.FilterKMove", &m_fFilterMove[1]},
                            {".Wallpaper.FilterKReturn", &m_fFilterReturn[1]}};
  for (const Filter& f : filters) tuning.GetValuePtrWithDefault(prefix + f.name, *f.value);
  for (const Filter& f : filters) {
    float* value = f.value;
    // Within 0 to 1 the filter stays a weighted mean of the old velocity and the new input.
    tuning.AddChangeHandler(prefix + f.name, [value](float k) { *value = std::max(0.0f, std::min(k, 1.0f)); });
  }

  tuning.GetValuePtrWithDefault(prefix + ".Screensaver.MouseMoveSpeed", 0.1f);
  tuning.GetValuePtrWithDefault(prefix + ".Wallpaper.MouseMoveSpeed", 0.05f);
  tuning.AddChangeHandler(prefix + ".Screensaver.MouseMoveSpeed", prefix + ".Wallpaper.MouseMoveSpeed",
                          [this](float screensaver, float wallpaper) {
                            m_fMouseMoveSpeed[0] = screensaver * kDegrees;
                            m_fMouseMoveSpeed[1] = wallpaper * kDegrees;
                          });

  tuning.GetValuePtrWithDefault(prefix + ".MoveThreshold", 0.00001f);
  tuning.AddChangeHandler(prefix + ".MoveThreshold", [this](float threshold) {
    // Compared with radians as it stands, without a degree conversion. The floor keeps it above 0,
    // so a step of 0 can never restart a return.
    m_Horizontal.m_fThreshold = m_Vertical.m_fThreshold = std::max(threshold, kEpsilon);
  });
}

// The mode is read here, so after a change of m_bWallpaper the axes keep the old limits until this
// runs again.
void CInteractiveCamera::ApplyModeParameters() {
  const float* horizontal = &m_ModeParameters[m_bWallpaper ? kWallpaperHorizontal : kScreensaverHorizontal];
  const float* vertical = &m_ModeParameters[m_bWallpaper ? kWallpaperVertical : kScreensaverVertical];
  m_Horizontal.m_fLimit = horizontal[0];
  m_Horizontal.m_fOvershoot = horizontal[1];
  m_Horizontal.m_fReturnSpeed = horizontal[2];
  m_Vertical.m_fLimit = vertical[0];
  m_Vertical.m_fOvershoot = vertical[1];
  m_Vertical.m_fReturnSpeed = vertical[2];
}

void CInteractiveCamera::Start() {
  if (!m_bEnabled) {
    m_Horizontal.PutAtRest();
    m_Vertical.PutAtRest();
    return;
  }
  if (m_bWallpaper) {
    POINT cursor = {0, 0};
    m_pInput->GetCursorPos(&cursor);
    m_nLastCursorX = cursor.x;
    m_nLastCursorY = cursor.y;
    return;
  }
  RECT rect = {0, 0, 0, 0};
  m_pInput->GetWindowRect(m_hWnd, &rect);
  // The same integer centre as in UpdateCursor, so an untouched mouse gives a first movement of 0.
  m_nLastCursorX = (rect.left + rect.right) / 2;
  m_nLastCursorY = (rect.top + rect.bottom) / 2;
  m_pInput->SetCursorPos(m_nLastCursorX, m_nLastCursorY);
}

void CInteractiveCamera::UpdateCursor() {
  if (!m_bEnabled) return;
  RECT rect = {0, 0, 0, 0};
  m_pInput->GetWindowRect(m_hWnd, &rect);
  const int centreX = (rect.left + rect.right) / 2, centreY = (rect.top + rect.bottom) / 2;
  POINT cursor = {0, 0};
  m_pInput->GetCursorPos(&cursor);

  // Outside the window the angles and velocities are left alone, but the last position below is
  // still updated, so coming back in causes no jump.
  if (cursor.x >= rect.left && cursor.x <= rect.right && cursor.y >= rect.top && cursor.y <= rect.bottom) {
    const int mode = m_bWallpaper ? 1 : 0;
    const float dx = float(cursor.x - m_nLastCursorX), dy = float(cursor.y - m_nLastCursorY);
    const float kx = dx != 0 ? m_fFilterMove[mode] : m_fFilterReturn[mode];
    const float ky = dy != 0 ? m_fFilterMove[mode] : m_fFilterReturn[mode];
    const float speed = m_fMouseMoveSpeed[mode];
    // A step of 10 pixels at 0.1 degrees per pixel with k = 0.4 takes the velocity from 0 to -0.4
    // degrees, and a second one to -0.64. With no movement it then fades to -0.384.
    m_fVelocityX = (1 - kx) * m_fVelocityX - speed * dx * kx;
    m_fVelocityY = (1 - ky) * m_fVelocityY - speed * dy * ky;
    // Both results are stored first; calling Move inside the || would skip the vertical axis
    // whenever the horizontal one returned true.
    const bool movedH = m_Horizontal.Move(m_fVelocityX);
    const bool movedV = m_Vertical.Move(m_fVelocityY);
    if (movedH || movedV) {
      // Both angles spring back together and arrive at the same moment.
      const float durationH = movedH ? m_Horizontal.GetReturnDuration() : 0.0f;
      const float durationV = movedV ? m_Vertical.GetReturnDuration() : 0.0f;
      // Durations are read before RestartReturn overwrites the clocks. With 10 and 4 seconds both
      // axes take 10.
      const float duration = std::max(durationH, durationV);
      m_Horizontal.RestartReturn(duration);
      m_Vertical.RestartReturn(duration);
    }
  }

  if (m_bWallpaper) {
    m_nLastCursorX = cursor.x;
    m_nLastCursorY = cursor.y;
  } else {
    // Putting the cursor back each frame keeps the screen edge from stopping the movement; the
    // next difference is measured from this centre.
    m_nLastCursorX = centreX;
    m_nLastCursorY = centreY;
    m_pInput->SetCursorPos(centreX, centreY);
  }
}

void CInteractiveCamera::ResetMotion() {
  m_Horizontal.PutAtRest();
  m_Vertical.PutAtRest();
  // Without this the old velocity would go on turning the new view while it fades.
  m_fVelocityX = m_fVelocityY = 0;
}

void CInteractiveCamera::Update(Scene* scene) {
  if (!m_pSource || !scene) return;
  UpdateCursor();
  if (!m_pDerived) m_pDerived.reset(new Camera(kDerivedCameraName));
  Camera& derived = *m_pDerived;
  derived.SetFov(m_pSource->GetFov());
  derived.SetAspect(m_pSource->GetAspect());
  derived.SetNearPlane(m_pSource->GetNearPlane());
  derived.SetFarPlane(m_pSource->GetFarPlane());

  const D3DXMATRIX& m = m_pSource->GetWorldMatrix();
  const float pitch = m_Vertical.GetValue();
  const float yaw = m_Horizontal.GetValue();
  D3DXVECTOR3 right;
  const D3DXVECTOR3 unitX(1, 0, 0);
  D3DXVec3TransformNormal(&right, &unitX, &m);
  D3DXVec3Normalize(&right, &right);
  D3DXMATRIX rotatePitch, rotateYaw, toOrigin, back;
  D3DXMatrixRotationAxis(&rotatePitch, &right, pitch);
  D3DXMatrixRotationZ(&rotateYaw, yaw);
  D3DXMatrixTranslation(&back, m._41, m._42, m._43);
  D3DXMatrixTranslation(&toOrigin, -m._41, -m._42, -m._43);
  // Row vectors apply these from left to right: the camera moves to the origin, pitches about its
  // own right axis, yaws about the world's Z axis and moves back. Its position is unchanged, and
  // as yaw about Z keeps the height of the right axis, a level horizon stays level.
  const D3DXMATRIX world = m * toOrigin * rotatePitch * rotateYaw * back;

  derived.GetLocalMatrix() = world;
  derived.SetWorldMatrix(world);
  if (derived.IsStatic()) derived.ResetUpdated();
  derived.UpdateView();
  // The derived camera is brought up to date for either kind of source; only making it the scene's
  // camera depends on the name.
  if (m_pSource->GetName() != kControlledCameraName) scene->SetDefaultCamera(&derived);
}
