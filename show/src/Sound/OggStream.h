// COggStream: Ogg Vorbis music decoded in 40960-byte chunks into a DirectSoundStream ahead of playback,
// by a decoding thread of its own; played once (then drained) or looped. The stream lock is held by every
// decoding step and by start and stop, so the reader is never used by two threads at once.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "Sound/Thread.h"

class COggSoundRead;
class DirectSoundStream;

class COggStream : public CThreadImpl<COggStream> {
 public:
  enum State { kNotInitialised = 0, kStopped = 1, kPlayingOnce = 2, kDraining = 3, kPlayingLooped = 4 };
  static const unsigned kDecodeBlockSize = 40960;
  // The ring is refilled while more than this is free (about half a second), two decode chunks.
  static const unsigned kRefillThreshold = 81920;
  // Decoding steps that fail one after another before the stream gives up and stops.
  static const int kMaxFailures = 10;

  COggStream();
  ~COggStream() override;

  bool Init();
  // Opens the reader on the resource `resourceId` or the file `name` and creates the ring on the
  // program's DirectSound device (false without one).
  bool Open(WORD resourceId, const std::string& name);
  void Play(bool loop);
  bool Stop();
  // Holds a playing stream where it is (true): its ring stops and its decoding thread sleeps; false plays
  // it on. Play and Stop end a hold.
  void SetHeld(bool held);
  bool IsHeld() const { return m_bHeld.load(); }
  bool IsPlaying() const;
  int GetState() const { return m_nState.load(); }
  // One decoding step (see the .cpp); true when data was added.
  bool Decode();

  DirectSoundStream* GetSoundStream() const { return m_pStream; }
  // True once the file under the stream was found cut or removed (already logged by its reader).
  bool HasLostItsFile();
  // What one decoding step adds at most: a decode block, or a quarter of a smaller ring (whole sample
  // frames), so that a ring of 8000 or 11025 Hz mono holds several steps.
  unsigned GetDecodeChunkSize() const;
  // The ring is refilled while more than two decode chunks of it are free.
  unsigned GetRefillThreshold() const { return 2 * GetDecodeChunkSize(); }
  // The decoding thread's body.
  DWORD Run();

 private:
  bool AddEndSilence();
  void ResetReader();

  COggSoundRead* m_pOggStream = nullptr;
  DirectSoundStream* m_pStream = nullptr;
  BYTE* m_pDecodeBlock = nullptr;
  HLOCAL m_hDecodeBlock = nullptr;
  CRITICAL_SECTION m_Lock;
  bool m_bLockReady = false;
  std::atomic<int> m_nState;
  std::atomic<bool> m_bHeld{false};
};
