// The system information log: date, processor, clocks, Windows version, rights, screensaver settings,
// adapter identities and device capabilities.
#pragma once

#include <d3d9.h>

#include <string>

class CD3DApplication;

void LogSystemInformation();

// The Windows version as the log names it; "Unsupported Windows version" when it cannot be told.
std::string GetOSDescription();

// The facts the version text is built from (the system's answers; tests pass their own).
struct OSVersionFacts {
  DWORD major, minor, build, platform;
  std::string servicePack;
  WORD suiteMask;
  BYTE productType;
  DWORD editionType;  // GetProductInfo's answer, 0 when unknown
  WORD architecture;  // PROCESSOR_ARCHITECTURE_*
  bool serverR2;      // GetSystemMetrics(SM_SERVERR2)
};
bool BuildOSDescription(const OSVersionFacts& facts, std::string* text);

// The adapter identity lines; the frame tells the video memory.
void LogAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& identifier, CD3DApplication* frame);
void LogDeviceCaps(const D3DCAPS9& caps);
