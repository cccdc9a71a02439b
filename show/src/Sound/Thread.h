// CThreadT / CThreadImpl: the worker threads of the music streams. A thread is created suspended and
// runs from its object's first start on; when it has nothing to do it waits for its wake event (a start
// that comes while it is about to wait is never lost), and every wait also watches its end event, so
// the owner can end it within a bounded time.
#pragma once

#include <windows.h>

#include <atomic>

class CThreadT {
 public:
  CThreadT();
  virtual ~CThreadT();
  CThreadT(const CThreadT&) = delete;
  CThreadT& operator=(const CThreadT&) = delete;

  virtual HANDLE GetThreadHandle() const { return m_hThread; }
  // Tells the thread to end and waits for it for at most `milliseconds`: true once it has ended (or when
  // there is none), false (logged) while it still runs.
  bool TryEndThread(DWORD milliseconds) { return EndThread(milliseconds); }

  // The CPU time (user and kernel) of every sound thread so far, those already gone included, in seconds:
  // for the capture run's frame cost.
  static double CpuSecondsOfAll();

 protected:
  // Starts the thread the first time, then wakes it from its wait.
  void WakeThread();
  // Waits until woken, for at most `milliseconds` (INFINITE: until woken). False when the thread is to end.
  bool WaitForWake(DWORD milliseconds);
  bool IsEnding() const { return m_bEnding.load(); }
  // Tells the thread to end and waits for it for at most `milliseconds`; false (logged) when it did not
  // end in that time.
  bool EndThread(DWORD milliseconds = 10000);
  // Ends the thread before the object's members go: after the end limit (logged) it waits on, since
  // nothing a running thread uses may be freed. The derived class's destructor calls it first.
  void EndThreadBeforeRelease();

  // How long an end waits before it is logged.
  DWORD m_dwEndLimit = 10000;

  HANDLE m_hThread = nullptr;
  DWORD m_dwThreadId = 0;

 private:
  HANDLE m_hWake = nullptr;
  HANDLE m_hEnd = nullptr;
  std::atomic<bool> m_bStarted;
  std::atomic<bool> m_bEnding;
};

// Logs that the object of a thread that still runs is kept.
void LogThreadObjectKept(HANDLE thread);

// Deletes a thread object once its thread has ended. One whose thread does not end within `milliseconds`
// is kept, never freed, since its thread still uses it (logged); `object` is cleared either way. True when
// the object was deleted.
template <class T>
bool ReleaseThreadObject(T*& object, DWORD milliseconds = 10000) {
  T* released = object;
  object = nullptr;
  if (!released) return true;
  if (!released->TryEndThread(milliseconds)) {
    LogThreadObjectKept(released->GetThreadHandle());
    return false;
  }
  delete released;
  return true;
}

// Holds a critical section for as long as it lives (nothing when given none).
class CriticalSectionHolder {
 public:
  explicit CriticalSectionHolder(CRITICAL_SECTION* lock) : m_pLock(lock) {
    if (m_pLock) EnterCriticalSection(m_pLock);
  }
  ~CriticalSectionHolder() {
    if (m_pLock) LeaveCriticalSection(m_pLock);
  }
  CriticalSectionHolder(const CriticalSectionHolder&) = delete;
  CriticalSectionHolder& operator=(const CriticalSectionHolder&) = delete;

 private:
  CRITICAL_SECTION* m_pLock;
};

// The thread of a derived class T, whose `DWORD Run()` is the thread's body.
template <class T>
class CThreadImpl : public CThreadT {
 protected:
  CThreadImpl() {
    m_hThread = CreateThread(nullptr, 0, &CThreadImpl::ThreadEntry, static_cast<T*>(this), CREATE_SUSPENDED,
                             &m_dwThreadId);
  }

 private:
  static DWORD WINAPI ThreadEntry(void* object) { return static_cast<T*>(object)->Run(); }
};
