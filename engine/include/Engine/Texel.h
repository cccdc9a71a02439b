// Texels as float colours: reading and writing one texel of a locked surface row for the formats the
// program converts between, and copying one texture's colour into another with format conversion.
#pragma once

#include <d3d9.h>

struct TexelColor {
  float r, g, b, a;
};

// Reads texel `index` of a locked row into `color`; other formats leave `color` as it was.
void ReadTexel(const void* row, D3DFORMAT format, unsigned index, TexelColor* color);
// Writes the colour channels (never alpha) into texel `index`; other formats are left alone.
void WriteTexel(void* row, D3DFORMAT format, unsigned index, const TexelColor& color);
// One texel as four floats (zero for what the format does not hold).
TexelColor ConvertTexel(const void* row, D3DFORMAT format, unsigned index);
// Whether ReadTexel and WriteTexel know the format.
bool IsTexelFormatSupported(D3DFORMAT format);

// Copies the source's colour into the destination level by level, keeping the destination's alpha.
// True only when both have the same level count and every level the same size.
bool CopyTextureWithConversion(IDirect3DTexture9* destination, IDirect3DTexture9* source);
