// The start-up's video memory questions on their own thread, and the answers kept for the frame.
#include "Engine/VideoMemoryQuery.h"

#include "Engine/VideoMemory.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
  return TRUE;
}

}  // namespace

CVideoMemoryQuery::Askers CVideoMemoryQuery::SystemAskers() {
  Askers askers;
  askers.monitors = [] {
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
  };
  askers.controllerRam = QueryVideoControllerRam;
  askers.directDraw = GetDirectDrawVideoMemory;
  return askers;
}

CVideoMemoryQuery::CVideoMemoryQuery(Askers askers) : m_Askers(std::move(askers)) {}

CVideoMemoryQuery::~CVideoMemoryQuery() { WaitForThread(); }

void CVideoMemoryQuery::Start() {
  std::lock_guard<std::mutex> hold(m_Lock);
  if (m_Thread.joinable() || m_bDirectDrawKnown) return;
  m_bAsking = true;
  m_Thread = std::thread([this] { AskAll(); });
}

void CVideoMemoryQuery::AskAll() {
  bool everyFigure = true;
  const std::vector<HMONITOR> monitors = m_Askers.monitors();
  for (HMONITOR monitor : monitors) {
    Answer answer = {E_FAIL, 0};
    answer.result = m_Askers.controllerRam(monitor, &answer.bytes);
    if (FAILED(answer.result) || answer.bytes == 0) everyFigure = false;
    std::lock_guard<std::mutex> hold(m_Lock);
    m_ControllerRam[monitor] = answer;
  }
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_bAsking = false;
  }
  m_ControllerRamKnown.notify_all();
  // The frame takes WMI's figure where there is one: DirectDraw's total is only wanted without one, and is
  // then asked when it is wanted. Asked here, DirectDraw's start holds up the device's (Wine starts one
  // Direct3D or DirectDraw at a time).
  if (everyFigure && !monitors.empty()) return;
  const unsigned total = m_Askers.directDraw();
  std::lock_guard<std::mutex> hold(m_Lock);
  m_nDirectDraw = total;
  m_bDirectDrawKnown = true;
}

void CVideoMemoryQuery::WaitForThread() {
  if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
}

HRESULT CVideoMemoryQuery::ControllerRam(HMONITOR monitor, unsigned* bytes) {
  {
    std::unique_lock<std::mutex> hold(m_Lock);
    if (m_Thread.get_id() != std::this_thread::get_id()) m_ControllerRamKnown.wait(hold, [this] { return !m_bAsking; });
    const auto known = m_ControllerRam.find(monitor);
    if (known != m_ControllerRam.end()) {
      *bytes = known->second.bytes;
      return known->second.result;
    }
  }
  return m_Askers.controllerRam(monitor, bytes);
}

unsigned CVideoMemoryQuery::DirectDrawMemory() {
  WaitForThread();
  std::lock_guard<std::mutex> hold(m_Lock);
  if (!m_bDirectDrawKnown) {
    m_nDirectDraw = m_Askers.directDraw();
    m_bDirectDrawKnown = true;
  }
  return m_nDirectDraw;
}
