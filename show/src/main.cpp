// quorshow entry point: for now a placeholder window titled as the product, closed by a key or WM_CLOSE.
#include <windows.h>

#include "Engine/Product.h"

namespace {

const char kWindowClass[] = "Direct3D Window";

void PaintPlaceholder(HWND hWnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hWnd, &ps);
  RECT rc;
  GetClientRect(hWnd, &rc);
  // A sky-to-lagoon gradient in bands, so a screenshot shows the window really drew.
  const int bands = 32;
  for (int i = 0; i < bands; ++i) {
    RECT band = rc;
    band.top = rc.top + (rc.bottom - rc.top) * i / bands;
    band.bottom = rc.top + (rc.bottom - rc.top) * (i + 1) / bands;
    int t = i * 255 / (bands - 1);
    HBRUSH brush = CreateSolidBrush(RGB(40 + t / 8, 120 - t / 4, 220 - t / 3));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, Product::GetAppName(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hWnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintPlaceholder(hWnd);
      return 0;
    case WM_KEYDOWN:
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hWnd, msg, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(1));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassA(&wc)) return 1;

  HWND hWnd = CreateWindowA(kWindowClass, Product::GetAppName(), WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                            nullptr, nullptr, hInstance, nullptr);
  if (!hWnd) return 1;
  ShowWindow(hWnd, nCmdShow);
  UpdateWindow(hWnd);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
