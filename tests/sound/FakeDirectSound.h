// A scripted stand-in for a DirectSound device and its buffers, for the cases the real device cannot
// show: buffers that are lost and will not come back, locks that fail, a play cursor that the test moves
// by hand or that runs with the clock.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Sound/SoundDevice.h"

class FakeSoundBuffer : public IDirectSoundBuffer {
 public:
  explicit FakeSoundBuffer(const DSBUFFERDESC& desc);
  virtual ~FakeSoundBuffer() = default;

  // --- the script ---
  std::mutex lock;
  std::vector<BYTE> memory;
  WAVEFORMATEX format = {};
  DWORD flags = 0;
  bool playing = false;
  bool looping = false;
  bool lost = false;                // GetStatus reports the loss, Lock fails with DSERR_BUFFERLOST
  int restoreFailures = 0;          // Restore answers DSERR_BUFFERLOST this many times first
  int lockFailures = 0;             // the next Locks fail with lockFailure
  HRESULT lockFailure = E_FAIL;
  int failEveryOtherLock = 0;       // 1: every second Lock fails
  HRESULT positionFailure = S_OK;   // what GetCurrentPosition answers (it fails unless S_OK)
  bool clocked = false;             // the play cursor runs with the time since Play
  DWORD manualCursor = 0;           // otherwise the test sets it
  LONG volume = 0;
  int locks = 0, restores = 0, plays = 0, stops = 0;

  // --- IUnknown ---
  STDMETHOD(QueryInterface)(REFIID, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override { return ++m_nRefs; }
  STDMETHOD_(ULONG, Release)() override;
  // --- IDirectSoundBuffer ---
  STDMETHOD(GetCaps)(LPDSBCAPS caps) override;
  STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override;
  STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetVolume)(LPLONG out) override {
    *out = volume;
    return S_OK;
  }
  STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
  STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetStatus)(LPDWORD status) override;
  STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
  STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD n1, LPVOID* p2, LPDWORD n2, DWORD flags) override;
  STDMETHOD(Play)(DWORD, DWORD, DWORD flags) override;
  STDMETHOD(SetCurrentPosition)(DWORD position) override;
  STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override { return E_NOTIMPL; }
  STDMETHOD(SetVolume)(LONG value) override {
    volume = value;
    return S_OK;
  }
  STDMETHOD(SetPan)(LONG) override { return E_NOTIMPL; }
  STDMETHOD(SetFrequency)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(Stop)() override;
  STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override { return S_OK; }
  STDMETHOD(Restore)() override;

  DWORD Cursor();

 private:
  std::atomic<ULONG> m_nRefs{1};
  DWORD m_dwPlayStart = 0;
  DWORD m_dwStartCursor = 0;
};

class FakeDirectSound : public IDirectSound8 {
 public:
  ~FakeDirectSound();
  // Buffers made so far (owned by their users; the device keeps a reference).
  std::vector<FakeSoundBuffer*> buffers;
  // Set up every new buffer before it is handed out.
  void (*prepare)(FakeSoundBuffer&) = nullptr;

  STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN) override;
  STDMETHOD(GetCaps)(LPDSCAPS) override { return E_NOTIMPL; }
  STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER*) override { return E_NOTIMPL; }
  STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return S_OK; }
  STDMETHOD(Compact)() override { return S_OK; }
  STDMETHOD(GetSpeakerConfig)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetSpeakerConfig)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }
  STDMETHOD(VerifyCertification)(LPDWORD) override { return E_NOTIMPL; }
};

// Stands the fake device in for the program's DirectSound device for as long as it lives.
class FakeDeviceInstalled {
 public:
  explicit FakeDeviceInstalled(FakeDirectSound& fake) : m_pRealDevice(g_pDS) { g_pDS = &fake; }
  ~FakeDeviceInstalled() { g_pDS = m_pRealDevice; }
  FakeDeviceInstalled(const FakeDeviceInstalled&) = delete;
  FakeDeviceInstalled& operator=(const FakeDeviceInstalled&) = delete;

 private:
  IDirectSound8* m_pRealDevice;
};
