// A rough processor speed: the time-stamp counter's rate over a 50 ms busy wait, in MHz.
#pragma once

class CCpuSpeed {
 public:
  // Measures at once; blocks the caller for about 50 ms.
  CCpuSpeed();
  // Counter ticks per microsecond, -1 when the measurement failed.
  int GetSpeed() const { return m_nSpeed; }

 private:
  int m_nSpeed = -1;
};
