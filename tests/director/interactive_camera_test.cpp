// The interactive camera: an axis's limit, overshoot damping and eased return, the cursor filter in both
// modes, the tuning keys, and the derived camera turned about the source camera's position.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Director/InteractiveCamera.h"
#include "Engine/Camera.h"
#include "Engine/ControlledCamera.h"
#include "Engine/Scene.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"

namespace {

const float kDeg = 0.017453292f;

// A window at (0, 0)..(100, 80) and a cursor the test places; records where the camera puts it.
class FakeCursor : public ICameraInput {
 public:
  SHORT GetKeyState(int) override { return 0; }
  bool GetCursorPos(POINT* point) override {
    ++reads;
    *point = cursor;
    return true;
  }
  void SetCursorPos(int x, int y) override {
    cursor = POINT{x, y};
    placed.push_back(cursor);
  }
  bool GetWindowRect(HWND, RECT* rect) override {
    *rect = window;
    return true;
  }
  const int32_t* ReadMouseTotals() override { return totals; }

  RECT window = {0, 0, 100, 80};
  POINT cursor = {50, 40};
  std::vector<POINT> placed;
  int reads = 0;
  int32_t totals[3] = {0, 0, 0};
};

class InteractiveCameraTest : public ::testing::Test {
 protected:
  void SetUp() override { GetGlobalTimer()->SetTime(50); }
  void Advance(float seconds) { GetGlobalTimer()->SetTime(float(GetGlobalTimer()->GetTime()) + seconds); }
};

TEST_F(InteractiveCameraTest, AxisMoveDampsInTheOvershootZoneAndStartsReturns) {
  struct Case {
    const char* what;
    float limit, overshoot, value, delta;
    float expected;
    bool returns;
    float duration;  // of the return started, seconds (return speed 0.5 rad/s)
  };
  const Case cases[] = {
      {"no limit", -1, 0, 5.0f, 2.0f, 7.0f, false, 0},
      {"inside the limit", 1, 1, 0.2f, 0.5f, 0.7f, false, 0},
      {"into the zone: the step is damped by how deep it ends", 1, 1, 0.8f, 0.4f, 0.8f + 0.4f * 0.8f, true,
       0.24f},
      {"back towards zero: never damped", 1, 1, 1.5f, -0.2f, 1.3f, true, 0.6f},
      {"at the zone's end: stopped", 1, 1, 1.9f, 0.2f, 1.9f, true, 1.8f},
      {"no overshoot: stops at the limit", 1, 0, 1.0f, 0.1f, 1.0f, true, 0},
      {"below the threshold: no new return", 1, 1, 1.2f, -0.00005f, 1.19995f, false, 0},
  };
  for (const Case& c : cases) {
    CInteractiveCamera::CAxis axis;
    axis.m_fLimit = c.limit;
    axis.m_fOvershoot = c.overshoot;
    axis.m_fReturnSpeed = 0.5f;
    axis.m_fValue = c.value;
    EXPECT_EQ(axis.Move(c.delta), c.returns) << c.what;
    EXPECT_NEAR(axis.m_fValue, c.expected, 1e-5f) << c.what;
    if (c.returns && c.duration > 0) {
      EXPECT_NEAR(axis.GetReturnDuration(), c.duration, 1e-4f) << c.what;
    }
  }
}

TEST_F(InteractiveCameraTest, AxisEasesBackToTheLimitOverTheReturn) {
  CInteractiveCamera::CAxis axis;
  axis.m_fLimit = 1;
  axis.m_fValue = 1.5f;
  axis.RestartReturn(2.0f);
  EXPECT_NEAR(axis.GetValue(), 1.5f, 1e-5f);
  Advance(1.0f);  // half way: the raised cosine is at 0.5
  EXPECT_NEAR(axis.GetValue(), 1.25f, 1e-4f);
  Advance(0.5f);
  EXPECT_NEAR(axis.GetValue(), 1.5f - 0.5f * (0.5f - 0.5f * cosf(3.14159265f * 0.75f)), 1e-4f);
  Advance(1.0f);  // over: clamped to the limit, and it stays there
  EXPECT_NEAR(axis.GetValue(), 1.0f, 1e-6f);
  Advance(5.0f);
  EXPECT_NEAR(axis.GetValue(), 1.0f, 1e-6f);

  CInteractiveCamera::CAxis negative;  // the sign is kept
  negative.m_fLimit = 0;
  negative.m_fValue = -0.3f;
  negative.RestartReturn(0);  // a zero duration is floored, not divided by
  Advance(0.001f);
  EXPECT_NEAR(negative.GetValue(), 0.0f, 1e-6f);

  CInteractiveCamera::CAxis stuck;  // return speed 0: the angle stays where the push left it
  stuck.m_fLimit = 0;
  stuck.m_fOvershoot = 1;
  stuck.m_fReturnSpeed = 0;
  EXPECT_TRUE(stuck.Move(0.5f));
  Advance(100);
  EXPECT_NEAR(stuck.GetValue(), stuck.m_fStart, 1e-5f);
  EXPECT_GT(stuck.GetValue(), 0.1f);
}

TEST_F(InteractiveCameraTest, CursorDrivesTheAnglesInEachMode) {
  FakeCursor input;
  CInteractiveCamera camera(&input);
  camera.m_bEnabled = true;
  // Screensaver: the movement from the window centre, filtered; the cursor goes back to the centre.
  input.cursor = POINT{60, 40};
  camera.m_nLastCursorX = 50, camera.m_nLastCursorY = 40;
  camera.UpdateCursor();
  const float speed = camera.m_fMouseMoveSpeed[0];
  EXPECT_NEAR(camera.m_fVelocityX, -speed * 10 * 0.4f, 1e-9f);
  EXPECT_NEAR(camera.m_fVelocityY, 0, 1e-9f);
  EXPECT_NEAR(camera.m_Horizontal.m_fValue, camera.m_fVelocityX, 1e-9f);
  ASSERT_EQ(input.placed.size(), 1u);
  EXPECT_EQ(input.placed[0].x, 50);
  EXPECT_EQ(input.placed[0].y, 40);
  // Still cursor: the return filter decays the velocity.
  camera.UpdateCursor();
  EXPECT_NEAR(camera.m_fVelocityX, -speed * 10 * 0.4f * 0.6f, 1e-9f);
  // Outside the window (bounds included): the velocity is kept, the angle not moved, but re-centred.
  const float kept = camera.m_fVelocityX, angle = camera.m_Horizontal.m_fValue;
  input.cursor = POINT{101, 40};
  camera.UpdateCursor();
  EXPECT_EQ(camera.m_fVelocityX, kept);
  EXPECT_EQ(camera.m_Horizontal.m_fValue, angle);
  EXPECT_EQ(input.placed.size(), 3u);

  // Wallpaper: the cursor is only remembered.
  CInteractiveCamera wallpaper(&input);
  wallpaper.m_bEnabled = wallpaper.m_bWallpaper = true;
  input.placed.clear();
  input.cursor = POINT{20, 30};
  wallpaper.UpdateCursor();
  input.cursor = POINT{20, 34};
  wallpaper.UpdateCursor();
  EXPECT_TRUE(input.placed.empty());
  EXPECT_EQ(wallpaper.m_nLastCursorY, 34);
  EXPECT_LT(wallpaper.m_fVelocityY, 0);  // moving down drives the pitch negative

  // Not enabled: nothing at all.
  CInteractiveCamera off(&input);
  const int reads = input.reads;
  off.UpdateCursor();
  EXPECT_EQ(input.reads, reads);
}

TEST_F(InteractiveCameraTest, ReturnsOfBothAxesRestartTogether) {
  FakeCursor input;
  CInteractiveCamera camera(&input);
  camera.m_bEnabled = true;
  camera.m_fFilterMove[0] = 1;
  camera.m_fMouseMoveSpeed[0] = 0.01f;
  for (CInteractiveCamera::CAxis* axis : {&camera.m_Horizontal, &camera.m_Vertical}) {
    axis->m_fLimit = 0.1f;
    axis->m_fOvershoot = 10;
  }
  camera.m_Horizontal.m_fReturnSpeed = 1;
  camera.m_Vertical.m_fReturnSpeed = 1;
  camera.m_Vertical.m_fValue = 0.05f;  // inside its limit: not moved by the return
  camera.m_nLastCursorX = 50, camera.m_nLastCursorY = 40;
  input.cursor = POINT{20, 40};  // 30 pixels left: 0.3 rad, 0.2 beyond the limit
  camera.UpdateCursor();
  const float duration = camera.m_Horizontal.GetReturnDuration();
  EXPECT_GT(duration, 0.1f);
  EXPECT_NEAR(camera.m_Vertical.GetReturnDuration(), duration, 1e-5f);
  Advance(duration * 0.5f);
  EXPECT_NEAR(camera.m_Vertical.GetValue(), 0.05f, 1e-6f);
  Advance(duration);
  EXPECT_NEAR(camera.m_Horizontal.GetValue(), 0.1f, 1e-6f);
}

TEST_F(InteractiveCameraTest, TuningKeysSetTheRunningModeAndClampTheirValues) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadFromText(
      "InteractiveMode.Screensaver.HorizontalLimit -1\nInteractiveMode.Screensaver.VerticalLimit 0\n"
      "InteractiveMode.Screensaver.VerticalReturnSpeed 2\nInteractiveMode.Screensaver.FilterKMove 1.5\n"
      "InteractiveMode.Screensaver.MouseMoveSpeed 0.03\nInteractiveMode.MoveThreshold 0\n"));
  FakeCursor input;
  CInteractiveCamera camera(&input);
  camera.Init(tuning, "InteractiveMode");
  // Keys the text lacks took their defaults; degrees became radians.
  EXPECT_FLOAT_EQ(*tuning.GetValuePtr("InteractiveMode.Screensaver.HorizontalOvershoot"), 38);
  EXPECT_FLOAT_EQ(*tuning.GetValuePtr("InteractiveMode.Wallpaper.FilterKReturn"), 0.009f);
  EXPECT_LT(camera.m_Horizontal.m_fLimit, 0);  // unlimited yaw
  EXPECT_FLOAT_EQ(camera.m_Vertical.m_fLimit, 0);
  EXPECT_NEAR(camera.m_Vertical.m_fReturnSpeed, 2 * kDeg, 1e-7f);
  EXPECT_NEAR(camera.m_Vertical.m_fOvershoot, 25 * kDeg, 1e-7f);
  EXPECT_FLOAT_EQ(camera.m_fFilterMove[0], 1.0f);
  EXPECT_NEAR(camera.m_fMouseMoveSpeed[0], 0.03f * kDeg, 1e-9f);
  EXPECT_NEAR(camera.m_fMouseMoveSpeed[1], 0.05f * kDeg, 1e-9f);
  EXPECT_FLOAT_EQ(camera.m_Horizontal.m_fThreshold, 1.1920929e-7f);

  // A wallpaper value changed while the screensaver runs only changes the stored wallpaper triple.
  *tuning.GetValuePtr("InteractiveMode.Wallpaper.HorizontalLimit") = 5;
  tuning.NotifyName("InteractiveMode.Wallpaper.HorizontalLimit");
  EXPECT_NEAR(camera.m_ModeParameters[CInteractiveCamera::kWallpaperHorizontal], 5 * kDeg, 1e-7f);
  EXPECT_LT(camera.m_Horizontal.m_fLimit, 0);
  camera.m_bWallpaper = true;
  camera.ApplyModeParameters();
  EXPECT_NEAR(camera.m_Horizontal.m_fLimit, 5 * kDeg, 1e-7f);
  EXPECT_NEAR(camera.m_Vertical.m_fOvershoot, 9 * kDeg, 1e-7f);

  // With the shipped screensaver values the yaw turns through a full circle.
  camera.m_bWallpaper = false;
  camera.ApplyModeParameters();
  camera.m_bEnabled = true;
  camera.m_nLastCursorX = 50, camera.m_nLastCursorY = 40;
  for (int frame = 0; frame < 400; ++frame) {
    input.cursor = POINT{0, 40};
    camera.UpdateCursor();
  }
  EXPECT_GT(std::fabs(camera.m_Horizontal.GetValue()), 6.3f);
}

TEST_F(InteractiveCameraTest, DerivedCameraTurnsAboutTheSourcePosition) {
  FakeCursor input;
  CInteractiveCamera interactive(&input);
  Scene scene(nullptr);
  interactive.Update(&scene);  // no source camera: nothing, not even the cursor
  EXPECT_EQ(input.reads, 0);
  EXPECT_EQ(interactive.GetDerivedCamera(), nullptr);

  // The source looks along +X from (10, 20, 30): its third row is the negated view direction.
  Camera source("Camera01");
  source.SetFov(1.0f);
  source.SetNearPlane(3);
  source.SetFarPlane(9000);
  source.SetWorldMatrix(D3DXMATRIX(0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 10, 20, 30, 1));
  interactive.m_pSource = &source;
  struct Case {
    float yaw, pitch;
    D3DXVECTOR3 view;
  };
  const Case cases[] = {{0, 0, D3DXVECTOR3(1, 0, 0)},
                        {3.14159265f / 2, 0, D3DXVECTOR3(0, 1, 0)},
                        {0, 0.5f, D3DXVECTOR3(cosf(0.5f), 0, -sinf(0.5f))}};
  for (const Case& c : cases) {
    interactive.m_Horizontal.m_fValue = c.yaw;
    interactive.m_Vertical.m_fValue = c.pitch;
    interactive.Update(&scene);
    Camera* derived = interactive.GetDerivedCamera();
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->GetName(), "347c70a7-f3f8-4619-b4a1-0a73d1be4521");
    EXPECT_EQ(scene.GetDefaultCamera(), derived);
    D3DXVECTOR3 view;
    derived->GetViewDirection(&view);
    EXPECT_NEAR(view.x, c.view.x, 1e-5f) << c.yaw << "/" << c.pitch;
    EXPECT_NEAR(view.y, c.view.y, 1e-5f) << c.yaw << "/" << c.pitch;
    EXPECT_NEAR(view.z, c.view.z, 1e-5f) << c.yaw << "/" << c.pitch;
    const D3DXMATRIX& w = derived->GetWorldMatrix();
    EXPECT_NEAR(w._41, 10, 1e-4f);
    EXPECT_NEAR(w._42, 20, 1e-4f);
    EXPECT_NEAR(w._43, 30, 1e-4f);
    EXPECT_FLOAT_EQ(derived->GetFov(), 1.0f);
    EXPECT_FLOAT_EQ(derived->GetNearPlane(), 3);
    EXPECT_FLOAT_EQ(derived->GetFarPlane(), 9000);
  }

  // The debug free camera as source: the derived camera follows, but the scene keeps its camera.
  Scene other(nullptr);
  CControlledCamera free(&input);
  interactive.m_pSource = &free;
  interactive.Update(&other);
  EXPECT_EQ(other.GetDefaultCamera(), nullptr);
}

}  // namespace
