// The streaming ring buffer: its creation, the free-space arithmetic, writes, play, hold and stop, volume,
// and the end-detection thread.
#include "Sound/DirectSoundStream.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/Log.h"
#include "Sound/SoundVolume.h"

namespace {

// A lost ring is restored for at most this many tries, 10 ms apart.
const int kMaxRestoreTries = 100;

}  // namespace

DirectSoundStream::DirectSoundStream() : m_bEnded(false), m_nState(0) { InitializeCriticalSection(&m_Lock); }

DirectSoundStream::~DirectSoundStream() {
  EndThreadBeforeRelease();
  {
    CriticalSectionHolder hold(&m_Lock);
    if (m_pSoundBuffer) {
      m_pSoundBuffer->Stop();
      m_pSoundBuffer->Release();
    }
    m_pSoundBuffer = nullptr;
    m_nState = 0;
  }
  DeleteCriticalSection(&m_Lock);
}

bool DirectSoundStream::CreateBuffer(IDirectSound8* device, const WAVEFORMATEX& format) {
  CriticalSectionHolder hold(&m_Lock);
  m_Format = format;
  m_BufferDesc = {};
  m_BufferDesc.dwSize = sizeof m_BufferDesc;
  // The Part's flags, and global focus: a stream must go on playing when the window is not in front (the
  // wallpaper never is).
  m_BufferDesc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME |
                         DSBCAPS_STATIC | DSBCAPS_GLOBALFOCUS;
  m_BufferDesc.dwBufferBytes = 3 * format.nAvgBytesPerSec;
  m_BufferDesc.lpwfxFormat = &m_Format;
  HRESULT hr = device->CreateSoundBuffer(&m_BufferDesc, &m_pSoundBuffer, nullptr);
  if (FAILED(hr)) {
    m_pSoundBuffer = nullptr;
    g_Log.Print("pDirectSound->CreateSoundBuffer FAILED: %x\n", unsigned(hr));
    return false;
  }
  m_BufferCaps = {};
  m_BufferCaps.dwSize = sizeof m_BufferCaps;
  hr = m_pSoundBuffer->GetCaps(&m_BufferCaps);
  if (FAILED(hr) || m_BufferCaps.dwBufferBytes == 0) {
    g_Log.Print("m_pSoundBuffer->GetCaps FAILED: %x\n", unsigned(hr));
    m_pSoundBuffer->Release();
    m_pSoundBuffer = nullptr;
    return false;
  }
  m_nState = 1;
  return true;
}

bool DirectSoundStream::TakePlayCursor(Cursors& cursors, DWORD playCursor, DWORD now, unsigned ringSize,
                                       unsigned bytesPerSecond) {
  const uint64_t elapsedBytes = uint64_t(bytesPerSecond) * DWORD(now - cursors.lastReadTime) / 1000;
  const DWORD advance = (playCursor + ringSize - cursors.lastPlayCursor % ringSize) % ringSize;
  cursors.lastPlayCursor = playCursor;
  cursors.lastReadTime = now;
  // After more time than the whole ring lasts, the cursor cannot tell how many laps went by: everything
  // written has been played.
  if (elapsedBytes >= ringSize || cursors.played + advance >= cursors.written) {
    cursors.played = cursors.written;
    return true;
  }
  cursors.played += advance;
  return false;
}

bool DirectSoundStream::UpdatePlayed(bool* readFailed) {
  if (!m_pSoundBuffer || m_nState != 2) return false;
  DWORD play = 0;
  const HRESULT hr = m_pSoundBuffer->GetCurrentPosition(&play, nullptr);
  if (FAILED(hr)) {
    g_Log.Print("m_pSoundBuffer->GetCurrentPosition FAILED: %x\n", unsigned(hr));
    if (readFailed) *readFailed = true;
    return false;
  }
  const bool ranPast = TakePlayCursor(m_Cursors, play, timeGetTime(), GetRingSize(), m_Format.nAvgBytesPerSec);
  if (!m_bEnded && (ranPast || (m_nEndOfData && m_Cursors.played >= m_nEndOfData))) {
    m_bEnded = true;
    StopLocked();
    return true;
  }
  return false;
}

unsigned DirectSoundStream::GetAvailableSize() {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer) return 0;
  // Without a play-cursor reading nothing is known to be free: no room rather than the last count, which
  // would let a write overrun what is still to be played.
  bool readFailed = false;
  UpdatePlayed(&readFailed);
  if (readFailed) return 0;
  return GetRingSize() - unsigned(m_Cursors.written - m_Cursors.played);
}

unsigned DirectSoundStream::GetQueuedSize() {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer) return 0;
  UpdatePlayed();
  return unsigned(m_Cursors.written - m_Cursors.played);
}

uint64_t DirectSoundStream::GetBytesWritten() {
  CriticalSectionHolder hold(&m_Lock);
  return m_Cursors.written;
}

bool DirectSoundStream::AddSoundData(const void* data, unsigned size) {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer || !data || size == 0) return false;
  return WriteLocked(data, size);
}

bool DirectSoundStream::AddSilence(unsigned size) {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer || size == 0) return false;
  std::vector<BYTE> zeros;
  try {
    zeros.assign(size, m_Format.wBitsPerSample == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    g_Log.Print("AddSilence::malloc FAILED\n");
    return false;
  }
  return WriteLocked(zeros.data(), size);
}

void DirectSoundStream::MarkEndOfData() {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer) return;
  m_nEndOfData = m_Cursors.written;
  UpdatePlayed();
  const unsigned free = GetRingSize() - unsigned(m_Cursors.written - m_Cursors.played);
  const unsigned padding = free - free % std::max<WORD>(m_Format.nBlockAlign, 1);
  if (padding) {
    std::vector<BYTE> zeros(padding, m_Format.wBitsPerSample == 8 ? 0x80 : 0);
    WriteLocked(zeros.data(), padding);
  }
}

bool DirectSoundStream::WriteLocked(const void* data, unsigned size) {
  bool readFailed = false;
  UpdatePlayed(&readFailed);
  const unsigned available = readFailed ? 0 : GetRingSize() - unsigned(m_Cursors.written - m_Cursors.played);
  if (available < size) {
    g_Log.Print("DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n");
    return false;
  }
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  HRESULT hr = m_pSoundBuffer->Lock(m_dwWriteCursor, size, &first, &firstBytes, &second, &secondBytes, 0);
  if (hr == DSERR_BUFFERLOST) {
    // The ring's contents are gone with the loss: it starts again empty, stopped, from its start, and
    // the decoder plays it again once it holds enough.
    for (int attempt = 0; attempt < kMaxRestoreTries && (hr = m_pSoundBuffer->Restore()) == DSERR_BUFFERLOST;
         ++attempt)
      Sleep(10);
    const bool wasPlaying = m_nState == 2;
    StopLocked();
    if (wasPlaying) m_bEnded = true;
    if (SUCCEEDED(hr))
      hr = m_pSoundBuffer->Lock(m_dwWriteCursor, size, &first, &firstBytes, &second, &secondBytes, 0);
  }
  if (FAILED(hr)) {
    // A device that went fails every write from now on: that is told once, until a write works again.
    if (!m_bToldLockFailure) g_Log.Print("m_pSoundBuffer->Lock FAILED: %x\n", unsigned(hr));
    m_bToldLockFailure = true;
    return false;
  }
  m_bToldLockFailure = false;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  const DWORD head = std::min<DWORD>(firstBytes, size);
  memcpy(first, bytes, head);
  if (second && size > head) memcpy(second, bytes + head, std::min<DWORD>(secondBytes, size - head));
  hr = m_pSoundBuffer->Unlock(first, firstBytes, second, secondBytes);
  if (FAILED(hr)) {
    g_Log.Print("m_pSoundBuffer->Unlock FAILED: %x\n", unsigned(hr));
    return false;
  }
  m_Cursors.written += size;
  m_dwWriteCursor = (m_dwWriteCursor + size) % GetRingSize();
  return true;
}

bool DirectSoundStream::Play() {
  {
    CriticalSectionHolder hold(&m_Lock);
    if (!m_pSoundBuffer) {
      g_Log.Print("DirectSoundStream == Can't play!\n");
      return false;
    }
    const HRESULT hr = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    if (FAILED(hr)) {
      g_Log.Print("m_pSoundBuffer->Play FAILED: %x\n", unsigned(hr));
      return false;
    }
    DWORD play = 0;
    m_pSoundBuffer->GetCurrentPosition(&play, nullptr);
    m_Cursors.lastPlayCursor = play;
    m_dwStartTime = m_Cursors.lastReadTime = timeGetTime();
    m_bEnded = false;
    m_nState = 2;
  }
  WakeThread();
  return true;
}

void DirectSoundStream::SetHeld(bool held) {
  {
    CriticalSectionHolder hold(&m_Lock);
    if (!m_pSoundBuffer) return;
    if (held) {
      // What was played up to now is counted before the ring stops.
      if (m_nState != 2 || UpdatePlayed() || m_nState != 2) return;
      const HRESULT hr = m_pSoundBuffer->Stop();
      if (FAILED(hr)) {
        g_Log.Print("m_pSoundBuffer->Stop FAILED: %x\n", unsigned(hr));
        return;
      }
      m_nState = 3;
      return;
    }
    if (m_nState != 3) return;
    const HRESULT hr = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    if (FAILED(hr)) {
      g_Log.Print("m_pSoundBuffer->Play FAILED: %x\n", unsigned(hr));
      StopLocked();
      return;
    }
    // The held time is no playing time: the cursor goes on from where it stopped.
    m_Cursors.lastReadTime = timeGetTime();
    m_nState = 2;
  }
  WakeThread();
}

bool DirectSoundStream::Stop() {
  CriticalSectionHolder hold(&m_Lock);
  return StopLocked();
}

bool DirectSoundStream::StopLocked() {
  if (!m_pSoundBuffer) return false;
  const bool wasPlaying = m_nState == 2;
  if (wasPlaying) {
    const HRESULT hr = m_pSoundBuffer->Stop();
    if (FAILED(hr)) {
      g_Log.Print("m_pSoundBuffer->Stop FAILED: %x\n", unsigned(hr));
      return false;
    }
  }
  // Also a stopped ring forgets what it held, so that the next play starts with fresh data.
  const HRESULT hr = m_pSoundBuffer->SetCurrentPosition(0);
  if (FAILED(hr)) g_Log.Print("m_pSoundBuffer->SetCurrentPosition FAILED: %x\n", unsigned(hr));
  m_dwWriteCursor = 0;
  m_Cursors = Cursors();
  m_nEndOfData = 0;
  m_nState = 1;
  return wasPlaying && SUCCEEDED(hr);
}

bool DirectSoundStream::SetVolume(unsigned percent) {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer) return false;
  m_nVolume = percent;
  if (m_bMuted) {
    m_nSavedVolume = percent;
    return true;
  }
  const HRESULT hr = m_pSoundBuffer->SetVolume(EffectiveHundredthsDb(percent, false));
  if (FAILED(hr)) {
    g_Log.Print("m_pSoundBuffer->SetVolume FAILED: %x\n", unsigned(hr));
    return false;
  }
  return true;
}

unsigned DirectSoundStream::GetVolume() {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer) return 0;
  LONG volume = 0;
  const HRESULT hr = m_pSoundBuffer->GetVolume(&volume);
  if (FAILED(hr)) {
    g_Log.Print("m_pSoundBuffer->GetVolume FAILED: %x\n", unsigned(hr));
    return 0;
  }
  return VolumeFromHundredthsDb(volume);
}

void DirectSoundStream::ToggleMute() {
  CriticalSectionHolder hold(&m_Lock);
  if (!m_pSoundBuffer) return;
  HRESULT hr;
  if (!m_bMuted) {
    // The volume asked for, not the buffer's: a silenced ring reads back silent.
    m_nSavedVolume = m_nVolume;
    m_bMuted = true;
    hr = m_pSoundBuffer->SetVolume(DSBVOLUME_MIN);
  } else {
    m_bMuted = false;
    m_nVolume = m_nSavedVolume;
    hr = m_pSoundBuffer->SetVolume(EffectiveHundredthsDb(m_nSavedVolume, false));
  }
  if (FAILED(hr)) g_Log.Print("m_pSoundBuffer->SetVolume FAILED: %x\n", unsigned(hr));
}

void DirectSoundStream::ApplyVolume() {
  CriticalSectionHolder hold(&m_Lock);
  if (m_pSoundBuffer) m_pSoundBuffer->SetVolume(EffectiveHundredthsDb(m_nVolume, m_bMuted));
}

DWORD DirectSoundStream::Run() {
  if (IsEnding()) return 0;
  if (!HasBuffer()) return 1;
  while (!IsEnding()) {
    bool playing;
    {
      CriticalSectionHolder hold(&m_Lock);
      playing = m_nState == 2;
      if (playing) UpdatePlayed();
    }
    if (!playing) {
      WaitForWake(INFINITE);
      continue;
    }
    WaitForWake(50);
  }
  return 0;
}
