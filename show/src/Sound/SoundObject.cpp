// SoundObject: loading into a static buffer, playing, holding, volume, 3D parameters, and a lost buffer's
// refill.
#include "Sound/SoundObject.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>

#include "Engine/Log.h"
#include "Engine/Object.h"
#include "Engine/ResultCode.h"
#include "Sound/OggSoundRead.h"
#include "Sound/SoundDecodeAhead.h"
#include "Sound/SoundDevice.h"
#include "Sound/SoundVolume.h"
#include "Sound/WaveSoundRead.h"

namespace {

// Bytes asked for in one read. CountLoadingSteps, ReadWholeSound and StartDecodingAhead share it,
// so the number of steps promised to a loading bar and the number reported rest on the same chunk
// size.
const UINT kReadChunk = 100000;
// A lost buffer is restored for at most this many tries, 10 ms apart.
const int kMaxRestoreTries = 100;

}  // namespace

// The caller owns the new reader and has to delete it. An unknown kind gives null, which both
// callers here check before opening.
CSoundRead* CreateSoundReader(int readerKind) {
  switch (readerKind) {
    case 0: return new CWaveSoundRead();
    case 1: return new COggSoundRead();
    default: return nullptr;
  }
}

// The list holds plain pointers, so the object has to stay at one address from here until its
// destructor takes it out again; copying is deleted for the same reason.
SoundObject::SoundObject() { GetSoundList().push_back(this); }

int SoundObject::CountLoadingSteps(WORD resourceId, const std::string& name, int readerKind) {
  std::unique_ptr<CSoundRead> reader(CreateSoundReader(readerKind));
  if (!reader || FAILED(reader->Open(resourceId, name))) return 0;
  // Capped at the largest buffer DirectSound allows, which also keeps the rounding sum below from
  // overflowing a UINT.
  const UINT size = std::min<UINT>(reader->GetSize(), DSBSIZE_MAX);
  reader->Close();
  // Rounded up, plus one for the empty read that ends the sound: 250000 bytes give 3 chunks and so
  // 4 steps, 200000 bytes give 2 and so 3.
  return int((size + kReadChunk - 1) / kReadChunk) + 1;
}

// Taking the pointer out of the sound list matters as much as releasing the buffers: code that
// walks the list would otherwise reach a destroyed object.
SoundObject::~SoundObject() {
  delete m_pSoundRead;
  m_pSoundRead = nullptr;
  ReleaseBuffer();
  std::vector<SoundObject*>& sounds = GetSoundList();
  sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
}

// The 3D interface came from QueryInterface and holds a reference of its own, so both are
// released. Clearing the pointers makes a second call harmless, and the zero length makes
// SetTimePosition refuse every position.
void SoundObject::ReleaseBuffer() {
  if (m_pDS3DBuffer) m_pDS3DBuffer->Release();
  m_pDS3DBuffer = nullptr;
  if (m_pDSBuffer) m_pDSBuffer->Release();
  m_pDSBuffer = nullptr;
  m_dwBufferSize = 0;
  m_fLength = 0;
}

// The name is settled first because the log lines of the later steps use it. CreateStaticBuffer
// leaves the decoded bytes in m_Decoded and FillBuffer uses them up, so the two run in this order.
HRESULT SoundObject::Create(WORD resourceId, const std::string& name, int readerKind, bool is3D) {
  if (name.empty()) {
    char text[32];
    snprintf(text, sizeof text, "Sound id %u", unsigned(resourceId));
    m_strName = text;
  } else {
    m_strName = name;
  }
  if (!g_pDS) {
    g_Log.Print("  SoundObject error: No DirectSound interface\n");
    return E_FAIL;
  }
  HRESULT hr = CreateStaticBuffer(resourceId, name, readerKind, is3D);
  if (SUCCEEDED(hr)) hr = FillBuffer();
  // Closed after success and failure alike. The reader object itself stays until the next
  // OpenReader, CreateStaticBuffer or the destructor deletes it; it is null here when opening
  // failed.
  if (m_pSoundRead) m_pSoundRead->Close();
  if (FAILED(hr)) {
    // A sound whose buffer holds nothing is no sound.
    ReleaseBuffer();
    return hr;
  }
  return S_OK;
}

// Works from the stored source fields, not from arguments, so that FillBuffer can call it again
// long after loading. Those fields must be set before the call. After a failure m_pSoundRead is
// null, never a reader that did not open.
HRESULT SoundObject::OpenReader() {
  delete m_pSoundRead;
  m_pSoundRead = CreateSoundReader(m_nReaderKind);
  if (!m_pSoundRead) {
    g_Log.Print("  SoundObject::CreateStaticBuffer error: no reader of kind %i for %s\n", m_nReaderKind,
                m_strName.c_str());
    return E_FAIL;
  }
  const HRESULT hr = m_pSoundRead->Open(m_nResourceId, m_strSourceName);
  if (FAILED(hr)) {
    delete m_pSoundRead;
    m_pSoundRead = nullptr;
  }
  return hr;
}

// Puts the whole sound into m_Decoded, either taken from the decoding ahead or read now. m_Format
// must already be set, since both ways use it; a refill relies on the format kept from the first
// load.
HRESULT SoundObject::ReadWholeSound() {
  ISoundLoadingProgress* progress = GetSoundLoadingProgressHandler();
  // Decoded ahead (SoundDecodeAhead.h): the loading bar still moves once for each chunk it took.
  unsigned chunks = 0;
  if (ProgramSoundDecodeAhead().Take({m_nResourceId, m_strSourceName, m_nReaderKind}, m_Format, &m_Decoded, &chunks)) {
    for (unsigned i = 0; i < chunks && progress; ++i) progress->OnProgress(0, 0);
    return S_OK;
  }
  // The leading :: selects the free function; the plain name would find this method instead.
  return ::ReadWholeSound(m_pSoundRead, m_Format.nBlockAlign, kReadChunk, &m_Decoded, [progress] {
    if (progress) progress->OnProgress(0, 0);
  });
}

void SoundObject::StartDecodingAhead(const std::vector<CSoundDecodeAhead::Source>& sources) {
  ProgramSoundDecodeAhead().Start(sources, kReadChunk);
}

// The old reader and buffer go first, so calling it again replaces the sound. The buffer it makes
// has no sound in it yet: FillBuffer has to follow before anything is played.
HRESULT SoundObject::CreateStaticBuffer(WORD resourceId, const std::string& name, int readerKind, bool is3D) {
  if (!g_pDS || !g_pDSListener) {
    g_Log.Print("  SoundObject::CreateStaticBuffer error: No DirectSoundListener interface\n");
    return E_FAIL;
  }
  delete m_pSoundRead;
  m_pSoundRead = nullptr;
  ReleaseBuffer();
  m_nResourceId = resourceId;
  m_strSourceName = name;
  m_nReaderKind = readerKind;
  // Create has already chosen a name; this serves a direct call, so that log lines can name the
  // sound.
  if (m_strName.empty()) m_strName = name;
  HRESULT hr = OpenReader();
  if (FAILED(hr)) return hr;
  // The reader is opened even for a sound decoded ahead, because the format is taken from it, and
  // ReadWholeSound below needs that format.
  m_Format = m_pSoundRead->GetFormat();
  hr = ReadWholeSound();
  if (FAILED(hr)) return hr;
  if (m_Decoded.empty()) {
    g_Log.Print("  SoundObject::CreateStaticBuffer error: %s holds no sound data\n", m_strName.c_str());
    return E_FAIL;
  }
  // The description points into this vector, so it has to live until CreateSoundBuffer returns.
  std::vector<BYTE> format = m_pSoundRead->GetFormatRecord();
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  // Volume control is needed by ApplyVolume and 3D control by the QueryInterface below. Global
  // focus keeps the sound audible while another window is in front.
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | (is3D ? DSBCAPS_CTRL3D : 0);
  desc.dwBufferBytes = DWORD(m_Decoded.size());
  desc.lpwfxFormat = reinterpret_cast<WAVEFORMATEX*>(format.data());
  desc.guid3DAlgorithm = DS3DALG_DEFAULT;
  hr = g_pDS->CreateSoundBuffer(&desc, &m_pDSBuffer, nullptr);
  if (FAILED(hr)) {
    m_pDSBuffer = nullptr;
    m_Decoded.clear();
    g_Log.Print("  SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for %s returned %s\n",
                m_strName.c_str(), DXGetErrorStringA(hr));
    return hr;
  }
  m_dwBufferSize = desc.dwBufferBytes;
  // Seconds: 176400 bytes at 88200 bytes per second last 2.
  m_fLength = float(m_dwBufferSize) / float(m_Format.nAvgBytesPerSec);
  if (is3D) {
    // This is a success code, so it has passed the FAILED test above and the buffer is usable; it
    // is only logged.
    if (hr == DS_NO_VIRTUALIZATION)
      g_Log.Print("  SoundObject::CreateStaticBuffer warning: CreateSoundBuffer returned DS_NO_VIRTUALIZATION\n");
    hr = m_pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_pDS3DBuffer));
    if (FAILED(hr)) {
      m_pDS3DBuffer = nullptr;
      g_Log.Print("  SoundObject::CreateStaticBuffer error: QueryInterface for %s returned %s\n", m_strName.c_str(),
                  DXGetErrorStringA(hr));
      // The plain buffer still exists at this point; Create releases it when it sees the failure.
      return hr;
    }
    m_DS3DParams = {};
    m_DS3DParams.dwSize = sizeof m_DS3DParams;
    // Reads the buffer's defaults, cone settings included, so that the later SetAllParameters
    // calls, which send the whole structure, hand them back unchanged. From here on a failure is
    // logged but does not fail the sound.
    hr = m_pDS3DBuffer->GetAllParameters(&m_DS3DParams);
    if (FAILED(hr))
      g_Log.Print("  SoundObject::CreateStaticBuffer error: GetAllParameters for %s returned %s\n", m_strName.c_str(),
                  DXGetErrorStringA(hr));
    // Normal mode takes positions as places in the world, not relative to the listener.
    m_DS3DParams.dwMode = DS3DMODE_NORMAL;
    hr = m_pDS3DBuffer->SetAllParameters(&m_DS3DParams, DS3D_IMMEDIATE);
    if (FAILED(hr))
      g_Log.Print("  SoundObject::CreateStaticBuffer error: SetAllParameters for %s returned %s\n", m_strName.c_str(),
                  DXGetErrorStringA(hr));
  }
  return S_OK;
}

// Serves both the first fill and the refill after a loss; an empty m_Decoded is what tells them
// apart.
HRESULT SoundObject::FillBuffer() {
  if (!m_pDSBuffer) return E_FAIL;
  if (m_Decoded.empty()) {
    // The reader was closed once the buffer was filled: the source is read again.
    HRESULT hr = OpenReader();
    if (SUCCEEDED(hr)) hr = ReadWholeSound();
    if (m_pSoundRead) m_pSoundRead->Close();
    if (FAILED(hr)) {
      g_Log.Print("  SoundObject::FillBuffer error: %s could not be read again\n", m_strName.c_str());
      return hr;
    }
  }
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  // Locking the whole buffer from offset 0 cannot wrap round its end, so the first part covers
  // everything and the second stays unused.
  const HRESULT hr = m_pDSBuffer->Lock(0, m_dwBufferSize, &first, &firstBytes, &second, &secondBytes, 0);
  if (FAILED(hr)) {
    m_Decoded.clear();
    g_Log.Print("  SoundObject::FillBuffer error: m_pDSBuffer->Lock for %s returned %s\n", m_strName.c_str(),
                DXGetErrorStringA(hr));
    return hr;
  }
  // Whatever the sound no longer gives (a source that changed since) is silence.
  const BYTE silence = m_Format.wBitsPerSample == 8 ? 0x80 : 0;
  // With a 1000-byte buffer and 800 decoded bytes, 800 are copied and 200 become silence; bytes
  // beyond the buffer's size are dropped.
  const size_t copied = std::min<size_t>(firstBytes, m_Decoded.size());
  memcpy(first, m_Decoded.data(), copied);
  memset(static_cast<BYTE*>(first) + copied, silence, firstBytes - copied);
  m_pDSBuffer->Unlock(first, firstBytes, second, secondBytes);
  // Emptying it marks the bytes as used, so the next fill reads the source again. Clearing alone
  // would keep the memory, hence the shrink after it.
  m_Decoded.clear();
  m_Decoded.shrink_to_fit();
  return S_OK;
}

// Having no buffer, or one that is not lost, counts as success. Restoring brings back only the
// buffer's memory, not its contents, so a restored buffer is filled again.
HRESULT SoundObject::RestoreBuffers() {
  if (!m_pDSBuffer) return S_OK;
  DWORD status = 0;
  HRESULT hr = m_pDSBuffer->GetStatus(&status);
  if (FAILED(hr)) {
    g_Log.Print("  SoundObject::RestoreBuffers error: m_pDSBuffer->GetStatus for %s returned %s\n", m_strName.c_str(),
                DXGetErrorStringA(hr));
    return hr;
  }
  if (!(status & DSBSTATUS_BUFFERLOST)) return S_OK;
  for (int attempt = 0;; ++attempt) {
    hr = m_pDSBuffer->Restore();
    // Only "still lost" is worth another try; success and any other error both leave the loop and
    // are told apart below it.
    if (hr != DSERR_BUFFERLOST) break;
    if (attempt + 1 >= kMaxRestoreTries) {
      // The program may stay without the device for long (another program has it): it tries again at
      // the next play.
      g_Log.Print("  SoundObject::RestoreBuffers error: %s is still lost after %i tries\n", m_strName.c_str(),
                  kMaxRestoreTries);
      return hr;
    }
    // Blocks the calling thread: 100 tries have 99 waits between them, about a second in all.
    Sleep(10);
  }
  if (FAILED(hr)) return hr;
  return FillBuffer();
}

HRESULT SoundObject::PlayBuffer(bool loop) {
  if (!m_pDSBuffer) return E_FAIL;
  // Playing ends a hold, so a later SetHeld(false) finds nothing to release.
  m_bHeld = false;
  HRESULT hr = RestoreBuffers();
  if (FAILED(hr)) return hr;
  DWORD status = 0;
  hr = m_pDSBuffer->GetStatus(&status);
  if (FAILED(hr)) {
    g_Log.Print("  SoundObject::PlayBuffer error: m_pDSBuffer->GetStatus for %s returned %s\n", m_strName.c_str(),
                DXGetErrorStringA(hr));
    return hr;
  }
  // A sound already playing is only rewound and keeps the looping it was started with; `loop`
  // counts only when a stopped buffer is started.
  if (status & DSBSTATUS_PLAYING) return m_pDSBuffer->SetCurrentPosition(0);
  return m_pDSBuffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

HRESULT SoundObject::Stop() {
  if (!m_pDSBuffer) return E_FAIL;
  m_bHeld = false;
  const HRESULT hr = m_pDSBuffer->Stop();
  if (FAILED(hr)) return hr;
  // DirectSound leaves the play position where it stopped, so without the rewind the next play
  // would go on from the middle.
  return m_pDSBuffer->SetCurrentPosition(0);
}

// Asking for the state the sound is already in does nothing, so repeated holds cannot overwrite
// the remembered looping.
HRESULT SoundObject::SetHeld(bool held) {
  if (!m_pDSBuffer || held == m_bHeld) return S_OK;
  if (!held) {
    m_bHeld = false;
    return m_pDSBuffer->Play(0, 0, m_bHeldLooping ? DSBPLAY_LOOPING : 0);
  }
  DWORD status = 0;
  // A sound that is not playing is not marked as held, so releasing the hold later will not start
  // it.
  if (FAILED(m_pDSBuffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return S_OK;
  m_bHeld = true;
  // Read before the buffer is stopped, while the status still tells whether it loops.
  m_bHeldLooping = (status & DSBSTATUS_LOOPING) != 0;
  // A stopped buffer keeps its play position.
  return m_pDSBuffer->Stop();
}

// A held sound counts as not playing, because its buffer is stopped; IsHeld tells the two apart.
bool SoundObject::IsPlaying() {
  DWORD status = 0;
  if (!m_pDSBuffer || FAILED(m_pDSBuffer->GetStatus(&status))) return false;
  return (status & DSBSTATUS_PLAYING) != 0;
}

// The percentage is stored before the checks, so it survives an E_FAIL. For a muted sound that
// result only means that nothing was applied yet; ApplyVolume uses the stored value later.
HRESULT SoundObject::SetVolume(unsigned percent) {
  m_nVolume = percent;
  if (!m_pDSBuffer) return E_FAIL;
  if (m_bMuted) return E_FAIL;
  return ApplyVolume();
}

HRESULT SoundObject::ApplyVolume() {
  if (!m_pDSBuffer) return E_FAIL;
  // The range is applied before the decibel scale: 25 percent in a range of 10 to 60 gives 22.5,
  // cut to 22, which plays at -3288.
  const unsigned mapped = MapVolumeIntoRange(m_nVolume, m_nMinVolume, m_nMaxVolume);
  return m_pDSBuffer->SetVolume(EffectiveHundredthsDb(mapped, m_bMuted));
}

HRESULT SoundObject::SetTimePosition(float seconds) {
  // Written as a negated range so that a NaN is refused too. A length of 0 lets nothing through,
  // which keeps the division below from dividing by zero.
  if (!m_pDSBuffer || !(seconds >= 0 && seconds < m_fLength)) return E_FAIL;
  DWORD offset = DWORD(seconds / m_fLength * float(m_dwBufferSize));
  // Moved back to the start of a sample frame, since a position inside one would mix up bytes or
  // channels. At 88200 bytes per second with 4-byte frames, 0.3333 s gives 29397 and then 29396.
  // The lower bound of 1 avoids a remainder by zero.
  offset -= offset % std::max<WORD>(m_Format.nBlockAlign, 1);
  return m_pDSBuffer->SetCurrentPosition(std::min(offset, m_dwBufferSize - 1));
}

HRESULT SoundObject::SetObjectProperties(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, float maxDistance,
                                         float minDistance) {
  m_DS3DParams.dwSize = sizeof m_DS3DParams;
  m_DS3DParams.vPosition = ToDirectSoundVector(position);
  m_DS3DParams.vVelocity = ToDirectSoundVector(velocity);
  // Keeps the minimum distance above zero: 0 or a negative value becomes FLT_EPSILON.
  m_DS3DParams.flMinDistance = std::max(minDistance, FLT_EPSILON);
  m_DS3DParams.flMaxDistance = maxDistance;
  if (!m_pDS3DBuffer) return E_FAIL;
  const HRESULT hr = m_pDS3DBuffer->SetAllParameters(&m_DS3DParams, DS3D_IMMEDIATE);
  if (FAILED(hr))
    g_Log.Print("  SoundObject::SetObjectProperties error: SetAllParameters for %s returned %s\n", m_strName.c_str(),
                DXGetErrorStringA(hr));
  return hr;
}

// Sends only the position; velocity and distances stay as SetObjectProperties last set them. The
// source object is not owned, so it must outlive this use or be unset first.
void SoundObject::Update3D() {
  if (!m_pSourceObject || !m_pDS3DBuffer) return;
  const D3DVECTOR position = ToDirectSoundVector(*m_pSourceObject->GetPosition());
  m_DS3DParams.vPosition = position;
  m_pDS3DBuffer->SetPosition(position.x, position.y, position.z, DS3D_IMMEDIATE);
}
