// Clocks: hardware readings (or the fixed-step clock's in testing mode), the global clocks, local clocks.
#include "Engine/Timer.h"

#include <mmsystem.h>

// Supplies time in seconds from hardware clocks, or from one simulated global clock when
// g_TimerMode is 1. Hardware timers subtract a start reading and add an offset, while local timers
// accumulate the scaled progress of a source timer. The mode is tested again at each reading, so
// set it before timers are constructed: a start count taken in one mode means nothing in the
// other.
int g_TimerMode = 0;

CTimer* GetGlobalTimer() {
  if (g_TimerMode == 1) {
    static CGlobalDebugTimer* testing = new CGlobalDebugTimer();
    return testing;
  }
  // Created on the first call that gets here and then kept; the multimedia clock is the fallback
  // when there is no performance counter.
  static CTimer* real = []() -> CTimer* {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
      return new CGlobalRealTimer<CQueryPerformanceTimer>();
    return new CGlobalRealTimer<CMultimediaTimer>();
  }();
  return real;
}

void GetTimerLocalTime(SYSTEMTIME* time) {
  if (g_TimerMode != 1) {
    GetLocalTime(time);
    return;
  }
  SYSTEMTIME start = {};
  start.wYear = 2022;
  start.wMonth = 8;
  start.wDay = 1;
  start.wHour = 1;
  start.wMinute = 35;
  start.wSecond = 25;
  FILETIME ft;
  SystemTimeToFileTime(&start, &ft);
  // FILETIME counts 100 ns units in two 32-bit halves; joining them lets the addition carry. 1.5 s
  // adds 15000000.
  ULARGE_INTEGER count;
  count.LowPart = ft.dwLowDateTime;
  count.HighPart = ft.dwHighDateTime;
  count.QuadPart += uint64_t(GetGlobalTimer()->GetTime() * 10000000.0);
  ft.dwLowDateTime = count.LowPart;
  ft.dwHighDateTime = count.HighPart;
  FileTimeToSystemTime(&ft, time);
}

// --- CMultimediaTimer ---

CMultimediaTimer::CMultimediaTimer() {
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR) m_nPeriod = caps.wPeriodMin;
  m_nStart = Now();
}

uint32_t CMultimediaTimer::Now() const {
  if (g_TimerMode == 1) return uint32_t(uint64_t(GetGlobalTimer()->GetTime() * 1000.0));
  timeBeginPeriod(m_nPeriod);
  uint32_t now = timeGetTime();
  timeEndPeriod(m_nPeriod);
  return now;
}

double CMultimediaTimer::GetTime() {
  // Unsigned subtraction survives the wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10
  // gives 32 ms.
  int32_t elapsed = int32_t(Now() - m_nStart);
  return double(elapsed) * 0.001 * m_fSpeed + m_fOffset;
}

void CMultimediaTimer::SetTime(float seconds) {
  m_nStart = Now();
  m_fOffset = seconds;
}

void CMultimediaTimer::SetSpeed(float speed) {
  // The time reached at the old speed becomes the new offset, so the clock does not jump: changing
  // speed 1 to 2 at 10 s gives 12 s one second later.
  double now = GetTime();
  m_fSpeed = speed;
  SetTime(float(now));
}

// --- CQueryPerformanceTimer ---

CQueryPerformanceTimer::CQueryPerformanceTimer() {
  if (g_TimerMode == 1) {
    // Simulated counts are milliseconds, as Now() makes them.
    m_nFrequency = 1000;
  } else {
    LARGE_INTEGER f;
    if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) m_nFrequency = f.QuadPart;
  }
  m_fSecondsPerCount = 1.0 / double(m_nFrequency);
  m_nStartCount = Now();
}

int64_t CQueryPerformanceTimer::Now() const {
  if (g_TimerMode == 1) return int64_t(GetGlobalTimer()->GetTime() * 1000.0);
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

double CQueryPerformanceTimer::GetTime() { return double(Now() - m_nStartCount) * m_fSecondsPerCount + m_fOffset; }

void CQueryPerformanceTimer::SetTime(float seconds) {
  m_nStartCount = Now();
  m_fOffset = seconds;
}

// --- CLocalTimer ---

CLocalTimer::CLocalTimer(float speed, float startTime, CTimer* source)
    : m_fSpeed(speed), m_fTime(startTime), m_fLastSourceTime(source->GetTime()), m_pSource(source) {}

double CLocalTimer::GetTime() {
  double s = m_pSource->GetTime();
  m_fTime += (s - m_fLastSourceTime) * m_fSpeed;
  m_fLastSourceTime = s;
  return m_fTime;
}

void CLocalTimer::SetSpeed(float speed) {
  // Settles the time passed so far at the old speed.
  GetTime();
  m_fSpeed = speed;
}

void CLocalTimer::SetTime(float seconds) {
  m_fTime = seconds;
  m_fLastSourceTime = m_pSource->GetTime();
}
