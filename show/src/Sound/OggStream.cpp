// The Ogg music stream: opening, the decoding step, the decoding thread, start, hold, stop and teardown.
#include "Sound/OggStream.h"

#include <algorithm>

#include "Engine/Log.h"
#include "Sound/DirectSoundStream.h"
#include "Sound/OggSoundRead.h"
#include "Sound/SoundDevice.h"

COggStream::COggStream() : m_nState(kNotInitialised) {}

COggStream::~COggStream() {
  Stop();
  // The decoding thread ends before anything it uses goes.
  EndThreadBeforeRelease();
  delete m_pOggStream;
  m_pOggStream = nullptr;
  ReleaseThreadObject(m_pStream);
  if (m_hDecodeBlock) {
    LocalUnlock(m_hDecodeBlock);
    LocalFree(m_hDecodeBlock);
  }
  m_pDecodeBlock = nullptr;
  m_hDecodeBlock = nullptr;
  if (m_bLockReady) DeleteCriticalSection(&m_Lock);
}

bool COggStream::Init() {
  m_hDecodeBlock = LocalAlloc(LMEM_MOVEABLE, kDecodeBlockSize);
  if (!m_hDecodeBlock) {
    g_Log.Print("m_pOggStream->Init FAILED, LocalAlloc returned NULL\n");
    return false;
  }
  m_pDecodeBlock = static_cast<BYTE*>(LocalLock(m_hDecodeBlock));
  if (!m_pDecodeBlock) {
    g_Log.Print("m_pOggStream->Init FAILED, LocalLock returned NULL\n");
    LocalFree(m_hDecodeBlock);
    m_hDecodeBlock = nullptr;
    return false;
  }
  if (!m_bLockReady) InitializeCriticalSection(&m_Lock);
  m_bLockReady = true;
  if (!GetThreadHandle()) {
    g_Log.Print("m_pOggStream->Init FAILED, CreateThread returned NULL\n");
    return false;
  }
  m_nState = kStopped;
  return true;
}

bool COggStream::Open(WORD resourceId, const std::string& name) {
  if (!m_bLockReady) return false;
  CriticalSectionHolder hold(&m_Lock);
  delete m_pOggStream;
  m_pOggStream = new COggSoundRead();
  const HRESULT hr = m_pOggStream->Open(resourceId, name);
  if (FAILED(hr)) {
    g_Log.Print("m_pOggStream->Open %u %s FAILED: %x\n", unsigned(resourceId), name.c_str(), unsigned(hr));
    delete m_pOggStream;
    m_pOggStream = nullptr;
    return false;
  }
  const WAVEFORMATEX format = m_pOggStream->GetFormat();
  delete m_pStream;
  m_pStream = new DirectSoundStream();
  if (g_pDS && m_pStream->CreateBuffer(g_pDS, format)) {
    m_nState = kStopped;
    return true;
  }
  // Without a ring there is nothing to play: a stream that failed to open holds no source, so that a
  // later Play does nothing instead of reporting a track that never sounds.
  delete m_pOggStream;
  m_pOggStream = nullptr;
  delete m_pStream;
  m_pStream = nullptr;
  return false;
}

unsigned COggStream::GetDecodeChunkSize() const {
  if (!m_pStream) return kDecodeBlockSize;
  const unsigned align = std::max<unsigned>(m_pStream->GetFormat().nBlockAlign, 1);
  const unsigned quarter = m_pStream->GetRingSize() / 4;
  return std::max(align, std::min(kDecodeBlockSize, quarter - quarter % align));
}

void COggStream::ResetReader() {
  if (!m_pOggStream) return;
  const HRESULT hr = m_pOggStream->Reset();
  if (FAILED(hr)) g_Log.Print("m_pOggStream->Reset FAILED: %x\n", unsigned(hr));
}

bool COggStream::AddEndSilence() {
  const WAVEFORMATEX& format = m_pStream->GetFormat();
  unsigned bytes = unsigned(format.nAvgBytesPerSec * 0.1);
  bytes -= bytes % std::max<WORD>(format.nBlockAlign, 1);
  m_pStream->AddSilence(bytes);
  m_pStream->MarkEndOfData();
  m_nState = kDraining;
  return true;
}

// The decoding step: with at least one decode block of room in the ring, the next chunk of the sound
// goes in; at the end of the data a looped stream starts again from its beginning, any other gets
// 100 ms of silence and drains.
bool COggStream::Decode() {
  if (!m_bLockReady) return false;
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pOggStream || !m_pStream || !m_pDecodeBlock) return false;
  const unsigned chunk = GetDecodeChunkSize();
  if (m_pStream->GetAvailableSize() < chunk) return false;
  bool rewound = false;
  if (m_pOggStream->GetRemaining() == 0) {
    if (m_nState != kPlayingLooped) return AddEndSilence();
    ResetReader();
    rewound = true;
  }
  UINT read = 0;
  HRESULT hr = m_pOggStream->Read(chunk, m_pDecodeBlock, &read);
  if (SUCCEEDED(hr) && read == 0 && !rewound) {
    // The data ended before the length the stream announced.
    if (m_nState != kPlayingLooped) return AddEndSilence();
    ResetReader();
    hr = m_pOggStream->Read(chunk, m_pDecodeBlock, &read);
  }
  if (FAILED(hr)) {
    g_Log.Print("m_pOggStream->Read FAILED: %x\n", unsigned(hr));
    return false;
  }
  if (read == 0) return false;
  return m_pStream->AddSoundData(m_pDecodeBlock, read);
}

void COggStream::Play(bool loop) {
  if (!m_bLockReady) return;
  {
    CriticalSectionHolder hold(&m_Lock);
    if (!m_pStream || !m_pOggStream) return;
    const int state = m_nState;
    if (state == kPlayingOnce || state == kDraining || state == kPlayingLooped) {
      m_pStream->Stop();
      ResetReader();
      m_nState = kStopped;
    }
    m_pStream->Stop();
    ResetReader();
    m_bHeld = false;
    m_nState = loop ? kPlayingLooped : kPlayingOnce;
    Decode();
    Decode();
    m_pStream->Play();
  }
  WakeThread();
}

bool COggStream::Stop() {
  if (!m_bLockReady) return true;
  CriticalSectionHolder hold(&m_Lock);
  if (m_pStream) m_pStream->Stop();
  ResetReader();
  m_bHeld = false;
  if (m_nState != kNotInitialised) m_nState = kStopped;
  return true;
}

void COggStream::SetHeld(bool held) {
  if (!m_bLockReady) return;
  {
    CriticalSectionHolder hold(&m_Lock);
    if (!m_pStream || held == m_bHeld.load() || (held && !IsPlaying())) return;
    m_bHeld = held;
    m_pStream->SetHeld(held);
  }
  if (!held) WakeThread();
}

bool COggStream::HasLostItsFile() {
  // The reader finds that out on the decoding thread, under the lock.
  CriticalSectionHolder hold(&m_Lock);
  return m_pOggStream && m_pOggStream->HasLostItsData();
}

bool COggStream::IsPlaying() const {
  const int state = m_nState;
  return state == kPlayingOnce || state == kDraining || state == kPlayingLooped;
}

DWORD COggStream::Run() {
  int failures = 0;
  while (!IsEnding()) {
    const int state = m_nState;
    if (m_bHeld || (state != kPlayingOnce && state != kDraining && state != kPlayingLooped)) {
      failures = 0;
      WaitForWake(INFINITE);
      continue;
    }
    // The threshold follows the ring, which a playing stream has.
    const unsigned threshold = GetRefillThreshold();
    if (state == kDraining) {
      WaitForWake(10);
    } else if (m_pStream->GetAvailableSize() > threshold) {
      while (!IsEnding() && failures < kMaxFailures && m_pStream->GetAvailableSize() > threshold) {
        const int now = m_nState;
        if (m_bHeld || (now != kPlayingOnce && now != kPlayingLooped)) break;
        // A step that works wipes out the failures before it: only a stream that keeps failing stops.
        if (Decode())
          failures = 0;
        else
          ++failures;
        CriticalSectionHolder hold(&m_Lock);
        // After an underrun the ring is played again once it holds enough.
        if (!m_bHeld && m_nState != kStopped && m_pStream->IsEnded() && !m_pStream->IsPlaying() &&
            m_pStream->GetQueuedSize() > threshold)
          m_pStream->Play();
      }
    } else {
      WaitForWake(10);
    }
    if (failures >= kMaxFailures) {
      g_Log.Print("OggStream::Run NumFails >= 10\n");
      CriticalSectionHolder hold(&m_Lock);
      m_pStream->Stop();
      ResetReader();
      m_nState = kStopped;
      failures = 0;
      continue;
    }
    CriticalSectionHolder hold(&m_Lock);
    const int now = m_nState;
    if (!m_bHeld && (now == kPlayingOnce || now == kDraining || now == kPlayingLooped) && !m_pStream->IsPlaying()) {
      // A ring stopped by an underrun plays on once refilled; one stopped at the end of the data is done.
      const bool underrun = m_pStream->IsEnded() && now != kDraining &&
                            (now == kPlayingLooped || m_pOggStream->GetRemaining() > 0);
      if (!underrun) m_nState = kStopped;
    }
  }
  return 0;
}
