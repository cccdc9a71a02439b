// The application frame without a device: the testing switch, the outside screensaver manager's events,
// the frame-rate limiter, power management on a fake platform, error messages and the Windows name.
#include <gtest/gtest.h>

#include "Engine/D3DApplication.h"
#include "Engine/DXUtil.h"
#include "Engine/Log.h"
#include "Engine/SystemInfo.h"
#include "FakePlatform.h"

namespace {

// Tests the application frame by setting its public members and calling single steps, with no
// message loop and no device. The power tests share a fixture that installs a FakePlatform and
// restarts the program-wide timer on it, so countdowns move only by the seconds a test adds. The
// log is program-wide too, so a test notes its length at the start and searches only what was
// added later. Small derived classes replace virtual methods to make translation and wallpaper
// presentation visible.
std::string LogSince(size_t start) { return g_Log.GetText().substr(start); }

// The switch counts only when it is complete: "/TESTINGMODE=3,10" must give off and 0 shots, not a
// half-read 3. The name is case-sensitive, and 99999999999 does not fit a 32-bit int, so it is
// refused rather than cut down.
TEST(TestingSwitch, ParsesThreeValuesAnywhereAndNothingElse) {
  const struct {
    const char* line;
    bool on;
    int shots, delay, interval;
  } cases[] = {
      {"/TESTINGMODE=3,10,5", true, 3, 10, 5},
      {"quorshow.exe /s /TESTINGMODE=2,0,1 /x", true, 2, 0, 1},
      {"/TESTINGMODE=3,10", false, 0, 0, 0},
      {"/TESTINGMODE=3,x,5", false, 0, 0, 0},
      {"/testingmode=3,10,5", false, 0, 0, 0},
      {"/TESTINGMODE=99999999999,1,1", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TestingModeSwitch s = ParseTestingMode(c.line);
    EXPECT_EQ(s.on, c.on) << c.line;
    EXPECT_EQ(s.shots, c.shots) << c.line;
    EXPECT_EQ(s.firstDelay, c.delay) << c.line;
    EXPECT_EQ(s.interval, c.interval) << c.line;
  }
}

TEST(ManagerEvents, OnlyTheEventsThatExistAreOpened) {
  {
    CD3DApplication app;
    EXPECT_EQ(app.m_hMonitorPowerOffEvent, nullptr);
    EXPECT_EQ(app.m_hMonitorPowerTimerStopEvent, nullptr);
  }
  // The events must exist before the application is constructed, because the handles are checked
  // straight after construction.
  HANDLE off = CreateEventA(nullptr, TRUE, FALSE, "Kelvatry screensaver manager event monitor power off");
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, "Kelvatry screensaver manager event stop timer");
  {
    CD3DApplication app;
    EXPECT_NE(app.m_hMonitorPowerOffEvent, nullptr);
    EXPECT_NE(app.m_hMonitorPowerTimerStopEvent, nullptr);
    // Only two of the four events were created, so the start and restart handles must stay null; a
    // missing event is not created by the application.
    EXPECT_EQ(app.m_hMonitorPowerTimerStartEvent, nullptr);
    EXPECT_EQ(app.m_hMonitorPowerTimerRestartEvent, nullptr);
  }
  // A named event lives until its last handle closes. Left open, these would be found by the
  // applications of later tests and change when their monitor goes off.
  CloseHandle(off);
  CloseHandle(stop);
}

// A clock the test sets by hand.
class HandClock : public CTimer {
 public:
  void SetSpeed(float) override {}
  double GetSpeed() override { return 1; }
  void Update() override {}
  // Time is measured from a movable start, so SetTime never changes m_fNow. With m_fNow = 5,
  // SetTime(2) moves the start to 3 and GetTime returns 2.
  double GetTime() override { return m_fNow - m_fStart; }
  void SetTime(float seconds) override { m_fStart = m_fNow - seconds; }
  double GetDeltaTime() override { return 0; }
  double GetAverageDeltaTime() override { return 0; }
  void SetDeltaTime(float) override {}
  void Pause() override {}
  void Resume() override {}
  double m_fNow = 0, m_fStart = 0;
};

// Frames are due on a fixed grid of 33.3 ms, not one period after the last frame. A frame taken at
// 38.3 ms is 5 ms late, yet the next is due at 66.7 ms: 66.2 ms is too early and 67.2 ms is due.
// Measuring from the late frame would drift to 71.7 ms.
TEST(FrameLimiter, KeepsThePhaseOfThePeriodGrid) {
  CD3DApplication app;
  HandClock clock;
  app.m_pLimiterTimer = &clock;
  app.m_fFPSLimit = 30.0f;
  const double period = 1.0 / 30.0;
  clock.m_fNow = period * 0.9;
  EXPECT_FALSE(app.IsFrameDue());
  clock.m_fNow = period + 0.005;  // 5 ms late
  EXPECT_TRUE(app.IsFrameDue());
  clock.m_fNow += period - 0.005 - 0.0005;  // just before the next grid point
  EXPECT_FALSE(app.IsFrameDue());
  clock.m_fNow += 0.001;
  EXPECT_TRUE(app.IsFrameDue());
  // This jumps to about 183.8 ms, past several grid points, but only one frame is granted. The
  // next is due at 200 ms, which the last step just passes at about 200.6 ms.
  clock.m_fNow += 3.5 * period;  // missed periods are dropped
  EXPECT_TRUE(app.IsFrameDue());
  EXPECT_FALSE(app.IsFrameDue());
  clock.m_fNow += 0.5 * period + 0.0001;
  EXPECT_TRUE(app.IsFrameDue());
}

// One dimension is kept whole and the other is cut equally on both sides. For 1920x1080 to
// 1280x1024 the width becomes 1080 * 1280 / 1024 = 1350, leaving (1920 - 1350) / 2 = 285 on the
// left and a right edge at 1635. For 1280x1024 to 1920x1080 the height becomes 720, so the top is
// 152 and the bottom 872.
TEST(SecondaryMonitors, TheSourceIsCutToTheTargetsAspectAroundItsCentre) {
  const struct {
    UINT W, H, w, h;
    RECT expected;
  } cases[] = {{1920, 1080, 1280, 1024, {285, 0, 1635, 1080}},
               {1280, 1024, 1920, 1080, {0, 152, 1280, 872}},
               {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}}};
  for (const auto& c : cases) {
    const RECT r = CD3DApplication::CropToAspect(c.W, c.H, c.w, c.h);
    EXPECT_EQ(r.left, c.expected.left) << c.W << "x" << c.H << " to " << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

class PowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The timer outlives each test, so it is reset here and started only once the fake counter has
    // its values. TearDown resets it again while platform_ still exists.
    DXUtil::ResetTimer();
    platform_.m_nCounter = 0;
    platform_.m_nFrequency = 1000;
    DXUtil::Timer(DXUtil::TIMER_START);
    logStart_ = g_Log.GetText().size();
  }
  void TearDown() override { DXUtil::ResetTimer(); }
  // Moves both clocks together, since code may read either. The factor 1000 matches the counter
  // frequency chosen in SetUp; a test that changes the frequency cannot use this unchanged.
  void AdvanceSeconds(double s) {
    platform_.m_nCounter += int64_t(s * 1000);
    platform_.m_nMilliseconds += DWORD(s * 1000);
  }
  FakePlatform platform_;
  size_t logStart_ = 0;
};

TEST_F(PowerTest, TheDisplayGoesOffAfterTheSchemeTimeoutLessTheIdleTime) {
  CD3DApplication app;
  app.m_bActive = app.m_bReady = TRUE;
  app.m_fIdleSeconds = 240;
  platform_.m_bHasTimeouts = true;
  // In order: display on mains, display on battery, sleep on mains, sleep on battery, in seconds.
  // The fake is on mains by default, so 600 and 1800 apply, and the 240 idle seconds leave 360 and
  // 1560.
  platform_.m_Timeouts = {600, 300, 1800, 900};
  app.SetUpPowerManagement();
  EXPECT_EQ(app.m_nMonitorOffTimeout, 600);
  EXPECT_FLOAT_EQ(app.m_fMonitorOffCountdown, 360.0f);
  EXPECT_FLOAT_EQ(app.m_fSleepCountdown, 1560.0f);
  EXPECT_TRUE(platform_.m_bScreensaverRunning) << "the system is told that a screen saver runs";
  app.MonitorPowerOffStep();
  // One second of the 360 is left after this, so the monitor must still be on; the two seconds
  // added next pass the limit.
  AdvanceSeconds(359);
  app.MonitorPowerOffStep();
  EXPECT_FALSE(app.m_bMonitorOff);
  AdvanceSeconds(2);
  app.MonitorPowerOffStep();
  EXPECT_TRUE(app.m_bMonitorOff);
  EXPECT_FALSE(app.m_bActive);
  ASSERT_EQ(platform_.m_MonitorPower.size(), 1u);
  // For SC_MONITORPOWER, 2 means that the display is being shut off.
  EXPECT_EQ(platform_.m_MonitorPower[0], 2);
  EXPECT_NE(LogSince(logStart_).find("PM: sending SC_MONITORPOWER\n"), std::string::npos);
  // A key press brings it back with full countdowns.
  LRESULT result;
  app.HandlePowerMessage(nullptr, WM_KEYDOWN, 'A', 0, &result);
  EXPECT_FALSE(app.m_bMonitorOff);
  EXPECT_TRUE(app.m_bActive);
  // The idle time from before the start is no longer subtracted: 600 and 1800, not 360 and 1560.
  EXPECT_FLOAT_EQ(app.m_fMonitorOffCountdown, 600.0f);
  EXPECT_FLOAT_EQ(app.m_fSleepCountdown, 1800.0f);
  EXPECT_NE(LogSince(logStart_).find("PM: monitor power on\n"), std::string::npos);
}

TEST_F(PowerTest, TheSetUpLogsThePolicysIdleActionsAndTimeouts) {
  CD3DApplication app;
  platform_.m_bHasTimeouts = true;
  platform_.m_Timeouts = {600, 300, 1800, 900};
  // All values differ between mains and battery, so a swapped pair shows up in the log. The flags
  // are logged in decimal, 0x10 as 16 and 0x20 as 32.
  platform_.m_Timeouts.idleAcAction = 2, platform_.m_Timeouts.idleDcAction = 3;
  platform_.m_Timeouts.idleAcFlags = 0x10, platform_.m_Timeouts.idleDcFlags = 0x20;
  platform_.m_Timeouts.idleAcEventCode = 7, platform_.m_Timeouts.idleDcEventCode = 8;
  app.SetUpPowerManagement();
  const std::string log = LogSince(logStart_);
  const char* const lines[] = {"PM: IdleAc.Action: 2\n", "PM: IdleDc.Action: 3\n",    "PM: IdleAc.Flags: 16\n",
                               "PM: IdleDc.Flags: 32\n", "PM: IdleAc.EventCode: 7\n", "PM: IdleDc.EventCode: 8\n",
                               "PM: IdleTimeoutAc: 1800\n", "PM: IdleTimeoutDc: 900\n", "PM: VideoTimeoutAc: 600\n",
                               "PM: VideoTimeoutDc: 300\n", "PM: ACLineStatus: 1\n"};
  size_t at = 0;
  for (const char* line : lines) {
    // Searching from the previous hit checks the order as well as the presence. After a miss the
    // position stays put, so the remaining lines are still checked.
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << log;
    if (found != std::string::npos) at = found;
  }
}

// The third row shows that keeping the monitor on clears only the display timeout; the battery
// sleep timeout of 900 still holds.
TEST_F(PowerTest, BatteryTakesTheDcTimeoutsAndTheSettingKeepsTheMonitorOn) {
  const struct {
    bool battery;
    BOOL disable;
    int monitor, sleep;
  } cases[] = {{false, FALSE, 600, 1800}, {true, FALSE, 300, 900}, {true, TRUE, 0, 900}};
  for (const auto& c : cases) {
    CD3DApplication app;
    platform_.m_bHasTimeouts = true;
    platform_.m_bOnBattery = c.battery;
    platform_.m_Timeouts = {600, 300, 1800, 900};
    app.m_bDisableMonitorSleep = c.disable;
    app.SetUpPowerManagement();
    EXPECT_EQ(app.m_nMonitorOffTimeout, c.monitor) << c.battery << c.disable;
    EXPECT_EQ(app.m_nSleepTimeout, c.sleep) << c.battery << c.disable;
  }
}

TEST_F(PowerTest, AManagerEventThatIsNeverSignalledKeepsTheMonitorOn) {
  HANDLE off = CreateEventA(nullptr, TRUE, FALSE, "Kelvatry screensaver manager event monitor power off");
  {
    CD3DApplication app;
    app.m_bActive = app.m_bReady = TRUE;
    // With m_bHasTimeouts left false, the timeout comes from the older SPI_GETPOWEROFFTIMEOUT
    // query.
    platform_.m_nPowerOffTimeout = 10;
    app.SetUpPowerManagement();
    EXPECT_NE(LogSince(logStart_).find("PM: Found m_hMonitorPowerOffEvent\n"), std::string::npos);
    // Fifty seconds pass against a timeout of ten, yet the unsignalled event holds the monitor on.
    // Once it is signalled, the next step switches off without further time passing.
    for (int i = 0; i < 5; ++i) {
      AdvanceSeconds(10);
      app.MonitorPowerOffStep();
    }
    EXPECT_FALSE(app.m_bMonitorOff);
    SetEvent(off);
    app.MonitorPowerOffStep();
    EXPECT_TRUE(app.m_bMonitorOff);
  }
  CloseHandle(off);
}

// Windows can send WM_MOUSEMOVE when the pointer has not moved, so a message alone must not count
// as activity. The countdown starts at 5 of 100 so that a restart is easy to tell from no change.
TEST_F(PowerTest, MouseMovesCountOnlyWhenThePositionChanges) {
  CD3DApplication app;
  app.m_nMonitorOffTimeout = 100;
  app.m_fMonitorOffCountdown = 5;
  LRESULT result;
  app.HandlePowerMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20), &result);
  EXPECT_FLOAT_EQ(app.m_fMonitorOffCountdown, 5.0f) << "the first move only stores the position";
  app.HandlePowerMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20), &result);
  EXPECT_FLOAT_EQ(app.m_fMonitorOffCountdown, 5.0f);
  app.HandlePowerMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(11, 20), &result);
  EXPECT_FLOAT_EQ(app.m_fMonitorOffCountdown, 100.0f);
}

TEST_F(PowerTest, OnlyAMonitorOffRequestStartsThePowerOff) {
  CD3DApplication app;
  app.m_fMonitorOffCountdown = 50;
  LRESULT result;
  // An LPARAM of -1 asks for the display to be turned on, so the countdown must not be touched.
  app.HandlePowerMessage(nullptr, WM_SYSCOMMAND, SC_MONITORPOWER, LPARAM(-1), &result);
  EXPECT_FLOAT_EQ(app.m_fMonitorOffCountdown, 50.0f) << "monitor on";
  app.HandlePowerMessage(nullptr, WM_SYSCOMMAND, SC_MONITORPOWER, 2, &result);
  EXPECT_FLOAT_EQ(app.m_fMonitorOffCountdown, -1.0f);
}

TEST_F(PowerTest, TheSleepCountdownClosesAndAsksForSleepOnceThroughTheSeam) {
  CD3DApplication app;
  app.m_nSleepTimeout = 60;
  app.m_fSleepCountdown = 60;
  app.m_bActive = TRUE;
  // A refused Suspend makes the application fall back to SystemPowerState, so both paths are seen
  // in one run.
  platform_.m_bSuspendWorks = false;
  app.SystemSleepStep();
  AdvanceSeconds(61);
  app.SystemSleepStep();
  EXPECT_FALSE(app.m_bActive);
  EXPECT_EQ(platform_.m_nSuspends, 1);
  EXPECT_EQ(platform_.m_nSystemPowerStates, 1);
  // The older call is asked neither to suspend nor to force.
  EXPECT_EQ(platform_.m_SystemPowerStateFlags, (std::vector<std::pair<BOOL, BOOL>>{{FALSE, FALSE}}));
  EXPECT_EQ(app.m_nSleepTimeout, 0);
  const std::string log = LogSince(logStart_);
  EXPECT_NE(log.find("PM: executing SetSuspendState\n"), std::string::npos);
  // The code after this text is not compared, because the fake sets no error of its own when it
  // refuses.
  EXPECT_NE(log.find("PM: SetSuspendState call failed! Error code: "), std::string::npos);
}

TEST_F(PowerTest, WallpaperFollowsMonitorPowerNotifications) {
  CD3DApplication app;
  app.m_bWallpaper = true;
  app.m_bActive = TRUE;
  // The structure ends in a one-byte array that stands for data of variable length; the extra 4
  // bytes make room for the DWORD copied in below.
  std::vector<unsigned char> buffer(sizeof(POWERBROADCAST_SETTING) + 4);
  POWERBROADCAST_SETTING* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer.data());
  setting->PowerSetting = {0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};
  setting->DataLength = 4;
  DWORD off = 0;
  memcpy(setting->Data, &off, 4);
  LRESULT result;
  app.HandlePowerMessage(nullptr, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(setting), &result);
  EXPECT_FALSE(app.m_bMonitorOn);
  EXPECT_FALSE(app.m_bActive);
  EXPECT_FALSE(app.CanRender());
  DWORD on = 1;
  memcpy(setting->Data, &on, 4);
  app.HandlePowerMessage(nullptr, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, LPARAM(setting), &result);
  EXPECT_TRUE(app.m_bMonitorOn);
  EXPECT_TRUE(app.m_bActive);
  platform_.m_bScreensaverRunning = TRUE;
  // The monitor is on and the application active at this point, so only the platform's screensaver
  // flag can stop rendering.
  EXPECT_FALSE(app.CanRender()) << "not over a running screen saver";
  EXPECT_TRUE(app.HandlePowerMessage(nullptr, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, &result));
  // The message counts as handled, and a result of TRUE grants the request to suspend.
  EXPECT_EQ(result, TRUE);
}

class TranslatingApp : public CD3DApplication {
 public:
  // The brackets mark text that went through translation, so the table can tell it from text shown
  // as it is.
  std::string Translate(std::string text) override { return "[" + text + "]"; }
};

TEST(ErrorMessages, TextsComeFromTheTableAndSomeAreTranslated) {
  FakePlatform platform;
  TranslatingApp app;
  const struct {
    HRESULT code;
    const char* start;
  } cases[] = {{E_OUTOFMEMORY, "[Not enough memory.]"},
               {D3DAPPERR_NODIRECT3D, "Could not initialize Direct3D."},
               {D3DAPPERR_NOHARDWAREDEVICE, "[No hardware-accelerated Direct3D devices were found."},
               {D3DERR_OUTOFVIDEOMEMORY, "[Not enough video memory for selected mode.]"},
               {D3DAPPERR_NOWINDOW, "Generic application error."},
               {E_FAIL, "Generic application error."}};
  for (const auto& c : cases) {
    platform.m_Messages.clear();
    // The code comes back unchanged, so a caller can show the message and return the error in one
    // statement.
    EXPECT_EQ(app.ShowErrorMessage(c.code), c.code);
    ASSERT_EQ(platform.m_Messages.size(), 1u);
    // A find result of 0 means that the message begins with this text; whatever follows is left
    // open.
    EXPECT_EQ(platform.m_Messages[0].find(std::string("D3D9 Application: ") + c.start), 0u) << platform.m_Messages[0];
  }
}

class WallpaperApp : public CD3DApplication {
 public:
  HRESULT PresentWallpaper() override {
    ++m_nWallpaperPresents;
    return S_OK;
  }
  int m_nWallpaperPresents = 0;
};

TEST(Wallpaper, TheDesktopRendererPresentsTheWallpaperAndIsOwnedByTheFrame) {
  struct CountedRenderer : IDesktopRenderer {
    explicit CountedRenderer(int* deleted) : m_pDeleted(deleted) {}
    ~CountedRenderer() override { ++*m_pDeleted; }
    // The count lives outside the renderer because it is read after the renderer has been
    // destroyed.
    int* m_pDeleted;
  };
  int deleted = 0;
  {
    WallpaperApp app;
    app.m_bWallpaper = app.m_bWallpaperActive = true;
    app.m_pDesktopRenderer = new CountedRenderer(&deleted);
    EXPECT_EQ(app.PresentFrame(), S_OK);  // no device is touched on this path
    EXPECT_EQ(app.m_nWallpaperPresents, 1);
  }
  // Exactly 1 shows that the application's destructor deletes the renderer once; the test must not
  // delete it too.
  EXPECT_EQ(deleted, 1);
}

TEST(FatalStartup, EndsWithANonZeroExitCode) {
  FakePlatform platform;
  CD3DApplication app;
  // The fake's exit throws, so reaching FAIL means that ExitFatal came back to its caller.
  try {
    app.ExitFatal();
    FAIL() << "ExitFatal returned";
  } catch (const ProcessExit& e) {
    EXPECT_NE(e.code, 0u);
  }
}

// Windows 10 and 11 both report version 10.0, so the build number decides: 22631 gives 11 and
// 19045 gives 10. An edition code of 0 adds no edition name but keeps its separator, hence the two
// spaces before "(build 19045)". The XP text carries no 32-bit or 64-bit suffix.
TEST(WindowsName, BuiltFromTheVersionFacts) {
  const struct {
    OSVersionFacts facts;
    const char* text;
  } cases[] = {
      {{10, 0, 22631, VER_PLATFORM_WIN32_NT, "", 0, VER_NT_WORKSTATION, 48, PROCESSOR_ARCHITECTURE_AMD64, false},
       "Microsoft Windows 11 Pro (build 22631), 64-bit"},
      {{10, 0, 19045, VER_PLATFORM_WIN32_NT, "", 0, VER_NT_WORKSTATION, 0, PROCESSOR_ARCHITECTURE_AMD64, false},
       "Microsoft Windows 10  (build 19045), 64-bit"},
      {{10, 0, 19045, VER_PLATFORM_WIN32_NT, "", 0, VER_NT_WORKSTATION, 130, PROCESSOR_ARCHITECTURE_INTEL, false},
       "Microsoft Windows 10 Enterprise 2015 LTSB N Evaluation (build 19045), 32-bit"},
      {{6, 1, 7601, VER_PLATFORM_WIN32_NT, "Service Pack 1", 0, VER_NT_WORKSTATION, 1, PROCESSOR_ARCHITECTURE_AMD64,
        false},
       "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"},
      {{5, 1, 2600, VER_PLATFORM_WIN32_NT, "", VER_SUITE_PERSONAL, VER_NT_WORKSTATION, 0, PROCESSOR_ARCHITECTURE_INTEL,
        false},
       "Microsoft Windows XP Home Edition (build 2600)"},
  };
  for (const auto& c : cases) {
    std::string text;
    ASSERT_TRUE(BuildOSDescription(c.facts, &text));
    EXPECT_EQ(text, c.text);
  }
  std::string text;
  // Version 4.0 is too old to be described; only the refusal is checked, not what is left in text.
  OSVersionFacts old = {4, 0, 1381, VER_PLATFORM_WIN32_NT, "", 0, VER_NT_WORKSTATION, 0, 0, false};
  EXPECT_FALSE(BuildOSDescription(old, &text));
}

}  // namespace
