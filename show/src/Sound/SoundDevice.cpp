// The DirectSound device: start-up with its log of the hardware, the listener, muting and release.
#include "Sound/SoundDevice.h"

#include "Engine/Log.h"
#include "Engine/ResultCode.h"
#include "Engine/SoundSystem.h"
#include "Sound/MusicPlayer.h"
#include "Sound/SoundObject.h"
#include "Sound/SoundVolume.h"

// These three are filled by InitDirectSound and cleared by ReleaseDeviceObjects. A start that
// fails part way can leave g_pDS set with no listener, so a non-null g_pDS alone does not mean
// that start-up finished; IsDirectSoundRunning tells that.
IDirectSound8* g_pDS = nullptr;
IDirectSoundBuffer* g_pDSBPrimary = nullptr;
IDirectSound3DListener8* g_pDSListener = nullptr;
// Position and velocity are kept in the program's own axis order. Writing them changes nothing
// audible until the next SetListenerPosition, which converts both and hands them to the listener.
D3DXVECTOR3 g_ListenerPosition(0, 0, 0);
D3DXVECTOR3 g_ListenerVelocity(0, 0, 0);

namespace {

// The last full set of listener parameters. SetListenerPosition sends the whole structure, so a
// value changed elsewhere must be stored here too or the next call would put the old one back.
DS3DLISTENER g_ListenerParams = {};
DSCAPS g_DeviceCaps = {};
// True while one successful CoInitialize waits for its CoUninitialize.
bool g_bComInitialised = false;
bool g_bRunning = false;
ISoundLoadingProgress* g_pLoadingProgress = nullptr;

// Each pointer is nulled after its release, so a second call finds nothing to do, and a start that
// stopped half way is undone as far as it got. The interfaces go before CoUninitialize, since COM
// must outlive the objects used through it.
void ReleaseDeviceObjects(bool log) {
  if (g_pDSBPrimary) {
    if (log) g_Log.Print(" Release g_pDSBPrimary\n");
    g_pDSBPrimary->Release();
    g_pDSBPrimary = nullptr;
  }
  if (g_pDSListener) {
    if (log) g_Log.Print(" Release g_pDSListener\n");
    g_pDSListener->Release();
    g_pDSListener = nullptr;
  }
  if (g_pDS) {
    if (log) g_Log.Print(" Release g_pDS\n");
    g_pDS->Release();
    g_pDS = nullptr;
  }
  g_bRunning = false;
  if (g_bComInitialised) CoUninitialize();
  g_bComInitialised = false;
}

// Called by DirectSoundEnumerateA for each device; returning TRUE keeps the enumeration going. The
// names are only logged and do not influence which device is opened.
BOOL CALLBACK LogSoundDevice(LPGUID, LPCSTR description, LPCSTR module, LPVOID) {
  g_Log.Print(" Sound device: %s\n", description ? description : "");
  g_Log.Print(" Device module: %s\n", module ? module : "");
  return TRUE;
}

void LogDeviceCaps() {
  g_DeviceCaps = {};
  // GetCaps needs the structure's size filled in beforehand. The rest was zeroed, so after a
  // failed call the lines below print zeros instead of figures from an earlier start.
  g_DeviceCaps.dwSize = sizeof g_DeviceCaps;
  const HRESULT hr = g_pDS->GetCaps(&g_DeviceCaps);
  if (FAILED(hr)) g_Log.Print("  GetSoundDeviceBufferCaps error: GetCaps returned %s\n", DXGetErrorStringA(hr));
  g_Log.Print(" Sound device parameters:\n");
  const DWORD flags = g_DeviceCaps.dwFlags;
  if (flags & DSCAPS_EMULDRIVER) g_Log.Print("  is being emulated through the waveform-audio functions\n");
  if (flags & DSCAPS_PRIMARY16BIT) g_Log.Print("  supports primary sound buffers with 16-bit samples\n");
  if (flags & DSCAPS_PRIMARYSTEREO) g_Log.Print("  supports stereo primary buffers\n");
  if (flags & DSCAPS_SECONDARY16BIT)
    g_Log.Print("  supports hardware-mixed secondary sound buffers with 16-bit samples\n");
  if (flags & DSCAPS_SECONDARYSTEREO) g_Log.Print("  supports hardware-mixed stereo secondary buffers\n");
  g_Log.Print("  supports sample rates from %u Hz to %u Hz\n", unsigned(g_DeviceCaps.dwMinSecondarySampleRate),
              unsigned(g_DeviceCaps.dwMaxSecondarySampleRate));
  g_Log.Print("  number of unallocated static buffers %u\n", unsigned(g_DeviceCaps.dwFreeHwMixingStaticBuffers));
  g_Log.Print("  maximum number of static buffers %u\n", unsigned(g_DeviceCaps.dwMaxHwMixingStaticBuffers));
  g_Log.Print("  number of unallocated 3-D buffers %u\n", unsigned(g_DeviceCaps.dwFreeHw3DStaticBuffers));
  g_Log.Print("  maximum number of static 3-D buffers %u\n", unsigned(g_DeviceCaps.dwMaxHw3DStaticBuffers));
}

}  // namespace

// Exchanges y and z: (1, 2, 3) becomes (1, 3, 2). Positions, velocities and orientation vectors
// must all pass through here, or they would disagree about which way is up. Applying it twice
// gives the vector back.
D3DVECTOR ToDirectSoundVector(const D3DXVECTOR3& v) {
  D3DVECTOR out;
  out.x = v.x;
  out.y = v.z;
  out.z = v.y;
  return out;
}

std::string DescribeSpeakerConfig() {
  DWORD config = 0;
  if (!g_pDS) return "unknown speaker config";
  const HRESULT hr = g_pDS->GetSpeakerConfig(&config);
  if (FAILED(hr)) {
    g_Log.Print("  GetSoundDeviceSpeakerConfig error: GetSpeakerConfig returned %s\n", DXGetErrorStringA(hr));
    return "unknown speaker config";
  }
  // The value packs two things: the speaker layout in its low byte and, for stereo, the arc in
  // degrees in its third byte. 0x00140004 is thus stereo (4) with an arc of 20 (0x14).
  switch (DSSPEAKER_CONFIG(config)) {
    case DSSPEAKER_DIRECTOUT:
      return "The audio is passed through directly, without being configured for speakers.";
    case DSSPEAKER_HEADPHONE: return "The audio is played through headphones.";
    case DSSPEAKER_MONO: return "The audio is played through a single speaker.";
    case DSSPEAKER_QUAD: return "The audio is played through quadraphonic speakers.";
    case DSSPEAKER_STEREO: {
      std::string text = "The audio is played through stereo speakers.\n";
      const DWORD arc = DSSPEAKER_GEOMETRY(config);
      // Any other arc, such as 0 when none was given, leaves just the first sentence.
      if (arc == 5 || arc == 10 || arc == 20 || arc == 180)
        text += "The speakers are directed over an arc of " + std::to_string(arc) + " degrees.";
      return text;
    }
    case DSSPEAKER_SURROUND: return "The audio is played through surround speakers.";
    case DSSPEAKER_5POINT1:
      return "The audio is played through a speaker arrangement of five surround speakers with a subwoofer.";
    case DSSPEAKER_7POINT1:
      return "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer.";
    default: return "unknown speaker config";
  }
}

HRESULT InitDirectSound(HWND window) {
  // What a failed start left is released first, so that the device can be started again.
  ReleaseDeviceObjects(false);
  // S_FALSE, returned when COM is already initialised on this thread, counts as success and also
  // has to be balanced by a CoUninitialize.
  HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) {
    g_Log.Print("  InitDirectSound error: CoInitialize returned %s\n", DXGetErrorStringA(hr));
    return hr;
  }
  g_bComInitialised = true;
  DirectSoundEnumerateA(&LogSoundDevice, nullptr);
  // The null device id picks the default playback device.
  hr = DirectSoundCreate8(nullptr, &g_pDS, nullptr);
  if (FAILED(hr)) {
    g_pDS = nullptr;
    g_Log.Print("  InitDirectSound error: DirectSoundCreate8 returned %s\n", DXGetErrorStringA(hr));
    return hr;
  }
  LogDeviceCaps();
  g_Log.Print("%s\n", DescribeSpeakerConfig().c_str());
  // The priority level is what permits the SetFormat call on the primary buffer further down.
  hr = g_pDS->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(hr)) {
    g_Log.Print("  InitDirectSound error: SetCooperativeLevel returned %s\n", DXGetErrorStringA(hr));
    return hr;
  }
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
  hr = g_pDS->CreateSoundBuffer(&desc, &g_pDSBPrimary, nullptr);
  if (FAILED(hr)) {
    g_Log.Print("  InitDirectSound error: CreateSoundBuffer with DSBCAPS_CTRLVOLUME returned %s\n",
                DXGetErrorStringA(hr));
    // Second try without volume control; 3D control stays, because the listener can only be
    // queried from a primary buffer that has it.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    hr = g_pDS->CreateSoundBuffer(&desc, &g_pDSBPrimary, nullptr);
    if (FAILED(hr)) {
      g_pDSBPrimary = nullptr;
      g_Log.Print("  InitDirectSound error: CreateSoundBuffer returned %s\n", DXGetErrorStringA(hr));
      return hr;
    }
  }
  hr = g_pDSBPrimary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void**>(&g_pDSListener));
  if (FAILED(hr)) {
    g_pDSListener = nullptr;
    g_Log.Print("  InitDirectSound error: QueryInterface( IID_IDirectSound3DListener8 ) returned %s\n",
                DXGetErrorStringA(hr));
    return hr;
  }
  g_ListenerParams = {};
  g_ListenerParams.dwSize = sizeof g_ListenerParams;
  // Reads the device's defaults, so that fields not set here, such as the rolloff factor, keep
  // sensible values when the whole set is sent back.
  g_pDSListener->GetAllParameters(&g_ListenerParams);
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  format.wBitsPerSample = 16;
  // Two channels of 2 bytes make 4 bytes a frame, and 44100 frames of 4 bytes make 176400 bytes a
  // second.
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = 176400;
  hr = g_pDSBPrimary->SetFormat(&format);
  if (FAILED(hr)) {
    g_Log.Print("  InitDirectSound error: SetFormat returned %s\n", DXGetErrorStringA(hr));
    return hr;
  }
  // Set only once every step has succeeded; each earlier return leaves it false.
  g_bRunning = true;
  return S_OK;
}

bool IsDirectSoundRunning() { return g_bRunning && g_pDS; }

HRESULT SetDistanceFactor(float factor) {
  if (!g_pDSListener) return E_FAIL;
  const HRESULT hr = g_pDSListener->SetDistanceFactor(factor, DS3D_IMMEDIATE);
  if (FAILED(hr))
    g_Log.Print("  SetDistanceFactor error: SetDistanceFactor returned %s\n", DXGetErrorStringA(hr));
  g_ListenerParams.flDistanceFactor = factor;
  return hr;
}

// Both vectors come in the program's axis order, like the two globals. DS3D_IMMEDIATE applies the
// set at once, without waiting for CommitDeferredSettings.
HRESULT SetListenerPosition(const D3DXVECTOR3& front, const D3DXVECTOR3& top, float dopplerFactor) {
  if (!g_pDSListener) return E_FAIL;
  g_ListenerParams.vPosition = ToDirectSoundVector(g_ListenerPosition);
  g_ListenerParams.vVelocity = ToDirectSoundVector(g_ListenerVelocity);
  g_ListenerParams.vOrientFront = ToDirectSoundVector(front);
  g_ListenerParams.vOrientTop = ToDirectSoundVector(top);
  g_ListenerParams.flDopplerFactor = dopplerFactor;
  return g_pDSListener->SetAllParameters(&g_ListenerParams, DS3D_IMMEDIATE);
}

// Each sound flips by its own flag, so in a list with one muted and one audible sound the two
// change places. m_nVolume is not altered by muting here, which is why it can be given back to
// SetVolume afterwards.
void ToggleMuteAllSounds() {
  for (SoundObject* sound : GetSoundList()) {
    if (sound->m_bMuted) {
      sound->m_bMuted = false;
      sound->SetVolume(sound->m_nVolume);
    } else {
      sound->m_bMuted = true;
      sound->ApplyVolume();
    }
  }
}

void SetSoundsSilenced(bool silenced) {
  // The flag changes first, so that the volumes applied below are worked out under the new state.
  // The sounds' own m_bMuted flags stay as they are.
  SetSoundsSilencedFlag(silenced);
  for (SoundObject* sound : GetSoundList()) sound->ApplyVolume();
  for (CMusicPlayer* player : CMusicPlayer::GetLivePlayers()) player->ApplyVolumes();
}

void ReleaseDirectSound() {
  g_Log.Print("Releasing DirectSound\n");
  ReleaseDeviceObjects(true);
  SetSoundsSilencedFlag(false);
}

// The list is created at the first call, so it is ready even for code that runs during static
// initialisation. Callers get the list itself, not a copy.
std::vector<SoundObject*>& GetSoundList() {
  static std::vector<SoundObject*> sounds;
  return sounds;
}

// Only the pointer is kept and nothing here deletes it, so the handler must outlive its use or be
// replaced by null.
void SetSoundLoadingProgressHandler(ISoundLoadingProgress* handler) { g_pLoadingProgress = handler; }

ISoundLoadingProgress* GetSoundLoadingProgressHandler() { return g_pLoadingProgress; }
