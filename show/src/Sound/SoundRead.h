// CSoundRead: what turns a stored sound (a resource of the program or a file) into 16-bit PCM bytes and
// the PCM format DirectSound needs. The WAV and the Ogg Vorbis readers implement it.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include <string>
#include <vector>

class CSoundRead {
 public:
  virtual ~CSoundRead() = default;
  // Opens the RCDATA resource named by `resourceId` (when non-zero) or by `name`; without such a
  // resource, the file `name`.
  virtual HRESULT Open(WORD resourceId, const std::string& name) = 0;
  // Back to the first sample.
  virtual HRESULT Reset() = 0;
  // Up to `maxBytes` bytes of PCM data into `destination`; `bytesRead` tells how many came, also when
  // the read fails part way.
  virtual HRESULT Read(UINT maxBytes, BYTE* destination, UINT* bytesRead) = 0;
  virtual HRESULT Close() = 0;
  // Bytes of PCM data (see each reader for when it is exact).
  virtual UINT GetSize() = 0;
  // The 18-byte format record. Its extra size is always 0: the copy holds no extra bytes.
  virtual WAVEFORMATEX GetFormat() = 0;
  // Sample frames not read yet.
  virtual int GetRemaining() = 0;
  // The whole format record, extra bytes included, as DirectSound is to be given it.
  virtual std::vector<BYTE> GetFormatRecord() = 0;
};

// The RCDATA resource of the program's own module named by `resourceId` (when non-zero) or by `name`,
// and its bytes, which stay valid while the program runs.
enum class SoundResource { kNone, kFound, kUnreadable };
SoundResource FindSoundResource(WORD resourceId, const std::string& name, const BYTE** data, DWORD* size);
