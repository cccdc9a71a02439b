// Bitmap fonts: a ".fnt" file's glyph atlas, metrics and kerning pairs, and the solid screen rectangle.
#pragma once

#include <d3d9.h>

#include <map>
#include <vector>

class Font {
 public:
  struct Glyph {
    std::map<unsigned char, int> kerning;  // amount added before the following character
    bool present = false;
    float u[4] = {0, 0, 0, 0};  // corners: top-left, top-right, bottom-right, bottom-left
    float v[4] = {0, 0, 0, 0};
    float width = 0, height = 0;
    float xOffset = 0, yOffset = 0, advance = 0;
  };

  Font() = default;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Parses a ".fnt" image and creates the atlas; true when the texture was created. Data whose counts
  // or sizes do not fit the length is refused before anything is read from it, and the font stays as
  // it was. Otherwise the font keeps nothing of an earlier load: when the atlas cannot be created, the
  // glyph table is this file's and there is no texture.
  bool LoadFromMemory(const void* data, size_t length);
  bool LoadFromFile(const char* path);
  // An RT_RCDATA resource of the program's own module; true only when it was found and parsed.
  bool LoadFromResource(const char* name);

  // A solid alpha-blended rectangle in screen pixels (no font involved).
  static void DrawRect(int left, int top, int right, int bottom, float red, float green, float blue, float alpha);

  // The colour packing of text and rectangles: each channel 0..1 to a byte, ARGB.
  static D3DCOLOR PackColor(float red, float green, float blue, float alpha);

  IDirect3DTexture9* m_pTexture = nullptr;
  std::vector<Glyph> m_Glyphs;  // 256 entries once a load got past the header
  int m_nLineHeight = 0;
};
