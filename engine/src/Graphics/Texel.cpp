// Texel reads and writes per surface format, and the format-converting texture copy.
#include "Engine/Texel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Engine/Log.h"

namespace {

// Converts single texels between surface formats by way of a float colour with channels in 0..1.
// ReadTexel unpacks a texel into that colour and WriteTexel packs it into another format, and
// CopyTextureWithConversion runs the pair over every mip level two textures share. The 16-bit
// formats go through small bit-field helpers, with word access by memcpy so that rows need no
// alignment. Writing touches only the three colour channels, so whatever alpha or spare bits the
// destination holds remain.
uint16_t Word(const void* row, unsigned index) {
  uint16_t w;
  memcpy(&w, static_cast<const uint8_t*>(row) + 2 * index, 2);
  return w;
}
void PutWord(void* row, unsigned index, uint16_t w) { memcpy(static_cast<uint8_t*>(row) + 2 * index, &w, 2); }

// A channel value scaled to `max` and truncated; out-of-range colours are held to 0..1 so that a
// channel never spills into its neighbours.
unsigned Scale(float value, unsigned max) {
  // Truncation, not rounding: 0.5 on a 5-bit channel is 15.5 and becomes 15.
  const float v = std::min(1.0f, std::max(0.0f, value));
  return unsigned(v * float(max));
}

// Replaces the bits of `mask` (shifted by `shift`) in `w` with `value`.
uint16_t Put(uint16_t w, unsigned value, unsigned bits, unsigned shift) {
  // Five bits at shift 11 give 0x1F << 11 = 0xF800.
  const uint16_t mask = uint16_t(((1u << bits) - 1) << shift);
  return uint16_t((w & ~mask) | ((value << shift) & mask));
}

// One channel's place in a 16-bit texel.
struct Field {
  // Width of the channel, and the position of its lowest bit counted from bit 0.
  unsigned bits, shift;
};

// Writes a colour's red, green and blue into their fields of a 16-bit texel; its other bits stay.
void PutPacked(void* row, unsigned index, const TexelColor& c, Field r, Field g, Field b) {
  // The existing word is read first so that bits outside the three fields survive. Full red in {5,
  // 11} scales to 31 and sets 0xF800.
  uint16_t w = Word(row, index);
  w = Put(w, Scale(c.r, (1u << r.bits) - 1), r.bits, r.shift);
  w = Put(w, Scale(c.g, (1u << g.bits) - 1), g.bits, g.shift);
  w = Put(w, Scale(c.b, (1u << b.bits) - 1), b.bits, b.shift);
  PutWord(row, index, w);
}

// Dividing by the field's maximum maps it onto 0..1: in five bits, 31 gives 1.0 and 16 gives about
// 0.516.
float Bits(uint16_t w, unsigned bits, unsigned shift) {
  return float((w >> shift) & ((1u << bits) - 1)) / float((1u << bits) - 1);
}

}  // namespace

// Keep this list in step with the cases in ReadTexel and WriteTexel, which do nothing for a format
// they lack.
bool IsTexelFormatSupported(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
      return true;
    default:
      return false;
  }
}

// An unsupported format leaves *color untouched, so callers fill it beforehand. Formats without
// alpha report 0.
void ReadTexel(const void* row, D3DFORMAT format, unsigned index, TexelColor* color) {
  const uint8_t* bytes = static_cast<const uint8_t*>(row);
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
      // Bytes lie in memory as blue, green, red, alpha. For the X8 format the spare byte is
      // reported as alpha.
      const uint8_t* t = bytes + 4 * index;
      *color = {t[2] / 255.0f, t[1] / 255.0f, t[0] / 255.0f, t[3] / 255.0f};
      break;
    }
    case D3DFMT_R8G8B8: {  // three bytes: blue, green, red
      const uint8_t* t = bytes + 3 * index;
      *color = {t[2] / 255.0f, t[1] / 255.0f, t[0] / 255.0f, 0.0f};
      break;
    }
    case D3DFMT_R5G6B5: {
      const uint16_t w = Word(row, index);
      *color = {Bits(w, 5, 11), Bits(w, 6, 5), Bits(w, 5, 0), 0.0f};
      break;
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      // Bit 15 becomes an alpha of 0 or 1, also for the X1 format, where it is the spare bit.
      const uint16_t w = Word(row, index);
      *color = {Bits(w, 5, 10), Bits(w, 5, 5), Bits(w, 5, 0), Bits(w, 1, 15)};
      break;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      const uint16_t w = Word(row, index);
      *color = {Bits(w, 4, 8), Bits(w, 4, 4), Bits(w, 4, 0), Bits(w, 4, 12)};
      break;
    }
    case D3DFMT_A8R3G3B2: {
      // The low byte holds 3-3-2 colour and the high byte holds alpha.
      const uint16_t w = Word(row, index);
      *color = {Bits(w, 3, 5), Bits(w, 3, 2), Bits(w, 2, 0), Bits(w, 8, 8)};
      break;
    }
    case D3DFMT_V8U8: {  // the signed bytes taken as unsigned, as the height and bump maps store them
      // U goes to red and V to green; a stored byte of 128 reads as about 0.502.
      const uint8_t* t = bytes + 2 * index;
      *color = {t[0] / 255.0f, t[1] / 255.0f, 0.0f, 0.0f};
      break;
    }
    case D3DFMT_L6V5U5: {
      // U and V, five bits each from the bottom, become red and green, and the six luminance bits
      // on top become blue.
      const uint16_t w = Word(row, index);
      *color = {Bits(w, 5, 0), Bits(w, 5, 5), Bits(w, 6, 10), 0.0f};
      break;
    }
    default:
      break;
  }
}

// The inverse of ReadTexel for red, green and blue. c.a is not used, and an unsupported format
// writes nothing.
void WriteTexel(void* row, D3DFORMAT format, unsigned index, const TexelColor& c) {
  uint8_t* bytes = static_cast<uint8_t*>(row);
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8: {
      uint8_t* t = bytes + (format == D3DFMT_R8G8B8 ? 3 : 4) * index;
      t[2] = uint8_t(Scale(c.r, 255));
      t[1] = uint8_t(Scale(c.g, 255));
      t[0] = uint8_t(Scale(c.b, 255));
      break;
    }
    case D3DFMT_R5G6B5:
      PutPacked(row, index, c, {5, 11}, {6, 5}, {5, 0});
      break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      PutPacked(row, index, c, {5, 10}, {5, 5}, {5, 0});
      break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      PutPacked(row, index, c, {4, 8}, {4, 4}, {4, 0});
      break;
    case D3DFMT_A8R3G3B2:
      PutPacked(row, index, c, {3, 5}, {3, 2}, {2, 0});
      break;
    case D3DFMT_V8U8: {
      uint8_t* t = bytes + 2 * index;
      t[0] = uint8_t(Scale(c.r, 255));
      t[1] = uint8_t(Scale(c.g, 255));
      break;
    }
    case D3DFMT_L6V5U5:
      PutPacked(row, index, c, {5, 0}, {5, 5}, {6, 10});
      break;
    default:
      break;
  }
}

// Starts from all zeros, so an unsupported format yields zeros instead of leftover values.
TexelColor ConvertTexel(const void* row, D3DFORMAT format, unsigned index) {
  TexelColor color = {0, 0, 0, 0};
  ReadTexel(row, format, index, &color);
  return color;
}

// Copies the overlapping part of every shared level. True means a full match: equal level counts,
// equal sizes on each level and every lock successful; false can therefore still come with texels
// copied.
bool CopyTextureWithConversion(IDirect3DTexture9* destination, IDirect3DTexture9* source) {
  if (!destination || !source) return false;
  D3DSURFACE_DESC sourceTop;
  if (FAILED(source->GetLevelDesc(0, &sourceTop))) return false;
  // DXT data is stored in compressed 4x4 blocks, so there is no single texel to address.
  switch (sourceTop.Format) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      g_Log.Print("FAILED to read info from DXT texture!\n");
      return false;
    default:
      break;
  }
  const DWORD destLevels = destination->GetLevelCount(), sourceLevels = source->GetLevelCount();
  bool result = destLevels == sourceLevels;
  const DWORD levels = std::min(destLevels, sourceLevels);
  for (DWORD level = 0; level < levels; ++level) {
    IDirect3DSurface9* dst = nullptr;
    IDirect3DSurface9* src = nullptr;
    bool ok = false;
    if (SUCCEEDED(destination->GetSurfaceLevel(level, &dst)) && SUCCEEDED(source->GetSurfaceLevel(level, &src))) {
      D3DSURFACE_DESC dd, sd;
      dst->GetDesc(&dd);
      src->GetDesc(&sd);
      D3DLOCKED_RECT dl, sl;
      if (FAILED(dst->LockRect(&dl, nullptr, 0))) {
        g_Log.Print("FAILED to lock destination texture!\n");
      } else if (FAILED(src->LockRect(&sl, nullptr, D3DLOCK_READONLY))) {
        g_Log.Print("FAILED to lock source texture!\n");
        // The destination is already locked at this point and must be released before moving on.
        dst->UnlockRect();
      } else {
        const UINT rows = std::min(dd.Height, sd.Height), columns = std::min(dd.Width, sd.Width);
        for (UINT y = 0; y < rows; ++y) {
          // Rows are stepped by Pitch, which can be larger than width times texel size.
          const uint8_t* srow = static_cast<const uint8_t*>(sl.pBits) + size_t(y) * sl.Pitch;
          uint8_t* drow = static_cast<uint8_t*>(dl.pBits) + size_t(y) * dl.Pitch;
          for (UINT x = 0; x < columns; ++x) {
            // Reset for each texel, so a source format ReadTexel does not know is written as
            // black.
            TexelColor c = {0, 0, 0, 0};
            ReadTexel(srow, sd.Format, x, &c);
            WriteTexel(drow, dd.Format, x, c);
          }
        }
        src->UnlockRect();
        dst->UnlockRect();
        // A size mismatch still copies the common area but makes the overall result false.
        ok = dd.Width == sd.Width && dd.Height == sd.Height;
      }
    }
    // Reached on every path, including when only the first GetSurfaceLevel succeeded.
    if (src) src->Release();
    if (dst) dst->Release();
    result = result && ok;
  }
  return result;
}
