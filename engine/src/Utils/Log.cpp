// The program-wide log: time stamps, message budget, file and in-memory copies.
#include "Engine/Log.h"

#include <cstdarg>
#include <mutex>
#include <vector>

namespace {

const char kSuspendedWarning[] = "WARNING! Maximum lines count was reached. Logging was suspended.\n";

CLog::TimeSource g_TimeSource = nullptr;
thread_local bool t_bQuiet = false;

// The sound's worker threads log too: one message is stamped and written whole before the next. The lock
// is recursive, so a log call from inside a write (a derived log's Write) does not deadlock.
std::recursive_mutex& LogLock() {
  static std::recursive_mutex lock;
  return lock;
}

void ReadTimeOfDay(SYSTEMTIME* time) {
  if (g_TimeSource)
    g_TimeSource(time);
  else
    GetLocalTime(time);
}

}  // namespace

// Built in this order during static initialisation; g_ExternLog only stands for g_Log.
CLogFile g_Log;
CExternLog g_ExternLog(&g_Log);

void CLog::SetTimeSource(TimeSource source) { g_TimeSource = source; }

void CLog::SetQuietOnThisThread(bool quiet) { t_bQuiet = quiet; }

bool CLog::Print(const char* format, ...) {
  if (t_bQuiet) return true;
  // One buffer per call: the cut to kLogMaxMessage characters is what matters, and Print stays
  // reentrant (a log call from inside a formatting callback cannot corrupt another message).
  char buffer[kLogMaxMessage + 3];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, kLogMaxMessage + 1, format, args);
  va_end(args);
  if (n < 0) buffer[0] = '\0';
  std::string text(buffer);
  std::lock_guard<std::recursive_mutex> hold(LogLock());
  return Write(AddTimeStamps(text, m_bLineStart));
}

std::string CLog::AddTimeStamps(const std::string& text, bool& atLineStart) {
  SYSTEMTIME t;
  ReadTimeOfDay(&t);
  char stamp[32];
  snprintf(stamp, sizeof stamp, "%02u:%02u:%02u:%04u - ", unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond),
           unsigned(t.wMilliseconds));

  std::string out;
  out.reserve(text.size() + 32);
  if (atLineStart) out += stamp;
  size_t from = 0;
  bool endsWithNewline = false;
  for (;;) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) break;
    if (nl + 1 == text.size()) {
      endsWithNewline = true;
      break;
    }
    out.append(text, from, nl - from);
    out += '\n';
    out += stamp;
    from = nl + 1;
  }
  out.append(text, from, std::string::npos);
  atLineStart = endsWithNewline;
  return out;
}

CLogFile::~CLogFile() {
  if (m_bFileOpen && m_pFile) fclose(m_pFile);
}

bool CLogFile::Open(const std::string& path) {
  FILE* f = fopen(path.c_str(), "w+");
  if (!f) return false;
  if (m_bFileOpen && m_pFile) fclose(m_pFile);
  m_pFile = f;
  m_bFileOpen = true;
  std::vector<char> full(65536);
  DWORD n = GetFullPathNameA(path.c_str(), DWORD(full.size()), full.data(), nullptr);
  m_strFileName = (n > 0 && n < full.size()) ? std::string(full.data(), n) : path;
  return true;
}

bool CLogFile::Append(const std::string& text) {
  m_strText += text;
  if (m_bFileOpen && m_pFile) {
    fwrite(text.data(), 1, text.size(), m_pFile);
    fflush(m_pFile);
  }
  return true;
}

bool CLogFile::Write(const std::string& text) {
  if (m_nLinesLeft != 0) {
    Append(text);
    if (m_nLinesLeft > 0 && --m_nLinesLeft == 0) Append(kSuspendedWarning);
    return true;
  }
  if (int(m_HeldBack.size()) >= m_nHeldBackLimit) m_HeldBack.pop_front();
  m_HeldBack.push_back(text);
  return true;
}

bool CLogFile::Close() {
  if (m_bFileOpen && m_pFile) fclose(m_pFile);
  m_pFile = nullptr;
  m_bFileOpen = false;
  return true;
}

std::string CLogFile::GetText() {
  std::lock_guard<std::recursive_mutex> hold(LogLock());
  return m_strText;
}

void CLogFile::SetMaxLines(int count) {
  m_nLinesLeft = count;
  if (count == -1) {
    while (!m_HeldBack.empty()) {
      Append(m_HeldBack.front());
      m_HeldBack.pop_front();
    }
  }
}
