// The processor speed from the time-stamp counter, measured against the performance counter.
#include "Engine/CpuSpeed.h"

#include <windows.h>
#include <x86intrin.h>

#include <cstdint>

namespace {

// Counter ticks over a wait of 50 ms on the performance counter; with `leaveAtOnce` the same timer calls
// are made but the wait ends after the first reading, which gives the fixed overhead of the measurement.
int64_t MeasureTicks(bool leaveAtOnce) {
  uint64_t start = __rdtsc();
  LARGE_INTEGER frequency = {}, begin = {}, now = {};
  if (QueryPerformanceFrequency(&frequency) && QueryPerformanceCounter(&begin)) {
    int64_t wait = frequency.QuadPart / 1000 * 50;
    do {
      QueryPerformanceCounter(&now);
      if (leaveAtOnce) break;
    } while (now.QuadPart - begin.QuadPart < wait);
  }
  return int64_t(__rdtsc() - start);
}

}  // namespace

// The counter instruction cannot fault in a user-mode x86-64 process on the systems this program runs on,
// and g++ has no structured exception blocks, so the measurement runs unguarded.
CCpuSpeed::CCpuSpeed() {
  int64_t busy = MeasureTicks(false);
  int64_t overhead = MeasureTicks(true);
  m_nSpeed = int((busy - overhead) / 50000);
  if (m_nSpeed <= 0) m_nSpeed = -1;
}
