// CVideoMemoryQuery: the start-up's video memory questions asked on a thread of their own while Direct3D
// starts: WMI's figure for the adapter behind every monitor, and DirectDraw's total when WMI leaves a
// monitor without a figure; each asked once.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class CVideoMemoryQuery {
 public:
  // How the answers are found: the system's monitors, WMI's figure for one of them
  // (QueryVideoControllerRam) and DirectDraw's total (GetDirectDrawVideoMemory). Tests give their own.
  struct Askers {
    std::function<std::vector<HMONITOR>()> monitors;
    std::function<HRESULT(HMONITOR, unsigned*)> controllerRam;
    std::function<unsigned()> directDraw;
  };
  // The system's askers.
  static Askers SystemAskers();

  explicit CVideoMemoryQuery(Askers askers = SystemAskers());
  ~CVideoMemoryQuery();
  CVideoMemoryQuery(const CVideoMemoryQuery&) = delete;
  CVideoMemoryQuery& operator=(const CVideoMemoryQuery&) = delete;

  // Asks the questions on a thread of its own (once; later calls do nothing): WMI about every monitor,
  // then DirectDraw unless WMI gave every monitor a figure (the frame then never wants DirectDraw's).
  void Start();
  // WMI's answer for `monitor`: the thread's when it asked about that monitor (waited for, but not
  // DirectDraw's answer after it), else asked now.
  HRESULT ControllerRam(HMONITOR monitor, unsigned* bytes);
  // DirectDraw's total: the thread's (waited for), else asked now; asked once either way.
  unsigned DirectDrawMemory();

 private:
  struct Answer {
    HRESULT result;
    unsigned bytes;
  };
  void AskAll();
  void WaitForThread();

  Askers m_Askers;
  std::thread m_Thread;
  std::mutex m_Lock;
  std::map<HMONITOR, Answer> m_ControllerRam;
  bool m_bAsking = false;  // the thread has not yet asked WMI about every monitor
  std::condition_variable m_ControllerRamKnown;
  bool m_bDirectDrawKnown = false;
  unsigned m_nDirectDraw = 0;
};
