// The video memory of the display adapter: WMI's figure for the adapter behind a monitor, and
// DirectDraw's total as the fallback.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The PnP device id of the display adapter driving `monitor` (as DirectDraw and the display devices
// know it); false when no adapter matches.
bool GetAdapterDeviceID(HMONITOR monitor, std::wstring* id);

// WMI's "AdapterRAM" of the video controller whose "PNPDeviceID" contains the monitor adapter's id.
// S_OK when found; otherwise E_FAIL with *bytes 0.
HRESULT QueryVideoControllerRam(HMONITOR monitor, unsigned* bytes);

// DirectDraw's total memory for video-memory surfaces on the default display driver; 0 on any failure.
unsigned GetDirectDrawVideoMemory();

// What the program uses: WMI for the primary monitor, else DirectDraw; 0 when neither answers.
unsigned GetVideoMemorySize();

// The choice GetVideoMemorySize makes, over the two queries it is given: WMI's figure when WMI found the
// adapter and gave more than 0 bytes, else DirectDraw's (asked only then).
unsigned ChooseVideoMemory(const std::function<HRESULT(unsigned*)>& wmi, const std::function<unsigned()>& directDraw);
