// The WAV reader: header, data chunk and reads through mmio.
#include "Sound/WaveSoundRead.h"

#include <algorithm>
#include <cstring>

#include "Engine/Log.h"

CWaveSoundRead::~CWaveSoundRead() { Close(); }

HRESULT CWaveSoundRead::Open(WORD resourceId, const std::string& name) {
  Close();
  m_Format.clear();
  m_pResourceData = nullptr;
  m_dwResourceSize = 0;
  m_strPath.clear();
  const BYTE* data = nullptr;
  DWORD size = 0;
  // A name with no matching resource is taken as a file path. For a resource only the pointer is
  // kept, so its bytes must stay valid as long as this object may read or reopen them.
  if (FindSoundResource(resourceId, name, &data, &size) == SoundResource::kFound) {
    m_pResourceData = data;
    m_dwResourceSize = size;
  } else {
    m_strPath = name;
  }
  HRESULT hr = OpenSource();
  if (FAILED(hr)) return hr;
  hr = ReadMMIO();
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  return Reset();
}

HRESULT CWaveSoundRead::OpenSource() {
  if (m_pResourceData) {
    MMIOINFO info = {};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<HPSTR>(const_cast<BYTE*>(m_pResourceData));
    info.cchBuffer = LONG(m_dwResourceSize);
    // Read only: the resource's pages cannot be written.
    m_hmmioIn = mmioOpenA(nullptr, &info, MMIO_READ);
    m_dwSourceSize = m_dwResourceSize;
  } else if (!m_strPath.empty()) {
    m_hmmioIn = mmioOpenA(const_cast<LPSTR>(m_strPath.c_str()), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    // Stays 0 when the size query fails, and StartDataRead then cuts the data to nothing. A file
    // of 4 GB or more counts as 0xFFFFFFFF, the largest size a DWORD holds.
    m_dwSourceSize = 0;
    if (GetFileAttributesExA(m_strPath.c_str(), GetFileExInfoStandard, &attributes))
      m_dwSourceSize = attributes.nFileSizeHigh ? 0xFFFFFFFFu : attributes.nFileSizeLow;
  }
  if (!m_hmmioIn) {
    g_Log.Print("  WaveOpenFile error: mmioOpen returned NULL\n");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CWaveSoundRead::ReadMMIO() {
  // Without MMIO_FINDCHUNK this enters whatever chunk comes first, so its id and form type have to
  // be checked afterwards.
  MMRESULT result = mmioDescend(m_hmmioIn, &m_ckInRiff, nullptr, 0);
  if (result != MMSYSERR_NOERROR) {
    g_Log.Print("  ReadMMIO error: mmioDescend returned %x\n", unsigned(result));
    return E_FAIL;
  }
  if (m_ckInRiff.ckid != FOURCC_RIFF || m_ckInRiff.fccType != mmioFOURCC('W', 'A', 'V', 'E')) {
    g_Log.Print("  ReadMMIO error: not RIFF/WAVE format\n");
    return E_FAIL;
  }
  MMCKINFO chunk = {};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  result = mmioDescend(m_hmmioIn, &chunk, &m_ckInRiff, MMIO_FINDCHUNK);
  if (result != MMSYSERR_NOERROR) {
    g_Log.Print("  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned %x\n", unsigned(result));
    return E_FAIL;
  }
  // PCMWAVEFORMAT is 16 bytes, the shortest record accepted; the two-byte extra size that makes it
  // a WAVEFORMATEX is optional.
  if (chunk.cksize < sizeof(PCMWAVEFORMAT)) {
    g_Log.Print("  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n");
    return E_FAIL;
  }
  PCMWAVEFORMAT pcm;
  if (mmioRead(m_hmmioIn, reinterpret_cast<HPSTR>(&pcm), sizeof pcm) != LONG(sizeof pcm)) {
    g_Log.Print("  ReadMMIO error: mmioRead returned != size of PCMWAVEFORMAT\n");
    return E_FAIL;
  }
  WORD extraBytes = 0;
  // A record shorter than 18 bytes has no extra-size field: there are no extra bytes.
  if (pcm.wf.wFormatTag != WAVE_FORMAT_PCM && chunk.cksize >= sizeof(WAVEFORMATEX)) {
    if (mmioRead(m_hmmioIn, reinterpret_cast<HPSTR>(&extraBytes), sizeof extraBytes) != LONG(sizeof extraBytes)) {
      g_Log.Print("  ReadMMIO error: mmioRead returned != size of WORD\n");
      return E_FAIL;
    }
    // The subtraction cannot wrap, because the chunk is known to hold at least 18 bytes here. A
    // 40-byte chunk allows up to 40 - 18 = 22 extra bytes.
    if (extraBytes > chunk.cksize - sizeof(WAVEFORMATEX)) {
      g_Log.Print("  ReadMMIO error: cbExtraBytes (%u) runs past the fmt chunk (%u bytes)\n", unsigned(extraBytes),
                  unsigned(chunk.cksize));
      return E_FAIL;
    }
  }
  // The record is built at full WAVEFORMATEX size even for plain PCM: 16 bytes come from the
  // chunk, and cbSize is written separately because the file may not have it.
  m_Format.assign(sizeof(WAVEFORMATEX) + extraBytes, 0);
  memcpy(m_Format.data(), &pcm, sizeof pcm);
  reinterpret_cast<WAVEFORMATEX*>(m_Format.data())->cbSize = extraBytes;
  if (extraBytes && mmioRead(m_hmmioIn, reinterpret_cast<HPSTR>(m_Format.data() + sizeof(WAVEFORMATEX)),
                             extraBytes) != LONG(extraBytes)) {
    g_Log.Print("  ReadMMIO error: mmioRead returned != size of cbExtraBytes\n");
    m_Format.clear();
    return E_FAIL;
  }
  const WAVEFORMATEX& format = *reinterpret_cast<WAVEFORMATEX*>(m_Format.data());
  // A successful ReadMMIO therefore leaves none of these four at zero. Failures from here on clear
  // m_Format, which makes GetFormat return an all-zero format.
  if (format.nChannels == 0 || format.nSamplesPerSec == 0 || format.nBlockAlign == 0 || format.nAvgBytesPerSec == 0) {
    g_Log.Print("  ReadMMIO error: the format record gives no channels, rate or block size\n");
    m_Format.clear();
    return E_FAIL;
  }
  result = mmioAscend(m_hmmioIn, &chunk, 0);
  if (result != MMSYSERR_NOERROR) {
    g_Log.Print("  ReadMMIO error: mmioAscend returned %x\n", unsigned(result));
    m_Format.clear();
    return E_FAIL;
  }
  return S_OK;
}

// Works only on an open handle: after Close it fails, although the source is still remembered.
HRESULT CWaveSoundRead::Reset() {
  if (!m_hmmioIn) return E_FAIL;
  HRESULT hr = StartDataRead(false);
  if (SUCCEEDED(hr)) return hr;
  // Wine's memory files cannot seek any more once a read has run them dry: the source is opened anew. A
  // source without a whole data chunk fails again there, and only that failure is logged.
  mmioClose(m_hmmioIn, 0);
  m_hmmioIn = nullptr;
  if (FAILED(OpenSource()) || FAILED(ReadMMIO())) {
    Close();
    return E_FAIL;
  }
  return StartDataRead();
}

HRESULT CWaveSoundRead::StartDataRead(bool logged) {
  // The RIFF chunk's data begins with its four-byte form type, so the first inner chunk lies just
  // after it. With the RIFF header at offset 0, dwDataOffset is 8 and the seek goes to 12.
  if (mmioSeek(m_hmmioIn, LONG(m_ckInRiff.dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1) {
    if (logged) g_Log.Print("  WaveStartDataRead error: mmioSeek returned -1\n");
    return E_FAIL;
  }
  m_ckIn = {};
  m_ckIn.ckid = mmioFOURCC('d', 'a', 't', 'a');
  const MMRESULT result = mmioDescend(m_hmmioIn, &m_ckIn, &m_ckInRiff, MMIO_FINDCHUNK);
  if (result != MMSYSERR_NOERROR) {
    if (logged) g_Log.Print("  WaveStartDataRead error: mmioDescend returned %x\n", unsigned(result));
    // With a zero count GetSize reports nothing left and Read copies nothing.
    m_ckIn.cksize = 0;
    return E_FAIL;
  }
  // A data chunk that claims more than the source holds is cut to what is there.
  const DWORD available = m_dwSourceSize > m_ckIn.dwDataOffset ? m_dwSourceSize - m_ckIn.dwDataOffset : 0;
  // For example, a chunk at offset 44 that claims 2000 bytes in a 1000-byte source is cut to 956.
  m_ckIn.cksize = std::min(m_ckIn.cksize, available);
  return S_OK;
}

HRESULT CWaveSoundRead::Read(UINT maxBytes, BYTE* destination, UINT* bytesRead) {
  *bytesRead = 0;
  if (!m_hmmioIn) return E_FAIL;
  MMIOINFO info;
  MMRESULT result = mmioGetInfo(m_hmmioIn, &info, 0);
  if (result != MMSYSERR_NOERROR) {
    g_Log.Print("  WaveReadFile error: mmioGetInfo returned %x\n", unsigned(result));
    return E_FAIL;
  }
  // At the end of the data this is 0: the loop is skipped and the call succeeds with no bytes
  // read, so callers see the end by the count and not by an error.
  const UINT wanted = std::min<UINT>(maxBytes, m_ckIn.cksize);
  UINT copied = 0;
  HRESULT hr = S_OK;
  while (copied < wanted) {
    // The bytes are taken straight from mmio's own buffer; when that is used up, mmioAdvance
    // refills it. If it is still empty afterwards, the source has ended early.
    if (info.pchNext == info.pchEndRead) {
      result = mmioAdvance(m_hmmioIn, &info, MMIO_READ);
      if (result != MMSYSERR_NOERROR) {
        g_Log.Print("  WaveReadFile error: mmioAdvance returned %x\n", unsigned(result));
        hr = E_FAIL;
        break;
      }
      if (info.pchNext == info.pchEndRead) {
        g_Log.Print("  WaveReadFile error: mmioinfoIn.pchNext == mmioinfoIn.pchEndRead\n");
        hr = E_FAIL;
        break;
      }
    }
    const UINT run = std::min<UINT>(wanted - copied, UINT(info.pchEndRead - info.pchNext));
    memcpy(destination + copied, info.pchNext, run);
    info.pchNext += run;
    copied += run;
  }
  // Only what was copied counts as read: after a failure the rest can still be asked for.
  m_ckIn.cksize -= copied;
  *bytesRead = copied;
  // Hands the moved pchNext back to mmio. Without this the next Read would start from the old
  // position and repeat the same bytes.
  result = mmioSetInfo(m_hmmioIn, &info, 0);
  if (result != MMSYSERR_NOERROR) {
    g_Log.Print("  WaveReadFile error: mmioSetInfo returned %x\n", unsigned(result));
    return E_FAIL;
  }
  return hr;
}

// Only the handle goes; the format and the source stay. A second call does nothing, so Open and
// the destructor can call it at any time.
HRESULT CWaveSoundRead::Close() {
  if (m_hmmioIn) mmioClose(m_hmmioIn, 0);
  m_hmmioIn = nullptr;
  return S_OK;
}

WAVEFORMATEX CWaveSoundRead::GetFormat() {
  WAVEFORMATEX format = {};
  if (m_Format.size() >= sizeof format) memcpy(&format, m_Format.data(), sizeof format);
  // The returned structure has no room for the extra bytes, so it must not announce them;
  // GetFormatRecord gives the whole record.
  format.cbSize = 0;
  return format;
}
