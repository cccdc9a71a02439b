// The system information log.
#include "Engine/SystemInfo.h"

#include <windows.h>
#include <cpuid.h>
#include <powrprof.h>

#include <cstring>
#include <vector>

#include "Engine/CpuSpeed.h"
#include "Engine/D3DApplication.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/Timer.h"

namespace {

// Not in MinGW's headers.
struct ProcessorPowerInformation {
  ULONG Number, MaxMhz, CurrentMhz, MhzLimit, MaxIdleState, CurrentIdleState;
};

void LogProcessor() {
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);
  const unsigned highest = a;
  char vendor[13];
  memcpy(vendor, &b, 4);
  memcpy(vendor + 4, &d, 4);
  memcpy(vendor + 8, &c, 4);
  vendor[12] = 0;
  const bool amd = strcmp(vendor, "AuthenticAMD") == 0, intel = strcmp(vendor, "GenuineIntel") == 0;
  __cpuid(0x80000000, a, b, c, d);
  const unsigned highestExtended = a;
  if (highestExtended >= 0x80000004) {
    unsigned brand[12];
    for (unsigned i = 0; i < 3; ++i) __cpuid(0x80000002 + i, brand[4 * i], brand[4 * i + 1], brand[4 * i + 2], brand[4 * i + 3]);
    char text[49];
    memcpy(text, brand, 48);
    text[48] = 0;
    for (int i = 47; i >= 0 && (text[i] == ' ' || text[i] == 0); --i) text[i] = 0;
    g_Log.Print("CPU: %s (%s)\n", text, vendor);
  } else {
    g_Log.Print("CPU: %s\n", vendor);
  }
  if (highest < 1) return;
  __cpuid(1, a, b, c, d);
  std::string features;
  if (d & (1u << 0)) features += "FPU ";
  if (d & (1u << 23)) features += "MMX ";
  if (d & (1u << 25)) features += "SSE ";
  if (d & (1u << 26)) features += "SSE2 ";
  if (c & (1u << 0)) features += "SSE3 ";
  if (intel && (c & (1u << 9))) features += "SSSE3 ";
  if (intel && (c & (1u << 7))) features += "EST ";
  if (d & (1u << 28)) features += "HTT ";
  if (amd && highestExtended >= 0x80000001) {
    __cpuid(0x80000001, a, b, c, d);
    if (d & (1u << 31)) features += "3DNow! ";
    if (d & (1u << 30)) features += "Ex3DNow! ";
    if (d & (1u << 22)) features += "MmxExt ";
  }
  if (!features.empty()) g_Log.Print(" features: %s\n", features.c_str());
}

void LogClocks(DWORD processors) {
  std::vector<ProcessorPowerInformation> info(processors ? processors : 1);
  const LONG status = CallNtPowerInformation(ProcessorInformation, nullptr, 0, info.data(),
                                             ULONG(info.size() * sizeof info[0]));
  if (status == 0) {
    for (size_t i = 0; i < info.size(); ++i)
      g_Log.Print(" core %i frequency: current %u Mhz, maximum %u Mhz\n", int(i), unsigned(info[i].CurrentMhz),
                  unsigned(info[i].MaxMhz));
  } else {
    CCpuSpeed speed;
    g_Log.Print("CallNtPowerInformation call failed (error: %x).\n", unsigned(status));
    g_Log.Print("CPU ~ %i Mhz.\n", speed.GetSpeed());
  }
}

bool IsAdministrator() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &admins))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
  FreeSid(admins);
  return member != FALSE;
}

const char* Edition10(DWORD type) {
  switch (type) {
    case 4: return "Enterprise";
    case 27: return "Enterprise N";
    case 48: return "Pro";
    case 49: return "Pro N";
    case 70: return "Enterprise E";
    case 72: return "Enterprise Evaluation ";
    case 84: return "Enterprise N Evaluation ";
    case 98: return "Home N";
    case 99: return "Home China";
    case 100: return "Home Single Language";
    case 101: return "Home";
    case 121: return "Education";
    case 122: return "Education N";
    case 123: return "IoT Core";
    case 125: return "Enterprise 2015 LTSB ";
    case 126: return "Enterprise 2015 LTSB N";
    case 129: return "Enterprise 2015 LTSB Evaluation";
    case 130: return "Enterprise 2015 LTSB N Evaluation";
    case 161: return "Pro for Workstations";
    case 162: return "Pro for Workstations N";
    default: return "";
  }
}

const char* Edition6(DWORD type) {
  switch (type) {
    case 1: return "Ultimate Edition";
    case 2: return "Home Basic Edition";
    case 3: return "Home Premium Edition";
    case 4:
    case 10: return "Enterprise Edition";
    case 6: return "Business Edition";
    case 7: return "Standard Edition";
    case 8: return "Datacenter Edition";
    case 9: return "Small Business Server";
    case 11: return "Starter Edition";
    case 12: return "Datacenter Edition (core installation)";
    case 13: return "Standard Edition (core installation)";
    case 14: return "Enterprise Edition (core installation)";
    case 15: return "Enterprise Edition for Itanium-based Systems";
    case 17: return "Web Server Edition";
    case 18: return "Cluster Server Edition";
    case 25: return "Small Business Server Premium Edition";
    case 48: return "Professional";
    default: return "";
  }
}

}  // namespace

bool BuildOSDescription(const OSVersionFacts& f, std::string* text) {
  if (f.platform != VER_PLATFORM_WIN32_NT || f.major < 5) return false;
  const bool workstation = f.productType == VER_NT_WORKSTATION;
  std::string s = "Microsoft ";
  if (f.major == 10) {
    if (f.minor == 0) s += !workstation ? "Windows Server 2016 " : f.build >= 22000 ? "Windows 11 " : "Windows 10 ";
    s += Edition10(f.editionType);
  } else if (f.major == 6) {
    static const char* const kWorkstation[] = {"Windows Vista ", "Windows 7 ", "Windows 8 ", "Windows 8.1 "};
    static const char* const kServer[] = {"Windows Server 2008 ", "Windows Server 2008 R2 ", "Windows Server 2012 ",
                                          "Windows Server 2012 R2 "};
    if (f.minor <= 3) s += workstation ? kWorkstation[f.minor] : kServer[f.minor];
    s += Edition6(f.editionType);
  } else if (f.major == 5 && f.minor == 2) {
    if (f.serverR2) s += "Windows Server 2003 R2, ";
    else if (f.suiteMask & VER_SUITE_STORAGE_SERVER) s += "Windows Storage Server 2003";
    else if (f.suiteMask & VER_SUITE_WH_SERVER) s += "Windows Home Server";
    else if (workstation && f.architecture == PROCESSOR_ARCHITECTURE_AMD64) s += "Windows XP Professional x64 Edition";
    else s += "Windows Server 2003, ";
    if (!workstation) {
      if (f.architecture == PROCESSOR_ARCHITECTURE_IA64) {
        if (f.suiteMask & VER_SUITE_DATACENTER) s += "Datacenter Edition for Itanium-based Systems";
        else if (f.suiteMask & VER_SUITE_ENTERPRISE) s += "Enterprise Edition for Itanium-based Systems";
      } else if (f.architecture == PROCESSOR_ARCHITECTURE_AMD64) {
        s += (f.suiteMask & VER_SUITE_DATACENTER)   ? "Datacenter x64 Edition"
             : (f.suiteMask & VER_SUITE_ENTERPRISE) ? "Enterprise x64 Edition"
                                                    : "Standard x64 Edition";
      } else {
        s += (f.suiteMask & VER_SUITE_COMPUTE_SERVER) ? "Compute Cluster Edition"
             : (f.suiteMask & VER_SUITE_DATACENTER)   ? "Datacenter Edition"
             : (f.suiteMask & VER_SUITE_ENTERPRISE)   ? "Enterprise Edition"
             : (f.suiteMask & VER_SUITE_BLADE)        ? "Web Edition"
                                                      : "Standard Edition";
      }
    }
  } else if (f.major == 5 && f.minor == 1) {
    s += "Windows XP ";
    s += (f.suiteMask & VER_SUITE_PERSONAL) ? "Home Edition" : "Professional";
  } else if (f.major == 5 && f.minor == 0) {
    s += "Windows 2000 ";
    if (workstation) s += "Professional";
    else s += (f.suiteMask & VER_SUITE_DATACENTER) ? "Datacenter Server"
              : (f.suiteMask & VER_SUITE_ENTERPRISE) ? "Advanced Server" : "Server";
  }
  if (!f.servicePack.empty()) s += " " + f.servicePack;
  char build[32];
  snprintf(build, sizeof build, " (build %d)", int(f.build));
  s += build;
  if (f.major >= 6) {
    if (f.architecture == PROCESSOR_ARCHITECTURE_AMD64) s += ", 64-bit";
    else if (f.architecture == PROCESSOR_ARCHITECTURE_INTEL) s += ", 32-bit";
  }
  *text = s;
  return true;
}

std::string GetOSDescription() {
  OSVERSIONINFOEXA v = {};
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) return "Unsupported Windows version";
#pragma GCC diagnostic pop
  SYSTEM_INFO si = {};
  GetNativeSystemInfo(&si);
  DWORD edition = 0;
  GetProductInfo(v.dwMajorVersion, v.dwMinorVersion, 0, 0, &edition);
  OSVersionFacts facts = {v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber, v.dwPlatformId, v.szCSDVersion,
                          v.wSuiteMask, v.wProductType, edition, si.wProcessorArchitecture,
                          GetSystemMetrics(SM_SERVERR2) != 0};
  std::string text;
  return BuildOSDescription(facts, &text) ? text : "Unsupported Windows version";
}

void LogSystemInformation() {
  SYSTEMTIME t;
  GetTimerLocalTime(&t);
  g_Log.Print("Local date/time: %02u.%02u.%02u %02u %02u:%02u:%02u\n", t.wDay, t.wMonth, t.wYear, t.wDayOfWeek, t.wHour,
              t.wMinute, t.wSecond);
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  LogProcessor();
  LogClocks(si.dwNumberOfProcessors);
  g_Log.Print("%s\n", GetOSDescription().c_str());
  g_Log.Print("User has administrative rights: %s\n", IsAdministrator() ? "yes" : "no");
  BOOL active = FALSE;
  if (Platform()->SystemParameters(SPI_GETSCREENSAVEACTIVE, 0, &active, 0))
    g_Log.Print("Screensaver active: %s\n", active ? "yes" : "no");
  int timeout = 0;
  if (Platform()->SystemParameters(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0)) g_Log.Print("Screensaver timeout: %i\n", timeout);
}

void LogAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& id, CD3DApplication* frame) {
  g_Log.Print("Adapter description: %s\n", id.Description);
  const unsigned memory = frame ? frame->GetVideoMemoryDirectDraw() : 0;
  // The total the system reports (the program has always called it "free").
  g_Log.Print("Free video memory: %uMB\n", unsigned(float(memory) / 1048576.0f));
  g_Log.Print("Chipset VendorId: %u(%x)\n", unsigned(id.VendorId), unsigned(id.VendorId));
  g_Log.Print("Chipset DeviceId: %u(%x)\n", unsigned(id.DeviceId), unsigned(id.DeviceId));
  g_Log.Print("Chipset SubSysId: %u(%x)\n", unsigned(id.SubSysId), unsigned(id.SubSysId));
  g_Log.Print("Chipset Revision: %u(%x)\n", unsigned(id.Revision), unsigned(id.Revision));
  g_Log.Print("Driver description: %s\n", id.Driver);
  g_Log.Print("Driver WHQLLevel: %u\n", unsigned(id.WHQLLevel));
  const DWORD high = DWORD(id.DriverVersion.QuadPart >> 32), low = DWORD(id.DriverVersion.QuadPart);
  g_Log.Print("Product ID: %u\n", unsigned(high >> 16));
  g_Log.Print("Version: %u.%u\n", unsigned(high & 0xFFFF), unsigned(low >> 16));
  g_Log.Print("Build: %u\n", unsigned(low & 0xFFFF));
}

void LogDeviceCaps(const D3DCAPS9& c) {
#define QV_CAP_U(field) g_Log.Print(#field " = %u\n", unsigned(c.field))
#define QV_CAP_I(field) g_Log.Print(#field " = %i\n", int(c.field))
#define QV_CAP_F(field) g_Log.Print(#field " = %f\n", double(c.field))
  QV_CAP_U(Caps); QV_CAP_U(Caps2); QV_CAP_U(Caps3); QV_CAP_U(CursorCaps); QV_CAP_U(DevCaps);
  QV_CAP_U(PrimitiveMiscCaps); QV_CAP_U(RasterCaps); QV_CAP_U(ZCmpCaps); QV_CAP_U(SrcBlendCaps);
  QV_CAP_U(DestBlendCaps); QV_CAP_U(AlphaCmpCaps); QV_CAP_U(ShadeCaps); QV_CAP_U(TextureCaps);
  QV_CAP_U(TextureFilterCaps); QV_CAP_U(CubeTextureFilterCaps); QV_CAP_U(VolumeTextureFilterCaps);
  QV_CAP_U(TextureAddressCaps); QV_CAP_U(VolumeTextureAddressCaps); QV_CAP_U(LineCaps);
  QV_CAP_U(MaxTextureWidth); QV_CAP_U(MaxTextureHeight); QV_CAP_U(MaxVolumeExtent); QV_CAP_U(MaxTextureRepeat);
  QV_CAP_U(MaxTextureAspectRatio); QV_CAP_U(MaxAnisotropy); QV_CAP_F(MaxVertexW);
  g_Log.Print("GuardBand Left,Top,Right,Botton = %f,%f,%f,%f\n", double(c.GuardBandLeft), double(c.GuardBandTop),
              double(c.GuardBandRight), double(c.GuardBandBottom));
  QV_CAP_F(ExtentsAdjust); QV_CAP_U(StencilCaps); QV_CAP_U(FVFCaps); QV_CAP_U(TextureOpCaps);
  QV_CAP_U(MaxTextureBlendStages); QV_CAP_U(MaxSimultaneousTextures); QV_CAP_U(VertexProcessingCaps);
  QV_CAP_U(MaxActiveLights); QV_CAP_U(MaxUserClipPlanes); QV_CAP_U(MaxVertexBlendMatrices);
  QV_CAP_U(MaxVertexBlendMatrixIndex); QV_CAP_F(MaxPointSize); QV_CAP_U(MaxPrimitiveCount); QV_CAP_U(MaxVertexIndex);
  QV_CAP_U(MaxStreams); QV_CAP_U(MaxStreamStride);
  g_Log.Print("VertexShaderVersion = %u.%u\n", unsigned(D3DSHADER_VERSION_MAJOR(c.VertexShaderVersion)),
              unsigned(D3DSHADER_VERSION_MINOR(c.VertexShaderVersion)));
  QV_CAP_U(MaxVertexShaderConst);
  g_Log.Print("PixelShaderVersion = %u.%u\n", unsigned(D3DSHADER_VERSION_MAJOR(c.PixelShaderVersion)),
              unsigned(D3DSHADER_VERSION_MINOR(c.PixelShaderVersion)));
  QV_CAP_F(PixelShader1xMaxValue); QV_CAP_U(DevCaps2); QV_CAP_U(MasterAdapterOrdinal); QV_CAP_U(AdapterOrdinalInGroup);
  QV_CAP_U(NumberOfAdaptersInGroup); QV_CAP_U(DeclTypes); QV_CAP_U(NumSimultaneousRTs); QV_CAP_U(StretchRectFilterCaps);
  QV_CAP_U(VS20Caps.Caps); QV_CAP_I(VS20Caps.DynamicFlowControlDepth); QV_CAP_I(VS20Caps.NumTemps);
  QV_CAP_I(VS20Caps.StaticFlowControlDepth); QV_CAP_U(PS20Caps.Caps); QV_CAP_I(PS20Caps.DynamicFlowControlDepth);
  QV_CAP_I(PS20Caps.NumTemps); QV_CAP_I(PS20Caps.StaticFlowControlDepth); QV_CAP_I(PS20Caps.NumInstructionSlots);
  QV_CAP_U(VertexTextureFilterCaps); QV_CAP_U(MaxVShaderInstructionsExecuted); QV_CAP_U(MaxPShaderInstructionsExecuted);
  QV_CAP_I(MaxVertexShader30InstructionSlots); QV_CAP_I(MaxPixelShader30InstructionSlots);
#undef QV_CAP_U
#undef QV_CAP_I
#undef QV_CAP_F
  g_Log.Print("\n");
}
