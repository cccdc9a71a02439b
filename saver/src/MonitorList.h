// The monitors the show can run on: the Direct3D adapters that can run the scene full-screen, each named
// after its monitor, and the video memory of the chosen one.
#pragma once

#include <d3d9.h>
#include <windows.h>
#include <wbemcli.h>

#include <functional>
#include <string>
#include <vector>

struct UsableMode {
  UINT width, height;
  D3DFORMAT format;
  D3DFORMAT depthStencil;
};

struct AdapterEntry {
  UINT ordinal;  // the Direct3D adapter number
  D3DADAPTER_IDENTIFIER9 identifier;
  std::vector<UsableMode> modes;
};

struct MonitorEntry {
  std::string name;  // at most 127 characters
  RECT rect;
};

// The most adapters listed; the monitor table has one entry an adapter.
const size_t kMaxListedMonitors = 9;

// Whether a device with these capabilities, vertex processing and display format may run the scene.
typedef std::function<bool(const D3DCAPS9&, DWORD, D3DFORMAT)> DeviceConfirmation;

// The first of D32, D24X8, D24S8, D24X4S4 and D16 usable as depth-stencil format with the adapter format.
bool FindDepthStencilFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT* depthStencil);

// The adapters with at least one usable full-screen mode of 640 x 480 or more (X8R8G8B8, else R5G6B5), in
// adapter order, at most kMaxListedMonitors of them; an adapter without one takes no index.
std::vector<AdapterEntry> ListUsableAdapters(IDirect3D9* d3d, const DeviceConfirmation& confirm);

// The monitor entry of an adapter's monitor: its desktop rectangle and its name (the monitor's friendly
// name, else the active display device's description, else the GDI device name).
MonitorEntry DescribeMonitor(HMONITOR monitor);

// The friendly name the monitor of a display device reports through WMI, or an empty text.
std::string QueryMonitorNames(const DISPLAY_DEVICEA& device);
// The friendly name of the monitor whose hardware id is `key`, from WMI's WmiMonitorID objects; waits
// at most `answerTimeMs` for the whole enumeration and gives what it has by then (logged), so that the
// caller falls back to the adapter's name.
std::string FriendlyNameFromWmiObjects(IEnumWbemClassObject* objects, const std::wstring& key, DWORD answerTimeMs);
// The second backslash-separated part of a text (empty parts skipped), or an empty text.
std::wstring GetSecondPathSegment(const std::wstring& text);
// The monitor name from WMI's UserFriendlyName elements: their low bytes, at most `length` and 64 of
// them, up to the first zero.
std::string FriendlyNameFromCodes(const std::vector<unsigned>& codes, unsigned length);

// The index of the listed monitor the stored text of "CurMonitor" ("2: 1") names: the number after its
// first two characters; 0 when that is not below `count` (taken as unsigned) or the text is shorter.
UINT ChosenMonitorIndex(const std::string& storedCurMonitor, size_t count);

// The video memory in bytes of the adapter behind the monitor the user chose (the stored "CurMonitor",
// an index into the listed monitors, not a Direct3D adapter number): WMI's figure for that adapter's
// monitor, else DirectDraw's total; 0 when neither answers.
unsigned GetVideoMemorySize(IDirect3D9* d3d, const DeviceConfirmation& confirm);

// One entry of the monitor combo: its text, item data (the monitor index, or 1000 + it for a
// multi-monitor entry) and whether it is the selected one.
struct MonitorComboItem {
  std::wstring text;
  int data;
  bool selected;
};
const int kMultiMonitorItemBase = 1000;
// The combo's items: every monitor, then, with two monitors or more on an adapter group of at least two,
// a multi-monitor entry per monitor made from `multiFormat` ("Multi-monitor: %s master", translated).
std::vector<MonitorComboItem> BuildMonitorComboItems(const std::vector<MonitorEntry>& monitors,
                                                     UINT adaptersInGroup, int curMonitor, int multiMonitorMode,
                                                     const std::wstring& multiFormat);
