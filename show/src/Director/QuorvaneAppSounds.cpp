// CQuorvaneApp's sounds and music: the ocean loops and the water-bike engine, the music (the built-in
// track or the user's playlist), the ocean's levels by the camera's height.
#include <cmath>
#include <exception>
#include <vector>

#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/FileList.h"
#include "Engine/Log.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "Sound/AmbientSounds.h"
#include "Sound/MusicPlayer.h"
#include "Sound/SoundObject.h"

namespace {

const WORD kMusicResource = 200;
const WORD kOceanResource = 201;
const WORD kOceanDownResource = 202;
const WORD kWaterBikeResource = 203;
const char kOceanName[] = "ocean_loop_stereo01.ogg";
const char kOceanDownName[] = "_0005down.ogg";
const char kWaterBikeName[] = "waverunner01.ogg";

// The scene's own sounds, all Ogg Vorbis (reader kind 1).
const struct {
  WORD id;
  const char* name;
} kSounds[] = {{kOceanResource, kOceanName}, {kOceanDownResource, kOceanDownName}, {kWaterBikeResource, kWaterBikeName}};

}  // namespace

int CQuorvaneApp::CountSoundLoadingSteps() {
  int steps = 0;
  for (const auto& sound : kSounds) steps += SoundSystem()->CountLoadingSteps(sound.id, sound.name, 1);
  return steps;
}

void CQuorvaneApp::StartSoundDecodingAhead() {
  if (GetIntSetting("DisableSound") != 0) return;
  std::vector<CSoundDecodeAhead::Source> sources;
  for (const auto& sound : kSounds) sources.push_back({sound.id, sound.name, 1});
  SoundObject::StartDecodingAhead(sources);
}

void CQuorvaneApp::InitSounds() {
  try {
    CScreensaverApp::InitSounds();
    if (m_bSoundsReady) {
      const unsigned minimum = unsigned(*m_Tuning.GetValuePtr("Sounds.OceanMinVolume"));
      const unsigned maximum = unsigned(*m_Tuning.GetValuePtr("Sounds.OceanMaxVolume"));
      m_pOceanSound = LoadSound(kOceanResource, kOceanName, false);
      m_pOceanSound->m_nMinVolume = minimum;
      m_pOceanSound->m_nMaxVolume = maximum;
      m_pOceanSound->SetVolume(m_pOceanSound->m_nVolume);
      m_pOceanDownSound = LoadSound(kOceanDownResource, kOceanDownName, false);
      m_pOceanDownSound->m_nMinVolume = minimum;
      m_pOceanDownSound->m_nMaxVolume = maximum;
      m_pOceanDownSound->SetVolume(m_pOceanDownSound->m_nVolume);
      m_pWaterBikeSound = LoadSound(kWaterBikeResource, kWaterBikeName, true);
      m_pWaterBikeSound->SetObjectProperties(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0),
                                             *m_Tuning.GetValuePtr("Sounds.WaverunnerMaxDist"),
                                             *m_Tuning.GetValuePtr("Sounds.WaverunnerMinDist"));
      m_pWaterBikeFade = std::make_shared<AmbientSounds::CWaterBikeFade>();
    }
    AddMusicTracks();
  } catch (const std::exception& e) {
    m_bSoundsReady = false;
    m_bMusicReady = false;
    g_Log.Print("EXCEPTION: Sounds initialization failed\n");
    g_Log.Print("  %s\n", e.what());
  } catch (...) {
    m_bSoundsReady = false;
    m_bMusicReady = false;
    g_Log.Print("EXCEPTION: Sounds initialization failed\n");
  }
}

void CQuorvaneApp::AddMusicTracks() {
  // The list is built when music is on, also when sounds are off.
  if (!m_pMusicPlayer || !m_bMusicReady) return;
  CMusicPlayer* player = m_pMusicPlayer;
  if (GetIntSetting("UsePlaylist") == 0) {
    TrackInfo track;
    track.name = "Quorvane.ogg";
    track.resourceId = kMusicResource;
    track.kind = 1;
    player->AddTrack(track);
    return;
  }
  // The user's files, missing ones left out; the built-in track is not added, whatever the list gives.
  std::string text;
  ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetProductKey(), "PlayList", text);
  std::vector<std::string> files;
  ParseFileList(files, text, "");
  unsigned added = 0;
  for (const std::string& file : files) {
    TrackInfo track;
    track.name = file;
    track.kind = AmbientSounds::PlaylistTrackKind(file);
    if (player->AddTrack(track)) ++added;
  }
  g_Log.Print("Playlist: %u of %u files can be played\n", added, unsigned(files.size()));
}

void CQuorvaneApp::UpdateAmbientSounds() {
  if (!m_bSoundsReady) return;
  if (!m_bOceanStarted) {
    m_bOceanStarted = true;
    if (m_pOceanSound) m_pOceanSound->PlayBuffer(true);
  }
  if (!m_bOceanDownStarted) {
    m_bOceanDownStarted = true;
    if (m_pOceanDownSound) m_pOceanDownSound->PlayBuffer(true);
  }
  const float r = AmbientSounds::StartupFactor(m_Clock.GetTime(), m_fStartupFade);
  // The band is the camera's own rocking height; read once a run.
  if (!m_pSoundHeightBand) m_pSoundHeightBand = m_Tuning.GetValuePtr("Camera.Translation.Strength.z");
  const int fullLevel = GetIntSetting("SoundsVolumePercentage");
  Camera* camera = m_pMainScene ? m_pMainScene->GetDefaultCamera() : nullptr;
  if (camera && m_pOceanSound && m_pOceanDownSound) {
    // The height is measured from the camera's height at rest.
    const AmbientSounds::OceanLevels levels = AmbientSounds::BlendOceanByHeight(
        fullLevel, r, *m_pSoundHeightBand, camera->GetPosition()->z, m_fInitialCameraHeight);
    if (levels.inBand) {
      m_pOceanSound->SetVolume(unsigned(levels.ocean));
      m_pOceanDownSound->SetVolume(unsigned(levels.oceanDown));
    }
  }
  UpdateWaterBikeSound(fullLevel, r);
}

void CQuorvaneApp::UpdateWaterBikeSound(int fullLevel, float startupFactor) {
  // No code creates a water bike (the boats' slots stay empty): then the engine loop never starts.
  if (!m_pWaterBike || !m_pWaterBikeSound || !m_pWaterBikeFade) return;
  const AmbientSounds::CWaterBikeFade::Actions actions = m_pWaterBikeFade->Step(
      m_pWaterBike->IsRunning(), m_pWaterBikeSound->IsPlaying(), fullLevel, startupFactor, m_Clock.GetTime());
  if (actions.start) {
    if (Object* source = m_pWaterBike->GetSoundObject()) {
      m_pWaterBikeSound->m_pSourceObject = source;
      m_pWaterBikeSound->Update3D();
    }
    m_pWaterBikeSound->SetVolume(0);
    m_pWaterBikeSound->PlayBuffer(true);
  }
  if (actions.volume >= 0) m_pWaterBikeSound->SetVolume(unsigned(actions.volume));
  if (actions.stop) m_pWaterBikeSound->Stop();
}

void CQuorvaneApp::SetMusicVolumePercent(int percent) {
  if (m_pMusicPlayer) SoundSystem()->SetMusicVolume(m_pMusicPlayer, percent);
}

void CQuorvaneApp::StartMusic(bool builtInTrack) {
  if (!m_pMusicPlayer) return;
  m_pMusicPlayer->SetVolume(0);
  // The built-in track loops; the playlist plays each of its tracks once, in turn.
  m_pMusicPlayer->Play(builtInTrack);
}

void CQuorvaneApp::UpdateMusic() {
  if (m_pMusicPlayer) m_pMusicPlayer->Update();
}
