// Creation: the main window, the present parameters, the device with its fallback chain, the error
// messages and the device cursor.
#include <windows.h>
#include <dwmapi.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "Engine/Analytics.h"
#include "Engine/D3DApplication.h"
#include "Engine/DXUtil.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/ResultCode.h"
#include "Engine/SystemInfo.h"
#include "Engine/VideoMemoryQuery.h"

namespace {

HINSTANCE g_hInstance = nullptr;

LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_pD3DApp) return g_pD3DApp->MsgProc(hWnd, msg, wParam, lParam);
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

const char kHelpPage[] = "https://quorvane.example/help";
const char kSupportAddress[] = "support@quorvane.example";

}  // namespace

HRESULT CD3DApplication::Create(HINSTANCE instance) {
  g_hInstance = instance;
  // WMI and DirectDraw answer the video memory questions while Direct3D starts: nothing here waits for
  // them before the window's monitor is known.
  m_pVideoMemoryQuery->Start();
  StartBackgroundLoading();
  DWORD lastInput = 0;
  if (Platform()->GetLastInput(&lastInput)) {
    m_fIdleSeconds = float(DWORD(GetTickCount() - lastInput)) * 0.001f;
  } else {
    g_Log.Print("PM: GetLastInputInfo call failed! Error code: %u\n", unsigned(GetLastError()));
    m_fIdleSeconds = 0;
  }
  TIMECAPS timeCaps;
  if (timeGetDevCaps(&timeCaps, sizeof timeCaps) == TIMERR_NOERROR) {
    m_nTimerResolution = timeCaps.wPeriodMin;
    g_Log.Print("Multimedia timer resolution: %u\n", m_nTimerResolution);
  }
  LogSystemInformation();

  m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!m_pD3D) {
    ShowErrorMessage(D3DAPPERR_NODIRECT3D);
    return E_FAIL;
  }
  HRESULT hr = BuildDeviceList();
  if (hr == D3DAPPERR_NOCOMPATIBLEDEVICES) {
    g_Log.Print("\nNo hardware-accelerated Direct3D devices");
    for (UINT a = 0; a < m_pD3D->GetAdapterCount(); ++a) {
      D3DADAPTER_IDENTIFIER9 identifier;
      g_Log.Print("\n");
      g_Log.Print("\nDevice %u:", a);
      g_Log.Print("\n");
      if (SUCCEEDED(m_pD3D->GetAdapterIdentifier(a, 0, &identifier))) LogAdapterIdentifier(identifier, this);
    }
    m_pD3D->Release();
    m_pD3D = nullptr;
    ShowErrorMessage(D3DAPPERR_NOHARDWAREDEVICE);
    ExitFatal();
  } else if (FAILED(hr)) {
    LogInternalError(1397);
  }
  EnumerateMonitors();
  m_d3dCaps = m_Adapters[0].devices[0].d3dCaps;

  if (m_bWallpaper) {
    OSVERSIONINFOA version = {sizeof version, 0, 0, 0, 0, {0}};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&version);
#pragma GCC diagnostic pop
    BOOL composition = FALSE;
    m_bDesktopChild = version.dwMajorVersion * 100 + version.dwMinorVersion >= 601 &&
                      SUCCEEDED(DwmIsCompositionEnabled(&composition)) && composition;
    if (!m_bDesktopChild) m_nSelectedMonitor = 0;
    m_bMultiMonitor = FALSE;
    m_bShowBlackScreens = FALSE;
  }
  if (m_d3dCaps.NumberOfAdaptersInGroup < 2) m_bMultiMonitor = FALSE;
  if (m_nSelectedMonitor >= m_nMonitorCount) m_nSelectedMonitor = 0;
  // The selected monitor names an adapter record: one the enumeration did not keep falls back to 0.
  if (m_nSelectedMonitor >= m_nAdapterCount) m_nSelectedMonitor = 0;

  if (!m_hWnd) {
    hr = CreateMainWindow(instance);
    if (FAILED(hr)) return hr;
  }
  g_Log.Print("\n");
  LogAdapterIdentifier(m_Adapters[0].d3dAdapterIdentifier, this);
  LogDeviceCaps(m_d3dCaps);

  if (!m_hWndFocus) m_hWndFocus = m_hWnd;
  if (!m_hWnd) {
    g_Log.Print("Failed to create window.\n");
    ExitFatal();
  }
  m_dwWindowStyle = DWORD(GetWindowLongA(m_hWnd, GWL_STYLE));
  GetWindowRect(m_hWnd, &m_rcWindowBounds);
  GetClientRect(m_hWnd, &m_rcWindowClient);

  if (FAILED(OneTimeSceneInit())) {
    m_pD3D->Release();
    m_pD3D = nullptr;
    LogInternalError(1553);
    // Direct3D is gone: no device can follow.
    ExitFatal();
  }
  hr = Initialize3DEnvironment();
  if (FAILED(hr)) {
    m_d3dpp.Windowed = TRUE;
    if (m_pd3dDevice) m_pd3dDevice->Reset(&m_d3dpp);
    CloseWindow(m_hWnd);
    if (hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY) {
      ShowErrorMessage(hr);
    } else if (hr != D3DERR_DEVICELOST) {
      LogInternalError(1569);
    }
    ExitFatal();
  }
  if (!IsAnalyticsDisabled()) CreateAnalyticsClient(this);
  SetUpPowerManagement();
  DXUtil::Timer(DXUtil::TIMER_START);
  m_bReady = TRUE;
  return S_OK;
}

HRESULT CD3DApplication::CreateMainWindow(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = StaticWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(100));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "Direct3D Window";
  RegisterClassA(&wc);

  DWORD style = (m_bWallpaper && !m_bDesktopChild) ? WS_POPUP : (WS_POPUP | WS_VISIBLE);
  m_dwWindowStyle = style;
  RECT creation = {0, 0, LONG(m_nCreationWidth), LONG(m_nCreationHeight)};
  AdjustWindowRect(&creation, style, FALSE);
  LONG originX = 0, originY = 0;
  if (m_bDesktopChild) {
    for (DWORD i = 0; i < m_nMonitorCount; ++i)
      if (m_Monitors[i].hMonitor) {
        originX = std::min(originX, m_Monitors[i].rect.left);
        originY = std::min(originY, m_Monitors[i].rect.top);
      }
  }
  for (DWORD i = 0; i < m_nMonitorCount; ++i) {
    D3DMonitorInfo& monitor = m_Monitors[i];
    if (!monitor.hMonitor || monitor.nAdapterIndex != int(m_nSelectedMonitor)) continue;
    RECT rect = monitor.rect;
    if (monitor.nAdapterIndex == 0 && m_bWindowed && !m_bWallpaper) {
      rect = {monitor.rect.left, monitor.rect.top, monitor.rect.left + (creation.right - creation.left),
              monitor.rect.top + (creation.bottom - creation.top)};
    }
    m_fFPSLimit = (monitor.nRefreshRate % 25 == 0) ? 25.0f : 30.0f;
    m_fRefreshRate = float(monitor.nRefreshRate);
    DWORD exStyle = 0;
    HWND parent = nullptr;
    DWORD windowStyle = style;
    if (!m_bWindowed) {
      exStyle = WS_EX_TOPMOST;
    } else if (m_bDesktopChild) {
      FindWallpaperParent(false);
      if (!m_hWallpaperParent) {
        ShowErrorMessage(D3DAPPERR_NOWALLPAPERPARENT);
        return E_FAIL;
      }
      parent = m_hWallpaperParent;
      windowStyle = WS_CHILD | WS_VISIBLE;
      exStyle = m_bLayeredWindow ? WS_EX_LAYERED : 0;
      OffsetRect(&rect, -originX, -originY);
    }
    HWND window = CreateWindowExA(exStyle, "Direct3D Window", m_strWindowTitle, windowStyle, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, nullptr);
    monitor.hWnd = window;
    m_hWnd = window;
    m_rcMainWindow = rect;
    if (!window) continue;
    if (m_bLayeredWindow) {
      SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
      SetWindowPos(window, FindWindowExA(m_hWallpaperParent, nullptr, "SHELLDLL_DefView", nullptr), 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      RedrawWindow(nullptr, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
    SendMessageA(window, WM_SETICON, ICON_BIG, LPARAM(wc.hIcon));
    unsigned bytes = 0;
    if (SUCCEEDED(m_pVideoMemoryQuery->ControllerRam(monitor.hMonitor, &bytes))) m_nVideoMemory = int(bytes);
  }
  return S_OK;
}

HRESULT CD3DApplication::Initialize3DEnvironment() {
  D3DAdapterInfo& adapter = m_Adapters[m_nSelectedMonitor];
  D3DDeviceInfo& device = adapter.devices[adapter.dwCurrentDevice];
  D3DModeInfo& mode = device.modes[device.dwCurrentMode];
  OnBeginDeviceCreation();
  if (m_bMultiMonitor) m_bVSync = false;

  memset(&m_d3dpp, 0, sizeof m_d3dpp);
  m_d3dpp.BackBufferCount = 1;
  m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  m_d3dpp.hDeviceWindow = m_hWnd;
  m_d3dpp.Windowed = m_bWindowed;
  m_d3dpp.EnableAutoDepthStencil = !m_bMultiMonitor && m_bUseDepthBuffer;
  m_d3dpp.AutoDepthStencilFormat = mode.DepthStencilFormat;
  if (m_nAntialiasingMode == 1) {
    m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
    DWORD levels = 0;
    m_pD3D->CheckDeviceMultiSampleType(m_nSelectedMonitor, device.DeviceType, adapter.d3ddmDesktop.Format,
                                       m_bWindowed, D3DMULTISAMPLE_NONMASKABLE, &levels);
    // With no level offered there is nothing to pick from: no multisampling rather than quality ~0.
    if (levels == 0) {
      m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    } else {
      m_d3dpp.MultiSampleQuality = DWORD(m_nAntialiasingLevel) < levels - 1 ? DWORD(m_nAntialiasingLevel) : levels - 1;
    }
  } else if (m_nAntialiasingMode == 2 && m_nAntialiasingLevel >= 1) {
    m_d3dpp.MultiSampleType = m_nAntialiasingLevel == 1   ? D3DMULTISAMPLE_2_SAMPLES
                              : m_nAntialiasingLevel == 2 ? D3DMULTISAMPLE_4_SAMPLES
                                                          : D3DMULTISAMPLE_8_SAMPLES;
  }
  m_d3dpp.PresentationInterval = m_bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  if (m_bWallpaper && m_bWallpaperActive) {
    m_d3dpp.BackBufferWidth = adapter.d3ddmDesktop.Width;
    m_d3dpp.BackBufferHeight = adapter.d3ddmDesktop.Height;
    m_d3dpp.BackBufferFormat = adapter.d3ddmDesktop.Format;
  } else if (m_bWindowed) {
    m_d3dpp.BackBufferWidth = UINT(m_rcWindowClient.right - m_rcWindowClient.left);
    m_d3dpp.BackBufferHeight = UINT(m_rcWindowClient.bottom - m_rcWindowClient.top);
    m_d3dpp.BackBufferFormat = adapter.d3ddmDesktop.Format;
  } else {
    m_d3dpp.BackBufferWidth = mode.Width;
    m_d3dpp.BackBufferHeight = mode.Height;
    m_d3dpp.BackBufferFormat = mode.Format;
  }

  UINT adapterOrdinal = m_nSelectedMonitor;
  D3DDEVTYPE type = device.DeviceType;
  DWORD behavior = mode.dwBehavior;
  for (UINT a = 0; a < m_pD3D->GetAdapterCount(); ++a) {
    D3DADAPTER_IDENTIFIER9 identifier;
    if (SUCCEEDED(m_pD3D->GetAdapterIdentifier(a, 0, &identifier)) && strstr(identifier.Description, "PerfHUD")) {
      adapterOrdinal = a;
      type = D3DDEVTYPE_REF;
      behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
      break;
    }
  }

  if (m_bShowBlackScreens || m_bMultiMonitor) {
    bool skippedMain = false;
    for (DWORD i = 0; i < m_nMonitorCount; ++i) {
      D3DMonitorInfo& monitor = m_Monitors[i];
      if (!monitor.hMonitor) continue;
      if (!skippedMain && monitor.nAdapterIndex == int(m_nSelectedMonitor)) {
        skippedMain = true;
        continue;
      }
      monitor.hWnd = CreateWindowExA(WS_EX_TOPMOST, "Direct3D Window", m_strWindowTitle, m_dwWindowStyle,
                                     monitor.rect.left, monitor.rect.top, monitor.rect.right - monitor.rect.left,
                                     monitor.rect.bottom - monitor.rect.top, nullptr, nullptr, g_hInstance, nullptr);
    }
  }
  m_pPresentParams = &m_d3dpp;
  m_GroupPresentParams.reset();
  m_nGroupSize = 0;
  if (m_bMultiMonitor) {
    behavior |= D3DCREATE_ADAPTERGROUP_DEVICE;
    // One entry per adapter of the group, never more than the adapter records there are.
    m_nGroupSize = std::min<UINT>(m_d3dCaps.NumberOfAdaptersInGroup, 10);
    m_GroupPresentParams.reset(new D3DPRESENT_PARAMETERS[m_nGroupSize]);
    for (UINT i = 0; i < m_nGroupSize; ++i) {
      D3DPRESENT_PARAMETERS& entry = m_GroupPresentParams[i];
      entry = m_d3dpp;
      if (i == m_nSelectedMonitor) continue;
      SelectAdapterMode(i);
      if (HWND window = FirstWindowOfAdapter(int(i))) entry.hDeviceWindow = window;
      if (i < m_nAdapterCount) {
        const D3DDeviceInfo& other = m_Adapters[i].devices[m_Adapters[i].dwCurrentDevice];
        const D3DModeInfo& otherMode = other.modes[other.dwCurrentMode];
        entry.BackBufferWidth = otherMode.Width;
        entry.BackBufferHeight = otherMode.Height;
        entry.BackBufferFormat = otherMode.Format;
      }
    }
    m_pPresentParams = m_GroupPresentParams.get();
    adapterOrdinal = 0;  // the group's master
    if (HWND focus = FirstWindowOfAdapter(0)) m_hWndFocus = focus;
  }

  HRESULT hr = CreateDeviceWithFallbacks(adapterOrdinal, type, behavior);
  if (FAILED(hr)) return hr;

  bool skippedMain = false;
  for (DWORD i = 0; i < m_nMonitorCount; ++i) {
    if (!skippedMain && m_Monitors[i].nAdapterIndex == int(m_nSelectedMonitor)) {
      skippedMain = true;
      continue;
    }
    if (m_Monitors[i].hWnd) ShowWindow(m_Monitors[i].hWnd, SW_SHOWMAXIMIZED);
  }
  DeviceStateCache::Instance()->ResetToDefaults(m_pd3dDevice);
  m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
  m_dwCreateFlags = mode.dwBehavior;
  m_fScreenScaleX = float(m_d3dpp.BackBufferWidth) / 1024.0f;
  m_fScreenScaleY = float(m_d3dpp.BackBufferHeight) / 768.0f;

  std::string stats = type == D3DDEVTYPE_REF ? "REF" : type == D3DDEVTYPE_HAL ? "HAL" : type == D3DDEVTYPE_SW ? "SW" : "";
  const bool hal = type == D3DDEVTYPE_HAL;
  if ((behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (behavior & D3DCREATE_PUREDEVICE))
    stats += hal ? " (pure hw vp)" : " (simulated pure hw vp)";
  else if (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING)
    stats += hal ? " (hw vp)" : " (simulated hw vp)";
  else if (behavior & D3DCREATE_MIXED_VERTEXPROCESSING)
    stats += hal ? " (mixed vp)" : " (simulated mixed vp)";
  else if (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
    stats += " (sw vp)";
  if (hal) stats += std::string(": ") + adapter.d3dAdapterIdentifier.Description;
  lstrcpynA(m_strDeviceStats, stats.c_str(), sizeof m_strDeviceStats);
  g_Log.Print("Using device: %s\n", m_strDeviceStats);
  g_Log.Print("Available texture memory: %.2f MB\n", m_pd3dDevice->GetAvailableTextureMem() / 1048576.0);
  g_Log.Print("\n");

  IDirect3DSurface9* back = nullptr;
  if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    back->GetDesc(&m_d3dsdBackBuffer);
    back->Release();
  }
  if (m_bMultiMonitor) {
    for (DWORD i = 0; i < m_nMonitorCount; ++i)
      if (m_Monitors[i].nAdapterIndex == int(m_nSelectedMonitor)) {
        m_MultiDepthRect = m_Monitors[i].rect;
        break;
      }
    if (m_bUseDepthBuffer) {
      IDirect3DSurface9* depth = nullptr;
      HRESULT dr = m_pd3dDevice->CreateDepthStencilSurface(
          UINT(m_MultiDepthRect.right - m_MultiDepthRect.left), UINT(m_MultiDepthRect.bottom - m_MultiDepthRect.top),
          mode.DepthStencilFormat, m_d3dpp.MultiSampleType, m_d3dpp.MultiSampleQuality, TRUE, &depth, nullptr);
      if (FAILED(dr)) {
        g_Log.Print("ERROR: Failed to create depth stencil surface: %s\n", DXGetErrorStringA(dr));
        ExitFatal();
      }
      m_pd3dDevice->SetDepthStencilSurface(depth);
      depth->Release();
    }
    if (m_nSelectedMonitor != 0) {
      IDirect3DSwapChain9* chain = nullptr;
      HRESULT cr = m_pd3dDevice->GetSwapChain(m_nSwapChainCount > 0 ? 0 : m_nSelectedMonitor, &chain);
      if (FAILED(cr)) {
        g_Log.Print("ERROR: Failed to get main swap chain: %s\n", DXGetErrorStringA(cr));
      } else {
        IDirect3DSurface9* target = nullptr;
        cr = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target);
        if (FAILED(cr)) {
          g_Log.Print("ERROR: Failed to get main swap chain back buffer: %s\n", DXGetErrorStringA(cr));
        } else {
          cr = m_pd3dDevice->SetRenderTarget(0, target);
          if (FAILED(cr)) g_Log.Print("ERROR: Failed to set render target for main chain: %s\n", DXGetErrorStringA(cr));
          target->Release();
        }
        chain->Release();
      }
    }
  }
  if (m_bWallpaper) {
    if (m_bDesktopChild) {
      m_bWallpaperActive = true;
    } else if (FAILED(InitDesktopRenderer())) {
      Platform()->ShowMessageBox(nullptr, "Failed to setup wallpaper", "Error", MB_ICONERROR);
      ExitFatal();
    }
  }
  if (m_bShowCursor && !m_bWindowed) {
    SetDeviceCursor(m_pd3dDevice, reinterpret_cast<HCURSOR>(GetClassLongPtrA(m_hWnd, GCLP_HCURSOR)));
    m_pd3dDevice->ShowCursor(TRUE);
  }
  hr = InitDeviceObjects();
  m_pGlobalTimer->SetTime(0);
  m_pGlobalTimer->Pause();
  g_Log.Print("Available texture memory: %.2f MB\n", m_pd3dDevice->GetAvailableTextureMem() / 1048576.0);
  if (FAILED(hr)) {
    g_Log.Write("Error: InitDeviceObjects FAILED!\n");
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    m_pd3dDevice->Release();
    m_pd3dDevice = nullptr;
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    return hr;
  }
  m_bActive = TRUE;
  return S_OK;
}

HRESULT CD3DApplication::CreateDeviceWithFallbacks(UINT adapter, D3DDEVTYPE type, DWORD behavior) {
  HRESULT hr = m_pD3D->CreateDevice(adapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, m_pPresentParams,
                                    &m_pd3dDevice);
  if (SUCCEEDED(hr)) return hr;
  auto lost = [&](HRESULT code) {
    if (code != D3DERR_DEVICELOST) return false;
    g_Log.Print("Can't CreateDevice: %s!\n", DXGetErrorStringA(code));
    return true;
  };
  if (lost(hr)) return hr;
  behavior &= ~DWORD(D3DCREATE_ADAPTERGROUP_DEVICE);
  if (m_bMultiMonitor) {
    hr = CreateSingleDeviceWithSwapChains(type, behavior, hr);
    if (SUCCEEDED(hr) || lost(hr)) return hr;
  }
  if (m_bMultiMonitor) {
    adapter = m_nSelectedMonitor;
    m_hWndFocus = m_hWnd;
    g_Log.Print("ERROR: Failed to create device in multi head mode: %s\n", DXGetErrorStringA(hr));
    g_Log.Print("       Trying to create device when multi head mode is disabled\n");
    m_bMultiMonitor = FALSE;
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
    hr = m_pD3D->CreateDevice(adapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, &m_d3dpp, &m_pd3dDevice);
    if (SUCCEEDED(hr) || lost(hr)) return hr;
  }
  if (!m_d3dpp.Windowed) {
    g_Log.Print("ERROR: Failed to create device %s\n", DXGetErrorStringA(hr));
    g_Log.Print("       Trying to create device in windowed mode\n");
    m_d3dpp.Windowed = TRUE;
    // A windowed device takes the desktop format and the window's size.
    m_d3dpp.BackBufferWidth = UINT(m_rcWindowClient.right - m_rcWindowClient.left);
    m_d3dpp.BackBufferHeight = UINT(m_rcWindowClient.bottom - m_rcWindowClient.top);
    m_d3dpp.BackBufferFormat = m_Adapters[m_nSelectedMonitor].d3ddmDesktop.Format;
    hr = m_pD3D->CreateDevice(adapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, &m_d3dpp, &m_pd3dDevice);
    if (SUCCEEDED(hr)) {
      m_bWindowed = TRUE;
      return hr;
    }
    if (lost(hr)) return hr;
  }
  g_Log.Print("ERROR: Failed to create device %s\n", DXGetErrorStringA(hr));
  g_Log.Print("       Trying to create device in 640x480x16 mode\n");
  m_d3dpp.BackBufferWidth = 640;
  m_d3dpp.BackBufferHeight = 480;
  m_d3dpp.BackBufferFormat = D3DFMT_R5G6B5;
  m_d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;
  D3DDeviceInfo& device = m_Adapters[m_nSelectedMonitor].devices[m_Adapters[m_nSelectedMonitor].dwCurrentDevice];
  hr = m_pD3D->CreateDevice(m_nSelectedMonitor, device.DeviceType, m_hWndFocus,
                            device.modes[device.dwCurrentMode].dwBehavior, &m_d3dpp, &m_pd3dDevice);
  if (FAILED(hr)) {
    g_Log.Print("Can't CreateDevice: %s!\n", DXGetErrorStringA(hr));
    return hr;
  }
  const D3DDISPLAYMODE small = {640, 480, 0, D3DFMT_R5G6B5};
  m_Adapters[m_nSelectedMonitor].devices[0].dwCurrentMode = FindModeIndex(m_nSelectedMonitor, small);
  return hr;
}

HWND CD3DApplication::FirstWindowOfAdapter(int adapter) const {
  for (DWORD i = 0; i < m_nMonitorCount; ++i)
    if (m_Monitors[i].nAdapterIndex == adapter) return m_Monitors[i].hWnd;
  return nullptr;
}

HRESULT CD3DApplication::CreateSingleDeviceWithSwapChains(D3DDEVTYPE type, DWORD behavior, HRESULT groupResult) {
  g_Log.Print("ERROR: Failed to create multihead device %s\n", DXGetErrorStringA(groupResult));
  m_bWindowed = TRUE;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  for (UINT i = 0; i < m_nGroupSize; ++i) {
    D3DDISPLAYMODE mode;
    if (FAILED(m_pD3D->GetAdapterDisplayMode(i, &mode))) continue;
    D3DPRESENT_PARAMETERS& entry = m_GroupPresentParams[i];
    if (entry.hDeviceWindow)
      SetWindowPos(entry.hDeviceWindow, nullptr, 0, 0, int(mode.Width), int(mode.Height),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    entry.Windowed = TRUE;
    entry.BackBufferWidth = mode.Width;
    entry.BackBufferHeight = mode.Height;
    entry.BackBufferFormat = mode.Format;
    entry.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  }
  m_d3dpp.Windowed = TRUE;
  m_d3dpp.BackBufferWidth = UINT(m_rcWindowClient.right - m_rcWindowClient.left);
  m_d3dpp.BackBufferHeight = UINT(m_rcWindowClient.bottom - m_rcWindowClient.top);
  m_d3dpp.BackBufferFormat = m_Adapters[m_nSelectedMonitor].d3ddmDesktop.Format;
  m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
  m_d3dpp.MultiSampleQuality = 0;
  m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
  m_pPresentParams = &m_d3dpp;
  m_hWndFocus = m_hWnd;
  HRESULT hr = m_pD3D->CreateDevice(m_nSelectedMonitor, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, &m_d3dpp,
                                    &m_pd3dDevice);
  if (FAILED(hr)) return hr;
  m_nSwapChainCount = 0;
  for (UINT i = 0; i < m_nGroupSize && m_nSwapChainCount < 10; ++i) {
    if (i == m_nSelectedMonitor) continue;
    hr = m_pd3dDevice->CreateAdditionalSwapChain(&m_GroupPresentParams[i], &m_SwapChains[m_nSwapChainCount]);
    if (FAILED(hr)) {
      g_Log.Print("ERROR: Failed to create additional swap chain\n");
      for (unsigned c = 0; c < m_nSwapChainCount; ++c) {
        m_SwapChains[c]->Release();
        m_SwapChains[c] = nullptr;
      }
      m_nSwapChainCount = 0;
      // The single device stays for the next step, which makes its own.
      m_pd3dDevice->Release();
      m_pd3dDevice = nullptr;
      return hr;
    }
    ++m_nSwapChainCount;
  }
  return hr;
}

HRESULT CD3DApplication::ShowErrorMessage(HRESULT hr) {
  std::string text;
  bool translate = false;
  switch (hr) {
    case E_OUTOFMEMORY:
      text = "Not enough memory.";
      translate = true;
      break;
    case D3DAPPERR_NODIRECT3D:
      text = "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
             "installed on your\nsystem";
      break;
    case D3DAPPERR_NOCOMPATIBLEDEVICES:
      text = std::string("Could not find any compatible Direct3D devices.\nPlease refer to ") + kHelpPage;
      translate = true;
      break;
    case D3DAPPERR_NOWINDOWABLEDEVICES:
      text = "This program cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
             "desktop settings to a\n16- or 32-bit display mode and re-run this\nprogram.";
      break;
    case D3DAPPERR_NOHARDWAREDEVICE:
      text = std::string("No hardware-accelerated Direct3D devices were found.\nPlease refer to ") + kHelpPage;
      translate = true;
      break;
    case D3DAPPERR_HALNOTCOMPATIBLE:
      text = "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
      break;
    case D3DAPPERR_NOWINDOWEDHAL:
      text = "Your Direct3D hardware accelerator cannot\nrender into a window.\n";
      break;
    case D3DAPPERR_NODESKTOPHAL:
      text = "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
             "settings.\n";
      break;
    case D3DAPPERR_NOHALTHISMODE:
      text = "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
             "the current desktop display\nsettings.\n";
      break;
    case D3DAPPERR_NONZEROREFCOUNT:
      text = "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
      break;
    case D3DAPPERR_MEDIANOTFOUND:
      text = "Could not load required media.";
      break;
    case D3DAPPERR_RESETFAILED:
      text = "Could not reset the Direct3D device.";
      break;
    case D3DAPPERR_NOWALLPAPERPARENT:
      text = std::string("Could not initialize wallpaper mode. Please write us at ") + kSupportAddress;
      translate = true;
      break;
    case D3DERR_OUTOFVIDEOMEMORY:
      text = "Not enough video memory for selected mode.";
      translate = true;
      break;
    default:
      text = "Generic application error. Enable\ndebug output for detailed information.";
      break;
  }
  if (translate) text = Translate(text);
  Platform()->ShowMessageBox(nullptr, text.c_str(), m_strWindowTitle, MB_ICONERROR);
  if (m_hWnd) {
    m_bActive = FALSE;
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  }
  return hr;
}

HRESULT CD3DApplication::SetDeviceCursor(IDirect3DDevice9* device, HCURSOR cursor) {
  if (!device || !cursor) return E_FAIL;
  ICONINFO info;
  if (!GetIconInfo(cursor, &info)) return E_FAIL;
  HRESULT hr = E_FAIL;
  BITMAP mask;
  IDirect3DSurface9* surface = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  if (GetObjectA(info.hbmMask, sizeof mask, &mask)) {
    const int width = mask.bmWidth;
    const int fullHeight = mask.bmHeight;
    const int height = info.hbmColor ? fullHeight : fullHeight / 2;
    std::vector<DWORD> maskBits(size_t(width) * fullHeight), colorBits(size_t(width) * height);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = fullHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bool ok = GetDIBits(memory, info.hbmMask, 0, fullHeight, maskBits.data(), &bi, DIB_RGB_COLORS) != 0;
    if (ok && info.hbmColor) {
      bi.bmiHeader.biHeight = height;
      ok = GetDIBits(memory, info.hbmColor, 0, height, colorBits.data(), &bi, DIB_RGB_COLORS) != 0;
    }
    if (ok && SUCCEEDED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface,
                                                            nullptr))) {
      D3DLOCKED_RECT locked;
      if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
        for (int y = 0; y < height; ++y) {
          DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
          // Rows are bottom-up; a monochrome cursor's AND mask is the upper half of its image.
          const int dibRow = info.hbmColor ? height - 1 - y : fullHeight - 1 - y;
          for (int x = 0; x < width; ++x) {
            const DWORD andBit = maskBits[size_t(dibRow) * width + x];
            DWORD color;
            if (info.hbmColor) {
              color = colorBits[size_t(height - 1 - y) * width + x];
            } else {
              color = maskBits[size_t(height - 1 - y) * width + x];
            }
            row[x] = (andBit & 0xFFFFFF) ? 0 : (color | 0xFF000000);
          }
        }
        surface->UnlockRect();
        hr = device->SetCursorProperties(info.xHotspot, info.yHotspot, surface);
      }
      surface->Release();
    }
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return hr;
}
