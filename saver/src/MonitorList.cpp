// Listing the adapters and monitors the show can run on.
#include "MonitorList.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "SaverRegistry.h"
#include "Engine/VideoMemory.h"
#include "TextConversion.h"

namespace {

// Lists the Direct3D adapters that can run the scene, names monitors and turns the stored choice
// into an adapter. ListUsableAdapters gathers candidate modes, tests each display format once and
// keeps the modes whose format passed, together with the depth-stencil format found. The stored
// choice counts positions in that list, so GetVideoMemorySize builds the list again before it
// looks up an ordinal.
bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Format == b.Format;
}

// The adapter's full-screen modes of one format, of at least 640 x 480, one per size.
std::vector<D3DDISPLAYMODE> CandidateModes(IDirect3D9* d3d, UINT adapter, D3DFORMAT format) {
  std::vector<D3DDISPLAYMODE> modes;
  const UINT count = d3d->GetAdapterModeCount(adapter, format);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    if (FAILED(d3d->EnumAdapterModes(adapter, format, i, &mode))) continue;
    if (mode.Width < 640 || mode.Height < 480) continue;
    // The refresh rate is not compared: 1024 x 768 at 60 Hz and at 75 Hz become one entry, the one
    // enumerated first.
    if (std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) { return SameMode(m, mode); })) continue;
    modes.push_back(mode);
  }
  return modes;
}

bool IsUsableFormat(IDirect3D9* d3d, UINT adapter, D3DFORMAT format, const D3DCAPS9& caps,
                    const DeviceConfirmation& confirm, D3DFORMAT* depthStencil) {
  if (FAILED(d3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, format, format, FALSE))) return false;
  bool confirmed = false;
  // Hardware vertex processing is asked for only where the capabilities report it, and a refusal
  // still leaves the software try. If the capabilities stay zeroed, only software is tried.
  if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) confirmed = confirm(caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, format);
  if (!confirmed) confirmed = confirm(caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, format);
  return confirmed && FindDepthStencilFormat(d3d, adapter, D3DDEVTYPE_HAL, format, depthStencil);
}

}  // namespace

bool FindDepthStencilFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT* depthStencil) {
  for (D3DFORMAT candidate : {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16}) {
    // Both checks are needed: the first asks whether the candidate works as a depth-stencil
    // surface under this adapter format, the second whether it can be paired with a render target
    // of that format.
    if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                         candidate)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, adapterFormat, adapterFormat, candidate))) {
      *depthStencil = candidate;
      return true;
    }
  }
  return false;
}

std::vector<AdapterEntry> ListUsableAdapters(IDirect3D9* d3d, const DeviceConfirmation& confirm) {
  std::vector<AdapterEntry> adapters;
  if (!d3d) return adapters;
  for (UINT adapter = 0; adapter < d3d->GetAdapterCount() && adapters.size() < kMaxListedMonitors; ++adapter) {
    std::vector<D3DDISPLAYMODE> modes = CandidateModes(d3d, adapter, D3DFMT_X8R8G8B8);
    if (modes.empty()) modes = CandidateModes(d3d, adapter, D3DFMT_R5G6B5);
    std::vector<D3DFORMAT> formats;
    D3DDISPLAYMODE desktop;
    // The desktop's format is tested first but adds nothing by itself: with an R5G6B5 desktop and
    // X8R8G8B8 modes it is checked, yet no mode matches it below.
    if (SUCCEEDED(d3d->GetAdapterDisplayMode(adapter, &desktop))) formats.push_back(desktop.Format);
    for (const D3DDISPLAYMODE& mode : modes)
      if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end()) formats.push_back(mode.Format);
    D3DCAPS9 caps = {};
    d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps);
    AdapterEntry entry = {};
    entry.ordinal = adapter;
    for (D3DFORMAT format : formats) {
      D3DFORMAT depthStencil;
      if (!IsUsableFormat(d3d, adapter, format, caps, confirm, &depthStencil)) continue;
      for (const D3DDISPLAYMODE& mode : modes)
        if (mode.Format == format) entry.modes.push_back({mode.Width, mode.Height, mode.Format, depthStencil});
    }
    // Skipping an adapter here is what makes list positions differ from ordinals: if adapter 0
    // fails and adapter 1 passes, position 0 holds ordinal 1.
    if (entry.modes.empty()) continue;
    d3d->GetAdapterIdentifier(adapter, 0, &entry.identifier);
    adapters.push_back(entry);
  }
  return adapters;
}

MonitorEntry DescribeMonitor(HMONITOR monitor) {
  MonitorEntry entry = {std::string(), RECT{0, 0, 0, 0}};
  MONITORINFOEXA info = {};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoA(monitor, &info)) return entry;
  entry.rect = info.rcMonitor;
  entry.name = info.szDevice;
  DISPLAY_DEVICEA device = {};
  device.cb = sizeof device;
  // The first active device ends the search. If there is none, the GDI device name set above
  // stays.
  for (DWORD i = 0; EnumDisplayDevicesA(info.szDevice, i, &device, 0); ++i, device.cb = sizeof device) {
    if (!(device.StateFlags & DISPLAY_DEVICE_ACTIVE)) continue;
    const std::string friendly = QueryMonitorNames(device);
    entry.name = friendly.empty() ? std::string(device.DeviceString) : friendly;
    break;
  }
  if (entry.name.size() > 127) entry.name.resize(127);
  return entry;
}

std::wstring GetSecondPathSegment(const std::wstring& text) {
  int part = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\\', start);
    if (end == std::wstring::npos) end = text.size();
    // An empty part is not counted, so leading or doubled backslashes do no harm:
    // "DISPLAY\ABC1234\5" and "\\DISPLAY\ABC1234" both give "ABC1234".
    if (end > start && ++part == 2) return text.substr(start, end - start);
    start = end + 1;
  }
  return std::wstring();
}

std::string FriendlyNameFromCodes(const std::vector<unsigned>& codes, unsigned length) {
  std::string name;
  for (size_t i = 0; i < codes.size() && i < length && i < 64; ++i) {
    const char c = char(codes[i] & 0xFF);
    if (!c) break;
    name += c;
  }
  return name;
}

UINT ChosenMonitorIndex(const std::string& storedCurMonitor, size_t count) {
  if (storedCurMonitor.size() < 2) return 0;
  const unsigned long index = strtoul(storedCurMonitor.c_str() + 2, nullptr, 10);
  // strtoul accepts a minus sign and wraps the value, so a large negative number could land below
  // `count`; the signed reading catches that. For "2: 1" both read " 1" as 1, which stands when at
  // least two monitors are listed. A text without digits there gives 0.
  const long asSigned = strtol(storedCurMonitor.c_str() + 2, nullptr, 10);
  if (asSigned < 0 || index >= count) return 0;
  return UINT(index);
}

unsigned GetVideoMemorySize(IDirect3D9* d3d, const DeviceConfirmation& confirm) {
  if (d3d) {
    std::string stored;
    ReadRegistryString(MachineHive(), Product::GetProductKey(), "CurMonitor", stored, true);
    const std::vector<AdapterEntry> adapters = ListUsableAdapters(d3d, confirm);
    // The lookup needs a list that is not empty, since index 0 is also the fallback; without
    // usable adapters, ordinal 0 is asked.
    const UINT ordinal = adapters.empty() ? 0 : adapters[ChosenMonitorIndex(stored, adapters.size())].ordinal;
    unsigned bytes = 0;
    // A success that reports zero bytes counts as no answer, so DirectDraw is asked then too.
    if (SUCCEEDED(QueryVideoControllerRam(d3d->GetAdapterMonitor(ordinal), &bytes)) && bytes) return bytes;
  }
  return GetDirectDrawVideoMemory();
}

std::vector<MonitorComboItem> BuildMonitorComboItems(const std::vector<MonitorEntry>& monitors, UINT adaptersInGroup,
                                                     int curMonitor, int multiMonitorMode,
                                                     const std::wstring& multiFormat) {
  std::vector<MonitorComboItem> items;
  for (size_t i = 0; i < monitors.size(); ++i)
    items.push_back({CodepageToWide(monitors[i].name, CP_ACP), int(i), int(i) == curMonitor});
  if (monitors.size() >= 2 && adaptersInGroup >= 2) {
    for (size_t i = 0; i < monitors.size(); ++i) {
      // The first loop may already have marked the plain entry of this monitor, so its mark is
      // cleared to leave one selection. With two monitors, `curMonitor` 1 and a nonzero mode, the
      // item data are 0, 1, 1000 and 1001, and 1001 is selected; with mode 0 it is 1.
      const bool selected = multiMonitorMode != 0 && int(i) == curMonitor;
      if (selected)
        for (MonitorComboItem& item : items) item.selected = false;
      items.push_back({ReplaceTextFields(multiFormat, CodepageToWide(monitors[i].name, CP_ACP)),
                       kMultiMonitorItemBase + int(i), selected});
    }
  }
  return items;
}
