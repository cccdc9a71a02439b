// CWaveSoundRead: RIFF/WAVE data through the Windows multimedia file functions, from one of the program's
// resources (a memory file over its bytes) or from a file. It trusts none of the file's counts: the
// format's extra bytes must lie inside their chunk, the data size is cut to the bytes the source holds.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "Sound/SoundRead.h"

class CWaveSoundRead : public CSoundRead {
 public:
  ~CWaveSoundRead() override;
  HRESULT Open(WORD resourceId, const std::string& name) override;
  // Back to the start of the "data" chunk (WaveStartDataRead).
  HRESULT Reset() override;
  // WaveReadFile: the remaining data count goes down by the bytes actually copied.
  HRESULT Read(UINT maxBytes, BYTE* destination, UINT* bytesRead) override;
  HRESULT Close() override;
  // The data bytes not read yet: the whole (real) data size after Open and Reset.
  UINT GetSize() override { return m_ckIn.cksize; }
  WAVEFORMATEX GetFormat() override;
  int GetRemaining() override { return 0; }
  std::vector<BYTE> GetFormatRecord() override { return m_Format; }

 private:
  HRESULT OpenSource();
  HRESULT ReadMMIO();
  // `logged`: whether a failure writes its log line (the first try before a reopening keeps quiet).
  HRESULT StartDataRead(bool logged = true);

  std::vector<BYTE> m_Format;
  HMMIO m_hmmioIn = nullptr;
  MMCKINFO m_ckIn = {};
  MMCKINFO m_ckInRiff = {};
  // The source, kept to open it again: the resource's bytes, or the file's path; and its whole size.
  const BYTE* m_pResourceData = nullptr;
  DWORD m_dwResourceSize = 0;
  std::string m_strPath;
  DWORD m_dwSourceSize = 0;
};
