// The worker threads' wake and end events, their start and their bounded end.
#include "Sound/Thread.h"

#include <set>

#include "Engine/Log.h"

namespace {

// The live sound threads and the CPU time of those gone, under one lock (a music stream may be made on
// the music's command thread).
struct ThreadRegistry {
  ThreadRegistry() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::set<const CThreadT*> live;
  double endedCpuSeconds = 0;
};
ThreadRegistry& Registry() {
  static ThreadRegistry registry;
  return registry;
}

double CpuSeconds(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!thread || !GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
  const ULONGLONG k = (ULONGLONG(kernel.dwHighDateTime) << 32) | kernel.dwLowDateTime;
  const ULONGLONG u = (ULONGLONG(user.dwHighDateTime) << 32) | user.dwLowDateTime;
  return double(k + u) * 1e-7;
}

}  // namespace

double CThreadT::CpuSecondsOfAll() {
  ThreadRegistry& registry = Registry();
  CriticalSectionHolder hold(&registry.lock);
  double seconds = registry.endedCpuSeconds;
  for (const CThreadT* thread : registry.live) seconds += CpuSeconds(thread->m_hThread);
  return seconds;
}

CThreadT::CThreadT() : m_bStarted(false), m_bEnding(false) {
  m_hWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_hEnd = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ThreadRegistry& registry = Registry();
  CriticalSectionHolder hold(&registry.lock);
  registry.live.insert(this);
}

CThreadT::~CThreadT() {
  // A derived class that never ended its thread still gets it ended here (its body must not touch the
  // derived members any more by then: it only sees the end event).
  if (m_hThread && !m_bEnding.load()) EndThreadBeforeRelease();
  {
    ThreadRegistry& registry = Registry();
    CriticalSectionHolder hold(&registry.lock);
    registry.live.erase(this);
    registry.endedCpuSeconds += CpuSeconds(m_hThread);
  }
  if (m_hThread) CloseHandle(m_hThread);
  if (m_hWake) CloseHandle(m_hWake);
  if (m_hEnd) CloseHandle(m_hEnd);
}

void CThreadT::WakeThread() {
  if (!m_hThread) return;
  if (m_hWake) SetEvent(m_hWake);
  if (!m_bStarted.exchange(true)) ResumeThread(m_hThread);
}

bool CThreadT::WaitForWake(DWORD milliseconds) {
  if (m_bEnding.load()) return false;
  HANDLE events[2] = {m_hEnd, m_hWake};
  const DWORD result = WaitForMultipleObjects(2, events, FALSE, milliseconds);
  return result != WAIT_OBJECT_0 && !m_bEnding.load();
}

bool CThreadT::EndThread(DWORD milliseconds) {
  if (!m_hThread) return true;
  m_bEnding.store(true);
  if (m_hEnd) SetEvent(m_hEnd);
  // A thread that never ran is started so that it sees the end at once.
  if (!m_bStarted.exchange(true)) ResumeThread(m_hThread);
  if (WaitForSingleObject(m_hThread, milliseconds) != WAIT_OBJECT_0) {
    g_Log.Print("A sound thread (id %u) did not end within %u ms\n", unsigned(m_dwThreadId), unsigned(milliseconds));
    return false;
  }
  return true;
}

void CThreadT::EndThreadBeforeRelease() {
  if (EndThread(m_dwEndLimit)) return;
  WaitForSingleObject(m_hThread, INFINITE);
  g_Log.Print("The sound thread (id %u) has ended\n", unsigned(m_dwThreadId));
}

void LogThreadObjectKept(HANDLE thread) {
  g_Log.Print("A sound thread (id %u) still runs: the object it uses is kept\n", unsigned(GetThreadId(thread)));
}
