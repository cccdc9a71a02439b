// CD3DApplication: the application frame of the show program. It owns the Direct3D object and device,
// the windows, the adapter, mode and monitor tables, frame pacing and power management, and runs the
// message and frame loop; subclasses fill its settings and override its virtual operations.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <memory>
#include <string>

#include "Engine/Timer.h"

class CRenderToTexture;
class CVideoMemoryQuery;

// The shell's desktop renderer, which puts the wallpaper on the desktop where the window cannot live
// inside it; the frame owns it once set and only checks whether it exists.
class IDesktopRenderer {
 public:
  virtual ~IDesktopRenderer() = default;
};

// Application error codes.
enum : HRESULT {
  D3DAPPERR_NODIRECT3D = HRESULT(0x82000001),
  D3DAPPERR_NOWINDOW = HRESULT(0x82000002),
  D3DAPPERR_NOCOMPATIBLEDEVICES = HRESULT(0x82000003),
  D3DAPPERR_NOWINDOWABLEDEVICES = HRESULT(0x82000004),
  D3DAPPERR_NOHARDWAREDEVICE = HRESULT(0x82000005),
  D3DAPPERR_HALNOTCOMPATIBLE = HRESULT(0x82000006),
  D3DAPPERR_NOWINDOWEDHAL = HRESULT(0x82000007),
  D3DAPPERR_NODESKTOPHAL = HRESULT(0x82000008),
  D3DAPPERR_NOHALTHISMODE = HRESULT(0x82000009),
  D3DAPPERR_NONZEROREFCOUNT = HRESULT(0x8200000A),
  D3DAPPERR_MEDIANOTFOUND = HRESULT(0x8200000B),
  D3DAPPERR_RESETFAILED = HRESULT(0x8200000C),
  D3DAPPERR_NOWALLPAPERPARENT = HRESULT(0x8200000D),
};

// The exit code of every fatal start-up path (no adapter, no window, no device, no wallpaper).
constexpr UINT kFatalStartupExitCode = 1;

struct D3DModeInfo {
  UINT Width, Height;
  D3DFORMAT Format;
  DWORD dwBehavior;
  D3DFORMAT DepthStencilFormat;
};

struct D3DDeviceInfo {
  D3DDEVTYPE DeviceType;
  D3DCAPS9 d3dCaps;
  const char* strDesc;
  BOOL bCanDoWindowed;
  DWORD dwNumModes;
  D3DModeInfo modes[150];
  DWORD dwCurrentMode;
  BOOL bWindowed;
  D3DMULTISAMPLE_TYPE MultiSampleType;
};

struct D3DAdapterInfo {
  D3DADAPTER_IDENTIFIER9 d3dAdapterIdentifier;
  D3DDISPLAYMODE d3ddmDesktop;
  DWORD dwNumDevices;
  D3DDeviceInfo devices[5];
  DWORD dwCurrentDevice;
};

struct D3DMonitorInfo {
  char strAdapterDesc[128];
  char strMonitorDesc[128];
  HMONITOR hMonitor;
  RECT rect;
  int nAdapterIndex;
  HWND hWnd;
  UINT nRefreshRate;
};

// The parts of the testing switch "/TESTINGMODE=shots,firstDelay,interval".
struct TestingModeSwitch {
  bool on = false;
  int shots = 0, firstDelay = 0, interval = 0;
};
TestingModeSwitch ParseTestingMode(const std::string& commandLine);

class CD3DApplication {
 public:
  explicit CD3DApplication(const std::string& commandLine = std::string());
  CD3DApplication(const CD3DApplication&) = delete;
  CD3DApplication& operator=(const CD3DApplication&) = delete;

  // --- virtual operations, in slot order ---
  virtual void UpdateStats() {}
  virtual HRESULT OnBeginDeviceCreation() { return S_OK; }
  virtual HRESULT ConfirmDevice(const D3DCAPS9*, DWORD /*behavior*/, D3DFORMAT) { return S_OK; }
  virtual HRESULT OneTimeSceneInit() { return S_OK; }
  virtual HRESULT InitDeviceObjects() { return S_OK; }
  virtual HRESULT RestoreDeviceObjects() { return S_OK; }
  virtual HRESULT FrameMove() { return S_OK; }
  virtual HRESULT Render() { return S_OK; }
  virtual HRESULT InvalidateDeviceObjects() { return S_OK; }
  virtual HRESULT DeleteDeviceObjects() { return S_OK; }
  virtual HRESULT FinalCleanup() { return S_OK; }
  virtual bool IsFrameDue();
  virtual bool CanRender();
  virtual void CheckMonitorPower();
  virtual void OnIdle() {}
  virtual void SelectAdapterMode(UINT /*adapter*/) {}
  virtual HRESULT Create(HINSTANCE instance);
  virtual int Run();
  virtual int RunCaptureFrames();
  virtual LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual ~CD3DApplication();
  virtual std::string Translate(std::string text) { return text; }
  virtual void OnMonitorPower(bool /*on*/) {}
  virtual void OnResumeFromSuspend() {}
  virtual std::string GetAppName() { return "Undefined"; }
  virtual std::string GetShortAppName() { return "Undefined"; }
  virtual std::string GetVersionString() { return "0.0.0"; }
  virtual std::string GetLanguageCode() { return "en"; }
  virtual std::string GetBuildHash() { return std::string(); }
  // The shell's wallpaper services: the desktop window hosting a wallpaper child (fills
  // m_hWallpaperParent, may set m_bLayeredWindow) and the desktop renderer used without one.
  virtual void FindWallpaperParent(bool /*useProgramManager*/) {}
  virtual HRESULT InitDesktopRenderer() { return E_NOTIMPL; }
  // Copies the frame rendered into m_pWallpaperTarget to the desktop (the shell's desktop renderer).
  virtual HRESULT PresentWallpaper() { return S_OK; }
  // The analytics keep-alive of the run loop, called while m_pAnalytics is set and more than 300 s of
  // m_pAppTimer passed since the last one: a screen view when more than 1800 s passed, else the
  // "supportSession" event. The shell's client sends them.
  virtual void OnAnalyticsKeepAlive(bool /*screenView*/) {}
  // What the run loop waits for while it renders nothing: the handles whose signal is work for the next
  // idle pass (at most `capacity` of them, into `handles`; their count is returned), and the longest wait
  // before a poll of the idle pass is due (INFINITE: none is). A message always ends the wait.
  virtual DWORD GetIdleWaitHandles(HANDLE* handles, DWORD capacity);
  virtual DWORD GetIdleWaitTimeout();
  // Told when the idle wait ended because `handle` was signalled: the wait took an auto-reset event's
  // signal, so whoever polls that event hears of it here.
  virtual void OnIdleHandleSignalled(HANDLE /*handle*/) {}
  // Told when the run loop stops rendering (the frame is not active: paused, minimised, the monitor off)
  // and when it renders again.
  virtual void OnRenderingHeld(bool /*held*/) {}
  // Told first thing in Create: start-up work that depends on nothing before it (decoding the scene
  // files) may begin on threads of its own here.
  virtual void StartBackgroundLoading() {}
  // Called with every finished frame right before it is presented: the frame the user is about to see
  // is still in the render target.
  virtual void OnFrameFinished() {}

  // --- device creation (windows, device, error messages) ---
  HRESULT Initialize3DEnvironment();
  HRESULT ShowErrorMessage(HRESULT hr);
  HRESULT SetDeviceCursor(IDirect3DDevice9* device, HCURSOR cursor);

  // --- run loop ---
  HRESULT Render3DEnvironment();
  // The idle pass's wait while nothing is rendered: for a message, a handle or the next poll.
  void WaitForIdleWork();
  // A minimised window pauses the frame; shown again, it goes on.
  void OnWindowSized(WPARAM kind);
  HRESULT PresentFrame();
  HRESULT CopyToSecondaryMonitors();
  // The part of a source image that fills a target of another aspect ratio, cut around the centre.
  static RECT CropToAspect(UINT sourceWidth, UINT sourceHeight, UINT targetWidth, UINT targetHeight);
  HRESULT Cleanup3DEnvironment();
  void DrawFadeQuad(IDirect3DDevice9* device, const D3DXCOLOR& color, float width, float height);

  // --- adapters, modes, monitors ---
  HRESULT BuildDeviceList();
  bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT backBufferFormat, D3DFORMAT* depthFormat);
  unsigned FindModeIndex(UINT adapterIndex, const D3DDISPLAYMODE& mode);
  void EnumerateMonitors();
  int LogTextureFormats(DWORD usage, D3DFORMAT adapterFormat);
  int LogDepthFormats(D3DFORMAT adapterFormat);

  // --- system information ---
  // The video memory WMI found for the adapter of the window's monitor, else DirectDraw's total (asked
  // once).
  unsigned GetVideoMemoryDirectDraw();

  // --- power management ---
  void SetUpPowerManagement();
  void MonitorPowerOffStep();
  void SystemSleepStep();
  // The power part of the window procedure; true when the message was answered with `result`.
  bool HandlePowerMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // A fatal start-up failure: ends the process with kFatalStartupExitCode (through the platform seam).
  [[noreturn]] void ExitFatal();
  // Logs "Error in %s, line %u\n" for this source and calls the error callback.
  static void LogInternalError(unsigned line);

  // --- wallpaper ---
  bool m_bWallpaper = false;
  bool m_bWallpaperActive = false;
  bool m_bDesktopChild = false;
  bool m_bLayeredWindow = false;
  IDirect3DTexture9* m_pWallpaperTarget = nullptr;
  IDesktopRenderer* m_pDesktopRenderer = nullptr;
  IDirect3DTexture9* m_pWallpaperLockable = nullptr;
  HWND m_hWallpaperParent = nullptr;

  // --- frame pacing and rendering options ---
  unsigned m_nFrameCount = 0;
  float m_fRefreshRate = 30.0f;
  float m_fFPSLimit = 100000.0f;
  bool m_bVSync = true;
  int m_nMinPixelShaderVersion = 0;
  int m_nAntialiasingMode = 0;
  int m_nAntialiasingLevel = 0;
  CTimer* m_pGlobalTimer = nullptr;
  CTimer* m_pAppTimer = nullptr;
  // The frame-rate limiter's clock (a multimedia clock unless a test set another; not owned then).
  CTimer* m_pLimiterTimer = nullptr;

  // --- adapters, monitors, run state ---
  D3DAdapterInfo m_Adapters[10];
  DWORD m_nAdapterCount = 0;
  DWORD m_nCurrentAdapter = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bReady = FALSE;
  BOOL m_bWindowed = TRUE;
  D3DMonitorInfo m_Monitors[9];
  DWORD m_nMonitorCount = 0;
  DWORD m_nSelectedMonitor = 0;
  BOOL m_bShowBlackScreens = FALSE;
  BOOL m_bMultiMonitor = FALSE;
  int m_nVideoMemory = -1;
  // The video memory questions, asked on their own thread from the start of Create on.
  std::unique_ptr<CVideoMemoryQuery> m_pVideoMemoryQuery;
  BOOL m_bFrameMoving = TRUE;
  // The frame was paused because its window was minimised.
  bool m_bMinimised = false;
  BOOL m_bSingleStep = FALSE;

  // --- power management ---
  int m_nMonitorOffTimeout = 0;
  float m_fMonitorOffCountdown = 0;
  BOOL m_bMonitorOff = FALSE;
  HANDLE m_hMonitorPowerTimerStopEvent = nullptr;
  HANDLE m_hMonitorPowerTimerStartEvent = nullptr;
  HANDLE m_hMonitorPowerTimerRestartEvent = nullptr;
  HANDLE m_hMonitorPowerOffEvent = nullptr;
  HPOWERNOTIFY m_hPowerNotify = nullptr;
  HANDLE m_hLCD = nullptr;
  bool m_bMonitorOn = true;
  int m_nSleepTimeout = 0;
  float m_fSleepCountdown = 0;
  float m_fIdleSeconds = 0;  // user idle time when the program started

  // --- window and device ---
  bool m_bResetOnCleanup = false;
  RECT m_rcMainWindow = {0, 0, 0, 0};
  UINT m_nTimerResolution = 0;
  bool m_bTestingMode = false;
  int m_nTestShots = 0;
  int m_nTestFirstDelay = 0;
  int m_nTestInterval = 0;
  D3DPRESENT_PARAMETERS m_d3dpp;
  D3DPRESENT_PARAMETERS* m_pPresentParams = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hWndFocus = nullptr;
  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pd3dDevice = nullptr;
  D3DCAPS9 m_d3dCaps;
  D3DSURFACE_DESC m_d3dsdBackBuffer;
  DWORD m_dwCreateFlags = 0;
  DWORD m_dwWindowStyle = 0;
  RECT m_rcWindowBounds = {0, 0, 0, 0};
  RECT m_rcWindowClient = {0, 0, 0, 0};
  unsigned short m_nSwapChainCount = 0;
  IDirect3DSwapChain9* m_SwapChains[10];
  float m_fFPS = 0;
  char m_strDeviceStats[90];
  float m_fScreenScaleX = 1, m_fScreenScaleY = 1;
  unsigned m_nCreationWidth = 400, m_nCreationHeight = 300;
  const char* m_strWindowTitle = "D3D9 Application";
  BOOL m_bUseDepthBuffer = TRUE;
  DWORD m_nMinDepthBits = 16;
  DWORD m_nMinStencilBits = 0;
  BOOL m_bShowCursor = FALSE;
  BOOL m_bHwVpNeedsShaders = TRUE;
  BOOL m_bDisableMonitorSleep = FALSE;

  // --- splash and fade ---
  CRenderToTexture* m_pSplash = nullptr;
  D3DXCOLOR m_FadeColor = D3DXCOLOR(0, 0, 0, 0);
  float m_fSceneVisibility = 1.0f;

  // --- analytics (the shell's client; the frame only keeps it alive) ---
  std::shared_ptr<void> m_pAnalytics;
  float m_fLastAnalyticsPing = 0;
  std::string m_strAnalyticsScreen;

 private:
  HRESULT CreateMainWindow(HINSTANCE instance);
  HRESULT CreateDeviceWithFallbacks(UINT adapter, D3DDEVTYPE type, DWORD behavior);
  HRESULT CreateSingleDeviceWithSwapChains(D3DDEVTYPE type, DWORD behavior, HRESULT groupResult);
  HWND FirstWindowOfAdapter(int adapter) const;
  UINT m_nGroupSize = 0;
  RECT m_MultiDepthRect = {0, 0, 0, 0};
  void SaveCaptureFrame(int number);
  bool CaptureSegment(int frames, int pictureNumber);

  std::unique_ptr<D3DPRESENT_PARAMETERS[]> m_GroupPresentParams;
  std::unique_ptr<CTimer> m_pOwnedLimiterTimer;
  // Run-loop state.
  void HoldRendering(bool held);
  bool m_bRenderingHeld = false;
  bool m_bRenderPending = true;
  bool m_bFirstFrame = true;
  // Whether the device was lost at the last frame: the loss is logged once, not at every frame it lasts.
  bool m_bDeviceLost = false;
  CMultimediaTimer* m_pFpsTimer = nullptr;
  unsigned m_nFpsFrames = 0;
  float m_fLastFpsTime = 0;
  // Power-management state.
  bool m_bMonitorStepStarted = false;
  float m_fLastMonitorStep = 0;
  bool m_bSleepStepStarted = false;
  DWORD m_nLastSleepTick = 0;
  bool m_bMouseSeen = false;
  short m_nLastMouseX = 0, m_nLastMouseY = 0;
};

// The one application frame of the process.
extern CD3DApplication* g_pD3DApp;
// The error callback called after every internal error line (the shell installs its error report).
extern void (*g_pErrorCallback)();

// Writes the front buffer of the adapter's display as a JPEG file; throws std::runtime_error on failure
// and std::invalid_argument for a null device.
int Screenshot(UINT adapter, bool multiMonitor, IDirect3DDevice9* device, const char* folder, const char* path);
// Writes the device's back buffer (the frame just rendered, not yet presented) as a JPEG file; throws
// like Screenshot.
int SaveBackBufferPicture(IDirect3DDevice9* device, const char* path);
// Writes what the device's render target 0 holds (the frame just rendered, not yet presented: the back
// buffer, or the wallpaper's target) as a JPEG file; throws like Screenshot.
int SaveRenderTargetPicture(IDirect3DDevice9* device, const char* path);
