// The director's small rules and set-up helpers: the quality a device gets, the camera speed factor, the
// start-up fade, the sky projection and the water clip plane; the heading colour tables and their seeding
// from the older keys; the check for tuning keys the shipped text lacks; the camera noise translation.
#include <gtest/gtest.h>

#include <cmath>

#include "Director/CameraNoise.h"
#include "Director/DirectorRules.h"
#include "Director/HeadingColorTable.h"
#include "Director/InteractiveCamera.h"
#include "Director/TuningKeyCheck.h"
#include "Engine/ControlledCamera.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"

namespace {

using namespace DirectorRules;

TEST(DirectorRules, QualityCameraSpeedAndFade) {
  const unsigned MB = 1024 * 1024;
  EXPECT_EQ(DeclaredGraphicsQuality(30, 512 * MB), 4);
  EXPECT_EQ(DeclaredGraphicsQuality(20, 512 * MB), 0);  // pixel shader 2.0
  EXPECT_EQ(DeclaredGraphicsQuality(30, 256 * MB), 0);  // 256 MB or less
  EXPECT_EQ(DeclaredGraphicsQuality(30, 256 * MB + 1), 4);

  const struct {
    int setting;
    float factor;
  } speeds[] = {{0, 0.5f}, {1, 0.75f}, {2, 1.0f}, {3, 1.5f}, {4, 2.0f}, {7, 1.0f}, {-1, 1.0f}};
  for (const auto& s : speeds) EXPECT_FLOAT_EQ(CameraSpeedFactor(s.setting), s.factor) << s.setting;

  const StartupFade half = GetStartupFade(1.5);
  EXPECT_TRUE(half.fading);
  EXPECT_NEAR(half.factor, std::sin(3.14159265f / 4), 1e-6f);
  EXPECT_EQ(half.soundsPercent, 50);
  EXPECT_EQ(GetStartupFade(0).soundsPercent, 0);
  const StartupFade done = GetStartupFade(3.0);
  EXPECT_FALSE(done.fading);
  EXPECT_FLOAT_EQ(done.factor, 1.0f);
  EXPECT_EQ(done.soundsPercent, 100);
}

TEST(DirectorRules, SkyProjectionKeepsTheBoxInsideTheFarPlane) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 1.2f, 1.5f, 10, 1000);
  const D3DXMATRIX sky = SkyboxProjection(projection);
  EXPECT_EQ(sky._33, 0);
  EXPECT_FLOAT_EQ(sky._43, 0.99999899f);
  EXPECT_EQ(sky._11, projection._11);
  EXPECT_EQ(sky._34, projection._34);
  // A point far beyond the far plane still lands just inside the depth range.
  D3DXVECTOR4 clip;
  const D3DXVECTOR4 distant(0, 0, 1e6f, 1);
  D3DXVec4Transform(&clip, &distant, &sky);
  EXPECT_LT(clip.z / clip.w, 1.0f);
  EXPECT_GT(clip.z / clip.w, 0.0f);

  const D3DXPLANE plane = WaterClipPlane(D3DXVECTOR3(5, 6, 2), 10);
  EXPECT_FLOAT_EQ(plane.c, 1);
  EXPECT_FLOAT_EQ(plane.d, 8);  // z = -8 is on the plane
  const D3DXVECTOR3 onPlane(3, -4, -8);
  EXPECT_FLOAT_EQ(plane.a * onPlane.x + plane.b * onPlane.y + plane.c * onPlane.z + plane.d, 0);
}

TEST(HeadingColorTable, OlderSingleColourSeedsOnlyPointsWithoutKeys) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadFromText(
      "Water.Refract.FogColor.R 0.1\nWater.Refract.FogColor.G 0.2\nWater.Refract.FogColor.B 0.3\n"
      "Water.Refract.Points.90.FogColor.r 0.9\n"));
  D3DXCOLOR table[8];
  InitHeadingColorTable(tuning, {"Water.Refract.Points.", ".FogColor.", "Water.Refract.FogColor.", {"R", "G", "B"}},
                        table);
  for (int i = 0; i < 8; ++i) {
    if (i == 2) continue;
    EXPECT_NEAR(table[i].r, 0.1f, 1e-6f) << i;
    EXPECT_NEAR(table[i].g, 0.2f, 1e-6f) << i;
    EXPECT_NEAR(table[i].b, 0.3f, 1e-6f) << i;
    EXPECT_EQ(table[i].a, 1.0f);
  }
  // Point 90 has its own "r": its "g" and "b" are not made from the older colour.
  EXPECT_NEAR(table[2].r, 0.9f, 1e-6f);
  EXPECT_EQ(table[2].g, 0.0f);
  EXPECT_EQ(table[2].b, 0.0f);
  // The table follows edits of its keys.
  *tuning.GetValuePtr("Water.Refract.Points.315.FogColor.b") = 0.75f;
  tuning.NotifyName("Water.Refract.Points.315.FogColor.b");
  EXPECT_NEAR(table[7].b, 0.75f, 1e-6f);
}

TEST(TuningKeyCheck, ListsRequestedKeysTheShippedTextLacks) {
  TuningControl shipped;
  ASSERT_TRUE(shipped.LoadFromText("Fog.Mode_Default 1\nCamera.FOV 0\n"));
  TuningControl live;
  ASSERT_TRUE(live.LoadFromText("Fog.Mode_Default 1\nCamera.FOV 0\nUnused.Key 3\n"));
  live.GetValuePtr("Fog.Mode_Default");
  live.AddChangeHandler("Camera.FOV", "Camera.Speed", [](float, float) {});
  live.GetValuePtrWithDefault("Grass.Generation.Low.WidthCells", 30);
  live.FindLeaf("Only.Looked.Up");  // found but never asked for
  EXPECT_EQ(FindRequestedKeysMissingFrom(live, shipped),
            (std::vector<std::string>{"Camera.Speed", "Grass.Generation.Low.WidthCells"}));
}

TEST(CameraNoise, TranslationMovesAlongTheObjectsOwnAxes) {
  GetGlobalTimer()->SetTime(0);
  CNoiseTranslation noise;
  EXPECT_EQ(noise.GetName(), "NoiseTranslation");
  EXPECT_EQ(QuorvaneCameraRotation().GetName(), "NoiseRotation");
  noise.SetAmplitude(0, 0, 2);
  noise.SetFrequency(1, 1, 1);
  noise.SetPhase(0.5f, 0.5f, 0.5f);  // off the lattice, where the noise is not 0
  Object object("Camera01");
  // The object's own Z axis points along world X.
  object.GetWorldMatrix() = D3DXMATRIX(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 10, 20, 30, 1);
  noise.Modify(&object);
  const D3DXMATRIX& w = object.GetWorldMatrix();
  const D3DXVECTOR3 n = noise.GetNoiseVector();  // the clock has not moved: the same vector
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_FLOAT_EQ(w._41, 10.0f + n.z);
  EXPECT_FLOAT_EQ(w._42, 20.0f);
  EXPECT_FLOAT_EQ(w._43, 30.0f);
}

TEST(InteractiveCameraStart, PlacesTheCursorOrRestsTheAxes) {
  struct Input : ICameraInput {
    SHORT GetKeyState(int) override { return 0; }
    bool GetCursorPos(POINT* p) override {
      *p = POINT{7, 9};
      return true;
    }
    void SetCursorPos(int x, int y) override { placed = POINT{x, y}; }
    bool GetWindowRect(HWND, RECT* r) override {
      *r = RECT{10, 20, 111, 81};
      return true;
    }
    const int32_t* ReadMouseTotals() override { return nullptr; }
    POINT placed = {-1, -1};
  } input;
  CInteractiveCamera screensaver(&input);
  screensaver.m_bEnabled = true;
  screensaver.Start();
  EXPECT_EQ(input.placed.x, 60);  // integer halves of left + right and top + bottom
  EXPECT_EQ(input.placed.y, 50);
  EXPECT_EQ(screensaver.m_nLastCursorX, 60);

  CInteractiveCamera wallpaper(&input);
  wallpaper.m_bEnabled = wallpaper.m_bWallpaper = true;
  input.placed = POINT{-1, -1};
  wallpaper.Start();
  EXPECT_EQ(input.placed.x, -1);
  EXPECT_EQ(wallpaper.m_nLastCursorX, 7);
  EXPECT_EQ(wallpaper.m_nLastCursorY, 9);

  CInteractiveCamera off(&input);
  off.m_Horizontal.m_fValue = 0.5f;
  off.m_Horizontal.m_fLimit = 0.1f;
  off.Start();
  EXPECT_EQ(off.m_Horizontal.GetValue(), 0.0f);
  EXPECT_GE(off.m_Horizontal.m_ReturnClock.GetTime(), 2.0);
}

}  // namespace
