// The tuning editor's canvas on cached text and solid rectangles.
#include "Engine/TuningEditorCanvas.h"

#include "Engine/Font.h"

// Places text through m_Text and draws rectangles through Font::DrawRect, whose corners are cut
// toward zero to whole numbers, so 10.9 becomes 10. The line height is 0 while no font is set.
float CTuningEditorCanvas::GetLineHeight() { return m_Text.m_pFont ? float(m_Text.m_pFont->m_nLineHeight) : 0.0f; }

float CTuningEditorCanvas::PlaceText(float x, float y, const std::string& text, const TuningControl::TColor& color,
                                     float scale) {
  return float(m_Text.Place(text.c_str(), x, y, color.r, color.g, color.b, color.a, scale));
}

void CTuningEditorCanvas::DrawRect(float left, float top, float right, float bottom, const TuningControl::TColor& c) {
  Font::DrawRect(int(left), int(top), int(right), int(bottom), c.r, c.g, c.b, c.a);
}
