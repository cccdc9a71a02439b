// CFrameCost: in a capture run, the main thread's time for each component of the show's frame (after the
// first second, which builds what the first frames need), and the line that reports it when the run ends.
#pragma once

#include <windows.h>

class CFrameCost {
 public:
  enum Component { kDirector, kWater, kSeaLife, kVegetation, kSound, kComponents };

  CFrameCost();
  void Enable(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }

  // A timed span on the main thread: the time between its construction and its end counts to the
  // component. The director's own time is the frame's time less that of the other components' spans in
  // it; a director's span inside the frame's counts nothing more.
  class Span {
   public:
    Span(CFrameCost& cost, Component component);
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

   private:
    CFrameCost& m_Cost;
    Component m_Component;
    LARGE_INTEGER m_Start;
  };

  // Frames not measured at the start of the run: the first second of scene time.
  static const int kWarmUpFrames = 25;

  // Counts one frame at its end (the scene's update and drawing, timed as the director's span).
  void CountFrame();
  // Frames measured so far.
  int GetFrames() const { return m_nSeen > kWarmUpFrames ? m_nSeen - kWarmUpFrames : 0; }
  // Milliseconds a frame of one component; the sound's also holds its threads' CPU time per 40 ms.
  double MillisecondsPerFrame(Component component) const;
  // "Frame cost over N frames: director ... ms, water ... ms, sea life ... ms, vegetation ... ms,
  // sound ... ms a frame (...)".
  void Log() const;

 private:
  bool Measuring() const { return m_bEnabled && m_nSeen >= kWarmUpFrames; }

  bool m_bEnabled = false;
  int m_nSeen = 0;
  int m_nDepth = 0;  // spans open inside the director's: their time is taken out of it
  LONGLONG m_nTicks[kComponents] = {};
  LONGLONG m_nFrequency = 1;
  LARGE_INTEGER m_MeasuredSince = {};
  double m_fSoundCpuAtStart = 0;
};
