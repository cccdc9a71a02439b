// Texel reads and writes per format, and the converting texture copy on Wine's real textures.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Texel.h"
#include "WineDevice.h"

namespace {

// Each row gives a texel's bytes in memory order, lowest address first, and the channels they must
// decode to. In the first row 0x33 is blue (51 / 255 = 0.2), 0x66 green (0.4), 0xFF red and 0x80
// alpha. Formats without an alpha channel expect 0 there.
TEST(Texel, ReadsEachFormat) {
  const struct {
    D3DFORMAT format;
    std::vector<uint8_t> bytes;
    TexelColor expected;
  } cases[] = {
      {D3DFMT_A8R8G8B8, {0x33, 0x66, 0xFF, 0x80}, {1.0f, 0.4f, 0.2f, 128 / 255.0f}},
      {D3DFMT_X8R8G8B8, {0x00, 0xFF, 0x00, 0x00}, {0, 1, 0, 0}},
      {D3DFMT_R8G8B8, {0xFF, 0x00, 0x33}, {0.2f, 0, 1, 0}},
      {D3DFMT_R5G6B5, {0xFF, 0xFF}, {1, 1, 1, 0}},
      {D3DFMT_R5G6B5, {0x1F, 0x00}, {0, 0, 1, 0}},
      {D3DFMT_A1R5G5B5, {0x00, 0xFC}, {1, 0, 0, 1}},
      {D3DFMT_X1R5G5B5, {0xE0, 0x03}, {0, 1, 0, 0}},
      {D3DFMT_A4R4G4B4, {0x0F, 0xF0}, {0, 0, 1, 1}},
      {D3DFMT_X4R4G4B4, {0x00, 0x0F}, {1, 0, 0, 0}},
      {D3DFMT_A8R3G3B2, {0xE0, 0xFF}, {1, 0, 0, 1}},
      {D3DFMT_A8R3G3B2, {0x03, 0x00}, {0, 0, 1, 0}},
      // The signed formats: bytes and fields taken as unsigned 0..1.
      {D3DFMT_V8U8, {0xFF, 0x80}, {1, 128 / 255.0f, 0, 0}},
      {D3DFMT_L6V5U5, {0x1F, 0xFC}, {1, 0, 1, 0}},
      {D3DFMT_L6V5U5, {0xE0, 0x03}, {0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    // Starting at -1, outside the 0..1 range, makes a channel that ReadTexel leaves unset fail its
    // comparison.
    TexelColor got = {-1, -1, -1, -1};
    // Texel 1 of a row, to prove the stride.
    std::vector<uint8_t> row(c.bytes.size() * 2, 0xAA);
    // The tested bytes go into the second slot while the first keeps its 0xAA filler. For the
    // three-byte R8G8B8 that is offset 3, so a wrong texel size would pick up filler.
    memcpy(row.data() + c.bytes.size(), c.bytes.data(), c.bytes.size());
    ReadTexel(row.data(), c.format, 1, &got);
    EXPECT_NEAR(got.r, c.expected.r, 1e-6) << c.format;
    EXPECT_NEAR(got.g, c.expected.g, 1e-6) << c.format;
    EXPECT_NEAR(got.b, c.expected.b, 1e-6) << c.format;
    EXPECT_NEAR(got.a, c.expected.a, 1e-6) << c.format;
    const TexelColor converted = ConvertTexel(row.data(), c.format, 1);
    EXPECT_EQ(converted.r, got.r);
  }
}

// The colour's own alpha must not reach memory: the first row writes alpha 1 and still expects the
// old 0x40. Fractions are cut, not rounded: 0.5 * 255 = 127.5 is stored as 0x7F, and 0.5 * 31 as
// 15, so the A1R5G5B5 row becomes 0x8000 | 15 << 10 | 15 << 5 | 15 = 0xBDEF, low byte first.
TEST(Texel, WritesColourChannelsAndKeepsAlpha) {
  const struct {
    D3DFORMAT format;
    std::vector<uint8_t> before;
    TexelColor color;
    std::vector<uint8_t> after;
  } cases[] = {
      {D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, {1, 0, 0, 1}, {0x00, 0x00, 0xFF, 0x40}},
      {D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x40}, {0, 0.5f, 1, 0}, {0xFF, 0x7F, 0x00, 0x40}},
      {D3DFMT_R8G8B8, {0x10, 0x20, 0x30}, {1, 0, 0.2f, 0}, {0x33, 0x00, 0xFF}},
      {D3DFMT_A1R5G5B5, {0x00, 0x80}, {0.5f, 0.5f, 0.5f, 1}, {0xEF, 0xBD}},
      {D3DFMT_X1R5G5B5, {0xFF, 0xFF}, {0, 0, 0, 0}, {0x00, 0x80}},
      {D3DFMT_R5G6B5, {0x00, 0x00}, {1, 1, 1, 0}, {0xFF, 0xFF}},
      {D3DFMT_A4R4G4B4, {0x00, 0xA0}, {1, 0, 1, 0}, {0x0F, 0xAF}},
      {D3DFMT_A8R3G3B2, {0x00, 0x55}, {1, 1, 1, 0}, {0xFF, 0x55}},
      {D3DFMT_V8U8, {0x00, 0x00}, {1, 0.5f, 1, 1}, {0xFF, 0x7F}},
      {D3DFMT_L6V5U5, {0x00, 0x00}, {1, 0, 1, 1}, {0x1F, 0xFC}},
      // Out-of-range colours are held to 0..1 and never spill into a neighbour channel.
      {D3DFMT_R5G6B5, {0x00, 0x00}, {0, 2.0f, -1.0f, 0}, {0xE0, 0x07}},
      // Formats without texel support stay untouched.
      {D3DFMT_DXT1, {0x12, 0x34}, {1, 1, 1, 1}, {0x12, 0x34}},
  };
  for (const auto& c : cases) {
    // WriteTexel edits in place, so it gets a copy; comparing the whole vector afterwards also
    // catches bits changed outside the colour channels.
    std::vector<uint8_t> row = c.before;
    WriteTexel(row.data(), c.format, 0, c.color);
    EXPECT_EQ(row, c.after) << c.format;
  }
}

// For a format it does not know, ReadTexel must leave the caller's colour as it was. 0.5 has an
// exact float value, so plain equality is enough.
TEST(Texel, UnknownFormatLeavesTheColour) {
  const uint8_t row[4] = {1, 2, 3, 4};
  TexelColor color = {0.25f, 0.5f, 0.75f, 1};
  ReadTexel(row, D3DFMT_A16B16G16R16, 0, &color);
  EXPECT_EQ(color.g, 0.5f);
}

class TextureCopyTest : public WineDeviceTest {
 protected:
  // Returns a square texture whose reference the caller must release, or null after a recorded
  // failure. EXPECT is used because gtest's ASSERT macros need a function that returns void.
  IDirect3DTexture9* Make(UINT size, UINT levels, D3DFORMAT format) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(size, size, levels, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK) << format;
    return t;
  }
  // Fills every level: texel (x, y) of level l gets red = x, green = y, blue = 16 * l (A8R8G8B8).
  void FillPattern(IDirect3DTexture9* t) {
    // With nine levels blue runs from 0 to 128, so it fits its byte and names the level a texel
    // came from. Texel (3, 2) of level 1 is 0x11030210.
    for (DWORD l = 0; l < t->GetLevelCount(); ++l) {
      D3DSURFACE_DESC d;
      t->GetLevelDesc(l, &d);
      D3DLOCKED_RECT r;
      ASSERT_EQ(t->LockRect(l, &r, nullptr, 0), D3D_OK);
      for (UINT y = 0; y < d.Height; ++y)
        for (UINT x = 0; x < d.Width; ++x)
          static_cast<uint32_t*>(r.pBits)[y * r.Pitch / 4 + x] = 0x11000000u | (x % 256) << 16 | (y % 256) << 8 | (16 * l);
      t->UnlockRect(l);
    }
  }
  uint32_t Texel32(IDirect3DTexture9* t, DWORD level, UINT x, UINT y) {
    D3DLOCKED_RECT r;
    // A failed lock gives 0xDEADBEEF instead of stopping the test, so the caller's comparison is
    // what reports it.
    if (FAILED(t->LockRect(level, &r, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
    const uint32_t v = static_cast<uint32_t*>(r.pBits)[y * r.Pitch / 4 + x];
    t->UnlockRect(level);
    return v;
  }
};

// Levels are paired by index, not by size, and nothing is scaled: destination level 0 (128 wide)
// takes the top left corner of source level 0 (256 wide). The false result means the sizes
// differed, not that nothing was copied.
TEST_F(TextureCopyTest, SmallerDestinationGetsTheCornerOfEachLevelAndTheCopyReportsFalse) {
  IDirect3DTexture9* source = Make(256, 9, D3DFMT_A8R8G8B8);
  IDirect3DTexture9* destination = Make(128, 8, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(source && destination);
  FillPattern(source);
  EXPECT_FALSE(CopyTextureWithConversion(destination, source));
  for (DWORD l = 0; l < 8; ++l) {
    // The last texel tells the cases apart. At level 0 it must be 0x7F7F00; scaling would put red
    // near 254, and copying from the source level of equal size would give blue 16.
    const UINT last = (128u >> l) - 1;
    EXPECT_EQ(Texel32(destination, l, last, last) & 0xFFFFFF, (last << 16 | last << 8 | 16 * l)) << l;
  }
  SafeRelease(source);
  SafeRelease(destination);
}

TEST_F(TextureCopyTest, ConvertsBetweenFormatsKeepingTheDestinationAlpha) {
  IDirect3DTexture9* source = Make(8, 1, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(source);
  D3DLOCKED_RECT r;
  ASSERT_EQ(source->LockRect(0, &r, nullptr, 0), D3D_OK);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) static_cast<uint32_t*>(r.pBits)[y * r.Pitch / 4 + x] = 0x00FF8000;  // alpha 0
  source->UnlockRect(0);

  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_V8U8,
                           D3DFMT_L6V5U5}) {
    IDirect3DTexture9* destination = nullptr;
    // A refused format is recorded as a failure and skipped, so the remaining formats still run.
    if (FAILED(device_->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &destination, nullptr))) {
      ADD_FAILURE() << "Wine refused format " << format;
      continue;
    }
    D3DLOCKED_RECT d;
    ASSERT_EQ(destination->LockRect(0, &d, nullptr, 0), D3D_OK);
    // Filling with 0xFF sets the alpha bits, which must survive the copy although the source alpha
    // is 0. The length is capped at the pitch: a 16-bit format with a 16-byte row must not be
    // given 32 bytes.
    for (int y = 0; y < 8; ++y) memset(static_cast<uint8_t*>(d.pBits) + y * d.Pitch, 0xFF, 8 * 4 > d.Pitch ? d.Pitch : 8 * 4);
    destination->UnlockRect(0);
    EXPECT_TRUE(CopyTextureWithConversion(destination, source)) << format;
    ASSERT_EQ(destination->LockRect(0, &d, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Reads texel (5, 3) while the lock is held, because pBits is valid only until UnlockRect.
    const TexelColor c = ConvertTexel(static_cast<uint8_t*>(d.pBits) + 3 * d.Pitch, format, 5);
    destination->UnlockRect(0);
    switch (format) {
      case D3DFMT_V8U8:  // red and green only
        EXPECT_NEAR(c.r, 1.0f, 0.01f);
        EXPECT_NEAR(c.g, 128 / 255.0f, 0.01f);
        break;
      case D3DFMT_L6V5U5:
        EXPECT_NEAR(c.r, 1.0f, 0.01f);
        EXPECT_NEAR(c.g, 0.5f, 0.04f);
        EXPECT_NEAR(c.b, 0.0f, 0.01f);
        break;
      default:
        EXPECT_NEAR(c.r, 1.0f, 0.01f) << format;
        // The tolerance covers the coarsest green here: 128 / 255 cut to four bits is 7 / 15 =
        // 0.467, which is 0.033 below 0.5.
        EXPECT_NEAR(c.g, 0.5f, 0.04f) << format;
        EXPECT_NEAR(c.b, 0.0f, 0.01f) << format;
        if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_R5G6B5) {
          EXPECT_NEAR(c.a, 1.0f, 0.01f) << "alpha kept, " << format;
        }
    }
    SafeRelease(destination);
  }
  SafeRelease(source);
}

// Both textures have the same size and level count, so the false result comes from the compressed
// format, which stores 4x4 blocks rather than single texels.
TEST_F(TextureCopyTest, RefusesCompressedSources) {
  IDirect3DTexture9* source = Make(8, 1, D3DFMT_DXT1);
  IDirect3DTexture9* destination = Make(8, 1, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(source && destination);
  EXPECT_FALSE(CopyTextureWithConversion(destination, source));
  EXPECT_NE(NewLog().find("FAILED to read info from DXT texture!\n"), std::string::npos);
  SafeRelease(source);
  SafeRelease(destination);
}

TEST_F(TextureCopyTest, ALockFailureIsLoggedAndReported) {
  IDirect3DTexture9* source = Make(8, 1, D3DFMT_A8R8G8B8);
  IDirect3DTexture9* target = nullptr;  // render targets in the default pool cannot be locked
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  EXPECT_FALSE(CopyTextureWithConversion(target, source));
  EXPECT_NE(NewLog().find("FAILED to lock destination texture!\n"), std::string::npos);
  // The same unlockable texture now stands on the source side; the two log texts tell which lock
  // failed.
  EXPECT_FALSE(CopyTextureWithConversion(source, target));
  EXPECT_NE(NewLog().find("FAILED to lock source texture!\n"), std::string::npos);
  SafeRelease(source);
  SafeRelease(target);
}

}  // namespace
