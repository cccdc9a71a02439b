// DirectShowObject: a music track of any other format played by a DirectShow filter graph, with a thread
// that waits for the graph's completion (in short waits, so that it can always be ended) to rewind it,
// loop it, or stop it at its end. A graph that ends by an error or an abort reports that it no longer
// plays.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <string>

#include "Sound/Thread.h"

class DirectShowObject : public CThreadImpl<DirectShowObject> {
 public:
  enum State { kNotOpened = 0, kReady = 1, kRunning = 2 };

  DirectShowObject();
  ~DirectShowObject() override;

  bool Open(const std::string& path);
  void Play(bool loop);
  bool Stop();
  // Pauses a running graph where it is (true), its completion thread sleeping, or runs a held one on
  // (false). Play and Stop end a hold.
  void SetHeld(bool held);
  bool IsHeld() const { return m_bHeld.load(); }
  bool IsPlaying() const { return m_nState.load() == kRunning; }
  bool SetVolume(unsigned percent);
  void ToggleMute();
  // The volume applied again (after a silence change).
  void ApplyVolume();

  // The completion thread's body.
  DWORD Run();

 private:
  void Rewind();

  IGraphBuilder* m_pGraphBuilder = nullptr;
  IMediaControl* m_pMediaControl = nullptr;
  IMediaPosition* m_pMediaPosition = nullptr;
  IMediaEvent* m_pMediaEvent = nullptr;
  IBasicAudio* m_pBasicAudio = nullptr;
  unsigned m_nSavedVolume = 100;
  bool m_bMuted = false;
  std::atomic<bool> m_bLooping;
  std::atomic<int> m_nState;
  std::atomic<bool> m_bHeld{false};
  // The volume last asked for.
  unsigned m_nVolume = 100;
};
