// Video memory through WMI and DirectDraw, both loaded and asked at run time.
#include "Engine/VideoMemory.h"

#include <ddraw.h>
#include <objbase.h>
#include <wbemcli.h>

#include <cwchar>
#include <string>

namespace {

// Finds the video memory of the adapter behind a monitor. GetVideoMemorySize passes the primary
// monitor on, and ChooseVideoMemory asks WMI first and DirectDraw when WMI fails or answers zero.
// WMI knows nothing of monitor handles, so the WMI path goes through names: DirectDraw gives the
// monitor's display name, EnumDisplayDevicesA turns that into a device ID, and the controller
// whose PNPDeviceID contains this ID supplies AdapterRAM. Each DLL is released by the function
// that asked for it, after its last use there.
struct DirectDrawSearch {
  HMONITOR monitor;
  bool found;
  char driver[512];
};

BOOL WINAPI EnumerateDirectDraw(GUID* /*guid*/, LPSTR /*description*/, LPSTR driverName, LPVOID context,
                                HMONITOR monitor) {
  DirectDrawSearch* search = static_cast<DirectDrawSearch*>(context);
  if (monitor == search->monitor && driverName) {
    // Copies at most 511 characters and the closing zero, so a longer name is cut and still
    // terminated.
    lstrcpynA(search->driver, driverName, sizeof search->driver);
    search->found = true;
  }
  // TRUE keeps the enumeration going after a match; a later entry for the same monitor would
  // replace the earlier name.
  return TRUE;
}

template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  // The null makes a second call harmless, and lets cleanup run over pointers that were not
  // filled.
  p = nullptr;
}

// A system DLL from the system folder only: a copy beside the program or in the working folder is never
// taken.
HMODULE LoadSystemDll(const char* name) {
  HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Just this error leads to the second attempt. Other failures, such as a missing file, return
  // null at once.
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // A Windows 7 without update KB2533623 refuses the flag: the full path in the system folder does the same.
  char folder[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  // Zero means the call failed; a count of MAX_PATH or more means the buffer was too small and
  // holds no usable path.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryA((std::string(folder) + "\\" + name).c_str());
}

}  // namespace

// Writes *id only on success; on each false return the caller's string is unchanged.
bool GetAdapterDeviceID(HMONITOR monitor, std::wstring* id) {
  HMODULE ddraw = LoadSystemDll("ddraw.dll");
  if (!ddraw) return false;
  typedef HRESULT(WINAPI * EnumerateEx)(LPDDENUMCALLBACKEXA, LPVOID, DWORD);
  EnumerateEx enumerate = reinterpret_cast<EnumerateEx>(
      reinterpret_cast<void*>(GetProcAddress(ddraw, "DirectDrawEnumerateExA")));
  DirectDrawSearch search = {monitor, false, {0}};
  // Without the flag DirectDraw would list the primary display device alone, and other monitors
  // could not be matched.
  if (enumerate) enumerate(EnumerateDirectDraw, &search, DDENUM_ATTACHEDSECONDARYDEVICES);
  // The driver name was copied into search, so the DLL can go before the name is used.
  FreeLibrary(ddraw);
  if (!search.found) return false;
  DISPLAY_DEVICEA device = {};
  device.cb = sizeof device;
  // The index runs until the call reports no further device. The size field must be set for each
  // call, hence its renewal in the loop step.
  for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i, device.cb = sizeof device) {
    if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
    if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    if (lstrcmpiA(device.DeviceName, search.driver) != 0) continue;
    wchar_t wide[512];
    // Length -1 converts up to and including the closing zero, so wide is a complete string
    // whenever n is positive.
    const int n = MultiByteToWideChar(CP_ACP, 0, device.DeviceID, -1, wide, 512);
    if (n <= 0) return false;
    *id = wide;
    return true;
  }
  return false;
}

// Returns S_OK with the figure of the first matching controller that yields one, otherwise E_FAIL
// with *bytes at 0. Failed steps fall through to the shared cleanup at the end.
HRESULT QueryVideoControllerRam(HMONITOR monitor, unsigned* bytes) {
  *bytes = 0;
  std::wstring id;
  const bool haveId = GetAdapterDeviceID(monitor, &id);
  // Success includes the case where COM already runs on this thread, and each success needs its
  // own CoUninitialize. If the thread runs COM in another mode the call fails, the query still
  // goes on, and no CoUninitialize follows.
  const bool comStarted = SUCCEEDED(CoInitialize(nullptr));
  bool found = false;
  IWbemLocator* locator = nullptr;
  IWbemServices* services = nullptr;
  IEnumWbemClassObject* enumerator = nullptr;
  if (haveId && SUCCEEDED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                           reinterpret_cast<void**>(&locator)))) {
    BSTR space = SysAllocString(L"\\\\.\\root\\cimv2");
    HRESULT hr = locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    SysFreeString(space);
    if (SUCCEEDED(hr)) {
      // The proxy blanket call is looked up by name: older systems may lack it.
      HMODULE ole = LoadSystemDll("ole32.dll");
      typedef HRESULT(WINAPI * SetBlanket)(IUnknown*, DWORD, DWORD, OLECHAR*, DWORD, DWORD, RPC_AUTH_IDENTITY_HANDLE,
                                           DWORD);
      SetBlanket setBlanket =
          ole ? reinterpret_cast<SetBlanket>(reinterpret_cast<void*>(GetProcAddress(ole, "CoSetProxyBlanket")))
              : nullptr;
      if (setBlanket)
        setBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
      BSTR className = SysAllocString(L"Win32_VideoController");
      hr = services->CreateInstanceEnum(className, 0, nullptr, &enumerator);
      SysFreeString(className);
      if (SUCCEEDED(hr) && enumerator) {
        enumerator->Reset();
        IWbemClassObject* objects[10] = {};
        ULONG count = 0;
        // Waits up to 5000 milliseconds for up to ten controllers. The return value is not needed:
        // count tells how many arrived, also when there are fewer than ten or time runs out.
        enumerator->Next(5000, 10, objects, &count);
        for (ULONG i = 0; i < count && i < 10; ++i) {
          VARIANT pnp;
          VariantInit(&pnp);
          // After a match the loop continues only to release the remaining objects. The test is
          // for a part of the string, because PNPDeviceID goes on with an instance part:
          // "PCI\VEN_1234&DEV_5678" is found in "PCI\VEN_1234&DEV_5678\3&1".
          if (!found && SUCCEEDED(objects[i]->Get(L"PNPDeviceID", 0, &pnp, nullptr, nullptr)) &&
              pnp.vt == VT_BSTR && pnp.bstrVal && wcsstr(pnp.bstrVal, id.c_str())) {
            VARIANT ram;
            VariantInit(&ram);
            // The figure's variant type is converted in place to unsigned 32 bits. If reading or
            // conversion fails, found stays false and a later controller can still answer.
            if (SUCCEEDED(objects[i]->Get(L"AdapterRAM", 0, &ram, nullptr, nullptr)) &&
                SUCCEEDED(VariantChangeType(&ram, &ram, 0, VT_UI4))) {
              *bytes = ram.ulVal;
              found = true;
            }
            VariantClear(&ram);
          }
          VariantClear(&pnp);
          SafeRelease(objects[i]);
        }
      }
      if (ole) FreeLibrary(ole);
    }
  }
  // The interfaces must be released while COM is still running, so this comes before
  // CoUninitialize.
  SafeRelease(enumerator);
  SafeRelease(services);
  SafeRelease(locator);
  if (comStarted) CoUninitialize();
  return found ? S_OK : E_FAIL;
}

// Returns the total, not the free part, of the memory DirectDraw reports, or 0 when the DLL, the
// function or a call fails.
unsigned GetDirectDrawVideoMemory() {
  HMODULE ddraw = LoadSystemDll("DDRAW.DLL");
  if (!ddraw) return 0;
  typedef HRESULT(WINAPI * CreateEx)(GUID*, LPVOID*, REFIID, IUnknown*);
  CreateEx create = reinterpret_cast<CreateEx>(reinterpret_cast<void*>(GetProcAddress(ddraw, "DirectDrawCreateEx")));
  unsigned total = 0;
  IDirectDraw7* draw = nullptr;
  if (create && SUCCEEDED(create(nullptr, reinterpret_cast<void**>(&draw), IID_IDirectDraw7, nullptr)) && draw) {
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD totalBytes = 0, freeBytes = 0;
    if (SUCCEEDED(draw->GetAvailableVidMem(&caps, &totalBytes, &freeBytes))) total = totalBytes;
    // The object's code lives in the DLL, so it is released before FreeLibrary.
    draw->Release();
  }
  FreeLibrary(ddraw);
  return total;
}

// A WMI success with 0 bytes counts as no answer: S_OK with 1073741824 returns that number, S_OK
// with 0 goes to directDraw, whose result is returned even if it is 0.
unsigned ChooseVideoMemory(const std::function<HRESULT(unsigned*)>& wmi, const std::function<unsigned()>& directDraw) {
  unsigned bytes = 0;
  if (SUCCEEDED(wmi(&bytes)) && bytes) return bytes;
  return directDraw();
}

unsigned GetVideoMemorySize() {
  const POINT origin = {0, 0};
  // The primary monitor's top left corner is the desktop's origin, so this point selects it.
  const HMONITOR primary = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
  return ChooseVideoMemory([primary](unsigned* bytes) { return QueryVideoControllerRam(primary, bytes); },
                           GetDirectDrawVideoMemory);
}
