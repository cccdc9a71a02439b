// The video memory queries against Wine's WMI and DirectDraw.
#include <gtest/gtest.h>

#include "Engine/VideoMemory.h"

namespace {

TEST(VideoMemory, DirectDrawReportsTheTotalAndTheQueryPrefersWmi) {
  const unsigned directDraw = GetDirectDrawVideoMemory();
  EXPECT_GT(directDraw, 0u);
  unsigned wmi = 12345;
  const POINT origin = {0, 0};
  const HRESULT hr = QueryVideoControllerRam(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &wmi);
  if (SUCCEEDED(hr)) {
    EXPECT_EQ(GetVideoMemorySize(), wmi);
  } else {
    EXPECT_EQ(wmi, 0u);
    EXPECT_EQ(GetVideoMemorySize(), directDraw);
  }
}

TEST(VideoMemory, AMonitorNoAdapterDrivesFindsNothing) {
  unsigned bytes = 12345;
  EXPECT_EQ(QueryVideoControllerRam(reinterpret_cast<HMONITOR>(0x7654321), &bytes), E_FAIL);
  EXPECT_EQ(bytes, 0u);
  std::wstring id;
  EXPECT_FALSE(GetAdapterDeviceID(reinterpret_cast<HMONITOR>(0x7654321), &id));
}

}  // namespace
