// The shell's sound seam over the DirectSound device, the sound objects and the music player.
#include "Sound/DirectSoundSystem.h"

#include <algorithm>

#include "Sound/MusicPlayer.h"
#include "Sound/SoundDevice.h"
#include "Sound/SoundObject.h"

namespace {

// Passes calls on to the device functions, SoundObject and CMusicPlayer and keeps no state of its
// own. A sound or player handed out by a create call belongs to the caller until it goes back
// through the matching destroy call, which deletes it. Volumes arrive as signed percentages and
// are limited before the cast to unsigned, so 130 becomes 100 and -5 becomes 0 instead of a huge
// value.
unsigned ClampPercent(int percent) { return unsigned(std::min(std::max(percent, 0), 100)); }

}  // namespace

HRESULT CDirectSoundSystem::StartDevice(HWND window) {
  // A repeated start succeeds without initialising again; `window` is then ignored.
  if (IsDirectSoundRunning()) return S_OK;
  return InitDirectSound(window);
}

bool CDirectSoundSystem::IsDeviceRunning() { return IsDirectSoundRunning(); }

HRESULT CDirectSoundSystem::SetDistanceFactor(float factor) { return ::SetDistanceFactor(factor); }

void CDirectSoundSystem::SetListener(const float position[3], const float front[3], const float top[3]) {
  // The position goes into this global; the call below is given only the two directions and a
  // zero.
  g_ListenerPosition = D3DXVECTOR3(position[0], position[1], position[2]);
  SetListenerPosition(D3DXVECTOR3(front[0], front[1], front[2]), D3DXVECTOR3(top[0], top[1], top[2]), 0.0f);
}

void CDirectSoundSystem::SetSilenced(bool silenced) { SetSoundsSilenced(silenced); }

void CDirectSoundSystem::SetPaused(bool paused) {
  for (SoundObject* sound : GetSoundList()) sound->SetHeld(paused);
  for (CMusicPlayer* player : CMusicPlayer::GetLivePlayers()) player->SetHeld(paused);
}

void CDirectSoundSystem::ReleaseDevice() { ReleaseDirectSound(); }

void CDirectSoundSystem::SetLoadingProgressHandler(ISoundLoadingProgress* handler) {
  SetSoundLoadingProgressHandler(handler);
}

int CDirectSoundSystem::CountLoadingSteps(int resourceId, const std::string& name, int kind) {
  return SoundObject::CountLoadingSteps(WORD(resourceId), name, kind);
}

SoundObject* CDirectSoundSystem::CreateSound(int resourceId, const std::string& name, int kind, bool is3D) {
  SoundObject* sound = new SoundObject();
  // WORD keeps the low 16 bits of the id, so 65537 would become 1. A sound whose Create fails is
  // deleted here and the caller gets null.
  if (FAILED(sound->Create(WORD(resourceId), name, kind, is3D))) {
    delete sound;
    return nullptr;
  }
  return sound;
}

void CDirectSoundSystem::DestroySound(SoundObject* sound) { delete sound; }

bool CDirectSoundSystem::SetSoundVolume(SoundObject* sound, int percent) {
  return sound && SUCCEEDED(sound->SetVolume(ClampPercent(percent)));
}

void CDirectSoundSystem::UpdateSound3D(SoundObject* sound) {
  if (sound) sound->Update3D();
}

void CDirectSoundSystem::ToggleMuteAllSounds() { ::ToggleMuteAllSounds(); }

CMusicPlayer* CDirectSoundSystem::CreateMusicPlayer() { return new CMusicPlayer(); }

void CDirectSoundSystem::DestroyMusicPlayer(CMusicPlayer* player) {
  if (!player) return;
  // Stop acts only on a player waiting for a track's end; a looping track is ended by the delete,
  // whose destructor closes the tracks.
  player->Stop();
  delete player;
}

void CDirectSoundSystem::StopMusic(CMusicPlayer* player) {
  if (player) player->Stop();
}

void CDirectSoundSystem::SetMusicVolume(CMusicPlayer* player, int percent) {
  if (player) player->SetVolume(ClampPercent(percent));
}

void CDirectSoundSystem::ToggleMuteMusic(CMusicPlayer* player) {
  if (player) player->ToggleMuteMusic();
}
