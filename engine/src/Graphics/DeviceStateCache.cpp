// The device state cache: redundancy filter, restore levels, transforms, clip plane, reset.
#include "Engine/DeviceStateCache.h"

#include <algorithm>
#include <cstring>

#include "Engine/DeviceObject.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"

namespace {

// Mirrors the Direct3D 9 device's render, texture stage and sampler states in tables, so that
// setting a value already in force costs no device call. Each real change first records the old
// value at the current restore level; PushStates opens a level and PopStates writes its old values
// back. The same object keeps transforms, a clip plane in world and clip space, memory totals and
// the registry of device objects. After a device reset, ResetToDefaults must refill the tables,
// because the filter works only while they match the device.
DWORD FloatBits(float f) {
  DWORD d;
  memcpy(&d, &f, sizeof d);
  return d;
}

}  // namespace

DeviceStateCache* DeviceStateCache::Instance() {
  static DeviceStateCache cache;
  return &cache;
}

// The zeros are placeholders until ResetToDefaults loads the default values and then the device's
// own.
DeviceStateCache::DeviceStateCache() {
  memset(m_StageStates, 0, sizeof m_StageStates);
  memset(m_SamplerStates, 0, sizeof m_SamplerStates);
  memset(m_RenderStates, 0, sizeof m_RenderStates);
  for (D3DXMATRIX& m : m_Transforms) D3DXMatrixIdentity(&m);
  for (auto& level : m_StageLevels) level.Clear();
  for (auto& level : m_SamplerLevels) level.Clear();
  for (auto& level : m_RenderLevels) level.Clear();
  for (LightEntry& entry : m_Lights) {
    memset(&entry, 0, sizeof entry);
    entry.m_Light.Type = D3DLIGHT_POINT;
  }
  m_ClipPlaneWorld = D3DXPLANE(0, 0, 0, 0);
  m_ClipPlaneClip = D3DXPLANE(0, 0, 0, 0);
}

// --- states ---

void DeviceStateCache::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The unsigned comparison also sends negative values down the unfiltered path, so the table is
  // never indexed out of range.
  if (unsigned(state) >= unsigned(kRenderStates)) {
    // Not a state the table mirrors: hand it to the device unfiltered.
    if (m_pDevice) m_pDevice->SetRenderState(state, value);
    return;
  }
  DWORD& cached = m_RenderStates[state];
  if (cached == value) return;
  m_RenderLevels[m_nLevel].Remember(state, RenderKey(state), cached);
  if (m_pDevice) m_pDevice->SetRenderState(state, value);
  cached = value;
}

void DeviceStateCache::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= DWORD(kStages) || unsigned(type) >= unsigned(kStageTypes)) {
    if (m_pDevice) m_pDevice->SetTextureStageState(stage, type, value);
    return;
  }
  // The table is flat, one run of kStageTypes entries for each stage: stage 2, type 4 sits at 2 *
  // kStageTypes + 4.
  const int index = int(stage) * kStageTypes + int(type);
  DWORD& cached = m_StageStates[index];
  if (cached == value) return;
  m_StageLevels[m_nLevel].Remember(index, {uint8_t(stage), uint8_t(type)}, cached);
  if (m_pDevice) m_pDevice->SetTextureStageState(stage, type, value);
  cached = value;
}

void DeviceStateCache::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  const bool filter = type == D3DSAMP_MAGFILTER || type == D3DSAMP_MINFILTER || type == D3DSAMP_MIPFILTER;
  // Done before the comparison with the table, so the cache holds the filter the device really
  // received and repeated anisotropic requests are still filtered out as linear.
  if (filter && value == D3DTEXF_ANISOTROPIC && !m_bAnisotropicAllowed) value = D3DTEXF_LINEAR;
  if (sampler >= DWORD(kSamplers) || unsigned(type) >= unsigned(kSamplerTypes)) {
    // Vertex-texture and displacement-map samplers (256 and up) are passed on unfiltered.
    if (m_pDevice) m_pDevice->SetSamplerState(sampler, type, value);
    return;
  }
  const int index = int(sampler) * kSamplerTypes + int(type);
  DWORD& cached = m_SamplerStates[index];
  if (cached == value) return;
  m_SamplerLevels[m_nLevel].Remember(index, {uint8_t(sampler), uint8_t(type)}, cached);
  if (m_pDevice) m_pDevice->SetSamplerState(sampler, type, value);
  cached = value;
}

// Answers from the table without asking the device. A state outside the table reads as 0, even if
// it was set through the unfiltered path.
DWORD DeviceStateCache::GetRenderState(D3DRENDERSTATETYPE state) const {
  return unsigned(state) < unsigned(kRenderStates) ? m_RenderStates[state] : 0;
}

DWORD DeviceStateCache::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
  if (stage >= DWORD(kStages) || unsigned(type) >= unsigned(kStageTypes)) return 0;
  return m_StageStates[stage * kStageTypes + type];
}

DWORD DeviceStateCache::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const {
  if (sampler >= DWORD(kSamplers) || unsigned(type) >= unsigned(kSamplerTypes)) return 0;
  return m_SamplerStates[sampler * kSamplerTypes + type];
}

// Opens a restore level with empty undo lists; nothing is copied, as old values are recorded when
// a state changes. Each call needs its own PopStates.
void DeviceStateCache::PushStates() {
  if (m_nLevel + 1 >= kLevels) {
    // Once the levels run out, further pushes are merely counted, so that their pops can be
    // matched. Changes made meanwhile are recorded at the top level and undone when that level is
    // popped. The message appears for the first push too many, not for those nested inside it.
    if (m_nOverflowPushes++ == 0)
      g_Log.Print("DeviceStateCache: too many nested PushStates; states are restored from level %i\n", m_nLevel);
    return;
  }
  ++m_nLevel;
  m_RenderLevels[m_nLevel].Clear();
  m_StageLevels[m_nLevel].Clear();
  m_SamplerLevels[m_nLevel].Clear();
}

void DeviceStateCache::PopStates() {
  // Surplus pushes were the innermost ones, so their pops come first and restore nothing.
  if (m_nOverflowPushes > 0) {
    --m_nOverflowPushes;
    return;
  }
  if (m_nLevel == 0) {
    g_Log.Print("DeviceStateCache: PopStates without PushStates ignored\n");
    return;
  }
  // Restoring writes to the device and the table directly instead of through SetRenderState, which
  // would record the restoration as a new change in the very list being walked. For example, if
  // culling was CCW at the push and NONE was set afterwards, the undo entry holds CCW and the pop
  // sends it once.
  const auto& render = m_RenderLevels[m_nLevel];
  for (int i = 0; i < render.count; ++i) {
    const auto& u = render.undo[i];
    // A state that was changed and already set back by hand needs no device call.
    if (m_RenderStates[u.key] != u.value) {
      if (m_pDevice) m_pDevice->SetRenderState(D3DRENDERSTATETYPE(u.key), u.value);
      m_RenderStates[u.key] = u.value;
    }
  }
  const auto& stage = m_StageLevels[m_nLevel];
  for (int i = 0; i < stage.count; ++i) {
    const auto& u = stage.undo[i];
    const int index = u.key.stage * kStageTypes + u.key.type;
    if (m_StageStates[index] != u.value) {
      if (m_pDevice) m_pDevice->SetTextureStageState(u.key.stage, D3DTEXTURESTAGESTATETYPE(u.key.type), u.value);
      m_StageStates[index] = u.value;
    }
  }
  const auto& sampler = m_SamplerLevels[m_nLevel];
  for (int i = 0; i < sampler.count; ++i) {
    const auto& u = sampler.undo[i];
    const int index = u.key.stage * kSamplerTypes + u.key.type;
    if (m_SamplerStates[index] != u.value) {
      if (m_pDevice) m_pDevice->SetSamplerState(u.key.stage, D3DSAMPLERSTATETYPE(u.key.type), u.value);
      m_SamplerStates[index] = u.value;
    }
  }
  // Lowered last, as the three lists above are looked up by this level.
  --m_nLevel;
}

// --- transforms and clip plane ---

D3DXMATRIX* DeviceStateCache::GetTransformSlot(D3DTRANSFORMSTATETYPE type) {
  const unsigned t = unsigned(type);
  if (t == D3DTS_VIEW) return &m_Transforms[0];
  if (t == D3DTS_PROJECTION) return &m_Transforms[1];
  if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &m_Transforms[2 + (t - D3DTS_TEXTURE0)];
  if (t >= 256 && t <= 259) return &m_Transforms[10 + (t - 256)];  // D3DTS_WORLD .. D3DTS_WORLD3
  return &m_Transforms[14];
}

void DeviceStateCache::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX& matrix) {
  *GetTransformSlot(type) = matrix;
  if (m_pDevice) m_pDevice->SetTransform(type, &matrix);
  // The clip-space plane is derived from view and projection, so world and texture matrices leave
  // it valid.
  if (type == D3DTS_VIEW || type == D3DTS_PROJECTION) m_bClipPlaneDirty = true;
}

void DeviceStateCache::SetClipPlane(const D3DXPLANE& plane) {
  m_bClipPlaneDirty = true;
  m_ClipPlaneWorld = plane;
  if (m_pDevice) m_pDevice->SetClipPlane(0, plane);
}

// Recomputes the clip-space plane when the plane, view or projection has changed; returns whether
// it did any work.
bool DeviceStateCache::UpdateClipSpacePlane() {
  if (!m_bClipPlaneDirty) return false;
  D3DXMATRIX m;
  // D3DX uses row vectors, so view comes before projection. A plane is transformed by the inverse
  // transpose of the matrix that moves points, hence the two steps that follow.
  D3DXMatrixMultiply(&m, GetTransformSlot(D3DTS_VIEW), GetTransformSlot(D3DTS_PROJECTION));
  D3DXMatrixInverse(&m, nullptr, &m);
  D3DXMatrixTranspose(&m, &m);
  D3DXPlaneTransform(&m_ClipPlaneClip, &m_ClipPlaneWorld, &m);
  m_bClipPlaneDirty = false;
  return true;
}

// Direct3D 9 reads a user clip plane in world space for fixed-function vertices but in clip space
// when a vertex shader is bound, so the plane has to be sent again to suit the current shader.
// Returns true just when a clip-space plane replaces a world-space one.
bool DeviceStateCache::ApplyClipPlane() {
  // Bit 0 of the state enables plane 0, the one plane handled here.
  if (!(m_RenderStates[D3DRS_CLIPPLANEENABLE] & 1) || !m_pDevice) return false;
  IDirect3DVertexShader9* shader = nullptr;
  m_pDevice->GetVertexShader(&shader);
  if (shader) {
    // GetVertexShader added a reference; the pointer was needed just to see whether a shader is
    // bound.
    shader->Release();
    const bool wasWorld = m_bWorldPlaneOnDevice;
    UpdateClipSpacePlane();
    m_pDevice->SetClipPlane(0, m_ClipPlaneClip);
    m_bWorldPlaneOnDevice = false;
    return wasWorld;
  }
  m_pDevice->SetClipPlane(0, m_ClipPlaneWorld);
  m_bWorldPlaneOnDevice = true;
  return false;
}

// --- textures and memory ---

HRESULT DeviceStateCache::CreateLogoTexture(D3DXIMAGE_INFO* info, IDirect3DTexture9** texture) {
  HRESULT hr = D3DXCreateTextureFromFileExA(m_pDevice, "logo.jpg", D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, info,
                                            nullptr, texture);
  // Counted on success only, because a failed load leaves no texture to measure.
  if (SUCCEEDED(hr)) AddLoadedTextureMemory(GetTextureMemorySize(*texture));
  return hr;
}

HRESULT DeviceStateCache::CreateTextureFromResource(int resourceId, D3DXIMAGE_INFO* info,
                                                    IDirect3DTexture9** texture) {
  HRESULT hr = D3DXCreateTextureFromResourceExA(m_pDevice, GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId),
                                                D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, info, nullptr,
                                                texture);
  if (SUCCEEDED(hr)) AddLoadedTextureMemory(GetTextureMemorySize(*texture));
  return hr;
}

// Returns 0 for formats not listed, so textures in them add nothing to the memory totals.
// Block-compressed formats are handled in LevelBytes before this is asked.
int DeviceStateCache::BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_G16R16F:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R16F:
      return 2;
    default:
      return 0;
  }
}

namespace {

int LevelBytes(const D3DSURFACE_DESC& desc) {
  const int w = int(desc.Width), h = int(desc.Height);
  switch (desc.Format) {
    case D3DFMT_DXT1:
      // DXT1 stores each block of 4 by 4 pixels in 8 bytes: 256 by 256 gives 4096 blocks, or 32768
      // bytes. The other DXT formats use 16 bytes a block, which comes to one byte a pixel.
      return (w * h / 16) * 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return w * h;
    default:
      return w * h * DeviceStateCache::BytesPerPixel(desc.Format);
  }
}

// The bytes of all mip levels of a plain texture, or of one face of a cube texture.
template <class Texture>
int MipChainBytes(Texture* texture) {
  // A 4 by 4 A8R8G8B8 texture with three levels adds up to 64 + 16 + 4 = 84 bytes. A level whose
  // description cannot be read is left out.
  int total = 0;
  const DWORD levels = texture->GetLevelCount();
  for (DWORD i = 0; i < levels; ++i) {
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(texture->GetLevelDesc(i, &desc))) total += LevelBytes(desc);
  }
  return total;
}

}  // namespace

int DeviceStateCache::GetTextureMemorySize(IDirect3DTexture9* texture) {
  if (!texture) return 0;
  return MipChainBytes(texture);
}

int DeviceStateCache::GetCubeTextureMemorySize(IDirect3DCubeTexture9* texture) {
  if (!texture) return 0;
  // The six faces have equal size and mip levels, so one face is measured and multiplied.
  return MipChainBytes(texture) * 6;
}

// Like the three adders below, raises its own counter and the shared total together, so the total
// stays their sum. The count is signed, so a negative one lowers both.
void DeviceStateCache::AddVertexBufferMemory(int bytes) {
  m_nVertexBufferMemory += bytes;
  m_nTotalMemory += bytes;
}

void DeviceStateCache::AddIndexBufferMemory(int bytes) {
  m_nIndexBufferMemory += bytes;
  m_nTotalMemory += bytes;
}

void DeviceStateCache::AddLoadedTextureMemory(int bytes) {
  m_nLoadedTextureMemory += bytes;
  m_nTotalMemory += bytes;
}

void DeviceStateCache::AddCreatedTextureMemory(int bytes) {
  m_nCreatedTextureMemory += bytes;
  m_nTotalMemory += bytes;
}

// --- device objects and reset ---

void DeviceStateCache::AddDeviceObject(CDeviceObject* object) { m_DeviceObjects.push_back(object); }

// Drops every entry equal to the pointer and does nothing if it is not registered.
void DeviceStateCache::RemoveDeviceObject(CDeviceObject* object) {
  m_DeviceObjects.erase(std::remove(m_DeviceObjects.begin(), m_DeviceObjects.end(), object), m_DeviceObjects.end());
}

void DeviceStateCache::NotifyDeviceLost() {
  // An object may destroy others (or itself) while it releases: walk a snapshot and skip any object
  // that has left the registry meanwhile.
  const std::vector<CDeviceObject*> snapshot = m_DeviceObjects;
  for (CDeviceObject* object : snapshot) {
    // Searching the live registry compares the pointer without following it, so an object
    // destroyed earlier in the walk is not touched.
    if (std::find(m_DeviceObjects.begin(), m_DeviceObjects.end(), object) != m_DeviceObjects.end())
      object->OnLostDevice();
  }
}

// Objects must let go of their default-pool resources first, because Direct3D 9 refuses a reset
// while any remain. They are notified on every attempt, even when there is no device. After a
// failed reset the state tables are left as they were.
bool DeviceStateCache::ResetDevice(D3DPRESENT_PARAMETERS* parameters) {
  NotifyDeviceLost();
  if (!m_pDevice) return false;
  HRESULT hr = m_pDevice->Reset(parameters);
  if (FAILED(hr)) {
    g_Log.Print("FAILED to reset device: %s\n", GetResultCodeName(hr));
    // Blocks the calling thread for half a second, which slows down a caller that keeps retrying.
    Sleep(500);
    return false;
  }
  ResetToDefaults(m_pDevice);
  return true;
}

// The order matters: the device pointer is stored first because the read-back uses it, and the
// documented defaults go in before the device's values so that they remain wherever a read fails
// or no device is given.
void DeviceStateCache::ResetToDefaults(IDirect3DDevice9* device) {
  m_pDevice = device;
  FillDefaultTables();
  // The device's own values win: a reset restores every state to the device's defaults, which differ
  // from the documented ones in a few places (ZENABLE without a depth buffer, the point-size limit), and
  // a cached value that differs from the device's would make a later set of the needed value a no-op.
  ReadTablesFromDevice();
  // The device's lights, transforms and clip planes are back at their defaults too.
  for (LightEntry& entry : m_Lights) {
    memset(&entry, 0, sizeof entry);
    entry.m_Light.Type = D3DLIGHT_POINT;
  }
  m_nEnabledLights = 0;
  m_pLightOwner = nullptr;
  for (D3DXMATRIX& m : m_Transforms) D3DXMatrixIdentity(&m);
  // Forces the clip-space plane to be worked out afresh from the identity matrices or whatever
  // replaces them.
  m_bClipPlaneDirty = true;
}

void DeviceStateCache::FillDefaultTables() {
  // Every state in the device's documented initial value, so that nothing of the old device survives.
  DWORD* rs = m_RenderStates;
  memset(m_RenderStates, 0, sizeof m_RenderStates);
  rs[D3DRS_ZENABLE] = D3DZB_TRUE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_ALPHATESTENABLE] = FALSE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAREF] = 0;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float-valued states travel as the bit pattern of the float in a DWORD: 1.0f is 0x3F800000,
  // whereas a plain conversion would give the integer 1.
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_B] = FloatBits(0.0f);
  rs[D3DRS_POINTSCALE_C] = FloatBits(0.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
  rs[D3DRS_DEBUGMONITORTOKEN] = 0xBAADCAFE;
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_TWEENFACTOR] = FloatBits(0.0f);
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
  rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
  rs[D3DRS_MINTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_COLORWRITEENABLE1] = 0xF;
  rs[D3DRS_COLORWRITEENABLE2] = 0xF;
  rs[D3DRS_COLORWRITEENABLE3] = 0xF;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (int s = 0; s < kStages; ++s) {
    DWORD* ts = &m_StageStates[s * kStageTypes];
    memset(ts, 0, sizeof(DWORD) * kStageTypes);
    // Stage 0 is active and the rest start disabled; a disabled colour operation ends the chain of
    // stages there.
    ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the texture coordinate set of its own number.
    ts[D3DTSS_TEXCOORDINDEX] = DWORD(s);
    ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (int s = 0; s < kSamplers; ++s) {
    DWORD* ss = &m_SamplerStates[s * kSamplerTypes];
    memset(ss, 0, sizeof(DWORD) * kSamplerTypes);
    ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
  }
}

// Overwrites table entries with what the device reports. A failed query keeps the entry's
// documented default, which matters for a pure device, where such queries are not supported.
void DeviceStateCache::ReadTablesFromDevice() {
  if (!m_pDevice) return;
  // Entry 0 is skipped here and in the loops below, as these Direct3D enumerations have no state
  // numbered 0.
  for (int i = 1; i < kRenderStates; ++i) {
    DWORD value;
    if (SUCCEEDED(m_pDevice->GetRenderState(D3DRENDERSTATETYPE(i), &value))) m_RenderStates[i] = value;
  }
  for (int s = 0; s < kStages; ++s)
    for (int t = 1; t < kStageTypes; ++t) {
      DWORD value;
      if (SUCCEEDED(m_pDevice->GetTextureStageState(s, D3DTEXTURESTAGESTATETYPE(t), &value)))
        m_StageStates[s * kStageTypes + t] = value;
    }
  for (int s = 0; s < kSamplers; ++s)
    for (int t = 1; t < kSamplerTypes; ++t) {
      DWORD value;
      if (SUCCEEDED(m_pDevice->GetSamplerState(s, D3DSAMPLERSTATETYPE(t), &value)))
        m_SamplerStates[s * kSamplerTypes + t] = value;
    }
}
