// Clocks in seconds: hardware clocks, the per-frame global clock, local clocks and the fixed-step clock
// of testing mode, which every other clock follows so that a testing run is reproducible frame by frame.
#pragma once

#include <windows.h>

#include <cstdint>

class CTimer {
 public:
  virtual ~CTimer() = default;
  virtual void SetSpeed(float speed) = 0;
  virtual double GetSpeed() = 0;
  virtual void Update() = 0;
  virtual double GetTime() = 0;
  virtual void SetTime(float seconds) = 0;
  virtual double GetDeltaTime() = 0;
  virtual double GetAverageDeltaTime() = 0;
  virtual void SetDeltaTime(float seconds) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

// 0: real clocks; 1: testing mode (the fixed-step global clock). Set once before the first GetGlobalTimer.
extern int g_TimerMode;

// The global clock of the current mode, created on first use and never destroyed.
CTimer* GetGlobalTimer();

// The local date and time; in testing mode 2022-08-01 01:35:25.000 plus the global clock's time.
void GetTimerLocalTime(SYSTEMTIME* time);

// What the hardware clocks share: they tell and set the time only; frames, deltas and pausing belong to
// the clocks built over them.
class CHardwareTimer : public CTimer {
 public:
  double GetSpeed() override { return 0; }
  void Update() override {}
  double GetDeltaTime() override { return 0; }
  double GetAverageDeltaTime() override { return 0; }
  void SetDeltaTime(float) override {}
  void Pause() override {}
  void Resume() override {}
};

// A clock over the system's millisecond timer.
class CMultimediaTimer : public CHardwareTimer {
 public:
  CMultimediaTimer();
  void SetSpeed(float speed) override;
  double GetTime() override;
  void SetTime(float seconds) override;

 private:
  uint32_t Now() const;

  uint32_t m_nStart = 0;
  uint32_t m_nPeriod = 1;
  float m_fOffset = 0;
  float m_fSpeed = 1;
};

// A clock over the performance counter.
class CQueryPerformanceTimer : public CHardwareTimer {
 public:
  CQueryPerformanceTimer();
  void SetSpeed(float) override {}
  double GetTime() override;
  void SetTime(float seconds) override;

 private:
  int64_t Now() const;

  int64_t m_nStartCount = 0;
  int64_t m_nFrequency = 1;
  double m_fSecondsPerCount = 1;
  float m_fOffset = 0;
};

// The real per-frame global clock over a hardware clock T; advanced once a frame by Update.
template <class T>
class CGlobalRealTimer : public CTimer {
 public:
  CGlobalRealTimer() { m_fLastRawTime = m_Hardware.GetTime(); }
  void SetSpeed(float speed) override { m_fSpeed = speed; }
  double GetSpeed() override { return m_fSpeed; }
  void Update() override {
    if (m_bPaused) return;
    double t = m_Hardware.GetTime();
    ++m_nFrameCount;
    m_fDelta = (t - m_fLastRawTime) * m_fSpeed;
    m_fLastRawTime = t;
    m_fTime += m_fDelta;
  }
  double GetTime() override { return m_fTime; }
  void SetTime(float seconds) override {
    m_fTime = m_fBaseTime = seconds;
    m_fDelta = 0;
    m_nFrameCount = 0;
    m_fLastRawTime = m_Hardware.GetTime();
  }
  double GetDeltaTime() override { return m_fDelta; }
  // The mean frame delta since the last SetTime. Pauses add nothing to the time (Resume restarts the
  // frame step from the hardware reading), so they are not taken off again here.
  double GetAverageDeltaTime() override {
    return m_nFrameCount ? (m_fTime - m_fBaseTime) / m_nFrameCount : 0;
  }
  void SetDeltaTime(float seconds) override { m_fDelta = seconds; }
  void Pause() override {
    m_bPaused = true;
    m_fDelta = 0;
  }
  void Resume() override {
    m_bPaused = false;
    m_fLastRawTime = m_Hardware.GetTime();
  }
  bool IsPaused() const { return m_bPaused; }
  unsigned GetFrameCount() const { return m_nFrameCount; }

 private:
  double m_fSpeed = 1;
  double m_fTime = 0;
  double m_fLastRawTime = 0;
  double m_fDelta = 0;
  T m_Hardware;
  bool m_bPaused = false;
  unsigned m_nFrameCount = 0;
  double m_fBaseTime = 0;
};

// The fixed-step global clock of testing mode: every Update adds exactly the step.
class CGlobalDebugTimer : public CTimer {
 public:
  void SetSpeed(float step) override { m_fStep = step; }
  double GetSpeed() override { return 0; }
  void Update() override { m_fTime += m_fStep; }
  double GetTime() override { return m_fTime; }
  void SetTime(float seconds) override { m_fTime = seconds; }
  double GetDeltaTime() override { return m_fStep; }
  double GetAverageDeltaTime() override { return 0; }
  void SetDeltaTime(float) override {}
  void Pause() override {}
  void Resume() override {}

 private:
  double m_fStep = double(0.01f);
  double m_fTime = 0;
};

// A clock that runs at its own speed relative to a source clock; it advances when it is read.
class CLocalTimer : public CTimer {
 public:
  CLocalTimer(float speed = 1.0f, float startTime = 0.0f, CTimer* source = GetGlobalTimer());
  void SetSpeed(float speed) override;
  double GetSpeed() override { return m_fSpeed; }
  void Update() override {}
  double GetTime() override;
  void SetTime(float seconds) override;
  double GetDeltaTime() override { return m_pSource->GetDeltaTime() * m_fSpeed; }
  double GetAverageDeltaTime() override { return m_pSource->GetAverageDeltaTime() * m_fSpeed; }
  void SetDeltaTime(float) override {}
  void Pause() override {}
  void Resume() override {}

 protected:
  float m_fSpeed;
  double m_fTime;
  double m_fLastSourceTime;
  CTimer* m_pSource;
};

// A local clock whose speed change also applies to the time since its last read.
class CAdjustableLocalTimer : public CLocalTimer {
 public:
  using CLocalTimer::CLocalTimer;
  void SetSpeed(float speed) override { m_fSpeed = speed; }
  double GetAverageDeltaTime() override { return 0; }
};
