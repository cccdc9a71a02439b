// CQuorvaneApp's frame: the start-up fade of sounds and music, and the scene's update and draw in their
// fixed order. A component whose step throws is logged once and skipped; the frame goes on.
#include <exception>
#include <set>

#include "Director/DirectorRules.h"
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/DebugInfo.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Log.h"

namespace {

// The steps that threw already: each is logged on its first failure only, not every frame.
std::set<std::string>& FailedSteps() {
  static std::set<std::string> steps;
  return steps;
}

template <class Step>
void RunFrameStep(CFrameCost& cost, CFrameCost::Component component, const char* what, Step step) {
  CFrameCost::Span span(cost, component);
  try {
    step();
  } catch (const std::exception& e) {
    if (FailedSteps().insert(what).second) g_Log.Print("EXCEPTION: %s failed: %s\n", what, e.what());
  } catch (...) {
    if (FailedSteps().insert(what).second) g_Log.Print("EXCEPTION: %s failed\n", what);
  }
}

// Milliseconds since the process was created.
unsigned MillisecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG start = (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  const ULONGLONG end = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return end > start ? unsigned((end - start) / 10000) : 0;
}

}  // namespace

HRESULT CQuorvaneApp::FrameMove() {
  CFrameCost::Span span(m_FrameCost, CFrameCost::kSound);
  if (m_nRenderedFrames == 1) {
    // The first frame was presented just before this frame began.
    m_nRenderedFrames = 2;
    g_Log.Print("Start-up: the first frame was presented %u ms after the process started\n",
                MillisecondsSinceProcessStart());
  }
  try {
    const DirectorRules::StartupFade fade = DirectorRules::GetStartupFade(m_Clock.GetTime());
    m_fStartupFade = fade.factor;
    if (fade.fading) {
      if (m_bSoundsReady) SetSoundsVolume(fade.soundsPercent);
      if (m_bMusicReady) {
        if (!m_bMusicStarted) {
          m_bMusicStarted = true;
          SetMusicVolumePercent(0);
          StartMusic(GetIntSetting("UsePlaylist") == 0);
        }
        SetMusicVolumePercent(int(float(GetIntSetting("MusicVolumePercentage")) * fade.factor));
      }
    } else if (!m_bFadeDone) {
      // Once the fade is over the sounds stay at the user's volume; the ambient update sets their levels
      // within it from here on, so the volume is not written again every frame.
      m_bFadeDone = true;
      if (m_bSoundsReady) SetSoundsVolume(100);
    }
    UpdateAmbientSounds();
    UpdateMusic();
  } catch (...) {
    m_bSoundsReady = false;
    m_bMusicReady = false;
    g_Log.Print("EXCEPTION: Update sounds failed\n");
  }
  return S_OK;
}

void CQuorvaneApp::RenderScene() {
  if (!m_pMainScene) return;
  m_FrameCost.Enable(m_bTestingMode);
  CFrameCost::Span frame(m_FrameCost, CFrameCost::kDirector);
  DeviceStateCache* cache = DeviceStateCache::Instance();

  // 1. Lights; the debug drawing of the last frame goes.
  if (LightList* lights = m_pMainScene->GetLightList()) lights->ApplyToDevice();
  CDebugInfo::Instance()->Clear();

  // 2. The mip-map bias of the first four samplers.
  if (!m_pMipMapLODBias) m_pMipMapLODBias = m_Tuning.GetValuePtr("MipMapLODBias");
  for (DWORD sampler = 0; sampler < 4; ++sampler)
    cache->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, DirectorRules::FloatBits(*m_pMipMapLODBias));

  // 3. Boats, the scene graph, the camera.
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Boats update", [this] { UpdateBoats(); });
  Object::s_pBillboardCamera = m_pMainScene->GetDefaultCamera();
  m_pMainScene->GetRoot()->Update();
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Camera update", [this] { UpdateCamera(); });

  // 4. The camera with the under-water near plane.
  Camera* camera = m_pMainScene->GetDefaultCamera();
  if (camera) {
    camera->SetNearPlane(m_fUnderWaterNearPlane);
    camera->Apply();
  }

  // 5, 6. Fog by heading; the under-water fog on the device, the water and the clear colour.
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Fog update", [this] {
    UpdateFogDensity();
    UpdateFog();
    ApplyUnderwaterFog();
  });

  // 7. The sky.
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Sky box", [this] { RenderSkybox(m_pSkybox); });

  // 8. Animated components.
  if (m_bBoidsEnabled) RunFrameStep(m_FrameCost, CFrameCost::kSeaLife, "Birds update", [this] { UpdateBoids(); });
  RunFrameStep(m_FrameCost, CFrameCost::kVegetation, "Corals update", [this] { UpdateCorals(); });
  RunFrameStep(m_FrameCost, CFrameCost::kSeaLife, "Fish update", [this] { UpdateFishes(); });

  // 9. Under water: the objects, the grass, then the fish, blended over both.
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Under-water objects", [this] { RenderUnderwaterObjects(); });
  RunFrameStep(m_FrameCost, CFrameCost::kVegetation, "Grass", [this] { RenderGrass(); });
  RunFrameStep(m_FrameCost, CFrameCost::kSeaLife, "Fish", [this] { RenderFishes(); });

  // 10. Plankton round the camera.
  if (camera) camera->Apply();
  RunFrameStep(m_FrameCost, CFrameCost::kSeaLife, "Plankton", [this, camera] { RenderPlankton(camera); });

  // 11. Caustics and sun rays.
  if (!m_pCausticEnable) m_pCausticEnable = m_Tuning.GetValuePtr("Caustic.Enable");
  if (*m_pCausticEnable != 0)
    RunFrameStep(m_FrameCost, CFrameCost::kSeaLife, "Caustics", [this] {
      UpdateCausticProjection();
      UpdateSunRaysProjection();
    });

  // 12. The fog above water.
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Fog", [this] { ApplyMainFog(); });

  // 13. The camera with the above-water near plane.
  if (camera) {
    camera->SetNearPlane(m_fAboveWaterNearPlane);
    camera->Apply();
  }

  // 14, 15. The water surface.
  RunFrameStep(m_FrameCost, CFrameCost::kWater, "Water", [this] { RenderWater(); });

  // 16, 17. Everything above water, clipped at the water.
  SetClipPlane();
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Surface objects", [this] { RenderSurfaceObjects(); });

  // 18. The water bike's spray.
  RunFrameStep(m_FrameCost, CFrameCost::kDirector, "Spray", [this] { RenderSpray(); });

  // 19. Palm leaves, blended and alpha-tested.
  if (HasLeaves()) {
    cache->PushStates();
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    RunFrameStep(m_FrameCost, CFrameCost::kVegetation, "Leaves", [this] { RenderLeaves(); });
    cache->PopStates();
  }

  // 20. Birds.
  RunFrameStep(m_FrameCost, CFrameCost::kSeaLife, "Birds", [this] { RenderBoids(); });

  // 21. Fog and the clip plane off for the overlays.
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  if (m_nRenderedFrames == 0) m_nRenderedFrames = 1;
  m_FrameCost.CountFrame();
}

void CQuorvaneApp::SetClipPlane() {
  if (!m_bClipPlaneShiftRead) {
    m_fClipPlaneShift = *m_Tuning.GetValuePtr("Water.ClipPlaneShift");
    m_bClipPlaneShiftRead = true;
  }
  // Without a water object the sea level z = 0 stands in for it.
  const D3DXVECTOR3 water = m_pWaterObject ? *m_pWaterObject->GetPosition() : D3DXVECTOR3(0, 0, 0);
  m_ClipPlane = DirectorRules::WaterClipPlane(water, m_fClipPlaneShift);
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->m_bWorldPlaneOnDevice = true;
  cache->SetClipPlane(m_ClipPlane);
  cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
}
