// The run loop: message pump, frame pacing, the wait while nothing is rendered, rendering with device
// loss, fade and splash, presenting, the capture run of testing mode, the window procedure and shutdown.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "Engine/D3DApplication.h"
#include "Engine/DXUtil.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/Platform.h"
#include "Engine/RenderToTexture.h"
#include "Engine/ResultCode.h"

namespace {

// Drives the application from its first window message to its shutdown. Run dispatches messages
// and, when the queue is empty, either draws or waits for work. Render3DEnvironment draws a frame
// into the back buffer ahead of time and PresentFrame shows it once IsFrameDue says so, with
// m_bRenderPending asking for the next one. m_bActive and m_bReady together gate the drawing, and
// the window procedure changes them through OnWindowSized and Cleanup3DEnvironment. Testing mode
// bypasses the loop and sends a counted number of frames through the same two methods.
void BracketedSleep(UINT resolution, DWORD ms) {
  if (resolution) timeBeginPeriod(resolution);
  Platform()->SleepMs(ms);
  if (resolution) timeEndPeriod(resolution);
}

}  // namespace

int CD3DApplication::Run() {
  if (m_bTestingMode) return RunCaptureFrames();
  MSG msg;
  // PeekMessage leaves msg untouched when the queue is empty, so WM_NULL gives the loop condition
  // a defined value until a message arrives.
  msg.message = WM_NULL;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (msg.message != WM_QUIT) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      OnIdle();
      CheckMonitorPower();
      if (m_pAnalytics) {
        const float since = float(m_pAppTimer->GetTime()) - m_fLastAnalyticsPing;
        // Times are in seconds. The flag passed on tells a gap of more than half an hour from an
        // ordinary ping: 301 gives false, 2000 gives true.
        if (since > 300.0f) {
          OnAnalyticsKeepAlive(since > 1800.0f);
          m_fLastAnalyticsPing = float(m_pAppTimer->GetTime());
        }
      }
      if (m_bActive && m_bReady) {
        HoldRendering(false);
        // A lost device comes back as S_OK, so only errors that end the show get here. Clearing
        // m_bActive stops further drawing while the posted WM_CLOSE travels to MsgProc, which does
        // the cleanup.
        if (m_bRenderPending && FAILED(Render3DEnvironment())) {
          m_bActive = FALSE;
          PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        }
        // The order matters: IsFrameDue uses up the elapsed period even when CanRender then
        // refuses, so a blocked wallpaper asks about the screen saver once per frame period and
        // not on every pass.
        if (IsFrameDue() && CanRender()) {
          PresentFrame();
          m_bRenderPending = true;
        } else {
          BracketedSleep(m_nTimerResolution, 1);
          // The frame waiting in the back buffer must not be drawn again, which would move the
          // animation on a second time before anything was shown.
          m_bRenderPending = false;
        }
        if (m_nMonitorOffTimeout != 0) MonitorPowerOffStep();
      } else {
        HoldRendering(true);
        WaitForIdleWork();
      }
      if (m_nSleepTimeout != 0) SystemSleepStep();
    }
    if (m_bMonitorOff) BracketedSleep(m_nTimerResolution, 500);
  }
  return int(msg.wParam);
}

void CD3DApplication::HoldRendering(bool held) {
  // Run calls this on every idle pass, so only a change of state is passed on. Before m_bReady is
  // set nothing is recorded either, and the first change after that is still reported.
  if (!m_bReady || held == m_bRenderingHeld) return;
  m_bRenderingHeld = held;
  OnRenderingHeld(held);
}

// With a count of zero no index can lie below it, so WaitForIdleWork returns without calling
// OnIdleHandleSignalled.
DWORD CD3DApplication::GetIdleWaitHandles(HANDLE*, DWORD) { return 0; }

DWORD CD3DApplication::GetIdleWaitTimeout() {
  // The monitor's power state read from its device and the system-sleep countdown are polled.
  const bool monitorPolled = !m_hPowerNotify && m_hLCD && m_hLCD != INVALID_HANDLE_VALUE;
  // Polled states bring no message that would end the wait, so they cap it at a tenth of a second.
  // This comes first because it is shorter than nearly any wait for the analytics ping.
  if (monitorPolled || m_nSleepTimeout != 0) return 100;
  if (m_pAnalytics) {
    const float since = float(m_pAppTimer->GetTime()) - m_fLastAnalyticsPing;
    // Sleeps until the ping in Run falls due. At 299.5 seconds this gives 501 ms; the extra
    // millisecond makes up for the truncation, as Run wants strictly more than 300.
    return since > 300.0f ? 0 : DWORD((300.0f - since) * 1000.0f) + 1;
  }
  return INFINITE;
}

void CD3DApplication::WaitForIdleWork() {
  HANDLE handles[8];
  // The clamp keeps both the wait and the lookup below inside the array, whatever count is
  // returned.
  const DWORD count = std::min<DWORD>(GetIdleWaitHandles(handles, 8), 8);
  const DWORD index = Platform()->WaitForMessageOrHandles(count, handles, GetIdleWaitTimeout()) - WAIT_OBJECT_0;
  // A result at or past count stands for no handle and needs no action here: the next pass of Run
  // looks at messages and timers anyway.
  if (index < count) OnIdleHandleSignalled(handles[index]);
}

// m_bMinimised records that the pause was made here. SIZE_RESTORED also arrives for ordinary
// resizing, and without the flag that would resume a timer and set m_bActive when this method had
// stopped neither.
void CD3DApplication::OnWindowSized(WPARAM kind) {
  if (m_bWallpaper) return;
  if (kind == SIZE_MINIMIZED && m_bActive && m_bReady && !m_bMinimised) {
    g_Log.Print("The window was minimised: the show pauses until it is shown again\n");
    m_bMinimised = true;
    m_bActive = FALSE;
    m_pGlobalTimer->Pause();
  } else if ((kind == SIZE_RESTORED || kind == SIZE_MAXIMIZED) && m_bMinimised) {
    g_Log.Print("The window is shown again: the show goes on\n");
    m_bMinimised = false;
    m_bActive = TRUE;
    m_pGlobalTimer->Resume();
  }
}

bool CD3DApplication::IsFrameDue() {
  if (!m_pLimiterTimer) {
    m_pOwnedLimiterTimer.reset(new CMultimediaTimer());
    m_pLimiterTimer = m_pOwnedLimiterTimer.get();
  }
  const double t = m_pLimiterTimer->GetTime();
  const double period = 1.0 / m_fFPSLimit;
  if (t < period) return false;
  // Keeping the remainder holds the average rate steady, and periods missed are dropped, not made
  // up. At a limit of 50 the period is 0.02; a call at 0.05 sets the timer to 0.01, so the next
  // frame is due 0.01 later.
  m_pLimiterTimer->SetTime(float(std::fmod(t, period)));
  return true;
}

bool CD3DApplication::CanRender() {
  if (!m_bWallpaper) return true;
  if (!m_bMonitorOn) return false;
  BOOL running = FALSE;
  // If the system cannot answer, the wallpaper goes on drawing.
  if (!Platform()->SystemParameters(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return true;
  return !running;
}

// Draws one frame without showing it. S_OK also covers a lost or just restored device, for which
// nothing was drawn: Run then still presents, which sets m_bRenderPending, and so the device is
// tested again on a later pass. A failure code makes Run close the window.
HRESULT CD3DApplication::Render3DEnvironment() {
  HRESULT hr = m_pd3dDevice->TestCooperativeLevel();
  if (FAILED(hr)) {
    if (hr == D3DERR_DEVICELOST) {
      // The flag limits the log to one line per loss, although this branch runs again on each
      // attempt until the device can be reset.
      if (!m_bDeviceLost) g_Log.Print("The Direct3D device is lost: the show waits until it can be reset\n");
      m_bDeviceLost = true;
      m_pGlobalTimer->Pause();
      BracketedSleep(m_nTimerResolution, 100);
      return S_OK;
    }
    if (hr == D3DERR_DEVICENOTRESET) {
      RestoreDeviceObjects();
      return S_OK;
    }
    g_Log.Print("TestCooperativeLevel FAILED: %s\n", DXGetErrorStringA(hr));
    return hr;
  }
  m_bDeviceLost = false;
  m_pGlobalTimer->Update();
  // A single step moves one frame while m_bFrameMoving is off. The request is cleared only after
  // FrameMove succeeds.
  if (m_bFrameMoving || m_bSingleStep) {
    hr = FrameMove();
    if (FAILED(hr)) return hr;
    m_bSingleStep = FALSE;
  }
  // The wallpaper is drawn into a texture. The depth surface is fetched before the target changes
  // and set again after it, and each step runs only if the one before succeeded.
  if (m_bWallpaper && m_bWallpaperActive && m_pDesktopRenderer && m_pWallpaperTarget) {
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* depth = nullptr;
    HRESULT step = m_pWallpaperTarget->GetSurfaceLevel(0, &level);
    if (SUCCEEDED(step)) step = m_pd3dDevice->GetDepthStencilSurface(&depth);
    if (SUCCEEDED(step)) step = m_pd3dDevice->SetRenderTarget(0, level);
    if (SUCCEEDED(step)) step = m_pd3dDevice->SetDepthStencilSurface(depth);
    if (FAILED(step)) {
      // PresentFrame tests the same flag, so after a failure the wallpaper falls back to the
      // ordinary Present.
      m_bWallpaperActive = false;
      g_Log.Print("Failed to set render target: %s\n", DXGetErrorStringA(step));
    }
    // Both getters add a reference, which has to be given back whether or not the later steps
    // worked.
    if (level) level->Release();
    if (depth) depth->Release();
  }
  hr = Render();
  if (FAILED(hr)) return hr;

  const float visibility = m_fSceneVisibility;
  // Above this threshold the remaining fade is less than one step of an 8-bit alpha and would not
  // show. Below it the overlay takes the rest: visibility 0.25 gives alpha 0.75, which the splash
  // receives as 191.
  if (visibility < 254.0f / 255.0f) {
    m_FadeColor.a = 1.0f - visibility;
    if (m_pSplash && m_pSplash->m_bInitialized) {
      D3DVIEWPORT9 viewport;
      m_pd3dDevice->GetViewport(&viewport);
      const RECT r = {0, 0, LONG(viewport.Width - viewport.X), LONG(viewport.Height - viewport.Y)};
      // Direct3D 9 scenes do not nest, so Render must have ended its own scene by now. The same
      // holds for DrawFadeQuad.
      m_pd3dDevice->BeginScene();
      if (!m_pSplash->m_pTexture) m_pSplash->CreateTexture();
      DXUtil::DrawTexturedRect(m_pd3dDevice, r, m_pSplash->m_pTexture, BYTE(int(m_FadeColor.a * 255.0f)), true);
      m_pd3dDevice->EndScene();
    } else {
      DrawFadeQuad(m_pd3dDevice, m_FadeColor, float(m_d3dpp.BackBufferWidth), float(m_d3dpp.BackBufferHeight));
    }
  } else if (m_pSplash) {
    g_Log.Print("Deleting splash screen\n");
    // The splash is kept for the whole fade. Clearing the pointer makes this branch run once and
    // sends later fades to the plain quad.
    delete m_pSplash;
    m_pSplash = nullptr;
  }
  UpdateStats();

  if (!m_pFpsTimer) m_pFpsTimer = new CMultimediaTimer();
  ++m_nFpsFrames;
  ++m_nFrameCount;
  const float t = float(m_pFpsTimer->GetTime());
  // The rate is an average over a little more than a second: 60 frames in 1.2 seconds give 50.
  if (t - m_fLastFpsTime > 1.0f) {
    m_fFPS = float(m_nFpsFrames) / (t - m_fLastFpsTime);
    m_fLastFpsTime = t;
    m_nFpsFrames = 0;
  }
  // The show's clock is resumed only once a frame has been drawn, and the application's clock
  // counts from this moment.
  if (m_bFirstFrame) {
    m_bFirstFrame = false;
    m_pGlobalTimer->Resume();
    m_pAppTimer->SetTime(0);
  }
  return S_OK;
}

// Reports S_OK in every case. A device lost during Present is noticed by TestCooperativeLevel at
// the next Render3DEnvironment.
HRESULT CD3DApplication::PresentFrame() {
  OnFrameFinished();
  if (m_bWallpaper && m_bWallpaperActive && m_pDesktopRenderer) {
    PresentWallpaper();
    return S_OK;
  }
  // The copies read the back buffer, so they come before Present, after which it may no longer
  // hold this frame.
  if (m_bMultiMonitor) CopyToSecondaryMonitors();
  if (m_nTimerResolution) timeBeginPeriod(m_nTimerResolution);
  m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
  if (m_nTimerResolution) timeEndPeriod(m_nTimerResolution);
  return S_OK;
}

// Returns the largest centred part of the source that has the target's proportions, so that
// stretching it does not distort. A source of 1920x1080 for 1024x768 gives xw 1440 and keeps
// columns 240 to 1680. A source of 800x600 for 1600x900 is too narrow, so yh is 450 and rows 75 to
// 525 remain.
RECT CD3DApplication::CropToAspect(UINT sourceWidth, UINT sourceHeight, UINT targetWidth, UINT targetHeight) {
  const float W = float(sourceWidth), H = float(sourceHeight), w = float(targetWidth), h = float(targetHeight);
  const float xw = H * w / h;
  if (W > xw) {
    const int L = int((W - xw) * 0.5f);
    return RECT{L, 0, int(L + xw), LONG(H)};
  }
  const float yh = W / w * h;
  const int T = int((H - yh) * 0.5f);
  return RECT{0, T, LONG(W), int(T + yh)};
}

// Works in two ways. With entries in m_SwapChains, each further monitor has a chain of its own,
// presented here. Without them the device covers an adapter group, its chains are fetched by
// index, and the device's own Present in PresentFrame shows them.
HRESULT CD3DApplication::CopyToSecondaryMonitors() {
  HRESULT hr = S_OK;
  IDirect3DSwapChain9* mainChain = nullptr;
  hr = m_pd3dDevice->GetSwapChain(m_nSwapChainCount > 0 ? 0 : m_nSelectedMonitor, &mainChain);
  if (FAILED(hr)) {
    g_Log.Print("m_pd3dDevice->GetSwapChain FAILED: \n");
    return hr;
  }
  IDirect3DSurface9* source = nullptr;
  hr = mainChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &source);
  if (FAILED(hr)) {
    g_Log.Print("pMainSwapChain->GetBackBuffer FAILED: \n");
    mainChain->Release();
    return hr;
  }
  D3DSURFACE_DESC sd;
  source->GetDesc(&sd);
  const UINT targets = m_nSwapChainCount > 0 ? m_pD3D->GetAdapterCount() : m_d3dCaps.NumberOfAdaptersInGroup;
  // Counts apart from i because the selected monitor has no entry: with monitor 1 of three
  // selected, monitors 0 and 2 use entries 0 and 1.
  unsigned nextChain = 0;
  for (UINT i = 0; i < targets; ++i) {
    if (i == m_nSelectedMonitor) continue;
    IDirect3DSwapChain9* chain = nullptr;
    // Marks a chain whose reference was taken in this pass and must be released below. Chains from
    // m_SwapChains stay held until Cleanup3DEnvironment.
    bool fetched = false;
    if (m_nSwapChainCount > 0) {
      // The entries used stay within the chains that exist.
      if (nextChain >= m_nSwapChainCount) break;
      chain = m_SwapChains[nextChain++];
    }
    if (!chain) {
      hr = m_pd3dDevice->GetSwapChain(i, &chain);
      if (FAILED(hr)) {
        g_Log.Print("m_pd3dDevice->GetSwapChain FAILED: \n");
        // One monitor that fails does not keep the others from getting their picture.
        continue;
      }
      fetched = true;
    }
    IDirect3DSurface9* target = nullptr;
    hr = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target);
    if (FAILED(hr)) {
      g_Log.Print("pSwapChain->GetBackBuffer FAILED: \n");
    } else {
      D3DSURFACE_DESC td;
      target->GetDesc(&td);
      const RECT r = CropToAspect(sd.Width, sd.Height, td.Width, td.Height);
      const D3DTEXTUREFILTERTYPE filter =
          (m_d3dCaps.StretchRectFilterCaps & (D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR)) ? D3DTEXF_LINEAR
                                                                                                       : D3DTEXF_POINT;
      hr = m_pd3dDevice->StretchRect(source, &r, target, nullptr, filter);
      if (FAILED(hr)) g_Log.Print("m_pd3dDevice->StretchRect FAILED: \n");
      if (m_nSwapChainCount > 0) chain->Present(nullptr, nullptr, nullptr, nullptr, 0);
      target->Release();
    }
    if (fetched) chain->Release();
  }
  source->Release();
  mainChain->Release();
  return hr;
}

void CD3DApplication::DrawFadeQuad(IDirect3DDevice9* device, const D3DXCOLOR& color, float width, float height) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->PushStates();
  cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Clamps before scaling, so a component outside 0 to 1 cannot spill into its neighbour's byte,
  // and rounds to the nearest: 0.5 becomes 128.
  auto byte = [](float c) { return DWORD(std::min(1.0f, std::max(0.0f, c)) * 255.0f + 0.5f); };
  const D3DCOLOR packed = byte(color.a) << 24 | byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
  } v[4] = {{-1, -1, 0, 1, packed}, {width, -1, 0, 1, packed}, {width, height, 0, 1, packed}, {-1, height, 0, 1, packed}};
  static const WORD kIndices[6] = {0, 1, 2, 0, 2, 3};
  D3DVIEWPORT9 viewport = {0, 0, DWORD(int(width)), DWORD(int(height)), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  // The quad has to cover the whole picture, whatever depth the scene left behind, and fog must
  // not tint it.
  cache->SetRenderState(D3DRS_ZENABLE, FALSE);
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  device->BeginScene();
  device->SetTexture(0, nullptr);
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  for (DWORD stage = 1; stage <= 2; ++stage) {
    cache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  // Direct3D leaves stream 0 and the index buffer unset after this call, so later drawing has to
  // set its own.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices, D3DFMT_INDEX16, v, sizeof(Vertex));
  device->EndScene();
  cache->PopStates();
}

void CD3DApplication::SaveCaptureFrame(int number) {
  char name[MAX_PATH];
  // The number has at least two digits: 7 ends the name in 07.jpg, 123 in 123.jpg.
  snprintf(name, sizeof name, "%s%.2i.jpg", GetAppName().c_str(), number);
  try {
    // The picture is the frame just rendered, read from the back buffer before it is presented: under
    // Wine a windowed device's front buffer reads back black, and a back buffer is what was really
    // drawn, whatever the desktop shows on top of the window.
    SaveBackBufferPicture(m_pd3dDevice, name);
  } catch (const std::exception& e) {
    // A picture that cannot be written is logged; the run goes on with the next one.
    g_Log.Print("Capture picture %s not saved: %s\n", name, e.what());
  }
}

// Renders and presents `frames` frames, the last one saved as picture `pictureNumber` before it is
// presented; false when the run must end (quit message, no device).
bool CD3DApplication::CaptureSegment(int frames, int pictureNumber) {
  for (; frames > 0; --frames) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return false;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // A WM_CLOSE dispatched just above runs Cleanup3DEnvironment, which leaves no device to draw
    // with.
    if (!m_pd3dDevice) return false;
    Render3DEnvironment();
    if (frames == 1) SaveCaptureFrame(pictureNumber);
    PresentFrame();
  }
  return m_pd3dDevice != nullptr;
}

int CD3DApplication::RunCaptureFrames() {
  m_pGlobalTimer->SetSpeed(0.04f);
  // Each picture shows a frame rendered for it: without a delay or interval that is one new frame.
  int frames = std::max(1, m_nTestFirstDelay * 25);
  // Each unit of delay or interval stands for 25 frames: a first delay of 2 takes picture 1 from
  // the 50th frame. The result is 0 when the run reaches its end, even if a picture could not be
  // written.
  for (int n = 1; n <= m_nTestShots; ++n) {
    if (!CaptureSegment(frames, n)) return 1;
    PresentFrame();
    PresentFrame();
    frames = std::max(1, m_nTestInterval * 25);
  }
  Cleanup3DEnvironment();
  return 0;
}

LRESULT CD3DApplication::MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Power messages come first for both kinds of window; once handled they reach nothing below.
  if (HandlePowerMessage(hWnd, msg, wParam, lParam, &result)) return result;
  if (m_bDesktopChild) {
    switch (msg) {
      case WM_ACTIVATE:
      case WM_SETFOCUS:
      case WM_NCACTIVATE:
        return 0;
      case WM_PAINT:
        // Windows keeps sending WM_PAINT until the area is validated.
        ValidateRect(hWnd, nullptr);
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_WINDOWPOSCHANGING:
        // The flags are changed before the move takes place, so no caller can raise or activate
        // the window.
        reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOZORDER | SWP_NOACTIVATE;
        return 0;
      case WM_NCHITTEST:
        return HTTRANSPARENT;
      default:
        break;
    }
  } else {
    switch (msg) {
      case WM_SETCURSOR:
        if (m_bActive && m_bReady && !m_bWindowed) {
          if (!m_bWallpaper && !m_bShowCursor) SetCursor(nullptr);
          // TRUE ends the handling; DefWindowProc would otherwise set the class cursor again.
          return TRUE;
        }
        break;
      case WM_NCHITTEST:
        if (!m_bWindowed) return HTCLIENT;
        break;
      case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off: 0xF012
        // compares as 0xF010, which is SC_MOVE.
        if (!m_bWindowed && ((wParam & 0xFFF0) == SC_SIZE || (wParam & 0xFFF0) == SC_MOVE ||
                             (wParam & 0xFFF0) == SC_KEYMENU))
          return 1;
        break;
      default:
        break;
    }
  }
  if (msg == WM_SIZE) OnWindowSized(wParam);
  if (msg == WM_CLOSE) {
    // Cleanup needs the window, which it hides, so it precedes DestroyWindow. The quit message
    // then ends Run with 0.
    Cleanup3DEnvironment();
    // Only the screensaver told the system that a screen saver runs; the wallpaper leaves the flag alone.
    if (!m_bWallpaper) Platform()->SystemParameters(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    DestroyWindow(hWnd);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// May be called again: the device part is skipped once m_pd3dDevice is null, while FinalCleanup
// runs each time. Both flags are cleared first so that Run draws nothing more.
HRESULT CD3DApplication::Cleanup3DEnvironment() {
  g_Log.SetMaxLines(-1);
  m_bActive = FALSE;
  m_bReady = FALSE;
  if (m_pd3dDevice) {
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    ReleaseNormalizationCubeMap();
    // The user's gamma ramp comes back before the device goes.
    DXUtil::RestoreGamma(m_pd3dDevice);
    if (m_bResetOnCleanup) m_pd3dDevice->Reset(&m_d3dpp);
    ShowWindow(m_hWnd, SW_HIDE);
    UpdateWindow(m_hWnd);
    g_Log.Print("Release m_pd3dDevice\n");
    // The chains belong to the device and go before it. The zero count keeps
    // CopyToSecondaryMonitors away from the released entries.
    for (unsigned i = 0; i < m_nSwapChainCount; ++i)
      if (m_SwapChains[i]) m_SwapChains[i]->Release();
    m_nSwapChainCount = 0;
    // The shared cache must not keep a pointer to the released device; one that belongs to another
    // device is left alone.
    if (DeviceStateCache::Instance()->m_pDevice == m_pd3dDevice) DeviceStateCache::Instance()->m_pDevice = nullptr;
    m_pd3dDevice->Release();
    m_pd3dDevice = nullptr;
    g_Log.Print("Release m_pD3D\n");
    if (m_pD3D) m_pD3D->Release();
    m_pD3D = nullptr;
  }
  g_Log.Print("FinalCleanup\n");
  return FinalCleanup();
}
