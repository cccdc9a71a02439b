// Texture creation from encoded image bytes: compressed mip stripping, pixel format choice by what the
// device supports, D3DX creation with a half-size retry, and alpha derived from colour.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <string>

#include "Engine/TextureMap.h"

// Creates a managed 2D texture from the bytes at the requested size; null on failure (logged).
IDirect3DTexture9* LoadTextureFromMemory(IDirect3DDevice9* device, const TextureData* data,
                                         const TextureLoadParams* params, int mipLevels, D3DFORMAT format);

// Drops the top `levels` mip levels of a DXT-compressed DDS file. Returns `data` itself when nothing is
// dropped (not a DXT DDS, a header that does not fit the data, too little left), else a new buffer of
// `*newLength` bytes that the caller frees with delete[].
const uint8_t* StripTopMipLevels(const uint8_t* data, unsigned length, int levels, unsigned* newLength);

// Whether the device can make textures of the format for the display format of adapter 0. The Direct3D
// object and display mode are fetched on first use and again when `refresh` is true.
bool IsTextureFormatSupported(IDirect3DDevice9* device, D3DFORMAT format, bool refresh);
// Forgets the kept Direct3D object and display mode (before a device of another Direct3D object is used).
void ResetTextureFormatCheck();

// The first supported format of each kind's candidate list; D3DFMT_UNKNOWN when none is.
D3DFORMAT ChooseAlphaTextureFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseDiffuseAlphaTextureFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseOpaqueTextureFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseLightMapTextureFormat(IDirect3DDevice9* device);

// Bits per texel and mask and shift of each channel; bits 0 for a format without such a description.
struct FormatChannelMasks {
  int bits = 0;
  uint32_t alphaMask = 0, redMask = 0, greenMask = 0, blueMask = 0;
  int alphaShift = 0, redShift = 0, greenShift = 0, blueShift = 0;
};
FormatChannelMasks GetFormatChannelMasks(D3DFORMAT format);

// Sets every texel's alpha from the mean of its colour channels (with cut-off: none below 5, else full).
void DeriveAlphaFromColour(IDirect3DTexture9* texture, bool cutOff);

// Adds a created texture's memory to the device's counters and, when `report`, to the resource manager.
void AccountTextureMemory(IDirect3DBaseTexture9* texture, const std::string& name, bool report = true);

// The last four characters of a name equal ".dds" ignoring case; the extension from the last '.' in lower
// case ("" without a dot).
bool HasDdsSuffix(const std::string& name);
std::string LowerCaseExtension(const std::string& name);
