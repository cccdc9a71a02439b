// COggSoundRead: Ogg Vorbis through libvorbisfile, from one of the program's resources (read in place
// through memory callbacks) or from a file, decoded to 16-bit signed little-endian PCM. A chained file
// whose links differ in rate or channels is refused: it could not play at one format.
#pragma once

#include <cstdio>
#include <string>

#include <vorbis/vorbisfile.h>

#include "Sound/SoundRead.h"

class COggSoundRead : public CSoundRead {
 public:
  COggSoundRead();
  ~COggSoundRead() override;
  HRESULT Open(WORD resourceId, const std::string& name) override;
  HRESULT Reset() override;
  // Decodes in pieces of at most 4096 bytes; at the end of the data it gives fewer bytes, then none.
  HRESULT Read(UINT maxBytes, BYTE* destination, UINT* bytesRead) override;
  HRESULT Close() override;
  // The PCM bytes of all links (fixed at Open).
  UINT GetSize() override { return m_dwPcmSize; }
  WAVEFORMATEX GetFormat() override { return m_Format; }
  int GetRemaining() override;
  std::vector<BYTE> GetFormatRecord() override;
  // True once the file was found cut or removed since it was opened (and that was logged).
  bool HasLostItsData() const { return m_bToldEmpty; }

  // The memory source and its callbacks, after the stdio calls they stand for.
  struct MemorySource {
    const BYTE* data = nullptr;
    size_t size = 0;
    size_t position = 0;
  };
  static size_t MemoryRead(void* buffer, size_t size, size_t count, void* source);
  static int MemorySeek(void* source, ogg_int64_t offset, int origin);
  static int MemoryClose(void* source);
  static long MemoryTell(void* source);

 private:
  HRESULT TakeFormat();

  OggVorbis_File m_VorbisFile;
  ov_callbacks m_Callbacks;
  MemorySource m_Memory;
  UINT m_dwPcmSize = 0;
  WAVEFORMATEX m_Format = {};
  bool m_bOpen = false;
  // The link the last read came from, and the total sample frames of all links.
  int m_nLink = -1;
  ogg_int64_t m_nTotalFrames = 0;
  // The name it was opened with, and whether a stream that lost its data was told in the log.
  std::string m_strName;
  bool m_bToldEmpty = false;
};
