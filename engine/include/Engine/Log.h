// The program-wide log: time-stamped lines to a file, a copy of everything in memory, a message budget.
#pragma once

#include <windows.h>

#include <cstdio>
#include <deque>
#include <string>

// The most characters of a formatted message that CLog::Print keeps; longer ones are cut.
constexpr size_t kLogMaxMessage = 14997;

class CLog {
 public:
  virtual ~CLog() = default;

  // Formats like printf, stamps each line that begins with the local time of day and hands the text to
  // Write. A message without a final newline leaves its line open for the next message. Any thread may
  // call it: each message is written whole.
  bool Print(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));

  // Stamps `text` (see Print) given whether it starts at a line start; returns the stamped text and sets
  // `atLineStart` to whether the text ends with a newline.
  static std::string AddTimeStamps(const std::string& text, bool& atLineStart);

  virtual bool Write(const std::string& text) = 0;
  virtual bool Close() { return true; }
  virtual std::string GetText() { return std::string(); }
  virtual std::string GetFileName() { return m_strFileName; }

  // Where time stamps read the time of day; tests install a fixed clock. Null restores GetLocalTime.
  typedef void (*TimeSource)(SYSTEMTIME*);
  static void SetTimeSource(TimeSource source);

  // On a thread that asked for quiet (true), Print drops its messages: a worker that does work ahead of
  // its turn leaves the telling of what went wrong to that turn.
  static void SetQuietOnThisThread(bool quiet);

 protected:
  bool m_bLineStart = true;
  bool m_bFileOpen = false;
  std::string m_strFileName;
};

// The log that writes a file and keeps a copy of everything appended in memory.
class CLogFile : public CLog {
 public:
  ~CLogFile() override;

  // Opens (empties) the log file; on failure nothing changes and logging goes on in memory.
  bool Open(const std::string& path);
  // Appends text to the in-memory copy and, when a file is open, to the file (flushed at once).
  bool Append(const std::string& text);

  bool Write(const std::string& text) override;
  bool Close() override;
  std::string GetText() override;
  // Allows `count` more messages before logging is suspended; negative means no limit. -1 also
  // releases the messages held back while suspended.
  virtual void SetMaxLines(int count);

  // The messages held back while suspended, oldest first.
  const std::deque<std::string>& GetHeldBack() const { return m_HeldBack; }

 private:
  FILE* m_pFile = nullptr;
  std::string m_strText;
  int m_nLinesLeft = -1;
  int m_nHeldBackLimit = 10;
  std::deque<std::string> m_HeldBack;
};

// A log standing for another one (kept for the program's second log object; it is never opened).
class CExternLog : public CLogFile {
 public:
  explicit CExternLog(CLog* target) : m_pTarget(target) {}

 private:
  CLog* m_pTarget;
};

extern CLogFile g_Log;
extern CExternLog g_ExternLog;
