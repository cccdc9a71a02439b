// DirectSoundStream: a three-second DirectSound ring buffer that a decoder fills ahead of playback. It
// counts the bytes written and the bytes played (from the play cursor, in 64 bits), so a full ring is
// never taken for an empty one, and its end-detection thread stops it once playback has caught up
// with the data. One lock guards the ring's state against the decoding, end-detection and main threads.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

#include <atomic>
#include <cstdint>

#include "Sound/Thread.h"

class DirectSoundStream : public CThreadImpl<DirectSoundStream> {
 public:
  DirectSoundStream();
  ~DirectSoundStream() override;

  // Creates the ring on the device: three seconds of `format`, its real size from the buffer's caps.
  bool CreateBuffer(IDirectSound8* device, const WAVEFORMATEX& format);
  // Free bytes of the ring: its size less the bytes written and not yet played.
  unsigned GetAvailableSize();
  // Bytes written and not yet played.
  unsigned GetQueuedSize();
  // Appends `size` bytes at the write cursor; false (nothing written) when they do not fit.
  bool AddSoundData(const void* data, unsigned size);
  // Appends `size` bytes of silence.
  bool AddSilence(unsigned size);
  // What was written so far is the end of the data: playback ends once it has been played. The free
  // rest of the ring is filled with silence, so nothing old sounds before the stop.
  void MarkEndOfData();
  // Plays the ring looping from its current position and starts the end detection.
  bool Play();
  // Stops and rewinds the ring and forgets what it held; false unless it was playing.
  bool Stop();
  // Holds a playing ring where it is, with what it holds (true), or plays a held one on (false). The
  // end-detection thread sleeps while the ring is held.
  void SetHeld(bool held);
  bool IsHeld() const { return m_nState.load() == 3; }
  bool SetVolume(unsigned percent);
  unsigned GetVolume();
  void ToggleMute();
  // The volume applied again (after a silence change).
  void ApplyVolume();

  bool IsPlaying() const { return m_nState.load() == 2; }
  bool IsEnded() const { return m_bEnded.load(); }
  bool HasBuffer() const { return m_pSoundBuffer != nullptr; }
  unsigned GetRingSize() const { return m_BufferCaps.dwBufferBytes; }
  uint64_t GetBytesWritten();
  const WAVEFORMATEX& GetFormat() const { return m_Format; }

  // The end-detection thread's body.
  DWORD Run();

  // The bookkeeping of the ring, kept apart so that it can be stated on its own: what a new play-cursor
  // reading means for the bytes played, given the bytes written.
  struct Cursors {
    uint64_t written = 0;
    uint64_t played = 0;
    DWORD lastPlayCursor = 0;
    DWORD lastReadTime = 0;
  };
  // Takes a play-cursor reading `playCursor` at `now` (ms) into `cursors` for a ring of `ringSize`
  // bytes played at `bytesPerSecond`; true when playback has run past the data written (an underrun or
  // the end), when the bytes played are set to the bytes written.
  static bool TakePlayCursor(Cursors& cursors, DWORD playCursor, DWORD now, unsigned ringSize,
                             unsigned bytesPerSecond);

 private:
  // With the lock held.
  // Takes a play-cursor reading; `readFailed` (when given) is set when the reading failed.
  bool UpdatePlayed(bool* readFailed = nullptr);
  bool StopLocked();
  bool WriteLocked(const void* data, unsigned size);

  IDirectSoundBuffer* m_pSoundBuffer = nullptr;
  DSBCAPS m_BufferCaps = {};
  DSBUFFERDESC m_BufferDesc = {};
  WAVEFORMATEX m_Format = {};
  DWORD m_dwWriteCursor = 0;
  // Whether the last write found the ring lost for good and said so in the log.
  bool m_bToldLockFailure = false;
  unsigned m_nSavedVolume = 100;
  bool m_bMuted = false;
  // The volume last asked for (the muted and the silenced ring remember it).
  unsigned m_nVolume = 100;
  std::atomic<bool> m_bEnded;
  Cursors m_Cursors;
  // The bytes written when the end of the data was marked; 0: not marked.
  uint64_t m_nEndOfData = 0;
  DWORD m_dwStartTime = 0;
  // 0 no ring, 1 stopped, 2 playing, 3 held.
  std::atomic<int> m_nState;
  CRITICAL_SECTION m_Lock;
};
