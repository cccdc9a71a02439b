// The video memory queries against Wine's WMI and DirectDraw.
#include <gtest/gtest.h>

#include "Engine/VideoMemory.h"

namespace {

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
  unsigned wmi = 12345;
  const POINT origin = {0, 0};
  const HRESULT hr = QueryVideoControllerRam(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &wmi);
  if (FAILED(hr)) {
    EXPECT_EQ(wmi, 0u) << "a failed query leaves no figure";
  }
  const unsigned used = GetVideoMemorySize();
  EXPECT_GT(used, 0u);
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
