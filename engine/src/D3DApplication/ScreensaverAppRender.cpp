// The shell's frame: clear, the scene, the overlays (frame rate, help, tuning editor), the frame
// statistics; and the loading screen with the message pump that runs while the scene loads.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "Engine/DebugInfo.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Font.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/TuningEditorCanvas.h"

HRESULT CScreensaverApp::Render() {
  // From here on OnKeyDown and OnMouseMove may close the program; until the first frame they
  // swallow input.
  m_bCloseOnInput = true;
  if (m_bWallpaper) PollDesktopWallpaper();
  // Clear fails if asked for a depth buffer that does not exist, so that flag is added only when
  // the device has one.
  const DWORD flags = D3DCLEAR_TARGET | (m_d3dpp.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0);
  m_pd3dDevice->Clear(0, nullptr, flags, m_ClearColor, 1.0f, 0);
  if (FAILED(m_pd3dDevice->BeginScene())) return S_OK;
  RenderScene();
  // The drawing methods below only collect text in m_Text. Draw puts it on the screen in one go,
  // over the scene, and must run before EndScene.
  m_Text.Clear();
  DrawStatusText();
  DrawOverlayExtras();
  DrawTuningEditor();
  m_Text.Draw();
  m_pd3dDevice->EndScene();
  CountFrame();
  // The developer's "/CRASHTEST": the program fails as a crash would, once its first frame is drawn.
  if (m_bCrashTest && m_nStatFrames == 1) RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  return S_OK;
}

void CScreensaverApp::DrawStatusText() {
  const float lineHeight = float(m_Font.m_nLineHeight) * m_fTextScale;
  if (m_bShowFPS) {
    char text[32];
    snprintf(text, sizeof text, "%.1f FPS", m_fFPS);
    m_Text.Place(text, 10, 10, 1, 1, 0.6f, 1, m_fTextScale);
  }
  if (m_nHelpState) {
    // The list starts one line lower when the frame rate is shown: with a line height of 20 it
    // begins at 30 instead of 10.
    const float top = 10 + (m_bShowFPS ? lineHeight : 0);
    float y = top, width = 0;
    for (const KeyBinding& binding : m_KeyBindings) {
      const std::string line = binding.keyName + " " + binding.description;
      // The widest line and the final y give the panel its size, so the panel can only be drawn
      // after the loop; the collected text still comes out on top of it.
      width = std::max(width, m_Text.MeasureText(line.c_str(), m_fTextScale));
      m_Text.Place(line.c_str(), 10, y, 1, 1, 1, 1, m_fTextScale);
      y += lineHeight;
    }
    // A dark panel keeps the list readable over a bright sky.
    Font::DrawRect(4, int(top) - 4, int(width) + 18, int(y) + 6, 0.0f, 0.0f, 0.0f, 0.6f);
  }
}

void CScreensaverApp::DrawOverlayExtras() {}

void CScreensaverApp::DrawTuningEditor() {
  // Both values are read once, on the first frame, and the answer is kept; changing them later
  // does not show or hide the editor.
  if (!m_bEditorDrawChecked) {
    m_bEditorDrawChecked = true;
    m_bEditorDraw = *m_Tuning.GetValuePtr("Tuning.EnableDraw") > 0.5f && *m_Tuning.GetValuePtr("EnableControl") > 0.5f;
  }
  if (!m_bEditorDraw) return;
  CTuningEditorCanvas canvas(m_Text);
  const TuningControl::TDrawSettings settings = m_Tuning.ReadDrawSettings(m_fScreenScaleX);
  m_Tuning.DrawEditor(canvas, settings);
}

void CScreensaverApp::CountFrame() {
  if (!m_bStatStarted) {
    m_bStatStarted = true;
    m_fStatStart = float(m_Clock.GetTime());
  }
  ++m_nStatFrames;
  // Until a frame rate has been measured the frame is counted, but it does not touch the lowest
  // and highest rates.
  if (m_fFPS <= 0) return;
  // Zero stands for "no lowest rate yet"; without that test no real rate could ever be below it.
  if (m_fLowestFPS == 0 || m_fFPS < m_fLowestFPS) m_fLowestFPS = m_fFPS;
  m_fHighestFPS = std::max(m_fHighestFPS, m_fFPS);
}

// Adds to the loaded count even when nothing is drawn, so progress made before the device exists
// or within the 40 ms limit is not lost.
void CScreensaverApp::DrawLoadingScreen(int progress) {
  if (progress >= 100000)
    m_LoadedObjects = m_ExpectedObjects;
  else
    m_LoadedObjects += progress;
  if (!m_pd3dDevice) return;
  // Loading builds thousands of objects: the screen is redrawn at most every 40 ms, and always at the end.
  const DWORD now = GetTickCount();
  // Zero means nothing has been drawn yet, which is why a tick count of 0 is stored as 1 below.
  // The unsigned subtraction stays right when the tick count wraps around.
  if (progress < 100000 && m_nLastLoadingDraw && now - m_nLastLoadingDraw < 40) return;
  m_nLastLoadingDraw = now ? now : 1;
  // Held at 1 so that loading more objects than expected cannot push the bar past its frame; with
  // no expected count the bar is full.
  const float fraction =
      m_ExpectedObjects > 0 ? std::min(1.0f, float(m_LoadedObjects) / float(m_ExpectedObjects)) : 1.0f;
  const DWORD flags = D3DCLEAR_TARGET | (m_d3dpp.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0);
  m_pd3dDevice->Clear(0, nullptr, flags, 0xFF000000, 1.0f, 0);
  if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
    const int width = int(m_d3dpp.BackBufferWidth), height = int(m_d3dpp.BackBufferHeight);
    // At 1920 by 1080 the bar is 640 wide and 11 high, at (640, 810); with 125 of 500 objects
    // loaded, 160 pixels of it are filled.
    const int barWidth = width / 3, barHeight = std::max(4, height / 96);
    const int left = (width - barWidth) / 2, top = height * 3 / 4;
    Font::DrawRect(left - 1, top - 1, left + barWidth + 1, top + barHeight + 1, 0.35f, 0.55f, 0.65f, 1.0f);
    Font::DrawRect(left, top, left + barWidth, top + barHeight, 0.0f, 0.0f, 0.0f, 1.0f);
    Font::DrawRect(left, top, left + int(float(barWidth) * fraction), top + barHeight, 0.45f, 0.85f, 0.95f, 1.0f);
    m_pd3dDevice->EndScene();
  }
  m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

// Called by the sound system while it loads; the numbers are ignored, only the chance to handle
// messages matters.
void CScreensaverApp::OnProgress(int, int) { PumpMessages(); }

void CScreensaverApp::PumpMessages() {
  // Each call counts as one loaded object, so the number of calls while loading is part of what
  // m_ExpectedObjects has to match.
  DrawLoadingScreen(1);
  // A wait of 0 only polls. The event resets itself, so this check uses up the signal and its
  // result must be acted on here.
  const bool quitRequested = m_hQuitEvent && WaitForSingleObject(m_hQuitEvent, 0) == WAIT_OBJECT_0;
  MSG msg;
  bool close = quitRequested;
  while (!close && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Caught before dispatch, so the window procedure does not tear down the device in the middle
    // of loading.
    if (msg.message == WM_CLOSE || msg.message == WM_QUIT) {
      close = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (!close) return;
  g_Log.Print("Closed while loading\n");
  // The process ends here without returning through the loading code, so the user's state must be
  // restored and the log closed first.
  RestoreUserState();
  g_Log.Close();
  Platform()->ExitProcessWith(0);
}
