// Texture creation from image bytes: DXT mip stripping, format choice, D3DX loading, derived alpha.
#include "Engine/TextureLoading.h"

#include <d3dx9.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResourceManager.h"
#include "Engine/ResultCode.h"

namespace {

const char kModuleName[] = "TextureLoading.cpp";

// DDS layout: "DDS " then a 124-byte header; the pixel format's four-character code sits at byte 84.
constexpr unsigned kDdsHeaderBytes = 128;
// Offsets count from the start of the data, including the four magic bytes.
constexpr unsigned kDdsHeightOffset = 12, kDdsWidthOffset = 16, kDdsMipCountOffset = 28, kDdsFourCcOffset = 84;

// Assembles the little-endian value byte by byte, so p needs no alignment.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The managed pool keeps a system-memory copy, so the texture survives a device reset and its
// levels can be locked later, as DeriveAlphaFromColour does.
HRESULT CreateFromMemory(IDirect3DDevice9* device, const void* bytes, unsigned length, int width, int height,
                         int mipLevels, D3DFORMAT format, IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes, length, UINT(width), UINT(height), UINT(mipLevels), 0,
                                             format, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, texture);
}

// The cached interface owns one reference. It and the display mode are meaningful only while
// g_bFormatCheckReady is set.
IDirect3D9* g_pFormatCheckD3D = nullptr;
D3DDISPLAYMODE g_FormatCheckMode = {};
bool g_bFormatCheckReady = false;

// Order in the array is the order of preference. The entry at refreshingIndex makes the check
// reread the display mode first; -1 uses whatever is cached. D3DFMT_UNKNOWN means that no
// candidate is supported.
D3DFORMAT FirstSupported(IDirect3DDevice9* device, const D3DFORMAT* formats, int count, int refreshingIndex) {
  for (int i = 0; i < count; ++i)
    if (IsTextureFormatSupported(device, formats[i], i == refreshingIndex)) return formats[i];
  return D3DFMT_UNKNOWN;
}

// Asks the adapter directly instead of using the cached mode, so the choice of list follows the
// current display. Any failure counts as not R5G6B5.
bool DisplayIsR5G6B5(IDirect3DDevice9* device) {
  IDirect3D9* d3d = nullptr;
  D3DDISPLAYMODE mode = {};
  if (!device || FAILED(device->GetDirect3D(&d3d)) || !d3d) return false;
  bool r5g6b5 = SUCCEEDED(d3d->GetAdapterDisplayMode(0, &mode)) && mode.Format == D3DFMT_R5G6B5;
  d3d->Release();
  return r5g6b5;
}

// The value stays in the channel's own range: 0 to 31 for a five-bit channel, not widened to 0 to
// 255.
uint32_t ChannelValue(uint32_t texel, uint32_t mask, int shift) { return (texel & mask) >> shift; }

}  // namespace

// The dot is part of the result: "Wall.DDS" gives ".dds", and a name without a dot gives an empty
// string.
std::string LowerCaseExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string ext = name.substr(dot);
  // The unsigned char parameter matters: tolower is undefined for negative values, which plain
  // char can give for non-ASCII letters.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool HasDdsSuffix(const std::string& name) {
  std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".dds";
}

// Returns data itself when nothing is removed, otherwise a new[] buffer that the caller must
// delete[]; comparing the two pointers tells which. Example: a 256x256 DXT1 image with 9 levels
// and levels = 1 loses 64 * 64 * 8 = 32768 bytes and its header then says 128x128 with 8 levels.
const uint8_t* StripTopMipLevels(const uint8_t* data, unsigned length, int levels, unsigned* newLength) {
  *newLength = length;
  if (!data || length < kDdsHeaderBytes || levels <= 0 || std::memcmp(data, "DDS ", 4) != 0) return data;
  const uint8_t* fourCc = data + kDdsFourCcOffset;
  // Other pixel formats pass through whole, since the size sum below holds only for DXT blocks.
  if (std::memcmp(fourCc, "DXT", 3) != 0) return data;
  const unsigned blockBytes = fourCc[3] == '1' ? 8 : 16;
  uint32_t height = ReadU32(data + kDdsHeightOffset);
  uint32_t width = ReadU32(data + kDdsWidthOffset);
  uint32_t count = ReadU32(data + kDdsMipCountOffset);
  // Kept in 64 bits so that the sum for large header sizes does not wrap before it is compared
  // with length.
  uint64_t removed = 0;
  int stripped = 0;
  // Stops at count 1, so at least one level remains however many were asked for.
  while (stripped < levels && count > 1) {
    // A level is stored in whole 4x4 blocks; for sizes of 4 and more this is width x height / 2 (DXT1) or
    // width x height bytes.
    removed += uint64_t(std::max<uint32_t>(1, (width + 3) / 4)) * std::max<uint32_t>(1, (height + 3) / 4) * blockBytes;
    height = std::max<uint32_t>(1, height / 2);
    width = std::max<uint32_t>(1, width / 2);
    --count;
    ++stripped;
  }
  // When the header promises more level data than the buffer holds, the source is returned
  // unchanged; this also keeps the subtraction below from going under zero.
  if (stripped == 0 || removed + kDdsHeaderBytes >= length) return data;
  unsigned size = unsigned(length - removed);
  uint8_t* out = new uint8_t[size];
  std::memcpy(out, data, kDdsHeaderBytes);
  WriteU32(out + kDdsHeightOffset, height);
  WriteU32(out + kDdsWidthOffset, width);
  WriteU32(out + kDdsMipCountOffset, count);
  // Levels are stored largest first, so dropping the top ones means skipping the bytes straight
  // after the header.
  std::memcpy(out + kDdsHeaderBytes, data + kDdsHeaderBytes + removed, size - kDdsHeaderBytes);
  *newLength = size;
  return out;
}

// The memory total grows even when report is false; that flag governs only the resource manager's
// list. Texture types other than cube and 2D add nothing to the total.
void AccountTextureMemory(IDirect3DBaseTexture9* texture, const std::string& name, bool report) {
  if (!texture) return;
  if (report) CResourceManager::Instance()->AddTexture(name.c_str(), texture);
  DeviceStateCache* cache = DeviceStateCache::Instance();
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
    cache->AddLoadedTextureMemory(DeviceStateCache::GetCubeTextureMemorySize(static_cast<IDirect3DCubeTexture9*>(texture)));
  else if (texture->GetType() == D3DRTYPE_TEXTURE)
    cache->AddLoadedTextureMemory(DeviceStateCache::GetTextureMemorySize(static_cast<IDirect3DTexture9*>(texture)));
}

// Strips mip levels if asked, then creates the texture, with one retry at half size for large
// requests. Returns null when both fail; the caller's image bytes are never freed here.
IDirect3DTexture9* LoadTextureFromMemory(IDirect3DDevice9* device, const TextureData* data,
                                         const TextureLoadParams* params, int mipLevels, D3DFORMAT format) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data->data);
  unsigned length = data->length;
  const uint8_t* stripped = bytes;
  // length is updated together with the pointer, so both attempts below read the shortened copy
  // with its matching size.
  if (params->skipMipLevels != 0) stripped = StripTopMipLevels(bytes, length, params->skipMipLevels, &length);

  IDirect3DTexture9* texture = nullptr;
  HRESULT hr = CreateFromMemory(device, stripped, length, params->width, params->height, mipLevels, format, &texture);
  if (SUCCEEDED(hr)) {
    AccountTextureMemory(texture, params->name);
  } else {
    texture = nullptr;
    g_Log.Print("Error loading texture %s: %s\n", params->name.c_str(), GetResultCodeName(hr));
    // One large side is enough: 2048x512 is retried as 1024x256. Smaller requests fail at once.
    if (params->width >= 2048 || params->height >= 2048) {
      hr = CreateFromMemory(device, stripped, length, params->width / 2, params->height / 2, mipLevels, format,
                            &texture);
      if (SUCCEEDED(hr)) {
        g_Log.Print("Trying to load half sized texture: %s\n", "SUCCEEDED");
        AccountTextureMemory(texture, params->name);
      } else {
        texture = nullptr;
        g_Log.Print("Trying to load half sized texture: %s\n", "FAILED");
        g_Log.Print("Error: %s\n", GetResultCodeName(hr));
      }
    }
  }
  // Freed only after the retry, which reads the same bytes. The pointers differ only when
  // StripTopMipLevels allocated a copy.
  if (stripped != bytes) delete[] stripped;
  return texture;
}

// The first call, or one with refresh set, fetches the interface and display mode; later calls
// reuse them, even for another device. If the interface can't be had, the result is false and the
// earlier cache stays as it was.
bool IsTextureFormatSupported(IDirect3DDevice9* device, D3DFORMAT format, bool refresh) {
  if (!g_bFormatCheckReady || refresh) {
    IDirect3D9* d3d = nullptr;
    if (!device || FAILED(device->GetDirect3D(&d3d)) || !d3d) return false;
    // The old reference is dropped only once a new one is in hand.
    if (g_pFormatCheckD3D) g_pFormatCheckD3D->Release();
    g_pFormatCheckD3D = d3d;  // keeps the reference GetDirect3D gave
    if (FAILED(d3d->GetAdapterDisplayMode(0, &g_FormatCheckMode))) g_FormatCheckMode.Format = D3DFMT_X8R8G8B8;
    g_bFormatCheckReady = true;
  }
  return SUCCEEDED(g_pFormatCheckD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, g_FormatCheckMode.Format, 0,
                                                        D3DRTYPE_TEXTURE, format));
}

// Gives back the held Direct3D reference. The next format check fetches the interface and mode
// again.
void ResetTextureFormatCheck() {
  if (g_pFormatCheckD3D) g_pFormatCheckD3D->Release();
  g_pFormatCheckD3D = nullptr;
  g_bFormatCheckReady = false;
}

// On a 16-bit R5G6B5 display the 4-bit-per-channel format comes first; otherwise full 8-bit
// channels do. Both lists hold the same three formats, so only the preference differs.
D3DFORMAT ChooseAlphaTextureFormat(IDirect3DDevice9* device) {
  static const D3DFORMAT k565[] = {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A8R8G8B8};
  static const D3DFORMAT kOther[] = {D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A4R4G4B4};
  return DisplayIsR5G6B5(device) ? FirstSupported(device, k565, 3, -1) : FirstSupported(device, kOther, 3, -1);
}

// Unlike ChooseAlphaTextureFormat, the R5G6B5 list has no 32-bit fallback, so D3DFMT_UNKNOWN comes
// back when neither small format is supported.
D3DFORMAT ChooseDiffuseAlphaTextureFormat(IDirect3DDevice9* device) {
  static const D3DFORMAT k565[] = {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2};
  static const D3DFORMAT kOther[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2};
  return DisplayIsR5G6B5(device) ? FirstSupported(device, k565, 2, -1) : FirstSupported(device, kOther, 3, -1);
}

D3DFORMAT ChooseOpaqueTextureFormat(IDirect3DDevice9* device) {
  static const D3DFORMAT k565[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2};
  static const D3DFORMAT kOther[] = {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2};
  // Index 0 renews the cached display mode on an R5G6B5 display before the first test; the
  // remaining candidates are then checked against that mode.
  return DisplayIsR5G6B5(device) ? FirstSupported(device, k565, 4, 0) : FirstSupported(device, kOther, 5, -1);
}

// Formats with alpha lead both lists. Only the R5G6B5 list goes on to 16-bit and smaller formats.
D3DFORMAT ChooseLightMapTextureFormat(IDirect3DDevice9* device) {
  static const D3DFORMAT k565[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2};
  static const D3DFORMAT kOther[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
  return DisplayIsR5G6B5(device) ? FirstSupported(device, k565, 5, 0) : FirstSupported(device, kOther, 2, -1);
}

FormatChannelMasks GetFormatChannelMasks(D3DFORMAT format) {
  FormatChannelMasks m;
  auto set = [&m](int bits, uint32_t a, int as, uint32_t r, int rs, uint32_t g, int gs, uint32_t b, int bs) {
    m.bits = bits;
    m.alphaMask = a, m.alphaShift = as, m.redMask = r, m.redShift = rs;
    m.greenMask = g, m.greenShift = gs, m.blueMask = b, m.blueShift = bs;
  };
  switch (format) {
    case D3DFMT_A8R8G8B8:
    // X8R8G8B8 shares the alpha mask, so derived alpha is written into its unused byte.
    case D3DFMT_X8R8G8B8: set(32, 0xFF000000, 24, 0xFF0000, 16, 0xFF00, 8, 0xFF, 0); break;
    case D3DFMT_R5G6B5: set(16, 0, 0, 0xF800, 11, 0x7E0, 5, 0x1F, 0); break;
    case D3DFMT_X1R5G5B5: set(16, 0, 0, 0x7C00, 10, 0x3E0, 5, 0x1F, 0); break;
    case D3DFMT_A4R4G4B4: set(16, 0xF000, 12, 0xF00, 8, 0xF0, 4, 0xF, 0); break;
    case D3DFMT_A8: set(8, 0xFF, 0, 0, 0, 0, 0, 0, 0); break;
    case D3DFMT_A8R3G3B2: set(16, 0xFF00, 8, 0xE0, 5, 0x1C, 2, 0x3, 0); break;
    // Unlisted formats, block-compressed ones among them, set nothing; DeriveAlphaFromColour gives
    // up when bits is 0.
    default: break;
  }
  return m;
}

// Rewrites alpha in each mip level from the mean of red, green and blue. With cutOff alpha is
// either zero or full; without it the mean itself becomes alpha. Colour bits are kept.
void DeriveAlphaFromColour(IDirect3DTexture9* texture, bool cutOff) {
  if (!texture) return;
  DWORD levels = texture->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc;
    if (FAILED(texture->GetLevelDesc(level, &desc))) {
      g_Log.Print("Error in %s, line %u\n", kModuleName, unsigned(__LINE__));
      return;
    }
    FormatChannelMasks m = GetFormatChannelMasks(desc.Format);
    if (m.bits == 0) {
      g_Log.Print("Error in %s, line %u\n", kModuleName, unsigned(__LINE__));
      // Nothing is locked yet, so returning here needs no unlock. A failed lock below skips just
      // that level.
      return;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
      g_Log.Print("Error in %s, line %u\n", kModuleName, unsigned(__LINE__));
      continue;
    }
    if (m.bits == 32 || m.bits == 16) {
      for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by Pitch, which may be larger than the width in bytes.
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
          uint32_t texel = m.bits == 32 ? reinterpret_cast<uint32_t*>(row)[x] : reinterpret_cast<uint16_t*>(row)[x];
          // The mean uses raw channel values. In A8R8G8B8, red 30, green 60 and blue 90 give 60,
          // stored as 0x3C000000; in A4R4G4B4, 15, 9 and 6 give 10, stored as 0xA000.
          uint32_t average = (ChannelValue(texel, m.redMask, m.redShift) + ChannelValue(texel, m.greenMask, m.greenShift) +
                              ChannelValue(texel, m.blueMask, m.blueShift)) / 3;
          // The cut-off also compares raw units: channel sums up to 14 average below 5 and become
          // transparent, while a sum of 15 becomes opaque.
          uint32_t alpha = cutOff ? (average < 5 ? 0 : m.alphaMask) : ((average << m.alphaShift) & m.alphaMask);
          // With an alpha mask of 0, as for R5G6B5, the texel comes out unchanged.
          texel = (texel & ~m.alphaMask) | (alpha & m.alphaMask);
          if (m.bits == 32)
            reinterpret_cast<uint32_t*>(row)[x] = texel;
          else
            reinterpret_cast<uint16_t*>(row)[x] = uint16_t(texel);
        }
      }
    }
    // Reached for each level that was locked, including 8-bit ones whose texels were left alone.
    texture->UnlockRect(level);
  }
}
