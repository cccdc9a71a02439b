// Test doubles of the shell's tests: a shell with empty scene hooks, and a sound system that records
// what the shell asks of it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Engine/ScreensaverApp.h"
#include "Engine/SoundSystem.h"

// These doubles let the shell run without a scene or a sound device. TestShell fills the scene
// hooks with empty bodies, and RecordingSoundSystem installs itself as the global sound system
// when constructed and withdraws when destroyed. In between, calls from the shell end up in its
// public counters and lists, which tests read directly, while its flags decide whether starting
// the device or creating a sound succeeds.
class TestShell : public CScreensaverApp {
 public:
  explicit TestShell(const std::string& commandLine = std::string()) : CScreensaverApp(commandLine) {}
  HRESULT FrameMove() override { return S_OK; }
  void InitScene() override {}
  void RenderScene() override {}
  void ReleaseScene() override {}
};

// Stands for the sound objects and the music player: the seam only ever passes their addresses.
struct FakeSound {
  std::string name;
  int kind;
  bool is3D;
  // -1 means that no volume was ever set, which differs from a volume of 0.
  int volume = -1;
};

class RecordingSoundSystem : public ISoundSystem {
 public:
  RecordingSoundSystem() { SetSoundSystem(this); }
  ~RecordingSoundSystem() override {
    // Withdrawn before the sounds are deleted, so the global pointer never leads to a
    // half-destroyed recorder.
    SetSoundSystem(nullptr);
    for (FakeSound* sound : sounds) delete sound;
  }

  HRESULT StartDevice(HWND) override {
    ++deviceStarts;
    // With startWorks false the call fails and IsDeviceRunning() stays false, so a test must set
    // the flag before the shell starts its device.
    running = startWorks;
    return startWorks ? S_OK : E_FAIL;
  }
  bool IsDeviceRunning() override { return running; }
  HRESULT SetDistanceFactor(float factor) override {
    distanceFactor = factor;
    return S_OK;
  }
  void SetListener(const float*, const float*, const float*) override { ++listenerUpdates; }
  void SetSilenced(bool silenced) override { silencedCalls.push_back(silenced); }
  void SetPaused(bool paused) override { pausedCalls.push_back(paused); }
  void ReleaseDevice() override { ++deviceReleases; }
  void SetLoadingProgressHandler(ISoundLoadingProgress* handler) override { progress = handler; }
  SoundObject* CreateSound(int, const std::string& name, int kind, bool is3D) override {
    // Clearing soundsWork makes each creation return null, and nothing is recorded for it.
    if (!soundsWork) return nullptr;
    sounds.push_back(new FakeSound{name, kind, is3D});
    return reinterpret_cast<SoundObject*>(sounds.back());
  }
  // Only the name is noted. The object stays in sounds until the recorder is destroyed, so tests
  // can still read it and it is freed just once.
  void DestroySound(SoundObject* sound) override { destroyed.push_back(reinterpret_cast<FakeSound*>(sound)->name); }
  bool SetSoundVolume(SoundObject* sound, int percent) override {
    reinterpret_cast<FakeSound*>(sound)->volume = percent;
    return true;
  }
  void UpdateSound3D(SoundObject*) override { ++sound3DUpdates; }
  void ToggleMuteAllSounds() override { ++soundMuteToggles; }
  CMusicPlayer* CreateMusicPlayer() override {
    ++playersMade;
    // The address of an int serves as a non-null handle. It is the same for every player and must
    // never be dereferenced as a CMusicPlayer.
    return reinterpret_cast<CMusicPlayer*>(&player);
  }
  void DestroyMusicPlayer(CMusicPlayer*) override { ++playersDestroyed; }
  void StopMusic(CMusicPlayer*) override { ++musicStops; }
  void SetMusicVolume(CMusicPlayer*, int percent) override { musicVolume = percent; }
  void ToggleMuteMusic(CMusicPlayer*) override { ++musicMuteToggles; }

  FakeSound* Sound(SoundObject* sound) { return reinterpret_cast<FakeSound*>(sound); }

  bool startWorks = true, running = false, soundsWork = true;
  int deviceStarts = 0, deviceReleases = 0, listenerUpdates = 0, sound3DUpdates = 0;
  int soundMuteToggles = 0, musicMuteToggles = 0, playersMade = 0, playersDestroyed = 0, musicStops = 0;
  int musicVolume = -1;
  float distanceFactor = 0;
  std::vector<bool> silencedCalls;
  std::vector<bool> pausedCalls;
  std::vector<FakeSound*> sounds;
  std::vector<std::string> destroyed;
  ISoundLoadingProgress* progress = nullptr;
  int player = 0;
};
