// CQuorvaneApp's sounds and music: the ocean and water-bike loops, the music (the built-in track or the
// user's playlist), the ambient levels by the camera's height. Nothing yet: the scene is silent.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitSounds() {}

void CQuorvaneApp::UpdateAmbientSounds() {}

void CQuorvaneApp::SetMusicVolumePercent(int percent) {
  if (m_pMusicPlayer) SoundSystem()->SetMusicVolume(m_pMusicPlayer, percent);
}

void CQuorvaneApp::StartMusic(bool) {}

void CQuorvaneApp::UpdateMusic() {}
