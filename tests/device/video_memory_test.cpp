// The video memory queries against Wine's WMI and DirectDraw, and the start-up's questions asked on a
// thread of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include "Engine/VideoMemory.h"
#include "Engine/VideoMemoryQuery.h"

namespace {

// Checks how a video memory figure is chosen and who asks for it. The first tests cover the choice
// between WMI and DirectDraw, with canned answers and then with the system's own. The later ones
// give CVideoMemoryQuery counting askers, so call counts and thread ids show whether an answer
// came from the query's thread, from the caller or from an earlier call. An event can hold
// DirectDraw's answer back to show what waits for it.
TEST(VideoMemory, WmisFigureIsPreferredWhenItFoundTheAdapterAndGaveOne) {
  struct Case {
    const char* what;
    HRESULT wmiResult;
    unsigned wmiBytes, directDrawBytes, expected;
    bool directDrawAsked;
  } cases[] = {
      {"WMI found it", S_OK, 512u << 20, 256u << 20, 512u << 20, false},
      {"WMI found 0 bytes", S_OK, 0, 256u << 20, 256u << 20, true},
      {"WMI did not find it", E_FAIL, 0, 256u << 20, 256u << 20, true},
      {"neither answers", E_FAIL, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    // Records whether the fallback ran, which the figure alone cannot show: in the last case the
    // result is 0 whether or not DirectDraw was asked.
    bool asked = false;
    const unsigned chosen = ChooseVideoMemory(
        [&](unsigned* bytes) {
          *bytes = c.wmiBytes;
          return c.wmiResult;
        },
        [&]() {
          asked = true;
          return c.directDrawBytes;
        });
    EXPECT_EQ(chosen, c.expected) << c.what;
    EXPECT_EQ(asked, c.directDrawAsked) << c.what;
  }
}

TEST(VideoMemory, TheSystemsQueriesAnswerAndTheProgramTakesOneOfThem) {
  const unsigned directDraw = GetDirectDrawVideoMemory();
  EXPECT_GT(directDraw, 0u);
  // Starts at a value other than 0, so that a 0 after a failure must have been written by the
  // query.
  unsigned wmi = 12345;
  const POINT origin = {0, 0};
  const HRESULT hr = QueryVideoControllerRam(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &wmi);
  if (FAILED(hr)) {
    EXPECT_EQ(wmi, 0u) << "a failed query leaves no figure";
  }
  const unsigned used = GetVideoMemorySize();
  EXPECT_GT(used, 0u);
  // WMI's figure counts only when the call succeeded and gave more than 0; success with 0 bytes
  // must yield DirectDraw's figure.
  EXPECT_EQ(used, SUCCEEDED(hr) && wmi ? wmi : directDraw);
}

TEST(VideoMemory, AMonitorNoAdapterDrivesFindsNothing) {
  unsigned bytes = 12345;
  EXPECT_EQ(QueryVideoControllerRam(reinterpret_cast<HMONITOR>(0x7654321), &bytes), E_FAIL);
  EXPECT_EQ(bytes, 0u);
  std::wstring id;
  EXPECT_FALSE(GetAdapterDeviceID(reinterpret_cast<HMONITOR>(0x7654321), &id));
}

}  // namespace

// --- the start-up's questions on their own thread ---

namespace {

// Askers that count their calls, note the thread they ran on and answer for two monitors.
struct CountingAskers {
  // Made-up handles that are only compared here and never passed to a system call.
  HMONITOR first = reinterpret_cast<HMONITOR>(0x10), second = reinterpret_cast<HMONITOR>(0x20);
  std::atomic<int> ramAsked{0}, directDrawAsked{0};
  std::atomic<DWORD> askingThread{0};
  // The askers capture this object by pointer, so it must outlive any query built from them; the
  // tests declare it first for that reason.
  CVideoMemoryQuery::Askers Make() {
    CVideoMemoryQuery::Askers askers;
    askers.monitors = [this] { return std::vector<HMONITOR>{first, second}; };
    askers.controllerRam = [this](HMONITOR monitor, unsigned* bytes) {
      ++ramAsked;
      askingThread = GetCurrentThreadId();
      *bytes = monitor == first ? 512u << 20 : 0;
      // The second monitor fails with 0 bytes, which leaves one monitor without a figure and gives
      // the query's thread a reason to ask DirectDraw too.
      return monitor == first ? S_OK : E_FAIL;
    };
    askers.directDraw = [this] {
      ++directDrawAsked;
      directDrawThread = GetCurrentThreadId();
      if (directDrawGate) WaitForSingleObject(directDrawGate, INFINITE);
      return 256u << 20;
    };
    return askers;
  }
  std::atomic<DWORD> directDrawThread{0};
  HANDLE directDrawGate = nullptr;  // DirectDraw's answer waits for it when set
};

TEST(VideoMemoryQuery, TheThreadAsksEveryMonitorAndDirectDrawOnceAndTheAnswersAreKept) {
  CountingAskers counting;
  CVideoMemoryQuery query(counting.Make());
  query.Start();
  // The repeated Start must not ask again: with two monitors the totals checked below stay at 2
  // and 1.
  query.Start();
  unsigned bytes = 1;
  EXPECT_EQ(query.ControllerRam(counting.first, &bytes), S_OK);
  EXPECT_EQ(bytes, 512u << 20);
  EXPECT_EQ(query.ControllerRam(counting.second, &bytes), E_FAIL);
  // The variable still held 512 MB from the first monitor, so 0 shows that the failed answer
  // overwrote it.
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(query.DirectDrawMemory(), 256u << 20);
  EXPECT_EQ(query.DirectDrawMemory(), 256u << 20);
  EXPECT_EQ(counting.ramAsked, 2) << "each monitor is asked once, on the thread";
  EXPECT_EQ(counting.directDrawAsked, 1) << "DirectDraw is asked once however often its total is wanted";
  EXPECT_NE(counting.askingThread, GetCurrentThreadId());
  // A monitor the thread did not know is asked at once.
  EXPECT_EQ(query.ControllerRam(reinterpret_cast<HMONITOR>(0x30), &bytes), E_FAIL);
  EXPECT_EQ(counting.ramAsked, 3);
}

// WMI's figure for every monitor is what the frame takes: DirectDraw, whose start holds up the device's,
// is then asked only when its total is wanted.
TEST(VideoMemoryQuery, WithAFigureForEveryMonitorDirectDrawIsAskedOnlyWhenWanted) {
  CountingAskers counting;
  CVideoMemoryQuery::Askers askers = counting.Make();
  // Replaces the asker that fails for the second monitor, so both monitors now have 128 MB.
  askers.controllerRam = [&counting](HMONITOR, unsigned* bytes) {
    ++counting.ramAsked;
    *bytes = 128u << 20;
    return S_OK;
  };
  CVideoMemoryQuery query(askers);
  query.Start();
  unsigned bytes = 0;
  EXPECT_EQ(query.ControllerRam(counting.second, &bytes), S_OK);
  EXPECT_EQ(bytes, 128u << 20);
  EXPECT_EQ(query.DirectDrawMemory(), 256u << 20);
  EXPECT_EQ(query.DirectDrawMemory(), 256u << 20);
  EXPECT_EQ(counting.directDrawAsked, 1);
  // The caller's own thread id shows that the first DirectDrawMemory call asked, not the thread
  // begun by Start.
  EXPECT_EQ(counting.directDrawThread, GetCurrentThreadId()) << "DirectDraw was asked on the thread";
  EXPECT_EQ(counting.ramAsked, 2);
}

// The window's monitor waits for WMI's answers only, never for DirectDraw's after them.
TEST(VideoMemoryQuery, WmiAnswersAreGivenWhileDirectDrawIsStillBeingAsked) {
  CountingAskers counting;
  // Manual-reset and initially unsignalled: DirectDraw's asker blocks until SetEvent, and the gate
  // then stays open.
  counting.directDrawGate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(counting.directDrawGate, nullptr);
  CVideoMemoryQuery query(counting.Make());
  query.Start();
  // Asked from another thread, so that a query which wrongly waits for DirectDraw ends in a
  // timeout here and not in a hung test.
  std::future<HRESULT> answer = std::async(std::launch::async, [&] {
    unsigned bytes = 0;
    return query.ControllerRam(counting.first, &bytes);
  });
  const bool given = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // The gate opens before the assertion because a failed ASSERT returns at once, and the
  // destructor of a std::async future waits for its task, which might still be stuck behind the
  // gate.
  SetEvent(counting.directDrawGate);
  ASSERT_TRUE(given) << "WMI's answer waited for DirectDraw's";
  EXPECT_EQ(answer.get(), S_OK);
  EXPECT_EQ(query.DirectDrawMemory(), 256u << 20);
  EXPECT_EQ(counting.directDrawAsked, 1);
  EXPECT_NE(counting.directDrawThread, GetCurrentThreadId()) << "a monitor without a figure: asked on the thread";
  CloseHandle(counting.directDrawGate);
}

TEST(VideoMemoryQuery, NotStartedItAsksWhenAskedAndDirectDrawStillOnce) {
  CountingAskers counting;
  CVideoMemoryQuery query(counting.Make());
  unsigned bytes = 0;
  EXPECT_EQ(query.ControllerRam(counting.first, &bytes), S_OK);
  // Without Start there is no thread to wait for, so the asker runs on the caller's.
  EXPECT_EQ(counting.askingThread, GetCurrentThreadId());
  EXPECT_EQ(query.DirectDrawMemory(), 256u << 20);
  EXPECT_EQ(query.DirectDrawMemory(), 256u << 20);
  EXPECT_EQ(counting.directDrawAsked, 1);
  query.Start();  // everything is known: no thread is needed
  EXPECT_EQ(counting.directDrawAsked, 1);
}

}  // namespace
