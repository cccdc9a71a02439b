// A small application on the application frame that exercises the device layer the way the show does:
// text in both bitmap fonts, a textured rectangle, a solid overlay panel, a render-to-texture result
// and a bar that moves with the scene clock. Switches (besides the frame's own /TESTINGMODE=):
//   /RESETAT=n      reset the device (every device object told) before frame n is drawn
//   /NOADAPTER      refuse every device, as a machine without a usable adapter
//   /FAILINIT       fail InitDeviceObjects, so device creation fails
//   /FRAMES=n       in the normal loop, close the window after n rendered frames
//   /FULLSCREEN     ask for a full-screen device in the first listed display mode
//   /WALLPAPER      run as the wallpaper (this application has no desktop renderer of its own)
// Message boxes are answered at once and written to the log ("MessageBox: <caption>: <text>").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Engine/CachedText.h"
#include "Engine/D3DApplication.h"
#include "Engine/DebugInfo.h"
#include "Engine/DXUtil.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Font.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/RenderToTexture.h"

namespace {

// The system platform, except that message boxes are logged and answered instead of waiting for a user.
class AnsweringPlatform : public IPlatform {
 public:
  explicit AnsweringPlatform(IPlatform* system) : m_pSystem(system) {}
  bool QueryCounterFrequency(int64_t* f) override { return m_pSystem->QueryCounterFrequency(f); }
  int64_t QueryCounter() override { return m_pSystem->QueryCounter(); }
  DWORD GetMilliseconds() override { return m_pSystem->GetMilliseconds(); }
  void SleepMs(DWORD ms) override { m_pSystem->SleepMs(ms); }
  DWORD WaitForMessageOrHandles(DWORD count, const HANDLE* handles, DWORD ms) override {
    return m_pSystem->WaitForMessageOrHandles(count, handles, ms);
  }
  int ShowMessageBox(HWND, const char* text, const char* caption, UINT) override {
    std::string flat = text ? text : "";
    for (char& c : flat)
      if (c == '\n') c = ' ';
    g_Log.Print("MessageBox: %s: %s\n", caption ? caption : "", flat.c_str());
    return IDOK;
  }
  BOOL SystemParameters(UINT a, UINT p, void* v, UINT w) override {
    // The test machine's screensaver flag is left alone.
    if (a == SPI_SETSCREENSAVERRUNNING) return TRUE;
    return m_pSystem->SystemParameters(a, p, v, w);
  }
  bool GetLastInput(DWORD* t) override { return m_pSystem->GetLastInput(t); }
  // No test ever turns a monitor off or puts the machine to sleep.
  BOOL BroadcastMonitorPower(LPARAM) override { return TRUE; }
  BOOL Suspend() override { return FALSE; }
  BOOL SystemPowerState(BOOL, BOOL) override { return FALSE; }
  bool GetPowerStatus(SYSTEM_POWER_STATUS* s) override { return m_pSystem->GetPowerStatus(s); }
  bool GetPowerTimeouts(PowerTimeouts*) override { return false; }
  [[noreturn]] void ExitProcessWith(UINT code) override {
    g_Log.Print("Exit code %u\n", code);
    g_Log.Close();
    ExitProcess(code);
  }

 private:
  IPlatform* m_pSystem;
};

int SwitchValue(const std::string& line, const char* name, int fallback) {
  const size_t at = line.find(name);
  return at == std::string::npos ? fallback : atoi(line.c_str() + at + strlen(name));
}

class DeviceTestApp : public CD3DApplication {
 public:
  explicit DeviceTestApp(const std::string& commandLine) : CD3DApplication(commandLine) {
    m_nResetAt = SwitchValue(commandLine, "/RESETAT=", -1);
    m_nCloseAfter = SwitchValue(commandLine, "/FRAMES=", -1);
    m_bNoAdapter = commandLine.find("/NOADAPTER") != std::string::npos;
    m_bFailInit = commandLine.find("/FAILINIT") != std::string::npos;
    m_bFullScreen = commandLine.find("/FULLSCREEN") != std::string::npos;
    m_bWallpaper = commandLine.find("/WALLPAPER") != std::string::npos;
    m_strWindowTitle = "Quorvane device test";
    m_nCreationWidth = 320;
    m_nCreationHeight = 240;
  }
  ~DeviceTestApp() override { ReleaseObjects(); }

  std::string GetAppName() override { return "DeviceTest"; }

  HRESULT ConfirmDevice(const D3DCAPS9*, DWORD, D3DFORMAT) override { return m_bNoAdapter ? E_FAIL : S_OK; }

  // After the enumeration (which chooses a window) and before the device: full screen on request.
  HRESULT OneTimeSceneInit() override {
    if (m_bFullScreen) {
      m_bWindowed = FALSE;
      m_Adapters[0].devices[0].dwCurrentMode = 0;
    }
    return S_OK;
  }

  HRESULT InitDeviceObjects() override {
    if (m_bFailInit) return E_FAIL;
    m_Western.reset(new Font());
    m_Cyrillic.reset(new Font());
    if (!m_Western->LoadFromResource("NEWFONT.FNT") || !m_Cyrillic->LoadFromResource("RUSFONT.FNT")) {
      g_Log.Print("DeviceTest: fonts FAILED to load\n");
      return E_FAIL;
    }
    m_WesternText.m_pFont = m_Western.get();
    m_CyrillicText.m_pFont = m_Cyrillic.get();
    m_WesternText.Place("Quorvane", 10, 5, 1, 1, 1, 1);
    // "Привет" in code page 1251.
    m_CyrillicText.Place("\xCF\xF0\xE8\xE2\xE5\xF2", 10, 55, 1, 1, 0, 1);
    // Four texels, stretched with point filtering into four quadrants.
    if (FAILED(m_pd3dDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pQuadrants, nullptr)))
      return E_FAIL;
    D3DLOCKED_RECT r;
    m_pQuadrants->LockRect(0, &r, nullptr, 0);
    DWORD* row0 = static_cast<DWORD*>(r.pBits);
    DWORD* row1 = reinterpret_cast<DWORD*>(static_cast<BYTE*>(r.pBits) + r.Pitch);
    row0[0] = 0xFFFF0000;
    row0[1] = 0xFF00FF00;
    row1[0] = 0xFF0000FF;
    row1[1] = 0xFFFFFFFF;
    m_pQuadrants->UnlockRect(0);
    m_pTarget = new CRenderToTexture();
    return m_pTarget->Init(m_pd3dDevice, true, 64, 64);
  }

  HRESULT RestoreDeviceObjects() override {
    if (DeviceStateCache::Instance()->ResetDevice(&m_d3dpp)) m_pGlobalTimer->Resume();
    return S_OK;
  }

  HRESULT FrameMove() override {
    ++m_nFrame;
    if (m_nFrame == m_nResetAt) {
      g_Log.Print("DeviceTest: resetting the device before frame %d\n", m_nFrame);
      RestoreDeviceObjects();
    }
    return S_OK;
  }

  HRESULT Render() override {
    IDirect3DDevice9* d = m_pd3dDevice;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102040, 1.0f, 0);
    if (FAILED(d->BeginScene())) return S_OK;
    // Render to texture: black with a green square in the lower right quarter.
    if (SUCCEEDED(m_pTarget->Begin())) {
      D3DRECT square = {32, 32, 64, 64};
      d->Clear(1, &square, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
      m_pTarget->End();
    }
    DXUtil::DrawTexturedRect(d, RECT{200, 10, 264, 74}, m_pTarget->m_pTexture, 0xFF, false);
    DXUtil::DrawTexturedRect(d, RECT{10, 110, 110, 210}, m_pQuadrants, 0xFF, false);
    // The overlay panel, half-transparent white.
    Font::DrawRect(150, 150, 310, 200, 1.0f, 1.0f, 1.0f, 0.5f);
    // A bar that moves 40 pixels per second of scene time.
    const int x = 150 + int(m_pGlobalTimer->GetTime() * 40.0 + 0.5);
    Font::DrawRect(x, 220, x + 4, 236, 1.0f, 0.0f, 1.0f, 1.0f);
    m_WesternText.Draw();
    m_CyrillicText.Draw();
    // The debug overlay: a cyan draw-now text and a collected world-space triangle drawn by its pass.
    const float cyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    CDebugInfo* debug = CDebugInfo::Instance();
    debug->Clear();
    debug->AddText(200, 85, "dbg", cyan, 1.0f, true);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) d->SetTransform(t, &identity);
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // Clip space: the right edge of the picture, between y = -0.1 and 0.1 (screen rows 108..132).
    debug->AddTriangle(D3DXVECTOR3(0.9f, -0.1f, 0.5f), D3DXVECTOR3(0.9f, 0.1f, 0.5f), D3DXVECTOR3(1.0f, -0.1f, 0.5f),
                       orange);
    debug->AddTriangle(D3DXVECTOR3(0.9f, 0.1f, 0.5f), D3DXVECTOR3(1.0f, 0.1f, 0.5f), D3DXVECTOR3(1.0f, -0.1f, 0.5f),
                       orange);
    debug->Draw();
    d->EndScene();
    g_Log.Print("DeviceTest: frame %d drawn at scene time %.2f\n", m_nFrame, m_pGlobalTimer->GetTime());
    if (m_nCloseAfter > 0 && m_nFrame >= m_nCloseAfter && !m_bCloseSent) {
      m_bCloseSent = true;
      PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    return S_OK;
  }

  // As the show does at shutdown: the buffer managers go and every device object lets go of its
  // resources, so that the device is really released with the frame's last reference.
  HRESULT DeleteDeviceObjects() override {
    ReleaseObjects();
    m_Western.reset();
    m_Cyrillic.reset();
    m_WesternText = CachedText();
    m_CyrillicText = CachedText();
    CDebugInfo::DestroyInstance();
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->NotifyDeviceLost();
    return S_OK;
  }

 private:
  void ReleaseObjects() {
    delete m_pTarget;
    m_pTarget = nullptr;
    if (m_pQuadrants) m_pQuadrants->Release();
    m_pQuadrants = nullptr;
  }

  std::unique_ptr<Font> m_Western, m_Cyrillic;
  CachedText m_WesternText, m_CyrillicText;
  IDirect3DTexture9* m_pQuadrants = nullptr;
  CRenderToTexture* m_pTarget = nullptr;
  int m_nFrame = 0;
  int m_nResetAt = -1;
  int m_nCloseAfter = -1;
  bool m_bCloseSent = false;
  bool m_bNoAdapter = false;
  bool m_bFailInit = false;
  bool m_bFullScreen = false;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  g_Log.Open("DeviceTest.log");
  static AnsweringPlatform platform(Platform());
  SetPlatform(&platform);
  int code = 0;
  {
    DeviceTestApp app(commandLine ? commandLine : "");
    if (FAILED(app.Create(instance))) {
      g_Log.Print("DeviceTest: Create FAILED\n");
      code = 2;
    } else {
      code = app.Run();
    }
  }
  g_Log.Print("DeviceTest: ended with %d\n", code);
  g_Log.Close();
  return code;
}
