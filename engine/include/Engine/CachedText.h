// CachedText: strings placed at pixel positions, laid out once into quads and redrawn from a vertex
// buffer until cleared.
#pragma once

#include <string>
#include <vector>

#include "Engine/BufferManager.h"

class Font;

class CachedText {
 public:
  struct Entry {
    std::string text;
    float x, y;
    float r, g, b, a;
    float scale;
  };

  CachedText() = default;
  ~CachedText() = default;

  // (Re)creates the buffers for `capacity` characters.
  void Init(unsigned capacity);
  // Appends a string; returns its width in pixels, truncated.
  int Place(const char* text, float x, float y, float r, float g, float b, float a, float scale = 1.0f);
  // Places so that (x, y) is the point of the text's box given by the alignment factors.
  void PlaceAligned(const char* text, float x, float y, float alignX, float alignY, float r, float g, float b,
                    float a, float scale = 1.0f);
  float MeasureText(const char* text, float scale = 1.0f) const;
  void Clear();
  void Rebuild();
  void Draw();

  std::vector<Entry> m_Entries;
  ManagedVertexBufferPtr m_pVertexBuffer;
  ManagedIndexBufferPtr m_pIndexBuffer;
  unsigned m_nCapacity = 0;
  Font* m_pFont = nullptr;
  unsigned m_nCharTotal = 0;
  bool m_bBuilt = false;
  unsigned m_nQuads = 0;
  bool m_bSmooth = true;
};
