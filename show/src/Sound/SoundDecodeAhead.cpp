// The program's own sounds decoded ahead on a thread of their own, and the whole-sound read.
#include "Sound/SoundDecodeAhead.h"

#include <dsound.h>

#include <algorithm>
#include <cstring>

#include "Engine/Log.h"
#include "Sound/SoundObject.h"
#include "Sound/SoundRead.h"

HRESULT ReadWholeSound(CSoundRead* reader, WORD blockAlign, UINT chunkBytes, std::vector<BYTE>* bytes,
                       const std::function<void()>& chunkRead) {
  std::vector<BYTE>& out = *bytes;
  out.clear();
  // The announced size is only a hint: the sound is as long as the data the reader really gives.
  out.reserve(std::min<UINT>(reader->GetSize(), 16u << 20));
  for (;;) {
    const size_t at = out.size();
    if (at >= DSBSIZE_MAX) break;
    const UINT chunk = UINT(std::min<size_t>(chunkBytes, DSBSIZE_MAX - at));
    out.resize(at + chunk);
    UINT read = 0;
    const HRESULT hr = reader->Read(chunk, out.data() + at, &read);
    out.resize(at + read);
    if (chunkRead) chunkRead();
    if (FAILED(hr)) {
      out.clear();
      return hr;
    }
    if (read == 0) break;
  }
  if (blockAlign) out.resize(out.size() - out.size() % blockAlign);
  return S_OK;
}

CSoundDecodeAhead::~CSoundDecodeAhead() { WaitForThread(); }

void CSoundDecodeAhead::WaitForThread() {
  std::lock_guard<std::mutex> hold(m_JoinLock);
  if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
}

void CSoundDecodeAhead::Start(const std::vector<Source>& sources, UINT chunkBytes) {
  std::lock_guard<std::mutex> join(m_JoinLock);
  std::lock_guard<std::mutex> hold(m_Lock);
  if (m_bStarted || sources.empty()) return;
  m_bStarted = true;
  m_Thread = std::thread([this, sources, chunkBytes] { DecodeAll(sources, chunkBytes); });
}

void CSoundDecodeAhead::DecodeAll(std::vector<Source> sources, UINT chunkBytes) {
  // What goes wrong here is logged at the sound's own turn, in its place among the other lines.
  CLog::SetQuietOnThisThread(true);
  for (const Source& source : sources) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    // A file may change before its turn: only the program's own resources are read ahead.
    if (FindSoundResource(source.resourceId, source.name, &data, &size) != SoundResource::kFound) continue;
    std::unique_ptr<CSoundRead> reader(CreateSoundReader(source.readerKind));
    if (!reader || FAILED(reader->Open(source.resourceId, source.name))) continue;
    Decoded decoded;
    decoded.format = reader->GetFormat();
    decoded.chunks = 0;
    const HRESULT hr = ReadWholeSound(reader.get(), decoded.format.nBlockAlign, chunkBytes, &decoded.bytes,
                                      [&decoded] { ++decoded.chunks; });
    reader->Close();
    if (FAILED(hr) || decoded.bytes.empty()) continue;
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Decoded[KeyOf(source)] = std::move(decoded);
  }
  CLog::SetQuietOnThisThread(false);
}

bool CSoundDecodeAhead::Take(const Source& source, const WAVEFORMATEX& format, std::vector<BYTE>* bytes,
                             unsigned* chunks) {
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_bStarted) return false;
  }
  WaitForThread();
  std::lock_guard<std::mutex> hold(m_Lock);
  auto found = m_Decoded.find(KeyOf(source));
  if (found == m_Decoded.end()) return false;
  Decoded decoded = std::move(found->second);
  m_Decoded.erase(found);
  if (memcmp(&decoded.format, &format, sizeof format) != 0) return false;
  *bytes = std::move(decoded.bytes);
  *chunks = decoded.chunks;
  return true;
}

CSoundDecodeAhead& ProgramSoundDecodeAhead() {
  static CSoundDecodeAhead* decoder = new CSoundDecodeAhead();
  return *decoder;
}
