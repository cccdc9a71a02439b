// CMusicPlayer: the show's music, the built-in track or the user's playlist, one track after another,
// driven by a command queue that runs one step a frame. BASS plays the tracks when it is present and can
// open them; otherwise the Ogg stream or DirectShow does.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Sound/BassLibrary.h"
#include "Sound/MusicCommandQueue.h"
#include "Sound/MusicTrack.h"

class CMusicPlayer {
 public:
  enum Command {
    kStopActive = 0,
    kPlayOnce = 1,
    kPlayLooped = 2,
    kApplyVolume = 5,
    kNextTrack = 8,
    kWaitForEnd = 9,
    kIdle = 11,
  };

  // Binds the BASS library `libraryName` (from the program's folder) when it is there.
  explicit CMusicPlayer(const std::string& libraryName = "bass.dll");
  ~CMusicPlayer();
  CMusicPlayer(const CMusicPlayer&) = delete;
  CMusicPlayer& operator=(const CMusicPlayer&) = delete;

  // Adds a track. Only the playing track and the next one are open at any time: the first two are
  // opened at once (false, logged, when one cannot be, and it is left out), the others when their turn
  // comes near (one that cannot be opened then is skipped).
  bool AddTrack(const TrackInfo& info);
  void Play(bool loop);
  // One step of the queue a frame.
  void Update();
  // Ends a track that plays once (the player waits for its end); a looping track plays on.
  void Stop();
  void SetVolume(unsigned percent);
  void ToggleMuteMusic();
  // Holds every track where it is (true), or plays on the held ones (false).
  void SetHeld(bool held);
  // Every track's volume applied again (after a silence change).
  void ApplyVolumes();

  bool IsUsingBass() const { return m_bUseBass; }
  int GetState() const { return m_nState; }
  int GetCurrentIndex() const { return m_nCurrent; }
  int GetActiveIndex() const { return m_nActive; }
  size_t GetTrackCount() const { return m_Tracks.size(); }
  MusicTrack* GetTrack(size_t index) const { return m_Tracks[index].get(); }
  const CMusicCommandQueue& GetQueue() const { return m_Queue; }

  // The players that exist (for silencing them all).
  static const std::vector<CMusicPlayer*>& GetLivePlayers();

 private:
  void BindBass(const std::string& libraryName);
  void Push(int code, int urgent);
  void Execute(int code);
  // Opens the track `current` and the one after it, and closes every other.
  void KeepOpenAround(int current);

  HMODULE m_hBassLibrary = nullptr;
  bool m_bUseBass = false;
  Bass::Functions m_Bass;
  CMusicCommandQueue m_Queue;
  bool m_bUrgent = false;
  int m_nState = 0;
  std::vector<std::unique_ptr<MusicTrack>> m_Tracks;
  int m_nCurrent = -1;
  int m_nActive = -1;
  bool m_bLoop = false;
  unsigned m_nVolume = 100;
};
