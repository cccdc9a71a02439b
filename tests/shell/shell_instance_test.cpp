// The screensaver instance as the wallpaper sees it: a live one holds its mutex, a killed one leaves an
// abandoned mutex or none, and the system's "screensaver running" flag a killed one left set is cleared
// so that the wallpaper draws again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../device/FakePlatform.h"
#include "Engine/Log.h"
#include "ShellDoubles.h"

namespace {

const char kMutex[] = "Kelvatry Screensaver mutex";

// A screensaver instance on a thread of its own: it makes its mutex owned, then either ends without
// letting it go (as a killed instance does) or holds it until told to end.
class Instance {
 public:
  explicit Instance(bool killed) : m_bKilled(killed) {
    m_hReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_hEnd = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_hThread = CreateThread(nullptr, 0, &Instance::Run, this, 0, nullptr);
    WaitForSingleObject(m_hReady, 10000);
    // A killed instance is gone before the test looks.
    if (m_bKilled) WaitForSingleObject(m_hThread, 10000);
  }
  ~Instance() {
    SetEvent(m_hEnd);
    WaitForSingleObject(m_hThread, 10000);
    for (HANDLE h : {m_hThread, m_hReady, m_hEnd}) CloseHandle(h);
  }
  // Keeps the mutex object in being after its owner has gone (so that it is found abandoned).
  HANDLE m_hKeep = nullptr;

 private:
  static DWORD WINAPI Run(void* p) {
    Instance& self = *static_cast<Instance*>(p);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kMutex);
    self.m_hKeep = OpenMutexA(SYNCHRONIZE, FALSE, kMutex);
    SetEvent(self.m_hReady);
    if (!self.m_bKilled) {
      WaitForSingleObject(self.m_hEnd, INFINITE);
      ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
    return 0;  // a killed instance's thread ends still owning the mutex: it is abandoned
  }
  bool m_bKilled;
  HANDLE m_hReady, m_hEnd, m_hThread;
};

TEST(ScreensaverInstance, AFlagLeftByAnInstanceThatEndedIsClearedAndTheWallpaperDraws) {
  struct Case {
    const char* what;
    int instance;  // 0 none, 1 a live one, 2 a killed one (its mutex abandoned)
    bool cleared;
  } cases[] = {
      {"no instance: the flag was left by one that was killed", 0, true},
      {"a live instance: the flag holds", 1, false},
      {"a killed instance whose mutex is still around, abandoned", 2, true},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.m_bScreensaverRunning = TRUE;
    std::unique_ptr<Instance> instance;
    if (c.instance) instance.reset(new Instance(c.instance == 2));
    TestShell wallpaper("/w");
    wallpaper.m_bWallpaper = true;
    const size_t mark = g_Log.GetText().size();
    EXPECT_EQ(CScreensaverApp::IsScreensaverInstanceAlive(), c.instance == 1) << c.what;
    EXPECT_EQ(wallpaper.ClearStaleScreensaverFlag(), c.cleared) << c.what;
    EXPECT_EQ(platform.m_bScreensaverRunning, c.cleared ? FALSE : TRUE) << c.what;
    EXPECT_EQ(wallpaper.CanRender(), c.cleared) << c.what;
    const std::string log = g_Log.GetText().substr(mark);
    EXPECT_EQ(log.find("state was left by a screensaver that has ended: cleared") != std::string::npos, c.cleared)
        << c.what << ": " << log;
    if (instance && instance->m_hKeep) CloseHandle(instance->m_hKeep);
  }
}

TEST(ScreensaverInstance, WithoutTheFlagNothingIsCleared) {
  FakePlatform platform;
  platform.m_bScreensaverRunning = FALSE;
  TestShell wallpaper("/w");
  EXPECT_FALSE(wallpaper.ClearStaleScreensaverFlag());
  EXPECT_EQ(platform.m_bScreensaverRunning, FALSE);
}

}  // namespace
