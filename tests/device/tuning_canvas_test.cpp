// The tuning editor drawn on Wine's device: background panels under the outline's text in its colours.
#include <gtest/gtest.h>

#include "Engine/Font.h"
#include "Engine/TuningEditorCanvas.h"
#include "WineDevice.h"

namespace {

// Draws a two-key tuning tree through the canvas onto a cleared back buffer, then reads the pixels
// back and sorts them by exact colour. The canvas is built on a CachedText, so that text is
// cleared before DrawEditor and drawn after it, inside one scene. The pixel counts are loose lower
// bounds, so glyph shapes and layout are not pinned.
class TuningCanvasTest : public WineDeviceTest {};

TEST_F(TuningCanvasTest, TheOutlineIsDrawnOverItsBackground) {
  Font font;
  ASSERT_TRUE(font.LoadFromResource("NEWFONT.FNT"));
  CachedText text;
  text.m_pFont = &font;
  CTuningEditorCanvas canvas(text);
  EXPECT_EQ(canvas.GetLineHeight(), 43.0f);

  TuningControl tree;
  ASSERT_TRUE(tree.LoadFromText("Water.Level 1.5\nTuning.EnableDraw 1 (bool)\n"));
  TuningControl::TDrawSettings settings;
  settings.m_BranchesColor = {1, 0, 0, 1};
  settings.m_LeavesColor = {0, 1, 0, 1};
  settings.m_ValuesColor = {0, 0, 1, 1};
  settings.m_PathColor = {1, 1, 0, 1};
  settings.m_ActiveAddColor = {0, 0, 0, 1};
  settings.m_bBackground = true;
  settings.m_BackgroundColor = {0, 0, 0, 1};
  settings.m_fBackgroundDisplX = 2;
  settings.m_fBackgroundDisplY = 2;
  settings.m_fFontScale = 0.25f;
  settings.m_fPosX = 4;
  settings.m_fPosY = 24;
  settings.m_nShowedLines = 1;
  settings.m_nTabShift = 4;

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  text.Clear();
  tree.DrawEditor(canvas, settings);
  text.Draw();
  device_->EndScene();
  EXPECT_FALSE(text.m_Entries.empty());

  int background = 0, coloured = 0, grey = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The mask drops the top byte, so the clear colour 0xFF404040 compares as 0x404040. Panels
      // are pure black; any other value, blended glyph edges included, counts as coloured.
      const uint32_t p = BackBufferPixel(x, y) & 0xFFFFFF;
      if (p == 0) ++background;
      else if (p == 0x404040) ++grey;
      else ++coloured;
    }
  EXPECT_GT(background, 40) << "the panels behind the lines";
  EXPECT_GT(coloured, 10) << "the outline's text";
  EXPECT_GT(grey, 40) << "the scene outside the panels";
  EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
}

}  // namespace
