// The overlay form's logic with doubles for DirectDraw and the desktop settings: YUV packing and byte
// order, the capability check, the format fallback, lost surfaces, and what is given back to the user.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/OverlayWallpaper.h"

namespace {

// Each pixel is given as 0xXXRRGGBB and stored lowest byte first, the way a 32-bit frame lies in
// memory: 0x50A020 becomes the bytes 20 A0 50 00.
std::vector<uint8_t> Pixels(std::initializer_list<uint32_t> xrgb) {
  std::vector<uint8_t> bytes;
  for (uint32_t p : xrgb) {
    bytes.push_back(uint8_t(p));        // B
    bytes.push_back(uint8_t(p >> 8));   // G
    bytes.push_back(uint8_t(p >> 16));  // R
    bytes.push_back(uint8_t(p >> 24));  // X
  }
  return bytes;
}

// Packed YUV takes two bytes a pixel, so eight spare bytes filled with 0xEE follow the row and
// reveal a write past its end. The result is widened to int so that it compares with plain numbers
// and a failure prints numbers, not characters.
std::vector<int> Pack(const std::vector<uint8_t>& source, unsigned width, OverlayFormat format, bool shader) {
  std::vector<uint8_t> out(2 * width + 8, 0xEE);
  PackYuvRow(source.data(), width, format, shader, out.data());
  return std::vector<int>(out.begin(), out.end());
}

// White traced through the luma formula: 65 * 255 >> 7 = 129, 13 * 255 >> 7 = 25, 255 >> 2 = 63,
// and with the 16 that makes 233. Each shift truncates on its own, so summing first and shifting
// once could give another value.
TEST(OverlayYuv, KnownColoursGiveTheirLumaAndChroma) {
  struct Case {
    uint32_t pixel;
    int y, u, v;
  } cases[] = {
      // Y = (65G >> 7) + (13B >> 7) + (R >> 2) + 16; U and V over the pair of equal pixels.
      {0x000000, 16, 128, 128},
      {0xFFFFFF, 233, 129, 129},
      {0xFF0000, 79, 91, 239},
      {0x00FF00, 145, 55, 35},
      {0x0000FF, 41, 239, 111},
  };
  for (const Case& c : cases) {
    // Both pixels of the pair are equal, so sharing one U and one V between them loses nothing and
    // both luma bytes must match. UYVY lays the pair out as U, Y0, V, Y1.
    const std::vector<int> uyvy = Pack(Pixels({c.pixel, c.pixel}), 2, OverlayFormat::UYVY, false);
    EXPECT_EQ(uyvy[0], c.u) << std::hex << c.pixel;
    EXPECT_EQ(uyvy[1], c.y) << std::hex << c.pixel;
    EXPECT_EQ(uyvy[2], c.v) << std::hex << c.pixel;
    EXPECT_EQ(uyvy[3], c.y) << std::hex << c.pixel;
  }
}

// Chroma is shared by two pixels, so of three only the black and white pair can be packed. Its
// four bytes are compared between the formats, which hold the same values in another order.
TEST(OverlayYuv, ByteOrderFollowsTheFormatAndAnOddLastPixelIsDropped) {
  const std::vector<uint8_t> row = Pixels({0x000000, 0xFFFFFF, 0xFF0000});
  const std::vector<int> uyvy = Pack(row, 3, OverlayFormat::UYVY, false);
  const std::vector<int> yuy2 = Pack(row, 3, OverlayFormat::YUY2, false);
  const int u = uyvy[0], y0 = uyvy[1], v = uyvy[2], y1 = uyvy[3];
  EXPECT_EQ(y0, 16);
  EXPECT_EQ(y1, 233);
  EXPECT_EQ((std::vector<int>{yuy2[0], yuy2[1], yuy2[2], yuy2[3]}), (std::vector<int>{y0, u, y1, v}));
  // Byte 4 is where a second pair would start; it must still hold the filler that Pack put there.
  EXPECT_EQ(uyvy[4], 0xEE) << "the odd third pixel was written";
  EXPECT_EQ(yuy2[4], 0xEE);
}

TEST(OverlayYuv, ShaderConvertedPixelsArePackedAsTheyAre) {
  // The shader left Y in red, U in blue, V in green: U and V are the pair's averages.
  const std::vector<uint8_t> row = Pixels({0x50A020, 0x60A440});  // (R, G, B) = (80,160,32), (96,164,64)
  // With the shader flag on, no colour formula is applied: U = (32 + 64) / 2 = 48, V = (160 + 164)
  // / 2 = 162, and the reds 80 and 96 pass through as Y0 and Y1.
  const std::vector<int> uyvy = Pack(row, 2, OverlayFormat::UYVY, true);
  EXPECT_EQ(uyvy, (std::vector<int>{48, 80, 162, 96, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(OverlayCapsCheck, EveryMissingCapabilityRefusesTheOverlayWithItsLines) {
  EXPECT_TRUE(CheckOverlayCaps({true, true, true}));
  // The log is shared by all tests and only grows here, so its length is noted first and just the
  // text added after it is searched.
  const size_t before = g_Log.GetText().size();
  EXPECT_FALSE(CheckOverlayCaps({true, false, true}));
  const std::string log = g_Log.GetText().substr(before);
  EXPECT_NE(log.find("Bad overlay caps.\n"), std::string::npos);
  EXPECT_NE(log.find("Overlay.Enabled (true).\n"), std::string::npos);
  EXPECT_NE(log.find("Overlay.Stretch(false).\n"), std::string::npos);
  EXPECT_NE(log.find("Overlay.DestCKey(true).\n"), std::string::npos);
  EXPECT_FALSE(CheckOverlayCaps({false, true, true}));
  EXPECT_FALSE(CheckOverlayCaps({true, true, false}));
}

// The renderer takes ownership of this double, so everything a test sets or reads lives in a State
// outside it. The State must outlive the renderer, which is why the tests declare it first.
class FakeDirectDraw : public IDirectDrawOverlay {
 public:
  struct State {
    HRESULT create = S_OK;
    OverlayCaps caps = {true, true, true};
    std::vector<OverlayFormat> accepted = {OverlayFormat::UYVY, OverlayFormat::YUY2};
    bool lost = false;
    bool restoreWorks = true;
    int restores = 0, flips = 0, locks = 0;
    std::vector<COLORREF> shown;
    std::vector<uint8_t> backBuffer;
    long pitch = 0;
  };
  explicit FakeDirectDraw(State* state) : s(state) {}
  HRESULT Create() override { return s->create; }
  HRESULT GetCaps(OverlayCaps* caps) override {
    *caps = s->caps;
    return S_OK;
  }
  // Only the State's list decides what is accepted, and its order does not matter: the format
  // chosen shows the order in which the renderer asks. A refused format leaves pitch and back
  // buffer as they were.
  HRESULT CreateOverlay(unsigned width, unsigned height, OverlayFormat format) override {
    for (OverlayFormat f : s->accepted)
      if (f == format) {
        // The pitch is 16 bytes wider than a packed row, so a copy that steps by row width instead
        // of pitch puts its second row in the wrong place.
        s->pitch = long(2 * width + 16);
        s->backBuffer.assign(size_t(s->pitch) * height, 0);
        return S_OK;
      }
    return E_FAIL;
  }
  bool IsLost() override { return s->lost; }
  HRESULT Restore() override {
    // The attempt is counted even when it fails, and a failed one leaves the surfaces lost.
    ++s->restores;
    if (!s->restoreWorks) return E_FAIL;
    s->lost = false;
    return S_OK;
  }
  HRESULT LockBackBuffer(uint8_t** bits, long* pitch) override {
    ++s->locks;
    *bits = s->backBuffer.data();
    *pitch = s->pitch;
    return S_OK;
  }
  void UnlockBackBuffer() override {}
  HRESULT Flip() override {
    ++s->flips;
    return S_OK;
  }
  // Every call is recorded, repeats included, so that showing the overlay a second time with the
  // same key can be told from showing it once.
  HRESULT Show(COLORREF key) override {
    s->shown.push_back(key);
    return S_OK;
  }
  State* s;
};

TEST(OverlayRendererTest, TheFirstFormatTheHardwareTakesIsUsed) {
  struct Case {
    std::vector<OverlayFormat> accepted;
    bool ok;
    // The format in the last case is a filler: it is compared only when initialisation is expected
    // to succeed.
    OverlayFormat format;
  } cases[] = {{{OverlayFormat::UYVY, OverlayFormat::YUY2}, true, OverlayFormat::UYVY},
               {{OverlayFormat::YUY2}, true, OverlayFormat::YUY2},
               {{}, false, OverlayFormat::UYVY}};
  for (const Case& c : cases) {
    FakeDirectDraw::State state;
    state.accepted = c.accepted;
    OverlayRenderer renderer(std::unique_ptr<IDirectDrawOverlay>(new FakeDirectDraw(&state)));
    const size_t before = g_Log.GetText().size();
    EXPECT_EQ(SUCCEEDED(renderer.InitDirectDraw(4, 2)), c.ok);
    EXPECT_EQ(renderer.IsInitialized(), c.ok);
    const std::string log = g_Log.GetText().substr(before);
    if (c.ok) {
      EXPECT_EQ(renderer.GetFormat(), c.format);
      EXPECT_NE(log.find("Overlay initialized correctly.\n"), std::string::npos);
    } else {
      EXPECT_NE(log.find("Error while creating overlay no overlay formats support.\n"), std::string::npos);
      EXPECT_NE(log.find("Failed to create overaly.\n"), std::string::npos);
    }
  }
}

TEST(OverlayRendererTest, BadCapsOrNoDirectDrawLeaveItUninitialised) {
  FakeDirectDraw::State noStretch;
  noStretch.caps = {true, false, true};
  OverlayRenderer a(std::unique_ptr<IDirectDrawOverlay>(new FakeDirectDraw(&noStretch)));
  EXPECT_FALSE(SUCCEEDED(a.InitDirectDraw(4, 2)));
  EXPECT_FALSE(a.IsInitialized());
  FakeDirectDraw::State noDirectDraw;
  // The failure code of Create has to reach the caller unchanged, so a code other than the general
  // E_FAIL is used.
  noDirectDraw.create = E_NOINTERFACE;
  OverlayRenderer b(std::unique_ptr<IDirectDrawOverlay>(new FakeDirectDraw(&noDirectDraw)));
  EXPECT_EQ(b.InitDirectDraw(4, 2), E_NOINTERFACE);
  // The frame is null, so the missing initialisation has to be noticed before any pixel is read.
  EXPECT_EQ(b.CopyFrame(nullptr, 0), E_FAIL);
}

TEST(OverlayRendererTest, AFrameIsPackedRowByRowAndFlipped) {
  FakeDirectDraw::State state;
  OverlayRenderer renderer(std::unique_ptr<IDirectDrawOverlay>(new FakeDirectDraw(&state)));
  ASSERT_TRUE(SUCCEEDED(renderer.InitDirectDraw(2, 2)));
  const std::vector<uint8_t> frame = Pixels({0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF});
  // The source pitch is 8, two pixels of four bytes, while the target's is 2 * 2 + 16 = 20.
  // White's first luma byte is therefore expected at 20 + 1 = 21.
  EXPECT_EQ(renderer.CopyFrame(frame.data(), 8), S_OK);
  EXPECT_EQ(state.flips, 1);
  EXPECT_EQ(state.backBuffer[1], 16);                           // row 0, Y0 of black
  EXPECT_EQ(state.backBuffer[size_t(state.pitch) + 1], 233);    // row 1, Y0 of white
}

TEST(OverlayRendererTest, LostSurfacesAreRestoredAndTheOverlayShownAgain) {
  FakeDirectDraw::State state;
  OverlayRenderer renderer(std::unique_ptr<IDirectDrawOverlay>(new FakeDirectDraw(&state)));
  ASSERT_TRUE(SUCCEEDED(renderer.InitDirectDraw(2, 1)));
  renderer.ShowOverlay(RenderToDesktop::kKeyColor);
  const std::vector<uint8_t> frame = Pixels({0, 0});
  state.lost = true;
  EXPECT_EQ(renderer.CopyFrame(frame.data(), 8), S_OK);
  EXPECT_EQ(state.restores, 1);
  // The test itself showed the overlay once; the second entry comes from CopyFrame, which must
  // repeat the last key after a successful restore.
  EXPECT_EQ(state.shown, (std::vector<COLORREF>{RenderToDesktop::kKeyColor, RenderToDesktop::kKeyColor}));
  // Now the restore fails: CopyFrame has to report it and stop before the flip, so the count stays
  // at the 1 of the first frame.
  state.lost = true;
  state.restoreWorks = false;
  EXPECT_EQ(renderer.CopyFrame(frame.data(), 8), E_FAIL);
  EXPECT_EQ(state.flips, 1) << "a frame was flipped onto surfaces that could not be restored";
}

// The setters count or record their calls, while the fields are public: a test plays the user by
// writing a field directly, which leaves the counts alone.
class FakeDesktopSettings : public IDesktopSettings {
 public:
  COLORREF GetBackgroundColor() override { return color; }
  void SetBackgroundColor(COLORREF c) override {
    color = c;
    ++colorSets;
  }
  std::string GetWallpaper() override { return wallpaper; }
  void SetWallpaper(const std::string& path) override {
    wallpaper = path;
    wallpaperSets.push_back(path);
  }
  std::string ReadWallpaperStyle() override { return style; }
  void WriteWallpaperStyle(const std::string& s) override {
    style = s;
    ++styleWrites;
  }
  void InvalidateScreen() override { ++invalidations; }

  COLORREF color = RGB(10, 20, 30);
  std::string wallpaper = "C:\\Users\\me\\beach.jpg";
  std::string style = "10";
  int colorSets = 0, styleWrites = 0, invalidations = 0;
  std::vector<std::string> wallpaperSets;
};

const char kKey[] = "C:\\Program Files\\Quorvane 3D Screensaver\\Background.bmp";

// The controller after the key wallpaper was shown with a working renderer.
std::unique_ptr<RenderToDesktop> Shown(FakeDesktopSettings& settings, FakeDirectDraw::State& state) {
  std::unique_ptr<RenderToDesktop> desktop(new RenderToDesktop(settings, kKey));
  // Saving must come before ApplyKeyWallpaper, which overwrites the very settings that are saved;
  // in the other order the key wallpaper would be remembered as the user's.
  desktop->SaveUserWallpaper();
  std::unique_ptr<OverlayRenderer> renderer(new OverlayRenderer(std::unique_ptr<IDirectDrawOverlay>(new FakeDirectDraw(&state))));
  // The renderer is initialised before it is handed over, because the move leaves the local
  // pointer null.
  renderer->InitDirectDraw(2, 1);
  desktop->SetRenderer(std::move(renderer));
  desktop->ApplyKeyWallpaper();
  desktop->ShowOverlay();
  return desktop;
}

TEST(RenderToDesktopTest, TheKeyWallpaperReplacesStyleWallpaperAndColour) {
  FakeDesktopSettings settings;
  FakeDirectDraw::State state;
  std::unique_ptr<RenderToDesktop> desktop = Shown(settings, state);
  EXPECT_TRUE(desktop->IsReady());
  EXPECT_EQ(settings.style, "2");
  EXPECT_EQ(settings.wallpaper, kKey);
  EXPECT_EQ(settings.color, RenderToDesktop::kKeyColor);
  EXPECT_EQ(settings.invalidations, 1);
  // The vector comparison also proves that the overlay was shown exactly once.
  EXPECT_EQ(state.shown, std::vector<COLORREF>{RenderToDesktop::kKeyColor});
}

// Style, wallpaper and colour are judged separately: one that still has its key value goes back to
// the saved value, one changed since is kept. In "new style", "6" stays while beach.jpg and the
// old colour return.
TEST(RenderToDesktopTest, RestoreGivesBackOnlyWhatTheUserStillHasOfTheKeyWallpaper) {
  struct Case {
    const char* why;
    const char* userWallpaper;  // null: the user left the key wallpaper
    const char* userStyle;      // null: left at "2"
    // Since 0 is the marker, black, which is also RGB(0, 0, 0) = 0, cannot serve as a user's
    // colour in this table.
    COLORREF userColor;         // 0: left at the key colour
    std::string wallpaper, style;
    COLORREF color;
  } cases[] = {
      {"nothing changed", nullptr, nullptr, 0, "C:\\Users\\me\\beach.jpg", "10", RGB(10, 20, 30)},
      {"new wallpaper", "C:\\new.jpg", nullptr, 0, "C:\\new.jpg", "10", RGB(10, 20, 30)},
      {"new style", nullptr, "6", 0, "C:\\Users\\me\\beach.jpg", "6", RGB(10, 20, 30)},
      {"new colour", nullptr, nullptr, RGB(1, 2, 3), "C:\\Users\\me\\beach.jpg", "10", RGB(1, 2, 3)},
      {"all new", "C:\\new.jpg", "0", RGB(1, 2, 3), "C:\\new.jpg", "0", RGB(1, 2, 3)},
  };
  for (const Case& c : cases) {
    FakeDesktopSettings settings;
    FakeDirectDraw::State state;
    std::unique_ptr<RenderToDesktop> desktop = Shown(settings, state);
    if (c.userWallpaper) settings.wallpaper = c.userWallpaper;
    if (c.userStyle) settings.style = c.userStyle;
    if (c.userColor) settings.color = c.userColor;
    // Forgets the call that applied the key wallpaper, so that the list holds only what the
    // restore sets.
    settings.wallpaperSets.clear();
    desktop->RestoreUserWallpaper();
    EXPECT_EQ(settings.wallpaper, c.wallpaper) << c.why;
    EXPECT_EQ(settings.style, c.style) << c.why;
    EXPECT_EQ(settings.color, c.color) << c.why;
    // Only the "new wallpaper" case gets here: the style goes from "2" back to "10" under a
    // picture that the user chose.
    if (c.userWallpaper && !c.userStyle) {
      // The user's own wallpaper is set again so that the style given back applies to it.
      EXPECT_EQ(settings.wallpaperSets, std::vector<std::string>{c.userWallpaper}) << c.why;
    }
  }
}

// Without SaveUserWallpaper there are no values to give back, so a restore must not write at all.
// The call counts are checked rather than the values, as writing back an equal value would
// otherwise go unnoticed.
TEST(RenderToDesktopTest, NothingIsRestoredThatWasNeverSaved) {
  FakeDesktopSettings settings;
  RenderToDesktop desktop(settings, kKey);
  desktop.RestoreUserWallpaper();
  EXPECT_EQ(settings.styleWrites, 0);
  EXPECT_TRUE(settings.wallpaperSets.empty());
  EXPECT_EQ(settings.colorSets, 0);
}

}  // namespace
