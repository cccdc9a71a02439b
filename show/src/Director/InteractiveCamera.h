// CInteractiveCamera: the look-around of the screensaver and the follow-cursor lean of the wallpaper, two
// angles with a limit, an elastic overshoot zone and an eased spring-back, applied to the scene's camera
// as a derived camera every frame.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "Engine/Timer.h"

class Camera;
class ICameraInput;
class Scene;
class TuningControl;

class CInteractiveCamera {
 public:
  // The name of the derived camera; no scene object bears it.
  static const char* const kDerivedCameraName;
  // The scene's debug free camera: while it is the source the derived camera is not shown.
  static const char* const kControlledCameraName;

  class CAxis {
   public:
    CAxis();
    // Adds an angular velocity, damped inside the overshoot zone; true when it (re)started a return.
    bool Move(float delta);
    // The angle, eased back towards the limit while a return runs (the eased angle is kept).
    float GetValue();
    void RestartReturn(float duration);
    // Value 0 and no return pending.
    void PutAtRest();
    // The length of the current return in seconds.
    float GetReturnDuration() { return float(1.0 / m_ReturnClock.GetSpeed()); }

    float m_fValue = 0;
    float m_fLimit = -1;
    float m_fOvershoot = 0;
    float m_fStart = 0;
    float m_fReturnSpeed = 1;
    float m_fThreshold = 0.0001f;
    CLocalTimer m_ReturnClock;
  };

  // `input` null: the system's cursor and windows.
  explicit CInteractiveCamera(ICameraInput* input = nullptr);
  ~CInteractiveCamera();
  CInteractiveCamera(const CInteractiveCamera&) = delete;
  CInteractiveCamera& operator=(const CInteractiveCamera&) = delete;

  // Registers the keys under `prefix` with their defaults and handlers (each runs at once).
  void Init(TuningControl& tuning, const std::string& prefix);
  // The running mode's limit, overshoot and return speed into the two axes.
  void ApplyModeParameters();
  // The start state once enabled, the mode and the window are set: in screensaver mode the cursor goes to
  // the window centre, which is the last cursor position; as wallpaper the last position is the cursor's;
  // when not enabled both angles are at rest.
  void Start();
  // Cursor sampling and axis movement for one frame; nothing unless enabled.
  void UpdateCursor();
  // One frame: the cursor, then the derived camera from the source camera, made the scene's current
  // camera unless the source is the debug free camera. Nothing without a source camera or a scene.
  void Update(Scene* scene);
  // Both angles at rest and both velocities 0, for a change of the source camera.
  void ResetMotion();

  Camera* GetDerivedCamera() const { return m_pDerived.get(); }

  // The mode parameter slots (limit, overshoot, return speed each).
  enum { kWallpaperHorizontal = 0, kScreensaverHorizontal = 3, kWallpaperVertical = 6, kScreensaverVertical = 9 };

  std::unique_ptr<Camera> m_pDerived;
  Camera* m_pSource = nullptr;
  bool m_bEnabled = false;
  bool m_bWallpaper = false;
  HWND m_hWnd = nullptr;
  int m_nLastCursorX = 0, m_nLastCursorY = 0;
  float m_fVelocityX = 0, m_fVelocityY = 0;
  float m_fFilterMove[2] = {0.4f, 0.007f};  // screensaver, wallpaper
  float m_fFilterReturn[2] = {0.4f, 0.009f};
  float m_ModeParameters[12] = {};
  CAxis m_Horizontal;
  CAxis m_Vertical;
  float m_fMouseMoveSpeed[2] = {0.00034906584f, 0.00026179937f};  // radians per pixel

 private:
  ICameraInput* m_pInput;
};
