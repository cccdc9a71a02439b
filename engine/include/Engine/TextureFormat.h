// Texture sizes and format names: power-of-two rounding and the Direct3D format constants as log text.
#pragma once

#include <d3d9.h>

// The power of two nearest to n in the logarithmic sense (1000 -> 1024, 600 -> 512, 1449 -> 2048).
unsigned NearestPowerOfTwo(unsigned n);
bool IsPowerOfTwo(unsigned n);

// The format's Direct3D 9 constant name ("D3DFMT_X8R8G8B8"), or "UNKNOWN FORMAT".
const char* GetFormatName(D3DFORMAT format);
