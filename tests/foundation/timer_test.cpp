// Clocks: local clocks over a controllable source, the real global clock over a fake hardware clock,
// and testing mode, where every clock follows the fixed-step global clock.
#include <gtest/gtest.h>

#include "Engine/Timer.h"

namespace {

// A source clock whose time the test sets.
class ManualClock : public CTimer {
 public:
  double now = 0, average = 0, delta = 0;
  void SetSpeed(float) override {}
  double GetSpeed() override { return 1; }
  void Update() override {}
  double GetTime() override { return now; }
  void SetTime(float s) override { now = s; }
  double GetDeltaTime() override { return delta; }
  double GetAverageDeltaTime() override { return average; }
  void SetDeltaTime(float) override {}
  void Pause() override {}
  void Resume() override {}
};

// A hardware clock for CGlobalRealTimer whose readings the test sets.
struct FakeHardware : ManualClock {
  static double reading;
  double GetTime() override { return reading; }
};
double FakeHardware::reading = 0;

TEST(LocalTimer, RunsAtItsSpeedOverItsSource) {
  ManualClock source;
  CLocalTimer local(2.0f, 0.0f, &source);
  source.now = 1;
  EXPECT_DOUBLE_EQ(local.GetTime(), 2.0);
  local.SetSpeed(0);
  source.now = 3;
  EXPECT_DOUBLE_EQ(local.GetTime(), 2.0);
  local.SetSpeed(2);
  local.SetTime(5);
  source.now = 4;
  EXPECT_DOUBLE_EQ(local.GetTime(), 7.0);
  source.now = 2;  // a jump back of the source moves the local clock too
  EXPECT_DOUBLE_EQ(local.GetTime(), 3.0);
}

TEST(LocalTimer, SpeedChangesCountFromTheLastReadOnlyForTheAdjustableClock) {
  ManualClock source;
  CLocalTimer plain(1.0f, 0.0f, &source);
  CAdjustableLocalTimer adjustable(1.0f, 0.0f, &source);
  source.now = 1;  // neither clock has been read since
  plain.SetSpeed(3);
  adjustable.SetSpeed(3);
  source.now = 2;
  EXPECT_DOUBLE_EQ(plain.GetTime(), 1.0 + 3.0);
  EXPECT_DOUBLE_EQ(adjustable.GetTime(), 2.0 * 3.0);

  source.average = 0.02;
  source.delta = 0.04;
  EXPECT_DOUBLE_EQ(plain.GetAverageDeltaTime(), 0.06);
  EXPECT_DOUBLE_EQ(adjustable.GetAverageDeltaTime(), 0.0);
  EXPECT_DOUBLE_EQ(plain.GetDeltaTime(), 0.12);
}

TEST(GlobalRealTimer, FrameStepsPausesAndAverages) {
  FakeHardware::reading = 100;
  CGlobalRealTimer<FakeHardware> clock;
  EXPECT_DOUBLE_EQ(clock.GetAverageDeltaTime(), 0.0);
  FakeHardware::reading = 100.5;
  clock.Update();
  EXPECT_DOUBLE_EQ(clock.GetDeltaTime(), 0.5);
  EXPECT_DOUBLE_EQ(clock.GetTime(), 0.5);

  clock.Pause();
  FakeHardware::reading = 110;
  clock.Update();  // nothing moves while paused
  EXPECT_DOUBLE_EQ(clock.GetTime(), 0.5);
  EXPECT_DOUBLE_EQ(clock.GetDeltaTime(), 0.0);
  EXPECT_EQ(clock.GetFrameCount(), 1u);
  clock.Resume();
  FakeHardware::reading = 110.25;
  clock.Update();  // only the time since Resume counts
  EXPECT_DOUBLE_EQ(clock.GetDeltaTime(), 0.25);
  EXPECT_DOUBLE_EQ(clock.GetTime(), 0.75);
  // The average is of the frame deltas: the pause neither adds to it nor is taken off it.
  EXPECT_DOUBLE_EQ(clock.GetAverageDeltaTime(), 0.75 / 2);

  clock.SetSpeed(2);
  FakeHardware::reading = 110.75;
  clock.Update();
  EXPECT_DOUBLE_EQ(clock.GetDeltaTime(), 1.0);
}

TEST(GlobalRealTimer, SettingTheTimeWhilePausedKeepsTheAverageSound) {
  FakeHardware::reading = 1000;
  CGlobalRealTimer<FakeHardware> clock;
  clock.Pause();
  clock.SetTime(10);
  FakeHardware::reading = 1002;
  clock.Resume();
  FakeHardware::reading = 1002.5;
  clock.Update();
  EXPECT_DOUBLE_EQ(clock.GetTime(), 10.5);
  EXPECT_DOUBLE_EQ(clock.GetAverageDeltaTime(), 0.5);
}

class TestingMode : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TimerMode = 1;
    GetGlobalTimer()->SetTime(0);
  }
  void TearDown() override { g_TimerMode = 0; }
};

TEST_F(TestingMode, EveryUpdateAddsExactlyTheStep) {
  CTimer* clock = GetGlobalTimer();
  EXPECT_DOUBLE_EQ(clock->GetDeltaTime(), double(0.01f));
  double expected = 0;
  for (int i = 0; i < 10; ++i) {
    clock->Update();
    expected += double(0.01f);
  }
  EXPECT_EQ(clock->GetTime(), expected);
  clock->SetSpeed(0.04f);  // the step
  clock->Update();
  EXPECT_DOUBLE_EQ(clock->GetTime(), expected + double(0.04f));
}

TEST_F(TestingMode, HardwareClocksFollowTheFixedStepClock) {
  CMultimediaTimer mm;
  CQueryPerformanceTimer qp;
  GetGlobalTimer()->SetTime(1.2345f);
  EXPECT_DOUBLE_EQ(mm.GetTime(), 1234 * 0.001);
  EXPECT_DOUBLE_EQ(qp.GetTime(), 1234 * 0.001);
  CLocalTimer local;  // over the global clock
  GetGlobalTimer()->SetTime(2.2345f);
  EXPECT_NEAR(local.GetTime(), 1.0, 1e-6);
}

TEST_F(TestingMode, LocalDateAndTimeStartAtTheFixedDate) {
  SYSTEMTIME t;
  GetTimerLocalTime(&t);
  EXPECT_EQ(t.wYear, 2022);
  EXPECT_EQ(t.wMonth, 8);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wHour, 1);
  EXPECT_EQ(t.wMinute, 35);
  EXPECT_EQ(t.wSecond, 25);
  EXPECT_EQ(t.wMilliseconds, 0);
  GetGlobalTimer()->SetTime(3600.5f);
  GetTimerLocalTime(&t);
  EXPECT_EQ(t.wHour, 2);
  EXPECT_EQ(t.wMinute, 35);
  EXPECT_EQ(t.wSecond, 25);
  EXPECT_EQ(t.wMilliseconds, 500);
}

TEST(RealMode, TheGlobalClockAdvancesOnUpdate) {
  g_TimerMode = 0;
  CTimer* clock = GetGlobalTimer();
  clock->SetTime(0);
  Sleep(20);
  clock->Update();
  EXPECT_GT(clock->GetTime(), 0.0);
  EXPECT_GT(clock->GetDeltaTime(), 0.0);
  EXPECT_DOUBLE_EQ(clock->GetAverageDeltaTime(), clock->GetTime());
}

}  // namespace
