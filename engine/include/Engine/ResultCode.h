// Symbolic names of Windows, COM, Direct3D, D3DX, DirectSound and DXGI result codes, for log lines.
#pragma once

#include <windows.h>

// The constant's name ("D3DERR_INVALIDCALL", "E_OUTOFMEMORY"); "Unknown" for a code not in the table.
// Never fails; the text lives as long as the program.
const char* GetResultCodeName(HRESULT hr);

// The same name under the error library's traditional spelling, for code that logs Direct3D and
// DirectSound results.
inline const char* DXGetErrorStringA(HRESULT hr) { return GetResultCodeName(hr); }
