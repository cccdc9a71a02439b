// Storage files for the scene tests: bytes in memory, optionally claiming more than they hold, and a
// file of any size whose bytes repeat a pattern without being stored.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "Engine/Log.h"
#include "Engine/Storage.h"

namespace SceneTest {

// What the test files share: a read position that seeks anywhere, and no data in place.
class PositionedFile : public Storage::IStorageFile {
 public:
  int Tell() override { return m_nPosition; }
  void Seek(int position) override { m_nPosition = position; }
  const void* GetData(int) override { return nullptr; }
  void ReleaseData() override {}

 protected:
  int m_nPosition = 0;
};

// The bytes of a string; `claimedSize` larger than them makes every read that runs past them fail, as a
// file that shrank after it was opened would.
class MemoryFile : public PositionedFile {
 public:
  explicit MemoryFile(std::string bytes, int claimedSize = -1)
      : m_Bytes(std::move(bytes)), m_nSize(claimedSize < 0 ? int(m_Bytes.size()) : claimedSize) {}
  int GetSize() override { return m_nSize; }
  int Read(void* buffer, int bytes) override {
    ++reads;
    if (bytes < 0 || m_nPosition < 0 || size_t(m_nPosition) + size_t(bytes) > m_Bytes.size()) return 0;
    memcpy(buffer, m_Bytes.data() + m_nPosition, size_t(bytes));
    m_nPosition += bytes;
    return 1;
  }

  int reads = 0;

 private:
  std::string m_Bytes;
  int m_nSize;
};

// A file of `size` bytes: `head`, then `period` repeated.
class PatternFile : public PositionedFile {
 public:
  PatternFile(std::string head, std::string period, int size)
      : m_Head(std::move(head)), m_Period(std::move(period)), m_nSize(size) {}
  int GetSize() override { return m_nSize; }
  int Read(void* buffer, int bytes) override {
    if (bytes < 0 || m_nPosition < 0 || int64_t(m_nPosition) + bytes > m_nSize) return 0;
    char* out = static_cast<char*>(buffer);
    for (int done = 0; done < bytes;) {
      const int64_t at = int64_t(m_nPosition) + done;
      const char* from;
      int64_t available;
      if (at < int64_t(m_Head.size())) {
        from = m_Head.data() + at;
        available = int64_t(m_Head.size()) - at;
      } else {
        const int64_t inPeriod = (at - int64_t(m_Head.size())) % int64_t(m_Period.size());
        from = m_Period.data() + inPeriod;
        available = int64_t(m_Period.size()) - inPeriod;
      }
      const int n = int(std::min<int64_t>(available, bytes - done));
      memcpy(out + done, from, size_t(n));
      done += n;
    }
    m_nPosition += bytes;
    return 1;
  }

 private:
  std::string m_Head, m_Period;
  int m_nSize;
};

// The log written since a mark taken with g_Log.GetText().size().
inline std::string LogSince(size_t mark) { return g_Log.GetText().substr(mark); }

}  // namespace SceneTest
