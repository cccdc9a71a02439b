// ISoundSystem: the seam through which the show program's shell reaches the sound device, the sound
// objects and the music player. The engine only names those two classes; the show program defines
// them and installs the real system at start-up. Until then, and in tests, a silent system stands in.
#pragma once

#include <windows.h>

#include <string>

class SoundObject;
class CMusicPlayer;
class Object;

// Told while a sound loads (after every chunk read); the shell redraws its loading screen and pumps
// window messages.
class ISoundLoadingProgress {
 public:
  virtual ~ISoundLoadingProgress() = default;
  virtual void OnProgress(int index, int total) = 0;
};

class ISoundSystem {
 public:
  virtual ~ISoundSystem() = default;

  // --- the device ---
  // Starts the sound device for the window (once; a second call while it runs returns S_OK). A failure
  // is logged by the system and leaves it without a device.
  virtual HRESULT StartDevice(HWND window) = 0;
  virtual bool IsDeviceRunning() = 0;
  // Metres per scene unit for the 3D listener; E_FAIL without a device.
  virtual HRESULT SetDistanceFactor(float factor) = 0;
  // The listener at the camera: position, forward and up directions, in scene coordinates.
  virtual void SetListener(const float position[3], const float front[3], const float top[3]) = 0;
  // Silences (true) or restores (false) everything the device plays, sounds and music, at once; the
  // device's own volume is put back as it was when the device is released.
  virtual void SetSilenced(bool silenced) = 0;
  // Holds (true) everything the device plays, sounds and music, where it is, so that no buffer plays
  // and no thread of the system wakes while the show renders nothing; false plays on what was held.
  virtual void SetPaused(bool paused) = 0;
  // Releases the device and ends COM for the thread, logging "Releasing DirectSound\n" and the release
  // of each device object that exists. Every sound and the music player are destroyed before.
  virtual void ReleaseDevice() = 0;
  // The handler told while sounds load (null: none).
  virtual void SetLoadingProgressHandler(ISoundLoadingProgress* handler) = 0;

  // --- sounds ---
  // A new sound from the program's resource `resourceId` or the file `name`: kind 0 WAV, 1 Ogg Vorbis;
  // 3D sounds follow a scene object or a position. Null (after a log line) when it cannot be made.
  virtual SoundObject* CreateSound(int resourceId, const std::string& name, int kind, bool is3D) = 0;
  // How many loading steps (ISoundLoadingProgress calls) making that sound will report; 0 when it cannot
  // be made or reports none.
  virtual int CountLoadingSteps(int /*resourceId*/, const std::string& /*name*/, int /*kind*/) { return 0; }
  virtual void DestroySound(SoundObject* sound) = 0;
  // Sets the sound's volume percentage (mapped into its own range); false when it could not be set.
  virtual bool SetSoundVolume(SoundObject* sound, int percent) = 0;
  // The per-frame 3D step of a sound that follows a scene object.
  virtual void UpdateSound3D(SoundObject* sound) = 0;
  // Mutes every sound that plays unmuted and unmutes every muted one.
  virtual void ToggleMuteAllSounds() = 0;

  // --- music ---
  // A new music player (also when music is off, so that the scene can queue its tracks); null when the
  // system has none.
  virtual CMusicPlayer* CreateMusicPlayer() = 0;
  // Stops the player and destroys it with its tracks.
  virtual void DestroyMusicPlayer(CMusicPlayer* player) = 0;
  virtual void StopMusic(CMusicPlayer* player) = 0;
  virtual void SetMusicVolume(CMusicPlayer* player, int percent) = 0;
  // Mutes or unmutes every track of the player.
  virtual void ToggleMuteMusic(CMusicPlayer* player) = 0;
};

// The sound system in use: the silent one unless the program installed another. SetSoundSystem(nullptr)
// puts the silent one back. The caller keeps ownership of what it installs.
ISoundSystem* SoundSystem();
void SetSoundSystem(ISoundSystem* system);

// The silent system: no device ever starts, no sound or player is made.
class CSilentSoundSystem : public ISoundSystem {
 public:
  HRESULT StartDevice(HWND) override { return E_FAIL; }
  bool IsDeviceRunning() override { return false; }
  HRESULT SetDistanceFactor(float) override { return E_FAIL; }
  void SetListener(const float*, const float*, const float*) override {}
  void SetSilenced(bool) override {}
  void SetPaused(bool) override {}
  void ReleaseDevice() override;
  void SetLoadingProgressHandler(ISoundLoadingProgress*) override {}
  SoundObject* CreateSound(int, const std::string&, int, bool) override { return nullptr; }
  void DestroySound(SoundObject*) override {}
  bool SetSoundVolume(SoundObject*, int) override { return false; }
  void UpdateSound3D(SoundObject*) override {}
  void ToggleMuteAllSounds() override {}
  CMusicPlayer* CreateMusicPlayer() override { return nullptr; }
  void DestroyMusicPlayer(CMusicPlayer*) override {}
  void StopMusic(CMusicPlayer*) override {}
  void SetMusicVolume(CMusicPlayer*, int) override {}
  void ToggleMuteMusic(CMusicPlayer*) override {}
};
