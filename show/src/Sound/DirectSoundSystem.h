// CDirectSoundSystem: the show program's sound system behind the shell's sound seam: the DirectSound
// device, SoundObjects and the music player. The show program installs it at start-up.
#pragma once

#include "Engine/SoundSystem.h"

class CDirectSoundSystem : public ISoundSystem {
 public:
  HRESULT StartDevice(HWND window) override;
  bool IsDeviceRunning() override;
  HRESULT SetDistanceFactor(float factor) override;
  void SetListener(const float position[3], const float front[3], const float top[3]) override;
  void SetSilenced(bool silenced) override;
  void SetPaused(bool paused) override;
  void ReleaseDevice() override;
  void SetLoadingProgressHandler(ISoundLoadingProgress* handler) override;
  int CountLoadingSteps(int resourceId, const std::string& name, int kind) override;

  SoundObject* CreateSound(int resourceId, const std::string& name, int kind, bool is3D) override;
  void DestroySound(SoundObject* sound) override;
  bool SetSoundVolume(SoundObject* sound, int percent) override;
  void UpdateSound3D(SoundObject* sound) override;
  void ToggleMuteAllSounds() override;

  CMusicPlayer* CreateMusicPlayer() override;
  void DestroyMusicPlayer(CMusicPlayer* player) override;
  void StopMusic(CMusicPlayer* player) override;
  void SetMusicVolume(CMusicPlayer* player, int percent) override;
  void ToggleMuteMusic(CMusicPlayer* player) override;
};
