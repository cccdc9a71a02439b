// The shell while it renders nothing: what the run loop waits for (the quit event, the wallpaper's pause
// event, the next poll of the pause protocol), the signals that wait takes, and sounds and music held.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../device/FakePlatform.h"
#include "Engine/Log.h"
#include "ShellDoubles.h"

namespace {

class ShellIdle : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Shell.m_hQuitEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_Shell.m_hPauseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_Shell.m_bActive = m_Shell.m_bReady = TRUE;
    m_Platform.m_nMilliseconds = 50000;
  }
  void TearDown() override {
    m_Shell.m_bReady = FALSE;
    // A quit leaves the quit message behind.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  std::vector<HANDLE> Handles() {
    HANDLE handles[8];
    const DWORD count = m_Shell.GetIdleWaitHandles(handles, 8);
    return std::vector<HANDLE>(handles, handles + count);
  }
  std::string LogOf(void (CScreensaverApp::*step)()) {
    const size_t before = g_Log.GetText().size();
    (m_Shell.*step)();
    return g_Log.GetText().substr(before);
  }
  FakePlatform m_Platform;
  RecordingSoundSystem m_Sound;
  TestShell m_Shell{"/w"};
};

TEST_F(ShellIdle, AStoppedWallpaperWaitsForItsEventsWithoutALimit) {
  EXPECT_EQ(Handles(), (std::vector<HANDLE>{m_Shell.m_hQuitEvent, m_Shell.m_hPauseEvent}));
  m_Shell.m_bActive = FALSE;
  EXPECT_EQ(m_Shell.GetIdleWaitTimeout(), INFINITE);
  m_Shell.m_bWallpaper = false;
  EXPECT_EQ(Handles(), std::vector<HANDLE>{m_Shell.m_hQuitEvent}) << "a screensaver has no pause event";
}

TEST_F(ShellIdle, APauseSignalTakenByTheWaitPausesTheWallpaperAtTheNextPoll) {
  m_Shell.CheckQuitAndPause();  // the first poll only starts the poll clock
  m_Shell.OnIdleHandleSignalled(m_Shell.m_hPauseEvent);
  m_Platform.m_nMilliseconds += 1001;
  EXPECT_NE(LogOf(&CScreensaverApp::CheckQuitAndPause).find("Screensaver started: pausing the wallpaper\n"),
            std::string::npos);
  EXPECT_TRUE(m_Shell.m_bPaused);
  EXPECT_FALSE(m_Shell.m_bActive);
  // Paused, the wallpaper looks for the screensaver's end at every poll: the wait ends there.
  EXPECT_EQ(m_Shell.GetIdleWaitTimeout(), 1001u);
  m_Platform.m_nMilliseconds += 400;
  EXPECT_EQ(m_Shell.GetIdleWaitTimeout(), 601u);
  m_Platform.m_nMilliseconds += 700;
  EXPECT_EQ(m_Shell.GetIdleWaitTimeout(), 0u);
  // No screensaver mutex: the next poll resumes it.
  EXPECT_NE(LogOf(&CScreensaverApp::CheckQuitAndPause).find("Screensaver ended: resuming the wallpaper\n"),
            std::string::npos);
  EXPECT_TRUE(m_Shell.m_bActive);
}

TEST_F(ShellIdle, AQuitSignalTakenByTheWaitEndsTheProgram) {
  m_Shell.m_bWallpaper = false;
  m_Shell.OnIdleHandleSignalled(m_Shell.m_hQuitEvent);
  EXPECT_NE(LogOf(&CScreensaverApp::CheckQuitAndPause).find("Quit requested by another instance\n"),
            std::string::npos);
  EXPECT_FALSE(m_Shell.m_bActive);
}

TEST_F(ShellIdle, SoundsAndMusicAreHeldWhileNothingIsRendered) {
  m_Shell.OnRenderingHeld(true);
  m_Shell.OnRenderingHeld(false);
  EXPECT_EQ(m_Sound.pausedCalls, (std::vector<bool>{true, false}));
  // A wallpaper that stops rendering because its monitor went off plays on.
  m_Shell.m_bMonitorOn = false;
  m_Shell.OnRenderingHeld(true);
  EXPECT_EQ(m_Sound.pausedCalls.size(), 2u);
}

}  // namespace
