// The video memory queries load DirectDraw from the system folder, never a DDRAW.DLL planted beside the
// program.
#include <gtest/gtest.h>
#include <windows.h>

#include "Engine/VideoMemory.h"

namespace {

// Runs the video memory and adapter queries while a ddraw.dll lies beside the executable, with a
// named event as the sign that this copy was loaded. The event must be absent before the queries
// as well as after them, otherwise the last check would prove nothing about them.
bool PlantedCopyWasLoaded() {
  HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, "QvPlantedDdrawLoaded");
  if (!event) return false;
  CloseHandle(event);
  return true;
}

TEST(VideoMemoryLoader, APlantedDirectDrawBesideTheProgramIsNeverTaken) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  // The + 1 keeps the backslash, so the file name can be appended directly.
  folder.resize(folder.rfind('\\') + 1);
  ASSERT_NE(GetFileAttributesA((folder + "ddraw.dll").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing planted";
  ASSERT_FALSE(PlantedCopyWasLoaded());
  EXPECT_GT(GetDirectDrawVideoMemory(), 0u) << "the system's DirectDraw gave no figure";
  std::wstring id;
  GetAdapterDeviceID(MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTOPRIMARY), &id);
  EXPECT_FALSE(PlantedCopyWasLoaded()) << "the planted DDRAW.DLL was loaded";
}

}  // namespace
