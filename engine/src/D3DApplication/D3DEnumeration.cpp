// Adapters, display modes, depth formats and monitors.
#include <algorithm>
#include <cstring>

#include "Engine/D3DApplication.h"
#include "Engine/Log.h"
#include "Engine/TextureFormat.h"

namespace {
const UINT kMaxModes = 100;
const UINT kMaxFormats = 20;
}  // namespace

HRESULT CD3DApplication::BuildDeviceList() {
  m_nAdapterCount = 0;
  for (UINT a = 0; a < m_pD3D->GetAdapterCount() && m_nAdapterCount < 10; ++a) {
    D3DAdapterInfo& adapter = m_Adapters[m_nAdapterCount];
    memset(&adapter, 0, sizeof adapter);
    m_pD3D->GetAdapterIdentifier(a, 0, &adapter.d3dAdapterIdentifier);
    m_pD3D->GetAdapterDisplayMode(a, &adapter.d3ddmDesktop);

    D3DDISPLAYMODE modes[kMaxModes];
    UINT modeCount = 0;
    D3DFORMAT formats[kMaxFormats];
    UINT formatCount = 0;
    formats[formatCount++] = adapter.d3ddmDesktop.Format;
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
      const UINT count = m_pD3D->GetAdapterModeCount(a, format);
      for (UINT i = 0; i < count && modeCount < kMaxModes; ++i) {
        D3DDISPLAYMODE mode;
        if (FAILED(m_pD3D->EnumAdapterModes(a, format, i, &mode))) continue;
        if (mode.Width < 640 || mode.Height < 480) continue;
        bool seen = false;
        for (UINT m = 0; m < modeCount && !seen; ++m)
          seen = modes[m].Width == mode.Width && modes[m].Height == mode.Height && modes[m].Format == mode.Format;
        if (seen) continue;
        modes[modeCount++] = mode;
        if (std::find(formats, formats + formatCount, mode.Format) == formats + formatCount && formatCount < kMaxFormats)
          formats[formatCount++] = mode.Format;
      }
    }
    std::sort(modes, modes + modeCount, [](const D3DDISPLAYMODE& l, const D3DDISPLAYMODE& r) {
      if (l.Width != r.Width) return l.Width < r.Width;
      if (l.Height != r.Height) return l.Height < r.Height;
      return l.Format > r.Format;
    });

    D3DDeviceInfo& device = adapter.devices[adapter.dwNumDevices];
    device.DeviceType = D3DDEVTYPE_HAL;
    m_pD3D->GetDeviceCaps(a, D3DDEVTYPE_HAL, &device.d3dCaps);
    device.strDesc = "HAL";
    const D3DCAPS9& caps = device.d3dCaps;
    const int psVersion = int(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion)) * 10 +
                          int(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion));
    if (m_nMinPixelShaderVersion <= psVersion) {
      bool accepted[kMaxFormats] = {};
      DWORD behavior[kMaxFormats] = {};
      D3DFORMAT depth[kMaxFormats] = {};
      for (UINT j = 0; j < formatCount; ++j) {
        const D3DFORMAT f = formats[j];
        if (FAILED(m_pD3D->CheckDeviceType(a, D3DDEVTYPE_HAL, f, f, FALSE))) continue;
        bool ok = false;
        if ((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) &&
            (!m_bHwVpNeedsShaders || D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) >= 1)) {
          behavior[j] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
          ok = SUCCEEDED(ConfirmDevice(&caps, behavior[j], f));
        }
        if (!ok) {
          behavior[j] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
          ok = SUCCEEDED(ConfirmDevice(&caps, behavior[j], f));
        }
        if (ok && m_bUseDepthBuffer) ok = FindDepthStencilFormat(a, D3DDEVTYPE_HAL, f, &depth[j]);
        accepted[j] = ok;
      }
      for (UINT m = 0; m < modeCount; ++m) {
        for (UINT j = 0; j < formatCount; ++j) {
          if (!accepted[j] || formats[j] != modes[m].Format) continue;
          if (device.dwNumModes >= sizeof device.modes / sizeof device.modes[0]) break;
          device.modes[device.dwNumModes++] = {modes[m].Width, modes[m].Height, modes[m].Format, behavior[j], depth[j]};
        }
      }
      if (accepted[0]) device.bCanDoWindowed = device.bWindowed = TRUE;
      if (device.dwNumModes) adapter.dwNumDevices = 1;
    }
    if (adapter.dwNumDevices) ++m_nAdapterCount;
  }
  if (m_nAdapterCount == 0) return D3DAPPERR_NOCOMPATIBLEDEVICES;

  D3DDISPLAYMODE current;
  m_pD3D->GetAdapterDisplayMode(0, &current);
  m_nCurrentAdapter = 0;
  m_Adapters[0].dwCurrentDevice = 0;
  D3DDeviceInfo& first = m_Adapters[0].devices[0];
  first.dwCurrentMode = FindModeIndex(0, current);
  if (first.dwCurrentMode > first.dwNumModes) first.dwCurrentMode = 0;
  m_bWindowed = TRUE;
  return S_OK;
}

bool CD3DApplication::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT backBuffer, D3DFORMAT* out) {
  const struct {
    D3DFORMAT format;
    DWORD depthBits, stencilBits;
  } candidates[] = {{D3DFMT_D32, 32, 0},     {D3DFMT_D24X8, 24, 0}, {D3DFMT_D24S8, 24, 8},
                    {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1}};
  for (const auto& c : candidates) {
    if (m_nMinDepthBits > c.depthBits || m_nMinStencilBits > c.stencilBits) continue;
    if (SUCCEEDED(m_pD3D->CheckDeviceFormat(adapter, type, backBuffer, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                            c.format)) &&
        SUCCEEDED(m_pD3D->CheckDepthStencilMatch(adapter, type, backBuffer, backBuffer, c.format))) {
      *out = c.format;
      return true;
    }
  }
  return false;
}

unsigned CD3DApplication::FindModeIndex(UINT adapterIndex, const D3DDISPLAYMODE& mode) {
  if (adapterIndex >= 10) return 0;
  const D3DAdapterInfo& adapter = m_Adapters[adapterIndex];
  for (DWORD d = 0; d < adapter.dwNumDevices; ++d)
    for (DWORD j = 0; j < adapter.devices[d].dwNumModes; ++j) {
      const D3DModeInfo& m = adapter.devices[d].modes[j];
      if (m.Width == mode.Width && m.Height == mode.Height && m.Format == mode.Format) return j;
    }
  return 0;
}

void CD3DApplication::EnumerateMonitors() {
  m_nMonitorCount = 0;
  DISPLAY_DEVICEA device;
  device.cb = sizeof device;
  for (DWORD n = 0; EnumDisplayDevicesA(nullptr, n, &device, 0); ++n, device.cb = sizeof device) {
    if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
    DISPLAY_DEVICEA monitor;
    memset(&monitor, 0, sizeof monitor);
    monitor.cb = sizeof monitor;
    if (!EnumDisplayDevicesA(device.DeviceName, 0, &monitor, 0)) monitor.DeviceString[0] = 0;
    D3DMonitorInfo& record = m_Monitors[m_nMonitorCount];
    memset(&record, 0, sizeof record);
    lstrcpynA(record.strAdapterDesc, device.DeviceString, sizeof record.strAdapterDesc);
    lstrcpynA(record.strMonitorDesc, monitor.DeviceString, sizeof record.strMonitorDesc);
    record.nAdapterIndex = -1;
    for (DWORD a = 0; a < m_nAdapterCount; ++a)
      if (strcmp(m_Adapters[a].d3dAdapterIdentifier.DeviceName, device.DeviceName) == 0) {
        record.nAdapterIndex = int(a);
        break;
      }
    if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    DEVMODEA settings;
    memset(&settings, 0, sizeof settings);
    settings.dmSize = sizeof settings;
    EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &settings);
    LONG left = settings.dmPosition.x, top = settings.dmPosition.y;
    if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) left = top = 0;
    record.rect = {left, top, left + LONG(settings.dmPelsWidth), top + LONG(settings.dmPelsHeight)};
    record.hMonitor = MonitorFromRect(&record.rect, MONITOR_DEFAULTTONULL);
    record.nRefreshRate = settings.dmDisplayFrequency;
    g_Log.Print("Monitor %u found. l: %i r: %i t: %i b: %i %u Hz\n", unsigned(m_nMonitorCount), int(record.rect.left),
                int(record.rect.right), int(record.rect.top), int(record.rect.bottom), record.nRefreshRate);
    if (++m_nMonitorCount >= 9) break;
  }
}

int CD3DApplication::LogTextureFormats(DWORD usage, D3DFORMAT adapterFormat) {
  static const D3DFORMAT kFormats[] = {
      D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
      D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A8P8,
      D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_V8U8,     D3DFMT_L6V5U5,
      D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT1,
      D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};
  int count = 0;
  for (D3DFORMAT f : kFormats)
    if (SUCCEEDED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage, D3DRTYPE_TEXTURE, f))) {
      g_Log.Print("%s\n", GetFormatName(f));
      ++count;
    }
  return count;
}

int CD3DApplication::LogDepthFormats(D3DFORMAT adapterFormat) {
  static const D3DFORMAT kFormats[] = {D3DFMT_D16_LOCKABLE, D3DFMT_D32,     D3DFMT_D15S1,
                                       D3DFMT_D24S8,        D3DFMT_D16,     D3DFMT_D24X8,
                                       D3DFMT_D24X4S4,      D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8};
  static const char* const kNames[] = {"D3DFMT_D16_LOCKABLE", "D3DFMT_D32",     "D3DFMT_D15S1",
                                       "D3DFMT_D24S8",        "D3DFMT_D16",     "D3DFMT_D24X8",
                                       "D3DFMT_D24X4S4",      "D3DFMT_D32F_LOCKABLE", "D3DFMT_D24FS8"};
  int count = 0;
  for (size_t i = 0; i < sizeof kFormats / sizeof kFormats[0]; ++i)
    if (SUCCEEDED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                            kFormats[i]))) {
      g_Log.Print("%s\n", kNames[i]);
      ++count;
    }
  return count;
}
