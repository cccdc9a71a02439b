// CQuorvaneApp: the show program's one application object, the island scene on the shell. It owns every
// scene component, sets them up once in a fixed order (InitScene) and every frame updates and draws them
// in a fixed order (RenderScene). Each component of another share lives in a file of its own,
// QuorvaneApp<Component>.cpp; the members of a component sit in its section below.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Director/CameraNoise.h"
#include "Director/CustomFog.h"
#include "Director/FogController.h"
#include "Director/FrameCost.h"
#include "Director/InteractiveCamera.h"
#include "Engine/DXUtil.h"
#include "Engine/ScreensaverApp.h"
#include "Vegetation/SortedObjectList.h"

class Camera;
class CBoidsSetup;
class CCoralSway;
class CFishSetup;
class CGrassSetup;
class CPalmBends;
class CPlankton;
class CRotationModifier;
class LeavesManager;
class SoundObject;
class SunRayController;
class CCausticProjector;
namespace AmbientSounds {
class CWaterBikeFade;
class IWaterBike;
}  // namespace AmbientSounds
class GeomObject;
class Object;

class CQuorvaneApp : public CScreensaverApp {
 public:
  explicit CQuorvaneApp(const std::string& commandLine);
  ~CQuorvaneApp() override;

  // --- the shell's slots ---
  // The start-up fade of sounds and music, the ambient sounds and the music's step.
  HRESULT FrameMove() override;
  void UpdateAmbientSounds() override;
  bool OnKeyDown(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Mouse movement is the look-around while the interactive camera is on: it never ends the screensaver.
  bool OnMouseMove(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The scene files and the sounds are decoded on threads of their own while Direct3D starts.
  void StartBackgroundLoading() override;
  void InitScene() override;
  void InitSounds() override;
  // The loading steps of the ambient sounds InitSounds loads (for the loading bar's total).
  int CountSoundLoadingSteps();
  // The scene's sounds decoded on a thread of their own from the start, unless sound is off.
  void StartSoundDecodingAhead();
  void ReadSettings() override;
  void DeclareSettings() override;
  void ReleaseScene() override;
  void RenderScene() override;
  void OnTuningChanged(const std::string& name, float value) override;
  void ModifySize(const std::string& entryName, int& width, int& height) override;

  // --- set-up steps (QuorvaneAppSetup.cpp and the component files) ---
  void InitBungalowsAndPalms();
  void InitInteractiveCamera();
  void SwitchOffBumpMaps();
  void InitSkybox();
  void InitCameras();
  void InitNoiseObjects();
  void InitCameraAnimation();
  void InitSkyAnimation();
  void InitFogController();
  void InitRefractionFog();
  void InitLights();
  // Logs the tuning keys the program asked for that the shipped tuning text lacks.
  void ReportTuningKeysMissingFromText();

  // --- per-frame steps ---
  void UpdateBoats();
  void UpdateCamera();
  void UpdateFogDensity();
  void UpdateFog();
  void ApplyUnderwaterFog();
  void ApplyMainFog();
  void RenderSkybox(GeomObject* skybox);
  void RenderSpray();
  void SetClipPlane();

  // --- object lists (QuorvaneAppObjectLists.cpp) ---
  void InitUnderwaterObjects();
  void RenderUnderwaterObjects();
  void RenderSurfaceObjects();

  // --- water (QuorvaneAppWater.cpp) ---
  void InitWater();
  void RenderWater();
  void SetWaterFog(const D3DXCOLOR& underwaterColor, float underwaterDensity, const D3DXCOLOR& refraction,
                   const D3DXCOLOR& deepRefraction);
  void ReleaseWater();
  void InitWaterMaps();
  HRESULT InitWaterTextures(int level);
  HRESULT InitWaterTextureMixer();
  void UpdateWaterReflection();

  // --- fish, shark and turtle (QuorvaneAppFishes.cpp) ---
  void InitFishes();
  void UpdateFishes();
  void RenderFishes();
  void SetFishesCamera(Camera* camera);
  void OnFishesTuningChanged(const std::string& name);
  void ReleaseFishes();

  // --- birds (QuorvaneAppBoids.cpp) ---
  void InitBoids();
  void UpdateBoids();
  void RenderBoids();
  // In a capture run: one log line a frame with where the birds are in it; the line for any points.
  void LogBirdsOnScreen();
  void LogPlacesOnScreen(const char* what, const std::vector<D3DXVECTOR3>& points);

  // --- plankton (QuorvaneAppPlankton.cpp) ---
  void InitPlankton();
  void RenderPlankton(Camera* camera);

  // --- sun rays and caustics (QuorvaneAppSunRays.cpp) ---
  void InitSunRays();
  void InitCaustic();
  void UpdateCausticProjection();
  void UpdateSunRaysProjection();
  void SetCausticFogDensity(float density);

  // --- grass (QuorvaneAppGrass.cpp) ---
  void InitGrass();
  void RenderGrass();
  void OnGrassTuningChanged(const std::string& name);
  void ReleaseGrass();

  // --- palm leaves (QuorvaneAppLeaves.cpp) ---
  void InitLeaves();
  bool HasLeaves() const;
  void SetLeavesFog(const DXUtil::FogState& fog);
  void RenderLeaves();
  void ReleaseLeaves();

  // --- corals and palm bends (QuorvaneAppCorals.cpp, QuorvaneAppPalmBends.cpp) ---
  void InitCorals();
  void UpdateCorals();
  void InitPalmBends();
  void ReleaseCorals();
  void ReleasePalmBends();

  // --- sounds and music (QuorvaneAppSounds.cpp) ---
  // The music at `percent` of the music volume, and its start with the built-in track or the playlist.
  void SetMusicVolumePercent(int percent);
  void StartMusic(bool builtInTrack);
  void UpdateMusic();
  // The music list: the built-in track, or the user's playlist when "UsePlaylist" is set.
  void AddMusicTracks();
  // The water-bike engine fading in while the bike runs and out when it stops.
  void UpdateWaterBikeSound(int fullLevel, float startupFactor);

  // --- members of the spine ---
  GeomObject* m_pSkybox = nullptr;
  int m_nQualityLevel = 0;
  float m_fUnderWaterNearPlane = 20;
  float m_fAboveWaterNearPlane = 100;
  CInteractiveCamera m_InteractiveCamera;
  bool m_bLookAround = false;
  bool m_bFollowCursor = false;

  // Fog: the default controller, its mode, the custom sections ("Underwater" colours the clear colour)
  // and the heading tables of the water's refraction fog colours and the ambient light.
  std::string m_strFogVariant;
  FogController m_FogController;
  int m_nFogMode = 0;
  std::deque<CustomFogSection> m_CustomFogSections;
  D3DXCOLOR m_RefractionFogColors[8];
  D3DXCOLOR m_RefractionDeepFogColors[8];
  D3DXCOLOR m_AmbientColors[8];
  CustomFogSection* m_pUnderwaterSection = nullptr;
  // The blended refraction colours of this frame's heading, for the water.
  D3DXCOLOR m_RefractionFogColor = D3DXCOLOR(0, 0, 0, 1);
  D3DXCOLOR m_RefractionDeepFogColor = D3DXCOLOR(0, 0, 0, 1);
  // The "Underwater" section's colour and density of this frame; without that section, the shipped
  // under-water values of the heading 0.
  D3DXCOLOR m_UnderwaterFogColor = D3DXCOLOR(0.0f, 0.4627451f, 0.5568628f, 1.0f);
  float m_fUnderwaterFogDensity = 0.0038900082f;

  int m_nWaterMode = 0;
  GeomObject* m_pWaterObject = nullptr;
  D3DXPLANE m_ClipPlane = D3DXPLANE(0, 0, 1, 0);
  float m_fClipPlaneShift = 0;  // read on the first frame
  bool m_bClipPlaneShiftRead = false;
  const float* m_pCameraNo = nullptr;
  const float* m_pMipMapLODBias = nullptr;
  const float* m_pCausticEnable = nullptr;

  std::vector<GeomObject*> m_UnderwaterObjects;
  std::vector<GeomObject*> m_SurfaceObjects;
  // The same two sets, drawn far to near from the camera every frame.
  CSortedObjectList m_UnderwaterList;
  CSortedObjectList m_SurfaceList;

  // The camera animation: noise on "Camera01" and on its path object "Dummy_Camera01".
  QuorvaneCameraTranslation m_CameraTranslation;
  QuorvaneCameraTranslation m_CameraTranslationGlobal;
  QuorvaneCameraRotation m_CameraRotation;
  QuorvaneCameraRotation m_CameraRotationGlobal;
  float m_fInitialCameraHeight = 0;

  std::shared_ptr<CRotationModifier> m_pSkyRotation;
  // Watercraft noise: rotation and translation modifiers the scene objects point at.
  std::vector<std::shared_ptr<ObjectModifier>> m_NoiseObjectModifiers;

  bool m_bBoidsEnabled = false;
  bool m_bMusicStarted = false;
  bool m_bFadeDone = false;
  // 0 until the first frame is drawn, 1 until its presentation is logged, then 2.
  int m_nRenderedFrames = 0;
  // A capture run's time per frame by component, logged when the scene is released.
  CFrameCost m_FrameCost;

  // The tuning handlers that reach into the scene's objects (cameras, lights, boats, the water's texture
  // mixer): they go with the scene, in ReleaseScene.
  TuningControl::CRegistrations m_SceneTuningHandlers;

  // --- members of the components (each share adds its own here) ---
  // water: the pond and what it is fed with (QuorvaneAppWater.cpp)
  std::shared_ptr<struct QuorvaneWater> m_pWater;
  // fish, shark and turtle:
  std::shared_ptr<CFishSetup> m_pFishSetup;
  // birds:
  std::shared_ptr<CBoidsSetup> m_pBoids;
  // plankton:
  std::shared_ptr<CPlankton> m_pPlankton;
  // sun rays and caustics:
  std::shared_ptr<SunRayController> m_pSunRays;
  std::shared_ptr<CCausticProjector> m_pCaustics;
  // grass:
  std::shared_ptr<CGrassSetup> m_pGrass;
  // palm leaves (they hold scene objects: released with the scene):
  std::shared_ptr<LeavesManager> m_pLeaves;
  // corals and palm bends (their modifiers sit in scene objects' lists: released with the scene):
  std::shared_ptr<CCoralSway> m_pCoralSway;
  std::shared_ptr<CPalmBends> m_pPalmBends;
  // sounds: the loops belong to the shell's list of sounds (it destroys them).
  SoundObject* m_pOceanSound = nullptr;
  SoundObject* m_pOceanDownSound = nullptr;
  SoundObject* m_pWaterBikeSound = nullptr;
  bool m_bOceanStarted = false;
  bool m_bOceanDownStarted = false;
  // The height band of the ocean blend ("Camera.Translation.Strength.z"), read on the first frame.
  const float* m_pSoundHeightBand = nullptr;
  // The water bike whose engine the sound is; no code creates one, so it stays null.
  AmbientSounds::IWaterBike* m_pWaterBike = nullptr;
  std::shared_ptr<AmbientSounds::CWaterBikeFade> m_pWaterBikeFade;
};
