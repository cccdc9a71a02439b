// Test helpers of the effect tests: an in-memory storage and reading the log written since a mark.
#pragma once

#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Storage.h"

// Files held in memory, listed in name order; names match patterns as the program's storages do.
class MemoryStorage : public Storage::IStorage {
 public:
  void Put(const std::string& name, const std::string& data) { m_Files[name] = data; }

  // Each opened file holds its own copy of the data, so a later Put under the same name does not
  // reach it. The file goes back through CloseFile, which deletes it and lowers the open count. An
  // unknown name gives null and is not counted. Names are looked up in exact case here, while
  // FindFiles ignores case.
  Storage::IStorageFile* OpenFile(const std::string& name) override {
    auto it = m_Files.find(name);
    if (it == m_Files.end()) return nullptr;
    ++m_nOpen;
    return new File(it->second);
  }
  void CloseFile(Storage::IStorageFile* file) override {
    --m_nOpen;
    delete file;
  }
  // The pattern has to match the whole name. Matches are appended to `out`, which may be null when
  // the caller just asks whether something matches. With m_bThrow set, the exception comes before
  // the pattern is recorded.
  bool FindFiles(const std::string& pattern, std::vector<std::string>* out) override {
    if (m_bThrow) throw std::runtime_error("storage broke");
    m_Patterns.push_back(pattern);
    std::regex re(pattern, std::regex::ECMAScript | std::regex::icase);
    bool any = false;
    for (const auto& f : m_Files) {
      if (!std::regex_match(f.first, re)) continue;
      if (out) out->push_back(f.first);
      any = true;
    }
    return any;
  }

  std::map<std::string, std::string> m_Files;
  std::vector<std::string> m_Patterns;
  // Files opened and not yet closed; back at zero once each has been returned.
  int m_nOpen = 0;
  bool m_bThrow = false;

 private:
  class File : public Storage::IStorageFile {
   public:
    explicit File(std::string data) : m_Data(std::move(data)) {}
    int GetSize() override { return int(m_Data.size()); }
    int Read(void* buffer, int bytes) override {
      // A read past the end copies nothing and leaves the position alone: with 5 bytes and the
      // position at 3, asking for 3 returns 0, asking for 2 succeeds.
      if (m_nPos + bytes > int(m_Data.size())) return 0;
      memcpy(buffer, m_Data.data() + m_nPos, size_t(bytes));
      m_nPos += bytes;
      return 1;
    }
    int Tell() override { return m_nPos; }
    void Seek(int position) override { m_nPos = position; }
    // Points into the file's own data without moving the position, so the pointer ends with
    // CloseFile.
    const void* GetData(int bytes) override {
      return m_nPos + bytes <= int(m_Data.size()) ? m_Data.data() + m_nPos : nullptr;
    }
    void ReleaseData() override {}

   private:
    std::string m_Data;
    int m_nPos = 0;
  };
};

// The log text written after construction, without time stamps.
class LogWatch {
 public:
  LogWatch() : m_nStart(g_Log.GetText().size()) {}
  std::string Text() const {
    std::string all = g_Log.GetText().substr(m_nStart);
    // Matches stamps such as "01:02:03:0045 - " wherever they stand in the text.
    static const std::regex stamp("\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\d - ");
    return std::regex_replace(all, stamp, "");
  }

 private:
  size_t m_nStart;
};
