// The application clock, screen rectangles, gamma curve, fog states, texture loading and projection.
#include "Engine/DXUtil.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Engine/BufferManager.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Platform.h"
#include "Engine/Storage.h"
#include "ScreenQuad.h"

namespace DXUtil {

// --- application clock ---

namespace {
// base and stop are in counter ticks when useCounter is set and in seconds otherwise; frequency is
// 1 in the second case, so one division serves both. A stop of 0 doubles as the running mark.
struct ClockState {
  bool decided = false;
  bool useCounter = false;
  double frequency = 1;
  double base = 0;
  double stop = 0;  // 0 while running
};
ClockState g_Clock;

double ClockNow() {
  if (g_Clock.useCounter) return double(Platform()->QueryCounter());
  return Platform()->GetMilliseconds() * 0.001;
}
}  // namespace

// Also clears decided, so the next Timer call chooses its time source anew.
void ResetTimer() { g_Clock = ClockState(); }

// App time is now minus base, and base moves forward by the length of each pause. Start at 100,
// stop at 130, start at 150: base goes from 100 to 120, and at 160 the result is 40, the 30 before
// the pause plus the 10 after it. The source is chosen on the first call, whatever the command.
float Timer(int command) {
  if (!g_Clock.decided) {
    g_Clock.decided = true;
    int64_t frequency = 0;
    g_Clock.useCounter = Platform()->QueryCounterFrequency(&frequency);
    g_Clock.frequency = g_Clock.useCounter ? double(frequency) : 1.0;
  }
  // While stopped, the reading stays frozen at the stop time. Only TIMER_START needs the real time
  // then, to measure how long the pause was.
  const double now = (g_Clock.stop != 0 && command != TIMER_START) ? g_Clock.stop : ClockNow();
  switch (command) {
    case TIMER_START:
      g_Clock.base += now - g_Clock.stop;
      g_Clock.stop = 0;
      return 0.0f;
    case TIMER_STOP:
      // A second stop keeps the first stop time, so the pause isn't shortened.
      if (g_Clock.stop == 0) g_Clock.stop = now;
      return 0.0f;
    case TIMER_GETAPPTIME:
      return float((now - g_Clock.base) / g_Clock.frequency);
    default:
      return -1.0f;
  }
}

// --- rectangles ---

namespace {
struct TextVertex {  // the text vertex format: position with rhw, colour, one texture coordinate pair
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
const DWORD kTextFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex {
  float x, y, z, rhw;
  float u, v;
};
const DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_TEX1;
}  // namespace

// Draws the texture over the rectangle with its colour unchanged; alpha scales the texture's own
// alpha. The cached states are pushed first and popped after the draw, whereas texture, vertex
// format and shaders are set on the device directly.
void DrawTexturedRect(IDirect3DDevice9* device, const RECT& rect, IDirect3DTexture9* texture, BYTE alpha,
                      bool blend) {
  if (!device) return;
  // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes each texel
  // land on one pixel when sizes match. A rectangle from 0 to 100 spans -0.5 to 99.5 and covers
  // pixels 0 to 99.
  const float l = rect.left - 0.5f, t = rect.top - 0.5f, r = rect.right - 0.5f, b = rect.bottom - 0.5f;
  const D3DCOLOR white = 0xFFFFFFFF;
  const TextVertex v[6] = {{l, t, 0, 1, white, 0, 0}, {r, t, 0, 1, white, 1, 0}, {r, b, 0, 1, white, 1, 1},
                           {l, t, 0, 1, white, 0, 0}, {r, b, 0, 1, white, 1, 1}, {l, b, 0, 1, white, 0, 1}};
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->PushStates();
  cache->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  cache->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  cache->SetRenderState(D3DRS_ZENABLE, FALSE);
  cache->SetRenderState(D3DRS_DEPTHBIAS, 0);
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // With blend off the colour is written as it is, and alpha doesn't change how opaque the
  // rectangle looks.
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  cache->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  // The alpha goes through the texture factor, not the vertices: 128 becomes 0x80000000, and stage
  // 0 multiplies it with the texture's alpha. The white vertex colour isn't read by the stage
  // setup below.
  cache->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(alpha) << 24);
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  cache->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTexture(0, texture);
  device->SetFVF(kTextFVF);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TextVertex));
  cache->PopStates();
}

// Covers the area from the top left corner to width by height with the texture. Unlike
// DrawTexturedRect it doesn't push or pop states, so what it sets stays in force for later draws.
void DrwaRect(IDirect3DDevice9* device, float width, float height, IDirect3DBaseTexture9* texture) {
  if (!device) return;
  // Made once for the life of the process; the managers rebuild them after device loss.
  static ManagedVertexBufferPtr vertices = CreateVertexBuffer(
      4 * sizeof(ScreenVertex), kScreenFVF, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true,
      "DXUtil::DrwaRect");
  static ManagedIndexBufferPtr indices = CreateQuadIndexBuffer(true, "DXUtil::DrwaRect");
  // The vertices are rewritten on every call because the size may differ, and this marks them for
  // upload. The index data is uploaded once and again only after its buffer was released.
  ScreenVertex* v = static_cast<ScreenVertex*>(vertices->GetData(true));
  // The corners run top left, top right, bottom left, bottom right, so the index buffer has to
  // join them in that order, not around the edge.
  v[0] = {-0.5f, -0.5f, 0, 1, 0, 0};
  v[1] = {width - 0.5f, -0.5f, 0, 1, 1, 0};
  v[2] = {-0.5f, height - 0.5f, 0, 1, 0, 1};
  v[3] = {width - 0.5f, height - 0.5f, 0, 1, 1, 1};
  vertices->Prepare();
  indices->Prepare();
  if (!vertices->m_pBuffer || !indices->m_pBuffer) return;
  // The offset must be read after Prepare: the vertex buffer is dynamic, so each upload can land
  // at another place in its ring.
  device->SetStreamSource(0, vertices->m_pBuffer, vertices->m_nOffset, sizeof(ScreenVertex));
  device->SetIndices(indices->m_pBuffer);
  device->SetFVF(kScreenFVF);
  // Only the vertex shader is cleared. A pixel shader set by the caller stays active and shades
  // the rectangle.
  device->SetVertexShader(nullptr);
  device->SetTexture(0, texture);
  device->SetTexture(1, nullptr);
  device->SetTexture(2, nullptr);
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  SetOverlayBlendStates(cache);
  cache->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  cache->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  // The index data starts at the buffer's offset; the first index element is offset / 2.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, indices->m_nOffset / sizeof(WORD), 2);
}

// --- gamma ---

namespace {
// Guards both ramps below: their contents mean something only while this is true.
bool g_bGammaSaved = false;
D3DGAMMARAMP g_SavedGamma;  // exactly as the device reported it
D3DGAMMARAMP g_GammaBase;   // the ramp curves start from
}  // namespace

double GammaScale(double entry, double parameter) { return std::trunc(entry * parameter); }

// Normalises the entry to 0..1, raises it to 1 / parameter and scales back, so a parameter above 1
// brightens the middle and leaves both ends in place. With parameter 2 an entry of 16384 becomes
// 32767.
double GammaPower(double entry, double parameter) {
  return std::trunc(std::pow(entry / 65535.0, 1.0 / parameter) * 65535.0);
}

// Runs each channel of the base ramp through the curve and sets the result on the device. It
// starts from the stored base every time, so repeated calls replace each other and don't add up. A
// null device or curve changes nothing.
void ApplyGammaCurve(IDirect3DDevice9* device, GammaCurve curve, double parameter) {
  if (!device || !curve) return;
  // The ramp is read only before the first change; reading it later would return an already
  // adjusted ramp and lose the one RestoreGamma has to put back.
  if (!g_bGammaSaved) {
    device->GetGammaRamp(0, &g_SavedGamma);
    g_bGammaSaved = true;
    g_GammaBase = g_SavedGamma;
    // Some drivers report an 8-bit ramp in the low byte of each entry: lift such a ramp to 16 bits. A
    // full 16-bit ramp is used as it is; shifting it would throw its high byte away.
    bool eightBit = true;
    // One entry of 256 or more in any channel is enough to treat the whole ramp as 16-bit.
    // Otherwise 255 is lifted to 65280.
    for (int i = 0; i < 256 && eightBit; ++i)
      eightBit = g_SavedGamma.red[i] < 256 && g_SavedGamma.green[i] < 256 && g_SavedGamma.blue[i] < 256;
    if (eightBit) {
      for (int i = 0; i < 256; ++i) {
        g_GammaBase.red[i] = WORD(g_SavedGamma.red[i] << 8);
        g_GammaBase.green[i] = WORD(g_SavedGamma.green[i] << 8);
        g_GammaBase.blue[i] = WORD(g_SavedGamma.blue[i] << 8);
      }
    }
  }
  D3DGAMMARAMP ramp = g_GammaBase;
  WORD* channels[3] = {ramp.red, ramp.green, ramp.blue};
  const WORD* base[3] = {g_GammaBase.red, g_GammaBase.green, g_GammaBase.blue};
  for (int c = 0; c < 3; ++c) {
    // Entries 0 and 1 keep their base values, since ramp began as a copy of the base.
    for (int i = 2; i < 256; ++i) {
      // Held to the 16-bit range: a wrapped value would turn the brightest entries dark.
      const double value = curve(base[c][i], parameter);
      // For example, GammaScale with 65280 and 1.5 gives 97920, which is held at 65535; wrapped to
      // a WORD it would be 32384.
      channels[c][i] = WORD(value < 0 ? 0 : value > 65535 ? 65535 : value);
    }
  }
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

// Puts back the ramp as it was read, not the lifted base. The saved copy stays valid, so a curve
// can be applied again afterwards.
void RestoreGamma(IDirect3DDevice9* device) {
  if (!device || !g_bGammaSaved) return;
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &g_SavedGamma);
}

bool HasSavedGamma() { return g_bGammaSaved; }
const D3DGAMMARAMP& GetSavedGamma() { return g_SavedGamma; }
// Makes the next ApplyGammaCurve read the device's ramp again and rebuild the base from it.
void ForgetSavedGamma() { g_bGammaSaved = false; }

// --- fog ---

namespace {
// Render states take a DWORD, and the float fog states expect the float's bit pattern in it, not a
// converted number: 1.0f is passed as 0x3F800000.
DWORD FloatBits(float f) {
  DWORD d;
  memcpy(&d, &f, 4);
  return d;
}
}  // namespace

void ApplyFog(const FogState& fog) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->SetRenderState(D3DRS_FOGENABLE, fog.mode != D3DFOG_NONE);
  cache->SetRenderState(D3DRS_FOGCOLOR, fog.color);
  cache->SetRenderState(D3DRS_FOGVERTEXMODE, fog.mode);
  // Linear fog is defined by a start and an end distance, the exponential modes by a density, so
  // only the values that belong to the mode are written.
  if (fog.mode == D3DFOG_LINEAR) {
    cache->SetRenderState(D3DRS_FOGSTART, FloatBits(fog.start));
    cache->SetRenderState(D3DRS_FOGEND, FloatBits(fog.end));
  } else {
    cache->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.density));
  }
  if (fog.rangeFog) cache->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
}

// --- textures ---

namespace {
// Reads the whole file into memory and hands it to create, which does the type-specific part. A
// null name, no device, or an unreadable or empty file gives null before create runs.
template <class Texture, class Create>
Texture* LoadFromStorage(const char* name, Create create) {
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (!name || !device) return nullptr;
  std::string data;
  if (!Storage::ReadWholeFile(Storage::GetMainStorage(), name, &data) || data.empty()) return nullptr;
  return create(device, data);
}
}  // namespace

// Returns null if the file can't be read or decoded. On success the caller holds the reference to
// the texture, and its size has been added to the loaded texture total.
IDirect3DTexture9* LoadTexture(const char* name) {
  return LoadFromStorage<IDirect3DTexture9>(name, [](IDirect3DDevice9* device, const std::string& data) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemory(device, data.data(), UINT(data.size()), &texture))) return
        static_cast<IDirect3DTexture9*>(nullptr);
    DeviceStateCache::Instance()->AddLoadedTextureMemory(DeviceStateCache::GetTextureMemorySize(texture));
    return texture;
  });
}

IDirect3DCubeTexture9* LoadCubeTexture(const char* name) {
  return LoadFromStorage<IDirect3DCubeTexture9>(
      name, [](IDirect3DDevice9* device, const std::string& data) {
        IDirect3DCubeTexture9* texture = nullptr;
        if (FAILED(D3DXCreateCubeTextureFromFileInMemory(device, data.data(), UINT(data.size()), &texture)))
          return static_cast<IDirect3DCubeTexture9*>(nullptr);
        DeviceStateCache::Instance()->AddLoadedTextureMemory(DeviceStateCache::GetCubeTextureMemorySize(texture));
        return texture;
      });
}

// --- projection ---

D3DXVECTOR3 ProjectToScreen(const D3DXVECTOR3& point) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  // Without a device the width and height stay 0, so no real screen position results.
  D3DVIEWPORT9 viewport = {0, 0, 0, 0, 0, 1};
  if (cache->m_pDevice) cache->m_pDevice->GetViewport(&viewport);
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, cache->GetTransformSlot(D3DTS_VIEW), cache->GetTransformSlot(D3DTS_PROJECTION));
  D3DXVECTOR4 p;
  D3DXVec3Transform(&p, &point, &viewProjection);
  // Dividing by w gives -1..1, which is mapped to pixels with y turned to run downwards: in an 800
  // by 600 viewport the centre gives (400, 300) and (-1, 1) gives (0, 0). The viewport's own X and
  // Y aren't added, so the result is relative to its corner. z is returned without the division by
  // w.
  return D3DXVECTOR3((p.x / p.w * 0.5f + 0.5f) * viewport.Width, (0.5f - p.y / p.w * 0.5f) * viewport.Height, p.z);
}

}  // namespace DXUtil
