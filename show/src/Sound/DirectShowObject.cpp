// The DirectShow music track: building the graph, play and stop, volume, and the completion thread.
#include "Sound/DirectShowObject.h"

#include "Engine/Log.h"
#include "Sound/SoundVolume.h"

namespace {

// The completion thread's wait, short so that stopping and ending never wait long for it.
const long kCompletionWaitMs = 100;

template <class T>
void ReleaseInterface(T*& pointer) {
  if (pointer) pointer->Release();
  pointer = nullptr;
}

}  // namespace

DirectShowObject::DirectShowObject() : m_bLooping(false), m_nState(kNotOpened) {}

DirectShowObject::~DirectShowObject() {
  if (m_nState == kRunning) Stop();
  EndThreadBeforeRelease();
  ReleaseInterface(m_pBasicAudio);
  ReleaseInterface(m_pMediaPosition);
  ReleaseInterface(m_pMediaEvent);
  ReleaseInterface(m_pMediaControl);
  ReleaseInterface(m_pGraphBuilder);
  m_nState = kNotOpened;
}

bool DirectShowObject::Open(const std::string& path) {
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_pGraphBuilder));
  if (FAILED(hr)) {
    m_pGraphBuilder = nullptr;
    g_Log.Print("CoCreateInstance(CLSID_FilterGraph) FAILED: %x\n", unsigned(hr));
    return false;
  }
  hr = m_pGraphBuilder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pMediaControl));
  if (FAILED(hr)) {
    m_pMediaControl = nullptr;
    g_Log.Print("m_pGraphBuilder->QueryInterface(IID_IMediaControl) FAILED: %x\n", unsigned(hr));
  }
  hr = m_pGraphBuilder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_pMediaEvent));
  if (FAILED(hr)) {
    m_pMediaEvent = nullptr;
    g_Log.Print("m_pGraphBuilder->QueryInterface(IID_IMediaEvent) FAILED: %x\n", unsigned(hr));
  }
  hr = m_pGraphBuilder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_pMediaPosition));
  if (FAILED(hr)) {
    m_pMediaPosition = nullptr;
    g_Log.Print("m_pGraphBuilder->QueryInterface(IID_IMediaPosition) FAILED: %x\n", unsigned(hr));
  }
  hr = m_pGraphBuilder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pBasicAudio));
  if (FAILED(hr)) {
    m_pBasicAudio = nullptr;
    g_Log.Print("m_pGraphBuilder->QueryInterface(IID_IBasicAudio) FAILED: %x\n", unsigned(hr));
  }
  m_nState = kReady;
  wchar_t widePath[261];
  if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, 261)) {
    g_Log.Print("m_pGraphBuilder->RenderFile FAILED: %x (the path is too long)\n", unsigned(E_INVALIDARG));
    return false;
  }
  hr = m_pGraphBuilder->RenderFile(widePath, nullptr);
  if (FAILED(hr)) {
    g_Log.Print("m_pGraphBuilder->RenderFile FAILED: %x\n", unsigned(hr));
    return false;
  }
  // A file with video plays its sound only.
  IVideoWindow* video = nullptr;
  if (SUCCEEDED(m_pGraphBuilder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video))) && video) {
    video->put_AutoShow(OAFALSE);
    video->Release();
  }
  return true;
}

void DirectShowObject::Rewind() {
  if (!m_pMediaPosition) return;
  const HRESULT hr = m_pMediaPosition->put_CurrentPosition(0);
  if (FAILED(hr)) g_Log.Print("m_pMediaPosition->put_CurrentPosition FAILED: %x\n", unsigned(hr));
}

void DirectShowObject::Play(bool loop) {
  if (!m_pMediaControl) return;
  if (m_nState == kRunning) Stop();
  m_bHeld = false;
  const HRESULT hr = m_pMediaControl->Run();
  if (FAILED(hr)) {
    g_Log.Print("m_pMediaControl->Run FAILED: %x\n", unsigned(hr));
    return;
  }
  m_bLooping = loop;
  m_nState = kRunning;
  WakeThread();
}

bool DirectShowObject::Stop() {
  if (!m_pMediaControl) return false;
  m_bHeld = false;
  if (m_nState == kReady) return true;
  // The state goes first, so that the completion thread takes what the stop makes its wait return for
  // the stop it is.
  m_nState = kReady;
  const HRESULT hr = m_pMediaControl->Stop();
  if (FAILED(hr)) {
    g_Log.Print("m_pMediaControl->Stop FAILED: %x\n", unsigned(hr));
    return false;
  }
  Rewind();
  return true;
}

void DirectShowObject::SetHeld(bool held) {
  if (!m_pMediaControl || held == m_bHeld.load() || (held && m_nState != kRunning)) return;
  // The flag goes first, so that the completion thread sleeps instead of waiting on a paused graph.
  m_bHeld = held;
  const HRESULT hr = held ? m_pMediaControl->Pause() : m_pMediaControl->Run();
  if (FAILED(hr))
    g_Log.Print(held ? "m_pMediaControl->Pause FAILED: %x\n" : "m_pMediaControl->Run FAILED: %x\n", unsigned(hr));
  if (!held) WakeThread();
}

bool DirectShowObject::SetVolume(unsigned percent) {
  if (!m_pBasicAudio) return false;
  m_nVolume = percent;
  if (m_bMuted) {
    m_nSavedVolume = percent;
    return true;
  }
  const HRESULT hr = m_pBasicAudio->put_Volume(EffectiveHundredthsDb(percent, false));
  if (FAILED(hr)) {
    g_Log.Print("m_pBasicAudio->put_Volume FAILED: %x\n", unsigned(hr));
    return false;
  }
  return true;
}

void DirectShowObject::ToggleMute() {
  if (!m_pBasicAudio) return;
  HRESULT hr;
  if (!m_bMuted) {
    long volume = 0;
    hr = m_pBasicAudio->get_Volume(&volume);
    if (FAILED(hr)) g_Log.Print("m_pBasicAudio->get_Volume FAILED: %x\n", unsigned(hr));
    // The volume asked for, not the graph's: a silenced graph reads back silent.
    m_nSavedVolume = m_nVolume;
    m_bMuted = true;
    hr = m_pBasicAudio->put_Volume(-10000);
  } else {
    m_bMuted = false;
    m_nVolume = m_nSavedVolume;
    hr = m_pBasicAudio->put_Volume(EffectiveHundredthsDb(m_nSavedVolume, false));
  }
  if (FAILED(hr)) g_Log.Print("m_pBasicAudio->put_Volume FAILED: %x\n", unsigned(hr));
}

void DirectShowObject::ApplyVolume() {
  if (m_pBasicAudio) m_pBasicAudio->put_Volume(EffectiveHundredthsDb(m_nVolume, m_bMuted));
}

DWORD DirectShowObject::Run() {
  if (IsEnding()) return 0;
  if (!m_pMediaEvent) return 1;
  while (!IsEnding()) {
    if (m_nState != kRunning || m_bHeld) {
      WaitForWake(INFINITE);
      continue;
    }
    long code = 0;
    const HRESULT hr = m_pMediaEvent->WaitForCompletion(kCompletionWaitMs, &code);
    if (hr == E_ABORT || m_nState != kRunning) continue;  // no event yet, or stopped meanwhile
    if (FAILED(hr)) {
      g_Log.Print("m_pMediaEvent->WaitForCompletion FAILED: %x\n", unsigned(hr));
      // The graph cannot tell its end any more: the track is over, so a playlist moves on.
      Stop();
      continue;
    }
    if (code == EC_COMPLETE) {
      Rewind();
      if (!m_bLooping && m_pMediaControl && m_nState != kReady) {
        const HRESULT stopped = m_pMediaControl->Stop();
        if (FAILED(stopped)) {
          g_Log.Print("m_pMediaControl->Stop FAILED: %x\n", unsigned(stopped));
        } else {
          Rewind();
          m_nState = kReady;
        }
      }
      continue;
    }
    // The graph ended by an error or an abort: it plays no more.
    g_Log.Print("DirectShowObject: the graph ended with event %li\n", code);
    Stop();
  }
  return 0;
}
