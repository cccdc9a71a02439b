// Monitor friendly names through WMI's WmiMonitorID objects.
#include <objbase.h>
#include <oleauto.h>
#include <wbemcli.h>

#include <vector>

#include "Engine/Log.h"
#include "MonitorList.h"
#include "TextConversion.h"

namespace {

// Finds a monitor's friendly name by matching the hardware id in a display device's DeviceID with
// the one in a WmiMonitorID object's InstanceName. QueryMonitorNames connects to WMI, starts the
// query and hands the enumerator to FriendlyNameFromWmiObjects, which reads the objects one at a
// time. If the connection or the query fails, the name is empty. COM must already be initialised
// on the calling thread.
template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The elements of a WMI array property as numbers.
std::vector<unsigned> ArrayNumbers(const VARIANT& value) {
  std::vector<unsigned> numbers;
  if (!(value.vt & VT_ARRAY) || !value.parray) return numbers;
  SAFEARRAY* array = value.parray;
  // These starting bounds describe an empty range, so if neither can be read the loop does not
  // run.
  LONG low = 0, high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  const VARTYPE element = VARTYPE(value.vt & ~VT_ARRAY);
  for (LONG i = low; i <= high; ++i) {
    unsigned number = 0;
    switch (element) {
      case VT_I4:
      case VT_UI4: {
        LONG n = 0;
        SafeArrayGetElement(array, &i, &n);
        number = unsigned(n);
        break;
      }
      case VT_I2:
      case VT_UI2: {
        SHORT n = 0;
        SafeArrayGetElement(array, &i, &n);
        // Going through USHORT prevents sign extension: 0xFFFE becomes 65534, not 4294967294.
        number = unsigned(USHORT(n));
        break;
      }
      case VT_UI1:
      case VT_I1: {
        BYTE n = 0;
        SafeArrayGetElement(array, &i, &n);
        number = n;
        break;
      }
      default:
        return numbers;
    }
    numbers.push_back(number);
  }
  return numbers;
}

unsigned NumberOf(VARIANT& value) {
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) return 0;
  VARIANT converted;
  VariantInit(&converted);
  unsigned number = 0;
  // A value that cannot be converted leaves 0, which the caller takes as "no name".
  if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_UI4))) number = converted.ulVal;
  VariantClear(&converted);
  return number;
}

// How long WMI may take to list the monitors: a stuck provider must not keep the dialog from showing.
const DWORD kWmiAnswerTimeMs = 3000;

}  // namespace

std::string FriendlyNameFromWmiObjects(IEnumWbemClassObject* objects, const std::wstring& key, DWORD answerTimeMs) {
  std::string result;
  const DWORD start = GetTickCount();
  for (;;) {
    // The whole enumeration shares one time limit, so a provider that answers slowly object by object
    // cannot hold the dialog up either.
    const DWORD spent = GetTickCount() - start;
    // The unsigned difference stays right when the tick count wraps to zero. With a limit of 3000
    // ms and 1200 spent, the next call may wait 1800; once the time is used up, it gets 0 and does
    // not wait.
    const DWORD left = spent < answerTimeMs ? answerTimeMs - spent : 0;
    IWbemClassObject* object = nullptr;
    ULONG returned = 0;
    const HRESULT hr = objects->Next(LONG(left), 1, &object, &returned);
    // The time-out is a success code that FAILED does not catch; without this test it would pass
    // for the normal end of the list.
    if (hr == WBEM_S_TIMEDOUT) {
      g_Log.Print("WMI did not list the monitors within %u ms: the adapter's name is shown\n", unsigned(answerTimeMs));
      if (object) object->Release();
      break;
    }
    if (FAILED(hr) || returned == 0 || !object) break;
    VARIANT instance, length, name;
    VariantInit(&instance);
    VariantInit(&length);
    VariantInit(&name);
    if (SUCCEEDED(object->Get(L"InstanceName", 0, &instance, nullptr, nullptr)) && instance.vt == VT_BSTR &&
        instance.bstrVal) {
      const std::wstring id = GetSecondPathSegment(instance.bstrVal);
      // The comparison is exact, including case.
      if (!id.empty() && id == key) {
        unsigned count = 0;
        if (SUCCEEDED(object->Get(L"UserFriendlyNameLength", 0, &length, nullptr, nullptr))) count = NumberOf(length);
        if (count != 0 && SUCCEEDED(object->Get(L"UserFriendlyName", 0, &name, nullptr, nullptr)) &&
            name.vt != VT_NULL)
          result = FriendlyNameFromCodes(ArrayNumbers(name), count);  // a later match replaces an earlier one
      }
    }
    // This cleanup runs for unmatched objects too; variants that were never filled are still empty
    // and clear without effect.
    VariantClear(&instance);
    VariantClear(&length);
    VariantClear(&name);
    object->Release();
  }
  return result;
}

std::string QueryMonitorNames(const DISPLAY_DEVICEA& device) {
  const std::wstring key = GetSecondPathSegment(CodepageToWide(device.DeviceID, CP_ACP));
  std::string result;
  IWbemLocator* locator = nullptr;
  IWbemServices* services = nullptr;
  IEnumWbemClassObject* objects = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void**>(&locator))))
    return result;
  BSTR space = SysAllocString(L"ROOT\\WMI");
  HRESULT hr = locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
  SysFreeString(space);
  if (SUCCEEDED(hr))
    hr = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (SUCCEEDED(hr)) {
    BSTR language = SysAllocString(L"WQL");
    BSTR query = SysAllocString(L"SELECT * FROM WmiMonitorID");
    // Returning immediately moves the wait for the provider from here to the enumerator's Next,
    // where the time limit applies.
    hr = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &objects);
    SysFreeString(query);
    SysFreeString(language);
  }
  if (SUCCEEDED(hr) && objects) result = FriendlyNameFromWmiObjects(objects, key, kWmiAnswerTimeMs);
  // Failures after the locator was created also come through here; pointers still null are
  // skipped.
  Release(objects);
  Release(services);
  Release(locator);
  return result;
}
