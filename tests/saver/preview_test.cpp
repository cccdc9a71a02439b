// The preview mode in-process: the picture fills a 4:3 and a 16:9 miniature screen, stretched and
// upright, the child keeps its size, and the mode ends when the control panel's window goes.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <vector>

#include "PreviewWnd.h"

namespace {

struct Capture {
  HWND host;
  int width, height;
  std::vector<COLORREF> pixels;
  SIZE childSize;
};
Capture* g_Capture = nullptr;

// Runs from the host's timer inside the preview's message loop: has the preview paint, reads what its
// window shows (its own surface: other tests' windows on the shared display cannot cover it), then
// closes the host.
void CALLBACK CaptureAndClose(HWND host, UINT, UINT_PTR id, DWORD) {
  KillTimer(host, id);
  Capture& c = *g_Capture;
  HWND preview = GetWindow(host, GW_CHILD);
  RECT child = {};
  GetWindowRect(preview, &child);
  SetWindowPos(host, nullptr, 0, 0, c.width * 2, c.height * 2, SWP_NOMOVE | SWP_NOZORDER);  // not followed
  GetWindowRect(preview, &child);
  c.childSize = SIZE{child.right - child.left, child.bottom - child.top};
  RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(preview);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) c.pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(preview, dc);
  DestroyWindow(host);
}

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

double Channel(const Capture& c, int x0, int x1, int y0, int y1, int shift) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) sum += (c.pixels[size_t(y * c.width + x)] >> shift) & 0xFF;
  return sum / n;
}

}  // namespace

TEST(Preview, FillsTheMiniatureScreenWithTheLagoonAndEndsWithIt) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  wc.lpszClassName = L"PreviewTestHost";
  RegisterClassW(&wc);
  for (SIZE size : {SIZE{152, 112}, SIZE{192, 108}}) {
    Capture capture = {nullptr, int(size.cx), int(size.cy), {}, {}};
    g_Capture = &capture;
    capture.host = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 20, 20, size.cx,
                                   size.cy, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(capture.host, nullptr);
    SetTimer(capture.host, 1, 300, CaptureAndClose);
    RunPreview(capture.host);  // returns when the host's destruction took the preview with it
    EXPECT_FALSE(IsWindow(capture.host));
    ASSERT_EQ(capture.pixels.size(), size_t(size.cx * size.cy));
    EXPECT_EQ(capture.childSize.cx, size.cx);
    EXPECT_EQ(capture.childSize.cy, size.cy);
    const int w = int(size.cx), h = int(size.cy);
    // Blue sky at the top, lagoon water at the bottom, no white window background anywhere: the picture
    // is upright and covers the whole window.
    const double skyR = Channel(capture, 0, w, 1, h / 6, 0), skyB = Channel(capture, 0, w, 1, h / 6, 16);
    const double seaR = Channel(capture, 0, w, h - h / 8, h - 1, 0), seaG = Channel(capture, 0, w, h - h / 8, h - 1, 8);
    EXPECT_GT(skyB, 150) << w << "x" << h;
    EXPECT_GT(skyB, skyR + 40) << w << "x" << h;
    EXPECT_GT(seaG, 100) << w << "x" << h;
    EXPECT_LT(seaR, 120) << w << "x" << h;
    int blank = 0;
    for (int y = 0; y < h; ++y) blank += capture.pixels[size_t(y * w + w - 1)] == RGB(255, 255, 255);
    EXPECT_LT(blank, h / 4) << "the picture does not reach the right edge of " << w << "x" << h;
    // The beach runs across the island about two thirds down.
    bool sand = false;
    for (int x = 0; x < w; ++x) {
      const COLORREF p = capture.pixels[size_t(int(h * 0.7) * w + x)];
      sand = sand || (GetRValue(p) > 180 && GetGValue(p) > 170 && GetBValue(p) < 190);
    }
    EXPECT_TRUE(sand) << w << "x" << h;
  }
}

TEST(Preview, EndsAtOnceWithoutAWindowToShowIn) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  RunPreview(nullptr);  // /p without a number: nothing to create, nothing to wait for
  SUCCEED();
}
