// MusicTrack: one entry of the music player, played by BASS (when in use and it can open it), by an Ogg
// stream or by a DirectShow graph: exactly one of them.
#pragma once

#include <windows.h>

#include <string>

#include "Sound/BassLibrary.h"

class COggStream;
class DirectShowObject;

// What a track is added from: kind 1 an Ogg stream, 2 a DirectShow graph.
struct TrackInfo {
  std::string name;
  WORD resourceId = 0;
  int kind = 1;
  unsigned minVolume = 0;
  unsigned maxVolume = 100;
};

class MusicTrack {
 public:
  // `bass`: the library's functions while the player uses it, else null.
  explicit MusicTrack(const Bass::Functions* bass);
  ~MusicTrack();
  MusicTrack(const MusicTrack&) = delete;
  MusicTrack& operator=(const MusicTrack&) = delete;

  // Opens the track with the player's means; false (logged) when none can.
  bool Open(const TrackInfo& info);
  // Remembers what the track is made from without opening it (it is opened when it comes near its turn).
  void Defer(const TrackInfo& info) { m_Info = info; }
  bool IsOpen() const { return m_pDirectShow || m_pOggStream || m_hBassStream; }
  // Opens the remembered track again, with the mute it had; false (logged) when it cannot be opened.
  bool Reopen();
  // Stops the track and lets go of its player (its threads, buffers and file); the entry stays.
  void Close();
  const TrackInfo& GetInfo() const { return m_Info; }
  // A track whose file went or cannot be opened is skipped from then on: it is told once, not at each round.
  bool IsSkipped() const { return m_bSkipped; }
  void Skip() { m_bSkipped = true; }
  void SetVolume(unsigned percent);
  void Play(bool loop);
  void Stop();
  bool IsPlaying();
  void ToggleMute();
  // Holds a playing track where it is (true), or plays a held one on from there (false).
  void SetHeld(bool held);
  // The volume applied again (after a silence change).
  void ApplyVolume();

  DirectShowObject* m_pDirectShow = nullptr;
  COggStream* m_pOggStream = nullptr;
  DWORD m_hBassStream = 0;
  DWORD m_dwSavedBassVolume = 0;
  bool m_bBassMuted = false;
  bool m_bBassHeld = false;
  unsigned m_nMinVolume = 0;
  unsigned m_nMaxVolume = 100;
  unsigned m_nVolume = 0;
  // Muted by the user (kept while the track is closed).
  bool m_bMuted = false;

 private:
  bool OpenWithBass(const TrackInfo& info, const BYTE* resourceData, DWORD resourceSize);
  void SetBassStreamVolume(DWORD value);

  const Bass::Functions* m_pBass;
  TrackInfo m_Info;
  bool m_bSkipped = false;
};
