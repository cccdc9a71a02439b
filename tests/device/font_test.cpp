// Bitmap fonts: the ".fnt" reader's checks, glyph and kerning tables, text layout and measuring, and
// drawing the program's own fonts on Wine's device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/CachedText.h"
#include "Engine/Font.h"
#include "WineDevice.h"

namespace {

// Builds small font files in memory, loads them and checks the tables, the text layout and the
// drawn pixels. The file builder writes header, glyph records, kerning records and image in a
// fixed order, so a test can damage one field by its byte offset. Loading needs the Wine device
// because the atlas becomes a texture. The layout fixture ties a loaded font to a text object:
// placing adds entries, drawing turns them into quads, and the tests read those back from the
// buffers. The last tests use the fonts stored in the program's resources.
struct GlyphSpec {
  uint16_t code;
  int32_t xOffset, yOffset, left, top, width, height, advance;
};
struct KernSpec {
  uint16_t first, second;
  int32_t amount;
};

template <class T>
void Append(std::string* s, T value) {
  // Writes the raw bytes of the value, so the argument's type decides the field's size: a uint16_t
  // takes two bytes and a plain int would take four. Callers must cast to the width the file
  // format wants.
  s->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A tiny uncompressed top-left-origin TGA of one colour.
std::string Tga(int width, int height, uint32_t bgra) {
  std::string s;
  // Width and height are split low byte first, so 300 would be stored as 44 and 1. In 0x28 the
  // 0x20 bit puts the origin at the top and the 8 is the number of alpha bits.
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                              uint8_t(height), uint8_t(height >> 8), 32, 0x28};
  s.append(reinterpret_cast<const char*>(header), 18);
  for (int i = 0; i < width * height; ++i) Append(&s, bgra);
  return s;
}

std::string FntFile(char version, int lineHeight, int atlasW, int atlasH, const std::vector<GlyphSpec>& glyphs,
                    const std::vector<KernSpec>& kerning, const std::string& image) {
  std::string s = "fnt0";
  s += version;
  s.append(3, '\0');
  // Magic, version and padding take 8 bytes, so these six values sit at offsets 8, 12, 16, 20, 24
  // and 28 and the header is 32 bytes long. The reader test patches them by these offsets.
  for (int32_t v : {lineHeight, atlasW, atlasH, int32_t(image.size()), int32_t(glyphs.size()), int32_t(kerning.size())})
    Append(&s, v);
  for (const GlyphSpec& g : glyphs) {
    Append(&s, g.code);
    // Two filler bytes bring the code up to four, which makes a glyph record 32 bytes long. A
    // kerning record takes 8.
    Append(&s, uint16_t(0));
    for (int32_t v : {g.xOffset, g.yOffset, g.left, g.top, g.width, g.height, g.advance}) Append(&s, v);
  }
  for (const KernSpec& k : kerning) {
    Append(&s, k.first);
    Append(&s, k.second);
    Append(&s, k.amount);
  }
  return s + image;
}

// A: 10 wide, advance 10; V: 8 wide at x offset 1, advance 9; B: advance 7. A then V kerns by -3.
std::string SampleFont(char version = '0') {
  // The pair A, V is listed twice on purpose, first with -3 and then with -2; the tests measure
  // with -2, the later one.
  return FntFile(version, 20, 64, 32,
                 {{'A', 0, 0, 0, 0, 10, 20, 10}, {'V', 1, 2, 16, 0, 8, 18, 9}, {'B', 0, 0, 32, 0, 7, 20, 7}},
                 {{'A', 'V', -3}, {'V', 'A', -1}, {'A', 'V', -2}}, Tga(64, 32, 0xFFFFFFFF));
}

class FontTest : public WineDeviceTest {
 protected:
  // The whole back buffer as 0xRRGGBB, row by row, read back once (a read per pixel takes many seconds
  // on a loaded machine).
  std::vector<uint32_t> BackBufferPixels() {
    // The filler stays if a step below fails. Its upper part, 0xDEAD, is above the brightness
    // limit used on the result, so a failed read shows up as stray pixels and not as an empty
    // picture.
    std::vector<uint32_t> pixels(kWidth * kHeight, 0xDEADBEEF);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
        SUCCEEDED(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr)) &&
        SUCCEEDED(device_->GetRenderTargetData(back, copy))) {
      D3DLOCKED_RECT locked;
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFF;
        copy->UnlockRect();
      }
    }
    SafeRelease(copy);
    SafeRelease(back);
    return pixels;
  }
};

TEST_F(FontTest, ReaderRefusesDataWhoseCountsOrSizesDoNotFit) {
  const std::string good = SampleFont();
  // Changes a single field in a copy of a valid file, so each refusal can be traced to that field.
  auto withInt = [&](size_t offset, int32_t value) {
    std::string s = good;
    memcpy(&s[offset], &value, 4);
    return s;
  };
  // The counts also test the size arithmetic: 0x10000000 kerning records of 8 bytes make
  // 0x80000000, which no longer fits a signed 32-bit integer. The image size set to the whole
  // file's length fails because the image starts only after the 152 bytes of header and records.
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"too short for the header", good.substr(0, 31)},
      {"wrong magic", "fnt1" + good.substr(4)},
      {"negative glyph count", withInt(24, -1)},
      {"glyph count past the end", withInt(24, 100000)},
      {"huge glyph count", withInt(24, 0x7FFFFFFF)},
      {"negative kerning count", withInt(28, -5)},
      {"kerning count past the end", withInt(28, 0x10000000)},
      {"image past the end", withInt(20, int32_t(good.size()))},
      {"negative image size", withInt(20, -100)},
      {"zero atlas width", withInt(12, 0)},
      {"negative atlas height", withInt(16, -32)},
      {"cut in the image", good.substr(0, good.size() - 1)},
  };
  for (const auto& c : cases) {
    Font font;
    EXPECT_FALSE(font.LoadFromMemory(c.data.data(), c.data.size())) << c.what;
    // A refusal on counts or sizes leaves the font empty, in contrast to a bad picture, which
    // still leaves a glyph table.
    EXPECT_TRUE(font.m_Glyphs.empty()) << c.what;
    EXPECT_EQ(font.m_pTexture, nullptr) << c.what;
  }
  Font font;
  EXPECT_FALSE(font.LoadFromMemory(nullptr, 100));
  // The unchanged file loads, so the refusals above come from the damage and not from the sample
  // itself.
  ASSERT_TRUE(font.LoadFromMemory(good.data(), good.size()));
  EXPECT_NE(font.m_pTexture, nullptr);
}

TEST_F(FontTest, GlyphTableHoldsCornersMetricsAndTheLastKerningOfAPair) {
  Font font;
  const std::string data = SampleFont();
  ASSERT_TRUE(font.LoadFromMemory(data.data(), data.size()));
  ASSERT_EQ(font.m_Glyphs.size(), 256u);
  EXPECT_EQ(font.m_nLineHeight, 20);
  const Font::Glyph& v = font.m_Glyphs['V'];
  EXPECT_TRUE(v.present);
  EXPECT_FALSE(font.m_Glyphs['C'].present);
  // V starts at 16 in an atlas 64 wide and is 8 wide, so its edges are 16 / 64 = 0.25 and 24 / 64
  // = 0.375. Corners 0 and 3 are on the left, corner 1 on the right and corner 2 at the bottom, 18
  // / 32.
  EXPECT_FLOAT_EQ(v.u[0], 0.25f);
  EXPECT_FLOAT_EQ(v.u[1], 0.375f);
  EXPECT_FLOAT_EQ(v.v[2], 18.0f / 32.0f);
  EXPECT_FLOAT_EQ(v.u[3], 0.25f);
  EXPECT_FLOAT_EQ(v.xOffset, 1.0f);
  EXPECT_FLOAT_EQ(v.yOffset, 2.0f);
  EXPECT_FLOAT_EQ(v.advance, 9.0f);
  EXPECT_EQ(font.m_Glyphs['A'].kerning.at('V'), -2) << "a later pair replaces the earlier one";
  EXPECT_EQ(font.m_Glyphs['V'].kerning.at('A'), -1);
}

TEST_F(FontTest, VersionOneCodesAreUtf16) {
  // The picture is 4x4 although the header says 64x32, and the load still succeeds: the two sizes
  // need not agree.
  std::string data = FntFile('1', 20, 64, 32, {{0x0041, 0, 0, 0, 0, 10, 20, 10}}, {}, Tga(4, 4, 0xFFFFFFFF));
  Font font;
  ASSERT_TRUE(font.LoadFromMemory(data.data(), data.size()));
  EXPECT_TRUE(font.m_Glyphs[65].present);
}

TEST_F(FontTest, AFailedAtlasStillFillsTheGlyphTable) {
  // The counts and lengths are right and only the decoding fails. The caller gets false, yet the
  // glyphs are usable for measuring.
  std::string data = FntFile('0', 20, 64, 32, {{'A', 0, 0, 0, 0, 10, 20, 10}}, {}, "not an image");
  Font font;
  EXPECT_FALSE(font.LoadFromMemory(data.data(), data.size()));
  ASSERT_EQ(font.m_Glyphs.size(), 256u);
  EXPECT_TRUE(font.m_Glyphs['A'].present);
}

TEST_F(FontTest, ASecondLoadKeepsNothingOfTheFirst) {
  Font font;
  const std::string first = SampleFont();
  ASSERT_TRUE(font.LoadFromMemory(first.data(), first.size()));
  // Another face with other glyphs and one kerning pair: the first face's glyphs and pairs are gone.
  const std::string second =
      FntFile('0', 16, 32, 32, {{'C', 0, 0, 0, 0, 6, 16, 6}, {'V', 0, 0, 8, 0, 5, 16, 5}}, {{'C', 'V', 4}}, Tga(32, 32, 0xFFFFFFFF));
  ASSERT_TRUE(font.LoadFromMemory(second.data(), second.size()));
  EXPECT_EQ(font.m_nLineHeight, 16);
  EXPECT_TRUE(font.m_Glyphs['C'].present);
  EXPECT_FALSE(font.m_Glyphs['A'].present);
  EXPECT_FALSE(font.m_Glyphs['B'].present);
  EXPECT_TRUE(font.m_Glyphs['A'].kerning.empty());
  // V is in both faces but pairs with A only in the first, so a leftover entry would show here
  // even though the glyph itself was replaced.
  EXPECT_TRUE(font.m_Glyphs['V'].kerning.empty());
  EXPECT_FLOAT_EQ(font.m_Glyphs['V'].advance, 5.0f);
  EXPECT_EQ(font.m_Glyphs['C'].kerning.at('V'), 4);

  // A third load whose atlas fails: its glyphs, and no atlas (not the second face's).
  const std::string broken = FntFile('0', 20, 64, 32, {{'A', 0, 0, 0, 0, 10, 20, 10}}, {}, "not an image");
  EXPECT_FALSE(font.LoadFromMemory(broken.data(), broken.size()));
  EXPECT_TRUE(font.m_Glyphs['A'].present);
  EXPECT_FALSE(font.m_Glyphs['C'].present);
  // The texture of the second face has to go even though no new one could be made; otherwise the
  // new glyph corners would point into the wrong picture.
  EXPECT_EQ(font.m_pTexture, nullptr);
}

class TextLayoutTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    const std::string data = SampleFont();
    ASSERT_TRUE(font_.LoadFromMemory(data.data(), data.size()));
    // The text object keeps a plain pointer. font_ is declared before text_, so it is destroyed
    // after it and outlives the user.
    text_.m_pFont = &font_;
  }
  // Must match the layout of the text's vertex buffer byte for byte, 28 bytes in all, because
  // Quads only casts the pointer. Four consecutive vertices form one glyph.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  const Vertex* Quads() { return static_cast<const Vertex*>(text_.m_pVertexBuffer->GetData(false)); }
  Font font_;
  CachedText text_;
};

TEST_F(TextLayoutTest, MeasuringKernsOnlyTheImmediateNeighbour) {
  EXPECT_FLOAT_EQ(text_.MeasureText(""), 0.0f);
  EXPECT_FLOAT_EQ(text_.MeasureText("AV"), 10 - 2 + 9);
  // The scale applies to the kerning as well: 2 * (10 - 2 + 9) = 34, not 20 - 2 + 18.
  EXPECT_FLOAT_EQ(text_.MeasureText("AV", 2.0f), 2 * (10 - 2 + 9));
  EXPECT_FLOAT_EQ(text_.MeasureText("AxV"), 10 + 9) << "x has no glyph and breaks the pair for measuring";
  EXPECT_FLOAT_EQ(text_.MeasureText("xyz"), 0.0f);
}

TEST_F(TextLayoutTest, PlaceSnapsToPixelCentresAndPlaceAlignedUsesTheBox) {
  // The returned width is 10 - 2 + 9 + 7 = 24. The position is rounded down and moved by half a
  // pixel, so 10.7 becomes 10.5 and 20.2 becomes 20.5.
  EXPECT_EQ(text_.Place("AVB", 10.7f, 20.2f, 1, 1, 1, 1), 24);
  EXPECT_FLOAT_EQ(text_.m_Entries[0].x, 10.5f);
  EXPECT_FLOAT_EQ(text_.m_Entries[0].y, 20.5f);
  text_.PlaceAligned("AV", 400, 300, 0.5f, 0.5f, 1, 1, 1, 1, 2.0f);
  // At scale 2 the box is 34 by 40, and an alignment of 0.5 moves the text back by half of each,
  // to 383.5 and 280.5.
  EXPECT_FLOAT_EQ(text_.m_Entries[1].x, std::floor(400 - 17.0f) + 0.5f);
  EXPECT_FLOAT_EQ(text_.m_Entries[1].y, std::floor(300 - 20.0f) + 0.5f);
  // Counts the characters of both entries, 3 + 2; this total is what sizes the buffers.
  EXPECT_EQ(text_.m_nCharTotal, 5u);
}

TEST_F(TextLayoutTest, LayoutKernsAcrossMissingGlyphsAndPacksTheColour) {
  // Drawing looks past the missing x and kerns A with V, whereas measuring the same string does
  // not. The alpha of 2.0 is limited to 1.0, and 0.5 becomes 0x80.
  text_.Place("AxV", 0, 0, 1.0f, 0.5f, 0.0f, 2.0f);
  text_.Place("xyz", 0, 30, 1, 1, 1, 1);
  text_.Draw();
  ASSERT_TRUE(text_.m_bBuilt);
  EXPECT_EQ(text_.m_nQuads, 2u);
  EXPECT_EQ(text_.m_nCapacity, 6u + 1000u) << "characters without glyphs still size the buffers";
  const Vertex* q = Quads();
  // A at 0.5; V after A's advance, kerned -2 and moved by its own x offset.
  EXPECT_FLOAT_EQ(q[0].x, 0.5f);
  EXPECT_FLOAT_EQ(q[2].x, 10.5f);
  EXPECT_FLOAT_EQ(q[2].y, 20.5f);
  // 0.5 + 10 - 2 + 1 = 9.5: start, advance of A, kerning, then V's own offset.
  EXPECT_FLOAT_EQ(q[4].x, 0.5f + 10 - 2 + 1);
  EXPECT_FLOAT_EQ(q[4].y, 2.5f);
  EXPECT_FLOAT_EQ(q[6].y, 20.5f);
  EXPECT_EQ(q[0].color, 0xFFFF8000u);
  EXPECT_FLOAT_EQ(q[5].u, 0.375f);
  const WORD* index = static_cast<const WORD*>(text_.m_pIndexBuffer->GetData(false));
  const WORD second[6] = {4, 5, 6, 6, 7, 4};
  // The first six indices belong to the first quad. The second one's two triangles share the
  // corners 4 and 6, offset by its four vertices.
  EXPECT_EQ(memcmp(index + 6, second, sizeof second), 0);
}

TEST_F(TextLayoutTest, DrawOfAnEmptyTextMakesNoBuffersAndLaterPlacesWaitForClear) {
  text_.Draw();
  EXPECT_EQ(text_.m_pVertexBuffer, nullptr);
  text_.Place("A", 0, 0, 1, 1, 1, 1);
  text_.Draw();
  text_.Place("VV", 0, 0, 1, 1, 1, 1);
  text_.Draw();
  // The text is already built, so the two new characters are not laid out and the count stays at
  // the single A.
  EXPECT_EQ(text_.m_nQuads, 1u);
  text_.Clear();
  EXPECT_FALSE(text_.m_bBuilt);
  text_.Place("VV", 0, 0, 1, 1, 1, 1);
  text_.Draw();
  EXPECT_EQ(text_.m_nQuads, 2u);
  // One character gave room for 1 + 1000. The two characters after the clear fit in that, so the
  // buffers are not remade with 1002.
  EXPECT_EQ(text_.m_nCapacity, 1001u) << "a clear keeps the buffers";
}

TEST_F(FontTest, TheProgramFontsLoadFromResourcesAndABrokenOneFails) {
  for (const char* name : {"NEWFONT.FNT", "RUSFONT.FNT"}) {
    Font font;
    ASSERT_TRUE(font.LoadFromResource(name)) << name;
    EXPECT_EQ(font.m_nLineHeight, 43);
    D3DSURFACE_DESC desc;
    font.m_pTexture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    int present = 0, kerned = 0;
    for (const Font::Glyph& g : font.m_Glyphs) {
      // A bool adds 0 or 1, so both sums count glyphs.
      present += g.present;
      kerned += !g.kerning.empty();
    }
    EXPECT_GT(present, 190) << name;
    EXPECT_GT(kerned, 20) << name;
  }
  Font font;
  EXPECT_TRUE(font.LoadFromResource("NEWFONT.FNT"));
  // at() throws when the pair is missing, so the test fails in that case too instead of comparing
  // a default value.
  EXPECT_LT(font.m_Glyphs['A'].kerning.at('V'), 0) << "A and V kern together";
  Font cyrillic;
  ASSERT_TRUE(cyrillic.LoadFromResource("RUSFONT.FNT"));
  EXPECT_TRUE(cyrillic.m_Glyphs[0xC6].present) << "Cyrillic capital ZHE in code page 1251";
  Font missing;
  EXPECT_FALSE(missing.LoadFromResource("NOSUCHFONT.FNT"));
  Font broken;
  EXPECT_FALSE(broken.LoadFromResource("BROKENFONT.FNT"));
}

TEST_F(FontTest, TextAndRectanglesAppearWhereTheyArePlaced) {
  Font font;
  ASSERT_TRUE(font.LoadFromResource("NEWFONT.FNT"));
  CachedText text;
  text.m_pFont = &font;
  const int width = text.Place("Il", 4, 0, 1, 1, 1, 1, 1.0f);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The rectangle begins at column 40, where the scan below stops, and it is drawn before the
  // text, so neither can hide or add to the other's pixels.
  Font::DrawRect(40, 30, 60, 40, 0.0f, 0.0f, 1.0f, 1.0f);
  text.Draw();
  device_->EndScene();
  // Lit pixels only inside the text's box, and some there; the rectangle fills its pixels exactly.
  int lit = 0, stray = 0;
  const std::vector<uint32_t> pixels = BackBufferPixels();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = pixels[y * kWidth + x];
      // The box is as wide as the returned text width plus one spare column, and as high as the
      // font's line height of 43.
      const bool inBox = x >= 4 && x < 4 + width + 1 && y < 43;
      // The red channel decides: the text is white, and the limit ignores faint edge pixels. For a
      // pixel with the alpha byte cleared, the shift leaves red alone.
      if ((p >> 16) > 0x80) ++(inBox ? lit : stray);
    }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(BackBufferPixel(40, 30) & 0xFFFFFF, 0x0000FFu);
  // 59 and 39 are the last covered column and row; 60 is already outside, as is row 29 above the
  // top edge.
  EXPECT_EQ(BackBufferPixel(59, 39) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(BackBufferPixel(60, 39) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(BackBufferPixel(40, 29) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
}

}  // namespace
