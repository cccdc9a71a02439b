// CSoundDecodeAhead: the program's own sounds decoded ahead of their turn on a thread of its own, while
// the program starts Direct3D and loads its scene; and the whole-sound read both turns share.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSoundRead;

// Reads the whole sound from the open `reader` in chunks of at most `chunkBytes` (and never past
// DSBSIZE_MAX), calling `chunkRead` after each read, the last (empty) one included; the bytes are cut to
// whole frames of `blockAlign` bytes. On a failed read `bytes` is emptied and the failure returned.
HRESULT ReadWholeSound(CSoundRead* reader, WORD blockAlign, UINT chunkBytes, std::vector<BYTE>* bytes,
                       const std::function<void()>& chunkRead);

class CSoundDecodeAhead {
 public:
  struct Source {
    WORD resourceId;
    std::string name;
    int readerKind;  // as CreateSoundReader takes it
  };

  CSoundDecodeAhead() = default;
  // Waits for the decoding thread.
  ~CSoundDecodeAhead();
  CSoundDecodeAhead(const CSoundDecodeAhead&) = delete;
  CSoundDecodeAhead& operator=(const CSoundDecodeAhead&) = delete;

  // Starts decoding each source that is one of the program's own resources, one after the other, on a
  // thread of its own; once (later calls do nothing). Nothing is logged there: a source that is missing
  // or does not decode whole is left to its turn, which reads it as always and logs what went wrong.
  void Start(const std::vector<Source>& sources, UINT chunkBytes);

  // The sound of `source` as it was decoded ahead, moved into `bytes`, when its format is `format`;
  // `chunks` tells how many chunk reads it took. Waits for the decoding thread first. Each is taken once;
  // false when it was not decoded ahead.
  bool Take(const Source& source, const WAVEFORMATEX& format, std::vector<BYTE>* bytes, unsigned* chunks);

 private:
  struct Decoded {
    WAVEFORMATEX format;
    std::vector<BYTE> bytes;
    unsigned chunks;
  };
  typedef std::pair<WORD, std::pair<std::string, int>> Key;
  static Key KeyOf(const Source& source) { return {source.resourceId, {source.name, source.readerKind}}; }
  void DecodeAll(std::vector<Source> sources, UINT chunkBytes);
  void WaitForThread();

  std::mutex m_Lock;
  std::mutex m_JoinLock;  // held while the thread is waited for
  std::thread m_Thread;
  bool m_bStarted = false;
  std::map<Key, Decoded> m_Decoded;
};

// The program's own decoder ahead, which SoundObject takes its sounds from; never destroyed, so that a
// thread still decoding when the process ends finds it in place.
CSoundDecodeAhead& ProgramSoundDecodeAhead();
