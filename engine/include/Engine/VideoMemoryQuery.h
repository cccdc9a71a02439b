// CVideoMemoryQuery: the start-up's video memory questions asked on a thread of their own while Direct3D
// starts: WMI's figure for the adapter behind every monitor and DirectDraw's total, each asked once.
#pragma once

#include <windows.h>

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

  // Asks every question on a thread of its own (once; later calls do nothing).
  void Start();
  // WMI's answer for `monitor`: the thread's (waited for) when it asked about that monitor, else asked now.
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
  bool m_bDirectDrawKnown = false;
  unsigned m_nDirectDraw = 0;
};
