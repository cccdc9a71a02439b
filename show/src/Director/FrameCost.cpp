// The capture run's frame cost by component: spans timed with the performance counter on the main thread.
#include "Director/FrameCost.h"

#include "Engine/Log.h"
#include "Sound/Thread.h"

namespace {

const char* const kNames[CFrameCost::kComponents] = {"director", "water", "sea life", "vegetation", "sound"};

}  // namespace

CFrameCost::CFrameCost() {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) m_nFrequency = frequency.QuadPart;
}

void CFrameCost::CountFrame() {
  if (!m_bEnabled) return;
  if (++m_nSeen == kWarmUpFrames) {
    QueryPerformanceCounter(&m_MeasuredSince);
    m_fSoundCpuAtStart = CThreadT::CpuSecondsOfAll();
  }
}

CFrameCost::Span::Span(CFrameCost& cost, Component component) : m_Cost(cost), m_Component(component) {
  m_Start.QuadPart = 0;
  // The director's steps inside the frame are already in the frame's span.
  if (!m_Cost.Measuring() || (component == kDirector && m_Cost.m_nDepth > 0)) return;
  QueryPerformanceCounter(&m_Start);
  ++m_Cost.m_nDepth;
}

CFrameCost::Span::~Span() {
  if (m_Start.QuadPart == 0) return;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&end);
  const LONGLONG ticks = end.QuadPart - m_Start.QuadPart;
  --m_Cost.m_nDepth;
  m_Cost.m_nTicks[m_Component] += ticks;
  // A component's span inside the director's (the frame's) is not the director's own time.
  if (m_Component != kDirector && m_Cost.m_nDepth > 0) m_Cost.m_nTicks[kDirector] -= ticks;
}

double CFrameCost::MillisecondsPerFrame(Component component) const {
  const int frames = GetFrames();
  if (frames <= 0) return 0;
  double seconds = double(m_nTicks[component]) / double(m_nFrequency);
  double ms = seconds * 1000.0 / frames;
  if (component == kSound) {
    // The music streams decode at the pace of the clock, not of the frames: their CPU time counts per
    // 40 ms of the run, the frame the show is made for.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double run = double(now.QuadPart - m_MeasuredSince.QuadPart) / double(m_nFrequency);
    if (run > 0) ms += (CThreadT::CpuSecondsOfAll() - m_fSoundCpuAtStart) / run * 40.0;
  }
  return ms;
}

void CFrameCost::Log() const {
  const int frames = GetFrames();
  if (!m_bEnabled || frames <= 0) return;
  double ms[kComponents];
  for (int c = 0; c < kComponents; ++c) ms[c] = MillisecondsPerFrame(Component(c));
  g_Log.Print("Frame cost over %d frames: %s %.3f ms, %s %.3f ms, %s %.3f ms, %s %.3f ms, %s %.3f ms a frame "
              "(the main thread's time in each; the sound's threads' CPU time counted per 40 ms of the run)\n",
              frames, kNames[0], ms[0], kNames[1], ms[1], kNames[2], ms[2], kNames[3], ms[3], kNames[4], ms[4]);
}
