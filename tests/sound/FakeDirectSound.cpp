// The scripted DirectSound device and buffers of the sound tests.
#include "FakeDirectSound.h"

#include <cstring>

// Keeps a buffer's sound in plain memory and answers each call from fields that a test sets,
// counting the calls as it goes. The play cursor is either the test's own value or computed from
// the time since Play. Most state is read and changed under the buffer's mutex, so a test and a
// playing thread can use it together. The 0xEE fill makes bytes that were not written stand out
// from silence.
FakeSoundBuffer::FakeSoundBuffer(const DSBUFFERDESC& desc) : memory(desc.dwBufferBytes, 0xEE), flags(desc.dwFlags) {
  if (desc.lpwfxFormat) format = *desc.lpwfxFormat;
}

HRESULT FakeSoundBuffer::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDirectSoundBuffer)) {
    *out = this;
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG FakeSoundBuffer::Release() {
  // The count is kept in a local because the object may be gone by the return.
  const ULONG left = --m_nRefs;
  if (left == 0) delete this;
  return left;
}

HRESULT FakeSoundBuffer::GetCaps(LPDSBCAPS caps) {
  caps->dwFlags = flags;
  caps->dwBufferBytes = DWORD(memory.size());
  return S_OK;
}

// Takes no lock itself: its callers hold the mutex, which is not recursive. With 88200 bytes at
// 88200 bytes a second, a start at 80000 and 500 ms elapsed give 124100, which wraps to 35900. The
// 64-bit product matters, since at that rate 32 bits would overflow after about 48 seconds.
DWORD FakeSoundBuffer::Cursor() {
  if (!clocked) return manualCursor % memory.size();
  if (!playing) return m_dwStartCursor;
  const DWORD elapsed = GetTickCount() - m_dwPlayStart;
  return DWORD((m_dwStartCursor + uint64_t(elapsed) * format.nAvgBytesPerSec / 1000) % memory.size());
}

HRESULT FakeSoundBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
  std::lock_guard<std::mutex> hold(lock);
  if (FAILED(positionFailure)) return positionFailure;
  const DWORD cursor = Cursor();
  if (play) *play = cursor;
  if (write) *write = cursor;
  return S_OK;
}

HRESULT FakeSoundBuffer::GetStatus(LPDWORD status) {
  std::lock_guard<std::mutex> hold(lock);
  *status = (playing ? DSBSTATUS_PLAYING : 0) | (looping ? DSBSTATUS_LOOPING : 0) | (lost ? DSBSTATUS_BUFFERLOST : 0);
  return S_OK;
}

HRESULT FakeSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD n1, LPVOID* p2, LPDWORD n2, DWORD) {
  std::lock_guard<std::mutex> hold(lock);
  // Counted before any refusal, so failed calls also shift which Lock is the every-other one.
  ++locks;
  if (lost) return DSERR_BUFFERLOST;
  if (lockFailures > 0) {
    --lockFailures;
    return lockFailure;
  }
  if (failEveryOtherLock && locks % 2 == 0) return lockFailure;
  if (bytes > memory.size() || offset >= memory.size()) return DSERR_INVALIDPARAM;
  // In 100 bytes of memory, a lock of 50 at offset 80 gives 20 bytes there and 30 from the start.
  const DWORD first = std::min<DWORD>(bytes, DWORD(memory.size()) - offset);
  *p1 = memory.data() + offset;
  *n1 = first;
  if (p2) *p2 = bytes > first ? memory.data() : nullptr;
  if (n2) *n2 = bytes - first;
  return S_OK;
}

HRESULT FakeSoundBuffer::Play(DWORD, DWORD, DWORD playFlags) {
  std::lock_guard<std::mutex> hold(lock);
  if (lost) return DSERR_BUFFERLOST;
  ++plays;
  // Read before the start time changes, so a Play on a running buffer carries on from where it is.
  m_dwStartCursor = Cursor();
  m_dwPlayStart = GetTickCount();
  playing = true;
  looping = (playFlags & DSBPLAY_LOOPING) != 0;
  return S_OK;
}

HRESULT FakeSoundBuffer::SetCurrentPosition(DWORD position) {
  std::lock_guard<std::mutex> hold(lock);
  manualCursor = position;
  m_dwStartCursor = position;
  m_dwPlayStart = GetTickCount();
  return S_OK;
}

HRESULT FakeSoundBuffer::Stop() {
  std::lock_guard<std::mutex> hold(lock);
  ++stops;
  // Must come before playing is cleared, or Cursor would return the old start.
  m_dwStartCursor = Cursor();
  playing = false;
  return S_OK;
}

HRESULT FakeSoundBuffer::Restore() {
  std::lock_guard<std::mutex> hold(lock);
  ++restores;
  if (restoreFailures > 0) {
    --restoreFailures;
    return DSERR_BUFFERLOST;
  }
  lost = false;
  playing = false;
  return S_OK;
}

FakeDirectSound::~FakeDirectSound() {
  for (FakeSoundBuffer* buffer : buffers) buffer->Release();
}

HRESULT FakeDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN) {
  FakeSoundBuffer* buffer = new FakeSoundBuffer(*desc);
  if (prepare) prepare(*buffer);
  // The buffer is born with one reference, which goes to the caller. This second one is the
  // device's, so a test can still inspect a buffer its user has released.
  buffer->AddRef();
  buffers.push_back(buffer);
  *out = buffer;
  return S_OK;
}
