// The run loop while it renders nothing: it waits for a message, a handle or the next poll instead of
// sleeping in short steps, tells the application when rendering stops and goes on, and a minimised
// window pauses the frame until it is shown again.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/D3DApplication.h"
#include "Engine/Log.h"
#include "FakeDevice.h"
#include "FakePlatform.h"

namespace {

// A clock that counts its pauses and resumes.
class CountingClock : public CTimer {
 public:
  void SetSpeed(float) override {}
  double GetSpeed() override { return 1; }
  void Update() override {}
  double GetTime() override { return m_fTime; }
  void SetTime(float seconds) override { m_fTime = seconds; }
  double GetDeltaTime() override { return 0; }
  double GetAverageDeltaTime() override { return 0; }
  void SetDeltaTime(float) override {}
  void Pause() override { ++m_nPauses; }
  void Resume() override { ++m_nResumes; }
  double m_fTime = 0;
  int m_nPauses = 0, m_nResumes = 0;
};

// A frame with an event of its own to wait for, which records what the run loop tells it.
class WaitingApp : public CD3DApplication {
 public:
  WaitingApp() { m_hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr); }
  ~WaitingApp() override { CloseHandle(m_hEvent); }
  DWORD GetIdleWaitHandles(HANDLE* handles, DWORD capacity) override {
    if (capacity == 0) return 0;
    handles[0] = m_hEvent;
    return 1;
  }
  void OnIdleHandleSignalled(HANDLE handle) override { m_Signalled.push_back(handle); }
  void OnRenderingHeld(bool held) override { m_Held.push_back(held); }
  void OnIdle() override { ++m_nIdlePasses; }
  HANDLE m_hEvent = nullptr;
  std::vector<HANDLE> m_Signalled;
  std::vector<bool> m_Held;
  int m_nIdlePasses = 0;
};

class IdleLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // A loop that only slept would never end by itself: the quit message comes with its first sleep.
    platform_.m_OnSleep = [] { PostQuitMessage(0); };
    app_.m_pGlobalTimer = &clock_;
    app_.m_bReady = TRUE;
  }
  FakePlatform platform_;
  CountingClock clock_;
  WaitingApp app_;
};

TEST_F(IdleLoop, APausedFrameWaitsForMessagesAndItsHandlesWithoutSleeping) {
  app_.m_bActive = FALSE;
  int waits = 0;
  platform_.m_OnWait = [&waits] {
    // The first wait ends with the frame's event, the second with the quit message.
    if (++waits == 1) return DWORD(WAIT_OBJECT_0);
    PostQuitMessage(0);
    return DWORD(WAIT_OBJECT_0 + 1);
  };
  EXPECT_EQ(app_.Run(), 0);
  ASSERT_EQ(platform_.m_Waits.size(), 2u) << "slept " << platform_.m_nSlept << " ms instead";
  for (const FakePlatform::Wait& wait : platform_.m_Waits) {
    EXPECT_EQ(wait.ms, INFINITE) << "nothing is polled: the wait has no limit";
    EXPECT_EQ(wait.handles, std::vector<HANDLE>{app_.m_hEvent});
  }
  EXPECT_EQ(platform_.m_nSlept, 0u);
  EXPECT_EQ(app_.m_Signalled, std::vector<HANDLE>{app_.m_hEvent}) << "the signal the wait took is handed on";
  EXPECT_EQ(app_.m_Held, std::vector<bool>{true}) << "told once that rendering stopped";
  EXPECT_EQ(app_.m_nIdlePasses, 2);
}

TEST_F(IdleLoop, TheWaitLastsUntilTheNextPollOfTheFrame) {
  const struct {
    const char* what;
    int sleepTimeout;
    bool analytics;
    float sincePing;
    DWORD expected;
  } cases[] = {
      {"nothing to poll", 0, false, 0, INFINITE},
      {"the system-sleep countdown", 600, false, 0, 100},
      {"the analytics keep-alive in 200 s", 0, true, 100.0f, 200001},
      {"the analytics keep-alive overdue", 0, true, 301.0f, 0},
  };
  CountingClock appClock;
  app_.m_pAppTimer = &appClock;
  for (const auto& c : cases) {
    app_.m_nSleepTimeout = c.sleepTimeout;
    app_.m_pAnalytics = c.analytics ? std::make_shared<int>(0) : nullptr;
    appClock.m_fTime = 1000.0;
    app_.m_fLastAnalyticsPing = 1000.0f - c.sincePing;
    EXPECT_NEAR(double(app_.GetIdleWaitTimeout()), double(c.expected), c.expected == INFINITE ? 0 : 2) << c.what;
  }
  app_.m_pAppTimer = nullptr;
  app_.m_pAnalytics.reset();
}

TEST_F(IdleLoop, AMinimisedWindowPausesTheFrameUntilItIsShownAgain) {
  app_.m_bActive = TRUE;
  const size_t logStart = g_Log.GetText().size();
  app_.MsgProc(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(app_.m_bActive);
  EXPECT_EQ(clock_.m_nPauses, 1);
  app_.MsgProc(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(clock_.m_nPauses, 1) << "a second minimise changes nothing";

  // Minimised, the loop waits instead of rendering; restored, it renders again: one frame on a fake
  // device, then the wait for the next frame's time sleeps 1 ms, which ends the run.
  FakeDevice device;
  app_.m_pd3dDevice = &device;
  platform_.m_OnWait = [this] {
    app_.MsgProc(nullptr, WM_SIZE, SIZE_RESTORED, 0);
    return DWORD(WAIT_TIMEOUT);
  };
  app_.m_fFPSLimit = 1.0f;
  EXPECT_EQ(app_.Run(), 0);
  app_.m_pd3dDevice = nullptr;
  EXPECT_EQ(platform_.m_Waits.size(), 1u);
  EXPECT_TRUE(app_.m_bActive);
  EXPECT_GE(clock_.m_nResumes, 1);
  EXPECT_EQ(app_.m_nFrameCount, 1u);
  EXPECT_EQ(app_.m_Held, (std::vector<bool>{true, false}));
  const std::string log = g_Log.GetText().substr(logStart);
  EXPECT_NE(log.find("The window was minimised: the show pauses until it is shown again\n"), std::string::npos);
  EXPECT_NE(log.find("The window is shown again: the show goes on\n"), std::string::npos);
}

TEST_F(IdleLoop, AWallpaperIsNeverPausedByTheSizeOfItsWindow) {
  app_.m_bActive = TRUE;
  app_.m_bWallpaper = true;
  app_.MsgProc(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(app_.m_bActive);
  EXPECT_EQ(clock_.m_nPauses, 0);
}

}  // namespace
