// The Ogg Vorbis reader: memory callbacks over a resource, stdio for files, decoding through vorbisfile.
#include "Sound/OggSoundRead.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Engine/Log.h"

COggSoundRead::COggSoundRead() {
  memset(&m_VorbisFile, 0, sizeof m_VorbisFile);
  m_Callbacks.read_func = &COggSoundRead::MemoryRead;
  m_Callbacks.seek_func = &COggSoundRead::MemorySeek;
  m_Callbacks.close_func = &COggSoundRead::MemoryClose;
  m_Callbacks.tell_func = &COggSoundRead::MemoryTell;
}

COggSoundRead::~COggSoundRead() { Close(); }

size_t COggSoundRead::MemoryRead(void* buffer, size_t size, size_t count, void* source) {
  MemorySource& memory = *static_cast<MemorySource*>(source);
  if (size == 0 || memory.position >= memory.size) return 0;
  const size_t items = std::min(count, (memory.size - memory.position) / size);
  memcpy(buffer, memory.data + memory.position, items * size);
  memory.position += items * size;
  return items;
}

int COggSoundRead::MemorySeek(void* source, ogg_int64_t offset, int origin) {
  MemorySource& memory = *static_cast<MemorySource*>(source);
  ogg_int64_t target;
  switch (origin) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = ogg_int64_t(memory.position) + offset; break;
    case SEEK_END: target = ogg_int64_t(memory.size) + offset; break;
    default: return -1;
  }
  if (target < 0) return -1;
  // A memory source has nothing beyond its end: a seek past it stops there.
  memory.position = size_t(std::min<ogg_int64_t>(target, ogg_int64_t(memory.size)));
  return 0;
}

int COggSoundRead::MemoryClose(void*) { return 0; }

long COggSoundRead::MemoryTell(void* source) { return long(static_cast<MemorySource*>(source)->position); }

HRESULT COggSoundRead::Open(WORD resourceId, const std::string& name) {
  Close();
  const BYTE* data = nullptr;
  DWORD size = 0;
  const SoundResource resource = FindSoundResource(resourceId, name, &data, &size);
  if (resource == SoundResource::kUnreadable) {
    g_Log.Print("  CCOggSoundRead::LockResource error: returned NULL\n");
    return E_FAIL;
  }
  if (resource == SoundResource::kFound) {
    m_Memory.data = data;
    m_Memory.size = size;
    m_Memory.position = 0;
    const int result = ov_open_callbacks(&m_Memory, &m_VorbisFile, nullptr, 0, m_Callbacks);
    if (result < 0) {
      g_Log.Print("  CCOggSoundRead::Open error: ov_open_callbacks returned %i\n", result);
      return E_FAIL;
    }
  } else {
    FILE* file = name.empty() ? nullptr : fopen(name.c_str(), "rb");
    if (!file) {
      g_Log.Print("  CCOggSoundRead::Open error: fopen call failed\n");
      return E_FAIL;
    }
    const int result = ov_open(file, &m_VorbisFile, nullptr, 0);
    if (result < 0) {
      // The decoder closes the file only once it was opened.
      fclose(file);
      g_Log.Print("  CCOggSoundRead::Open error: ov_open returned %i\n", result);
      return E_FAIL;
    }
  }
  m_bOpen = true;
  m_strName = name;
  m_bToldEmpty = false;
  HRESULT hr = TakeFormat();
  // Having looked at every link of a chained stream, vorbisfile was seen to go on from the second link:
  // the reader starts again from the first byte.
  if (SUCCEEDED(hr) && ov_seekable(&m_VorbisFile) && ov_raw_seek(&m_VorbisFile, 0) != 0) hr = E_FAIL;
  if (FAILED(hr)) Close();
  return hr;
}

HRESULT COggSoundRead::TakeFormat() {
  vorbis_info* info = ov_info(&m_VorbisFile, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    g_Log.Print("  CCOggSoundRead::Open error: the stream gives no channels or rate\n");
    return E_FAIL;
  }
  const long links = ov_streams(&m_VorbisFile);
  for (long link = 1; link < links; ++link) {
    vorbis_info* other = ov_info(&m_VorbisFile, int(link));
    if (!other || other->channels != info->channels || other->rate != info->rate) {
      g_Log.Print("  CCOggSoundRead::Open error: link %li of the chained stream has another format "
                  "(%i channels at %li Hz, the first %i at %li Hz)\n",
                  link, other ? other->channels : 0, other ? other->rate : 0L, info->channels, info->rate);
      return E_FAIL;
    }
  }
  m_Format = {};
  m_Format.wFormatTag = WAVE_FORMAT_PCM;
  m_Format.nChannels = WORD(info->channels);
  m_Format.nSamplesPerSec = DWORD(info->rate);
  m_Format.wBitsPerSample = 16;
  m_Format.nBlockAlign = WORD(info->channels * 2);
  m_Format.nAvgBytesPerSec = m_Format.nBlockAlign * m_Format.nSamplesPerSec;
  m_Format.cbSize = 0;
  const ogg_int64_t frames = ov_pcm_total(&m_VorbisFile, -1);
  m_nTotalFrames = frames > 0 ? frames : 0;
  const ogg_int64_t bytes = m_nTotalFrames * m_Format.nBlockAlign;
  m_dwPcmSize = bytes > ogg_int64_t(UINT_MAX) ? UINT_MAX - UINT_MAX % m_Format.nBlockAlign : UINT(bytes);
  m_nLink = 0;
  return S_OK;
}

HRESULT COggSoundRead::Reset() {
  if (!m_bOpen) return E_FAIL;
  m_Memory.position = 0;
  if (ov_raw_seek(&m_VorbisFile, 0) != 0) {
    g_Log.Print("  COggSoundRead::Reset error: ov_raw_seek failed\n");
    return E_FAIL;
  }
  // The decoder finds no page where the stream began and puts its position at the end: the file was
  // cut or removed since it was opened. The track then ends at once each time it comes round, and the
  // music goes on with the next one; that is told once, not at each round.
  if (m_nTotalFrames > 0 && ov_pcm_tell(&m_VorbisFile) >= m_nTotalFrames && !m_bToldEmpty) {
    g_Log.Print("  COggSoundRead::Reset error: %s holds no sound any more (the file was cut or removed); it is "
                "skipped\n",
                m_strName.c_str());
    m_bToldEmpty = true;
  }
  return S_OK;
}

HRESULT COggSoundRead::Read(UINT maxBytes, BYTE* destination, UINT* bytesRead) {
  *bytesRead = 0;
  if (!m_bOpen) return E_FAIL;
  UINT remaining = maxBytes;
  while (remaining > 0) {
    int link = 0;
    const long result = ov_read(&m_VorbisFile, reinterpret_cast<char*>(destination), int(std::min<UINT>(remaining, 4096)),
                                0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, &link);
    if (result == 0) break;
    if (result < 0) {
      g_Log.Print("  COggSoundRead::Read error: error in the stream\n");
      return E_FAIL;
    }
    if (link != m_nLink) {
      // A stream that cannot seek was not checked link by link at Open.
      vorbis_info* info = ov_info(&m_VorbisFile, link);
      if (!info || info->channels != m_Format.nChannels || DWORD(info->rate) != m_Format.nSamplesPerSec) {
        g_Log.Print("  COggSoundRead::Read error: a link of the stream changes the format\n");
        return E_FAIL;
      }
      m_nLink = link;
    }
    destination += result;
    remaining -= UINT(result);
    *bytesRead += UINT(result);
  }
  return S_OK;
}

HRESULT COggSoundRead::Close() {
  if (m_bOpen) ov_clear(&m_VorbisFile);
  memset(&m_VorbisFile, 0, sizeof m_VorbisFile);
  m_bOpen = false;
  m_Memory = MemorySource();
  return S_OK;
}

int COggSoundRead::GetRemaining() {
  if (!m_bOpen) return 0;
  const ogg_int64_t position = ov_pcm_tell(&m_VorbisFile);
  const ogg_int64_t left = position < 0 ? m_nTotalFrames : m_nTotalFrames - position;
  return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : int(left);
}

std::vector<BYTE> COggSoundRead::GetFormatRecord() {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&m_Format);
  return std::vector<BYTE>(bytes, bytes + sizeof m_Format);
}
