// SoundObject: a sound decoded once into one static DirectSound buffer (a 3D buffer when asked), then
// played, looped, stopped and faded by volume. It can follow a scene object. Every live sound is in the
// device's sound list.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

#include <memory>
#include <string>
#include <vector>

#include <d3dx9math.h>

#include "Engine/SoundSystem.h"
#include "Sound/SoundDecodeAhead.h"

class CSoundRead;
class Object;

class SoundObject {
 public:
  // What the sound loader tells after every chunk it reads.
  typedef ISoundLoadingProgress CLoadingProgressHandler;

  SoundObject();
  ~SoundObject();
  SoundObject(const SoundObject&) = delete;
  SoundObject& operator=(const SoundObject&) = delete;

  // The loading steps that loading the sound reports (one after every chunk it reads, the last, empty
  // read included), from its reader's size without decoding it; 0 when the reader cannot open it.
  static int CountLoadingSteps(WORD resourceId, const std::string& name, int readerKind);
  // Starts decoding these sources ahead (ProgramSoundDecodeAhead, once per run): a sound made later from
  // one of them takes its decoded bytes instead of decoding them itself.
  static void StartDecodingAhead(const std::vector<CSoundDecodeAhead::Source>& sources);
  // Loads the sound from the resource `resourceId` or the file `name` (empty name: "Sound id <id>"):
  // reader kind 0 WAV, 1 Ogg Vorbis. Fails, with no buffer left, when any step fails.
  HRESULT Create(WORD resourceId, const std::string& name, int readerKind, bool is3D);
  // Opens the reader, decodes the whole sound and creates a buffer the size of what was decoded.
  HRESULT CreateStaticBuffer(WORD resourceId, const std::string& name, int readerKind, bool is3D);
  // Copies the decoded sound into the buffer; after a loss the sound is read again from its source.
  HRESULT FillBuffer();
  // Restores a lost buffer (a bounded number of tries) and fills it again.
  HRESULT RestoreBuffers();
  // Plays from the current position, looping when asked; a playing sound starts again from its start.
  HRESULT PlayBuffer(bool loop);
  HRESULT Stop();
  // Holds a playing sound where it is (true); plays a held one on from there, looping as it did (false).
  HRESULT SetHeld(bool held);
  bool IsHeld() const { return m_bHeld; }
  bool IsPlaying();
  // The volume percentage, mapped into [m_nMinVolume, m_nMaxVolume]. A muted sound only remembers it.
  HRESULT SetVolume(unsigned percent);
  // The current volume applied to the buffer again (after a mute or silence change).
  HRESULT ApplyVolume();
  HRESULT SetTimePosition(float seconds);
  HRESULT SetObjectProperties(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, float maxDistance,
                              float minDistance);
  // Follows the source object, when one is set, with the 3D buffer.
  void Update3D();

  IDirectSoundBuffer* m_pDSBuffer = nullptr;
  IDirectSound3DBuffer* m_pDS3DBuffer = nullptr;
  DS3DBUFFER m_DS3DParams = {};
  DWORD m_dwBufferSize = 0;
  float m_fLength = 0;
  CSoundRead* m_pSoundRead = nullptr;
  std::string m_strName;
  unsigned m_nMinVolume = 0;
  unsigned m_nMaxVolume = 100;
  unsigned m_nVolume = 100;
  bool m_bMuted = false;
  Object* m_pSourceObject = nullptr;

 private:
  void ReleaseBuffer();
  HRESULT OpenReader();
  HRESULT ReadWholeSound();

  // The source, kept so that a lost buffer can be filled again.
  WORD m_nResourceId = 0;
  std::string m_strSourceName;
  int m_nReaderKind = 0;
  WAVEFORMATEX m_Format = {};
  bool m_bHeld = false;
  bool m_bHeldLooping = false;
  // The decoded sound between CreateStaticBuffer and FillBuffer.
  std::vector<BYTE> m_Decoded;
};

// The reader of a kind: 0 WAV, 1 Ogg Vorbis; null for any other kind.
CSoundRead* CreateSoundReader(int readerKind);
