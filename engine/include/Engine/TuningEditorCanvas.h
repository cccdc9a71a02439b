// The on-screen tuning editor's canvas on the device: its strings go into a cached text in the
// program's bitmap font, its background rectangles are drawn at once with the font module's rectangle.
#pragma once

#include "Engine/CachedText.h"
#include "Engine/TuningControl.h"

class CTuningEditorCanvas : public TuningControl::IEditorCanvas {
 public:
  // The text must have its font set; the owner clears it before each frame's editor and draws it after.
  explicit CTuningEditorCanvas(CachedText& text) : m_Text(text) {}
  float GetLineHeight() override;
  float PlaceText(float x, float y, const std::string& text, const TuningControl::TColor& color, float scale) override;
  void DrawRect(float left, float top, float right, float bottom, const TuningControl::TColor& color) override;

 private:
  CachedText& m_Text;
};
