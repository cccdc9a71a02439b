// CQuorvaneApp's cameras: the interactive camera's set-up, the scene cameras' settings, the camera's noise
// animation and the per-frame choice of the scene camera.
#include <cstdlib>

#include "Director/DirectorRules.h"
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/Log.h"

namespace {

// Prepares the cameras once and chooses the one in use every frame. The set-up methods configure
// the interactive camera, give the scene cameras their aspect and field of view, and hang noise on
// "Camera01" and its path object. UpdateCamera then picks a scene camera by number, hands it to
// the interactive camera as its source, and applies whichever camera the scene reports as default.
// The noise objects are members of the application, so the modifier pointers given to the scene
// are not owned by it.
const float kDegrees = 0.017453292f;

// A uniform phase in [-10, 10] from the C runtime's generator.
float RandomPhase() { return float(rand()) / 32767.0f * 20.0f - 10.0f; }

}  // namespace

void CQuorvaneApp::InitInteractiveCamera() {
  m_bLookAround = GetIntSetting("LookAround") != 0;
  m_bFollowCursor = GetIntSetting("FollowCursor") != 0;
  m_InteractiveCamera.m_hWnd = m_hWnd;
  m_InteractiveCamera.m_bWallpaper = m_bWallpaper;
  m_InteractiveCamera.ApplyModeParameters();
  m_InteractiveCamera.Init(m_Tuning, "InteractiveMode");
  // The two settings never combine: as wallpaper only FollowCursor counts, otherwise only
  // LookAround. OnMouseMove tests this same flag to decide whether the shell sees the movement.
  m_InteractiveCamera.m_bEnabled = m_bWallpaper ? m_bFollowCursor : m_bLookAround;
  m_InteractiveCamera.Start();
}

void CQuorvaneApp::InitCameras() {
  // These three handlers touch no scene object, so they are registered with the tuning directly,
  // and before the test for a missing scene.
  m_Tuning.AddChangeHandler("Camera.UnderWaterClipDistance", [this](float d) { m_fUnderWaterNearPlane = d; });
  m_Tuning.AddChangeHandler("Camera.AboveWaterClipDistance", [this](float d) { m_fAboveWaterNearPlane = d; });
  // The aspect ratio whose horizontal field of view wider screens keep.
  m_Tuning.AddChangeHandler("Camera.DefaultWidth", [](float aspect) { Camera::SetReferenceAspect(aspect); });
  if (!m_pMainScene) return;

  // Full screen the picture has the monitor's shape; in a window, the window's.
  const float aspect = m_bWindowed && m_d3dpp.BackBufferHeight
                           ? float(m_d3dpp.BackBufferWidth) / float(m_d3dpp.BackBufferHeight)
                           : m_fMonitorAspectRatio;
  // Collected once, because the field of view handler below keeps its own copy of the list. Those
  // raw pointers are why that handler belongs to m_SceneTuningHandlers, which ReleaseScene clears.
  std::vector<Camera*> cameras;
  for (const auto& entry : m_pMainScene->GetObjects())
    if (entry.second->GetType() == Object::kCamera) cameras.push_back(static_cast<Camera*>(entry.second));
  // A 1280 by 720 window gives 1.778; a back buffer height of 0 falls back to the monitor's ratio
  // instead of dividing by zero.
  for (Camera* camera : cameras) camera->SetAspect(aspect);
  // "Camera.FOV": a vertical field of view in degrees for the scene cameras; 0 keeps each camera's own.
  m_SceneTuningHandlers.AddChangeHandler(m_Tuning, "Camera.FOV", [cameras](float degrees) {
    // The tuning value is in degrees and SetFov gets radians: 60 becomes about 1.047. Zero or less
    // leaves the cameras untouched.
    if (degrees > 0)
      for (Camera* camera : cameras) camera->SetFov(degrees * kDegrees);
  });
  g_Log.Print("Scene cameras: %u, aspect %.3f\n", unsigned(cameras.size()), aspect);
}

void CQuorvaneApp::InitCameraAnimation() {
  // The speed factor is taken now: a later change of the setting waits for the next set-up.
  const float factor = DirectorRules::CameraSpeedFactor(GetIntSetting("CameraSpeed"));
  struct Row {
    const char* key;
    const char* axes[3];
    CNoiseCoord* noise;
    bool frequency;
  };
  // Each row joins a key prefix and three axis suffixes to one noise object, giving keys such as
  // "Camera.Rotation.Strength.Pitch". The suffix order is the x, y, z order the handler receives.
  const Row rows[] = {
      {"Camera.Translation.Strength.", {"x", "y", "z"}, &m_CameraTranslation, false},
      {"Camera.Translation.Frequency.", {"x", "y", "z"}, &m_CameraTranslation, true},
      {"Camera.TranslationGlobal.Strength.", {"x", "y", "z"}, &m_CameraTranslationGlobal, false},
      {"Camera.TranslationGlobal.Frequency.", {"x", "y", "z"}, &m_CameraTranslationGlobal, true},
      {"Camera.Rotation.Strength.", {"Pitch", "Yaw", "Roll"}, &m_CameraRotation, false},
      {"Camera.Rotation.Frequency.", {"Pitch", "Yaw", "Roll"}, &m_CameraRotation, true},
      {"Camera.RotationGlobal.Strength.", {"x", "y", "z"}, &m_CameraRotationGlobal, false},
      {"Camera.RotationGlobal.Frequency.", {"x", "y", "z"}, &m_CameraRotationGlobal, true},
  };
  for (const Row& row : rows) {
    const std::string key = row.key;
    CNoiseCoord* noise = row.noise;
    if (row.frequency)
      m_Tuning.AddChangeHandler(key + row.axes[0], key + row.axes[1], key + row.axes[2],
                                [noise, factor](float x, float y, float z) {
                                  // The speed setting scales frequency only, so it changes how
                                  // fast the camera sways and not how far. With a factor of 1.5, a
                                  // tuned 0.2 becomes 0.3.
                                  noise->SetFrequency(x * factor, y * factor, z * factor);
                                });
    else
      m_Tuning.AddChangeHandler(key + row.axes[0], key + row.axes[1], key + row.axes[2],
                                [noise](float x, float y, float z) { noise->SetAmplitude(x, y, z); });
  }
  // The casts give the list a single element type; translation and rotation pointers mixed would
  // not compile here.
  for (CNoiseCoord* noise : {static_cast<CNoiseCoord*>(&m_CameraTranslation),
                             static_cast<CNoiseCoord*>(&m_CameraTranslationGlobal),
                             static_cast<CNoiseCoord*>(&m_CameraRotation),
                             static_cast<CNoiseCoord*>(&m_CameraRotationGlobal)}) {
    // Separate declarations fix the order of the three draws, which function arguments would leave
    // open.
    const float x = RandomPhase(), y = RandomPhase(), z = RandomPhase();
    noise->SetPhase(x, y, z);
  }

  Camera* camera = m_pMainScene ? m_pMainScene->GetCamera("Camera01") : nullptr;
  if (!camera) return;
  // Read before the modifiers are attached, so the noise set up here has no part in this height.
  m_fInitialCameraHeight = camera->GetPosition()->z;
  camera->AddModifier(&m_CameraRotation);
  camera->AddModifier(&m_CameraTranslation);
  if (Object* path = m_pMainScene->GetObject("Dummy_Camera01", Object::kAnyType)) {
    path->AddModifier(&m_CameraRotationGlobal);
    path->AddModifier(&m_CameraTranslationGlobal);
  }
}

void CQuorvaneApp::UpdateCamera() {
  if (!m_pMainScene) return;
  // The pointer is looked up once, but the value behind it is read every frame, so a new number
  // takes effect at the next update.
  if (!m_pCameraNo) m_pCameraNo = m_Tuning.GetValuePtr("CameraNo");
  const int wanted = int(*m_pCameraNo);
  Camera* selected = nullptr;
  int index = 0;
  for (const auto& entry : m_pMainScene->GetObjects()) {
    if (entry.second->GetType() != Object::kCamera) continue;
    // The index advances on cameras only, in the scene's object order: 0 takes the first camera
    // and 1 the second, whatever other objects lie between. A negative number matches none.
    if (index++ == wanted) {
      selected = static_cast<Camera*>(entry.second);
      break;
    }
  }
  // A number beyond the scene's cameras keeps the camera as it was.
  if (selected && selected != m_InteractiveCamera.m_pSource) {
    // Done only when the source changes; resetting on every frame would wipe out the motion built
    // up so far.
    m_InteractiveCamera.ResetMotion();
    m_InteractiveCamera.m_pSource = selected;
  }
  m_InteractiveCamera.Update(m_pMainScene);
  // Asked for after the interactive camera's update, so a default camera changed there is already
  // the one applied and passed to the fish in this frame.
  Camera* current = m_pMainScene->GetDefaultCamera();
  if (!current) return;
  current->Apply();
  SetFishesCamera(current);
}
