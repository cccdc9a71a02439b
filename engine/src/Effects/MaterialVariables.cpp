// What a material writes into its technique's variables (maps, scene and device values, lights) and how
// one of its passes is applied, including the ambient and per-light passes of "OmniPass" techniques.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/ResultCode.h"

namespace {

// The table in StandardNames repeats these values as plain numbers, so the two must be changed
// together. Value 19 is left out, and FogColor continues at 20. The light codes have no case in
// WriteStandardValue and reach WriteLightValue through its default branch.
enum StandardCode {
  kWorldViewProjection = 0, kViewProjection, kWorldView, kWorld, kInverseWorld, kEyePosition, kTextureFactor,
  kInverseTransposeWorld, kNormalizationCubeMap, kLightPosition, kLightRangeValues, kLightMaterialAmbient,
  kLightMaterialDiffuse, kLightMaterialSpecular, kMaterialDiffuse, kEnvironmentType, kInverseTransposeWorldView,
  kSpecularType, kInverseTransposeView, kFogColor = 20, kFogDensity, kFogLinearParameters, kAmbient, kAmbientColor,
  kLightRange, kLightDirection, kShaderLightParameters, kTime, kProjection, kView, kDepthBias, kClipPlane, kFogParams
};

const std::map<std::string, int>& StandardNames() {
  static const std::map<std::string, int> names = {
      {"WorldViewProjectionMatrix", 0}, {"ViewProjectionMatrix", 1},     {"WorldViewMatrix", 2},
      {"WorldMatrix", 3},               {"InverseWorldMatrix", 4},       {"EyePosition", 5},
      {"TextureFactor", 6},             {"InverseTransposeWorldMatrix", 7}, {"NormalizationCubeMap", 8},
      {"LightPosition", 9},             {"LightRangeValues", 10},        {"LightMaterialAmbient", 11},
      {"LightMaterialDiffuse", 12},     {"LightMaterialSpecular", 13},   {"MaterialDiffuse", 14},
      {"EnvironmentType", 15},          {"InverseTransposeWorldViewMatrix", 16}, {"SpecularType", 17},
      {"InverseTransposeViewMatrix", 18}, {"FogColor", 20},              {"FogDensity", 21},
      {"FogLinearParameters", 22},      {"Ambient", 23},                 {"AmbientColor", 24},
      {"LightRange", 25},               {"LightDirection", 26},          {"ShaderLightParameters", 27},
      {"Time", 28},                     {"ProjectionMatrix", 29},        {"ViewMatrix", 30},
      {"DepthBias", 31},                {"ClipPlane", 32},               {"FogParams", 33}};
  return names;
}

float g_fMultipassDepthBias = 0.001f;
// One cube map serves all materials. It is created on first use by GetNormalizationCubeMap; the
// failure flag stops further attempts until ReleaseNormalizationCubeMap clears it.
IDirect3DCubeTexture9* g_pNormalizationCube = nullptr;
bool g_bNormalizationCubeFailed = false;

// Quotients the effects receive stay finite: a zero divisor gives 0 instead of an infinity.
float SafeRatio(double numerator, double denominator) {
  return denominator == 0 ? 0.0f : float(numerator / denominator);
}

// Direct3D 9 keeps float render states such as fog start or depth bias as raw bits in a DWORD. A
// cast would convert the number instead: the bits 0x3F800000 mean 1.0, not 1065353216.
float FloatFromBits(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

DWORD BitsFromFloat(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// The colour is packed as alpha, red, green, blue from the top byte down, and the vector is in
// red, green, blue, alpha order. 0x80FF4000 becomes about (1, 0.251, 0, 0.502).
D3DXVECTOR4 ColourToVector(DWORD colour) {
  return D3DXVECTOR4(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
}

D3DXMATRIX Transposed(const D3DXMATRIX& m) {
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  return t;
}

D3DXMATRIX Inverse(const D3DXMATRIX& m) {
  D3DXMATRIX inverse;
  // A singular matrix, for example a world matrix with a zero scale, has no inverse; the identity
  // is used so that the shader receives defined values.
  if (!D3DXMatrixInverse(&inverse, nullptr, &m)) D3DXMatrixIdentity(&inverse);
  return inverse;
}

D3DXVECTOR4 Mul3(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b, float w) {
  return D3DXVECTOR4(a.r * b.r, a.g * b.g, a.b * b.b, w);
}
D3DXVECTOR4 Mul4(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return D3DXVECTOR4(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The fourth component is 0.04 divided by the linear attenuation: 0.02 gives 2, and 0 gives 0
// through SafeRatio.
D3DXVECTOR4 RangeValues(const D3DLIGHT9& l) {
  return D3DXVECTOR4(l.Attenuation0, l.Attenuation1, l.Attenuation2, SafeRatio(0.04, l.Attenuation1));
}

// With range 10 and divisor 5 the ratio is 2 and the result is (-0.1, -0.2, 3, 0.333). A zero
// divisor makes the ratio 0, so the last two components both become 1.
D3DXVECTOR4 ShaderLightParameters(const Light* light) {
  double r = light->m_fFileRange, d = light->m_fRangeDivisor;
  float ratio = SafeRatio(r, d);
  return D3DXVECTOR4(SafeRatio(-1, r), SafeRatio(-1, d), ratio + 1, SafeRatio(1, double(ratio) + 1));
}

// Reads back what Material::Apply has set on the device. Without a device the material is all
// zeros, and products formed with it are black.
D3DMATERIAL9 DeviceMaterial(IDirect3DDevice9* device) {
  D3DMATERIAL9 material = {};
  if (device) device->GetMaterial(&material);
  return material;
}

// Null means that there is no light owner, which is not the same as an empty list: WriteLightValue
// leaves array variables alone for null, but for an empty list it still writes them.
const std::vector<Light*>* ActiveLights(DeviceStateCache* cache) {
  return cache->m_pLightOwner ? &cache->m_pLightOwner->GetActiveLights() : nullptr;
}

}  // namespace

void SetMultipassDepthBias(float bias) { g_fMultipassDepthBias = bias; }
float GetMultipassDepthBias() { return g_fMultipassDepthBias; }

// Leaves the output untouched when no light is enabled, so the caller has to initialise it or
// check the result.
bool FirstEnabledDeviceLight(DeviceStateCache* cache, D3DLIGHT9* light) {
  for (int i = 0; i < DeviceStateCache::kLights; ++i) {
    if (cache->m_Lights[i].m_bEnabled) {
      *light = cache->m_Lights[i].m_Light;
      return true;
    }
  }
  return false;
}

// Stores in each texel the unit vector from the cube's centre towards that texel, so a shader can
// normalise a vector by a texture lookup. Having no cube map is a success, since nothing has to be
// filled. A face that can't be locked ends the work and gives back its surface.
bool FillNormalizationCubeMap() {
  if (!g_pNormalizationCube) return true;
  for (int face = 0; face < 6; ++face) {
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = g_pNormalizationCube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(hr)) hr = surface->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) {
      g_Log.Print("Failed to lock face %i of the normalization cube map: %s\n", face, GetResultCodeName(hr));
      if (surface) surface->Release();
      return false;
    }
    for (int j = 0; j < 256; ++j) {
      // Rows are stepped by the locked pitch, which may be larger than 256 texels of 4 bytes.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(j) * locked.Pitch);
      for (int i = 0; i < 256; ++i) {
        // Maps texel numbers to the range from -1 up to just below 1: 0 gives -1, 128 gives 0 and
        // 192 gives 0.5.
        float s = float(i) / 256 * 2 - 1, t = float(j) / 256 * 2 - 1;
        D3DXVECTOR3 d;
        switch (face) {
          case 0: d = D3DXVECTOR3(1, -t, -s); break;
          case 1: d = D3DXVECTOR3(-1, -t, s); break;
          case 2: d = D3DXVECTOR3(s, 1, t); break;
          case 3: d = D3DXVECTOR3(s, -1, -t); break;
          case 4: d = D3DXVECTOR3(s, -t, 1); break;
          default: d = D3DXVECTOR3(-s, -t, -1); break;
        }
        D3DXVec3Normalize(&d, &d);
        auto byte = [](float c) -> uint32_t {
          // Moves a component from -1..1 to 0..255 with rounding: -1 gives 0, 0 gives 128 and 1
          // gives 255. At the centre of face 4 the direction is (0, 0, 1), stored as 0x8080FF with
          // x in red.
          c = c * 0.5f + 0.5f;
          return c >= 1 ? 255 : c <= 0 ? 0 : uint32_t(c * 255 + 0.5f);
        };
        row[i] = byte(d.x) << 16 | byte(d.y) << 8 | byte(d.z);
      }
    }
    surface->UnlockRect();
    surface->Release();
  }
  return true;
}

// A missing device only returns null and leaves the failure flag alone, so a later call with a
// device can still create the texture. A failed creation sets the flag, which keeps the attempt
// and its message from recurring at each draw.
IDirect3DCubeTexture9* GetNormalizationCubeMap(IDirect3DDevice9* device) {
  if (g_bNormalizationCubeFailed) return nullptr;
  if (!g_pNormalizationCube) {
    if (!device) return nullptr;
    HRESULT hr = device->CreateCubeTexture(256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &g_pNormalizationCube, nullptr);
    if (FAILED(hr)) {
      g_pNormalizationCube = nullptr;
      g_Log.Print("Failed to create normalization cube map: %s\n", GetResultCodeName(hr));
      g_bNormalizationCubeFailed = true;
      return nullptr;
    }
    DeviceStateCache::Instance()->AddCreatedTextureMemory(
        DeviceStateCache::GetCubeTextureMemorySize(g_pNormalizationCube));
    if (!FillNormalizationCubeMap()) g_bNormalizationCubeFailed = true;
  }
  return g_pNormalizationCube;
}

void ReleaseNormalizationCubeMap() {
  if (g_pNormalizationCube) {
    // The memory is taken off the count before Release, because the size is computed from the
    // texture itself.
    DeviceStateCache::Instance()->AddCreatedTextureMemory(
        -DeviceStateCache::GetCubeTextureMemorySize(g_pNormalizationCube));
    g_pNormalizationCube->Release();
  }
  g_pNormalizationCube = nullptr;
  g_bNormalizationCubeFailed = false;
}

// --- LightArrayRows ---

std::vector<D3DXVECTOR4>& LightArrayRows::RowsOf(const EffectVariablePtr& variable) {
  // Each variable has a block of rows of its own, sized once by the variable's capacity and not by
  // the number of lights. Its contents persist between updates, so rows that are not rewritten
  // keep their former values.
  auto found = m_Blocks.find(variable);
  if (found == m_Blocks.end())
    found = m_Blocks.emplace(variable, std::vector<D3DXVECTOR4>(variable->m_nRowCapacity)).first;
  return found->second;
}

// --- MapVariableSet ---

void MapVariableSet::Bind(Technique& technique, const std::string& bindingName) {
  // The position of a suffix is its bit in m_nFlags, which Apply tests one by one. For the binding
  // "Light", a variable "LightTexCoordIndex" sets bit value 2 and "LightAddressV" sets 32.
  // Reordering the list would send values to the wrong variables.
  static const char* const kSuffixes[6] = {"", "TexCoordIndex", "TransformMatrix", "TransformFlags", "AddressU",
                                           "AddressV"};
  m_nFlags = 0;
  for (int bit = 0; bit < 6; ++bit) {
    std::string name = bindingName + kSuffixes[bit];
    if (technique.HasVariable(name)) {
      m_nFlags |= uint8_t(1 << bit);
      // A plain pointer that does not keep the variable alive, so the set has to be bound again
      // whenever the technique is replaced.
      m_pVariables[bit] = technique.GetVariable(name).m_pVariable.get();
    } else {
      m_pVariables[bit] = nullptr;
    }
  }
}

// Writes a still map only when it changed or when forced, and an animated one each time, since its
// current texture can differ from call to call. The change flag belongs to the map and is cleared
// by the first set that writes it, so a second set for the same map has to use force.
void MapVariableSet::Apply(Map* map, bool force) {
  if (!map) return;
  bool animated = (map->m_fFrameRate > 0 || map->m_nFixedFrame >= 0) && !map->m_Textures.empty();
  if (!animated) {
    bool changed = map->m_bChanged;
    map->m_bChanged = false;
    if (!changed && !force) return;
  }
  if (m_nFlags & 1) m_pVariables[0]->SetTexture(map->GetTexture());
  if (m_nFlags & 2) m_pVariables[1]->SetInt(int32_t(map->GetTexCoordIndex()));
  if (m_nFlags & 4) m_pVariables[2]->SetMatrix(map->m_TextureMatrix);
  if (m_nFlags & 8) m_pVariables[3]->SetInt(int32_t(map->GetTextureTransformFlags()));
  if (m_nFlags & 16) m_pVariables[4]->SetInt(int32_t(map->m_nAddressU));
  if (m_nFlags & 32) m_pVariables[5]->SetInt(int32_t(map->m_nAddressV));
}

// --- binding ---

void MaterialEffect::BindMapVariables() {
  m_MapVariables.assign(m_MapBindings.size(), MapVariableSet());
  for (size_t i = 0; i < m_MapBindings.size(); ++i) {
    m_MapVariables[i].Bind(*m_pTechnique, m_MapBindings[i].m_strName);
    // Absent maps are bound too but get no values. A present one is updated first, then written by
    // force, because the new variables hold nothing from this map yet even if it has not changed.
    if (m_MapBindings[i].m_bPresent) {
      m_MapBindings[i].m_pMap->Update(0, 0);
      m_MapVariables[i].Apply(m_MapBindings[i].m_pMap, true);
    }
  }
}

// Adds only those known names that the technique really has. It appends to the list without
// clearing it, which lets the main and the ambient technique share m_StandardVariables.
void MaterialEffect::BindStandardVariables(Technique& technique, std::vector<StandardVariableBinding>& list) {
  m_StandardVariableNames = StandardNames();
  for (const auto& entry : m_StandardVariableNames)
    if (technique.HasVariable(entry.first))
      list.push_back(StandardVariableBinding{technique.GetVariable(entry.first).m_pVariable, entry.second});
}

// SetLightVariables addresses these variables by position, so the order of the names must match
// its indices: 0 is the position, 4 the range values, 5 the attenuations.
void MaterialEffect::BindLightVariables() {
  static const char* const kNames[8] = {"LightPosition",    "LightMaterialDiffuse", "LightMaterialAmbient",
                                        "LightMaterialSpecular", "LightRangeValues", "LightAttenuations",
                                        "LightRange",       "ShaderLightParameters"};
  for (int i = 0; i < 8; ++i) m_LightVariables[i] = m_pTechnique->GetVariable(kNames[i]).m_pVariable;
}

void MaterialEffect::BindAmbientVariables() {
  auto present = [this](int slot) { return m_MapBindings[slot].m_bPresent; };
  // Sets bound for an earlier ambient technique are dropped first, so a map that is no longer
  // present does not keep pointers into it.
  m_AmbientDiffuse = m_AmbientLight = m_AmbientEnvironment = m_AmbientBump = m_AmbientEnvironmentAlpha =
      MapVariableSet();
  if (present(MaterialMapID_Diffuse) || present(MaterialMapID_DiffuseAlpha))
    m_AmbientDiffuse.Bind(m_AmbientTechnique, "Diffuse");
  if (present(MaterialMapID_Light)) m_AmbientLight.Bind(m_AmbientTechnique, "Light");
  if (present(MaterialMapID_Environment)) {
    m_AmbientEnvironment.Bind(m_AmbientTechnique, "Environment");
    if (present(MaterialMapID_Bump)) m_AmbientBump.Bind(m_AmbientTechnique, "Bump");
    if (present(MaterialMapID_EnvironmentAlpha)) m_AmbientEnvironmentAlpha.Bind(m_AmbientTechnique, "EnvironmentAlpha");
  }
  m_pAmbientTextureFactor.reset();
  if (m_AmbientTechnique.HasVariable("TextureFactor"))
    m_pAmbientTextureFactor = m_AmbientTechnique.GetVariable("TextureFactor").m_pVariable;
  BindStandardVariables(m_AmbientTechnique, m_StandardVariables);
}

// --- updating ---

void MaterialEffect::UpdateMapVariables(int lightSlot) {
  // The second bound covers the time before BindMapVariables has run, when there may be fewer
  // variable sets than maps.
  for (size_t i = 0; i < m_MapBindings.size() && i < m_MapVariables.size(); ++i) {
    if (!m_MapBindings[i].m_bPresent) continue;
    m_MapBindings[i].m_pMap->Update(0, 0);
    m_MapVariables[i].Apply(m_MapBindings[i].m_pMap, false);
  }
  UpdateStandardVariables(lightSlot);
}

void MaterialEffect::UpdateStandardVariables(int lightSlot) {
  for (const StandardVariableBinding& binding : m_StandardVariables) WriteStandardValue(binding, lightSlot);
}

// Computes one value from the cached device state, the camera or the maps and writes it. The light
// slot matters only for the codes passed on to WriteLightValue; a slot of -1 stands for no light.
void MaterialEffect::WriteStandardValue(const StandardVariableBinding& binding, int lightSlot) {
  EffectVariable* v = binding.m_pVariable.get();
  if (!v) return;
  DeviceStateCache* cache = m_pStateCache;
  const D3DXMATRIX& W = *cache->GetTransformSlot(D3DTS_WORLD);
  const D3DXMATRIX& V = *cache->GetTransformSlot(D3DTS_VIEW);
  const D3DXMATRIX& P = *cache->GetTransformSlot(D3DTS_PROJECTION);
  auto rs = [cache](D3DRENDERSTATETYPE state) { return cache->GetRenderState(state); };
  switch (binding.m_nCode) {
    // The product follows the row-vector order of D3DX, world first; the result is transposed for
    // the shader.
    case kWorldViewProjection: v->SetMatrix(Transposed(W * V * P)); break;
    case kViewProjection: v->SetMatrix(Transposed(V * P)); break;
    case kWorldView: v->SetMatrix(Transposed(W * V)); break;
    case kWorld: v->SetMatrix(Transposed(W)); break;
    case kInverseWorld: v->SetMatrix(Transposed(Inverse(W))); break;
    case kEyePosition: {
      Camera* camera = Camera::GetCurrent();
      const D3DXVECTOR3* eye = camera ? camera->GetPosition() : nullptr;
      v->SetFloat4(eye ? D3DXVECTOR4(eye->x, eye->y, eye->z, 0) : D3DXVECTOR4(0, 0, 0, 0));
      break;
    }
    case kTextureFactor: {
      // The combined map is the fallback; a present Diffuse map comes first, then Projection. The
      // opacity goes into the top, alpha byte of a packed colour: 128 gives 0x80000000.
      const DiffuseMap* map = &m_DiffuseAlphaMap;
      if (m_MapBindings[MaterialMapID_Diffuse].m_bPresent)
        map = &m_DiffuseMaps[0];
      else if (m_MapBindings[MaterialMapID_Projection].m_bPresent)
        map = &m_ProjectionMap;
      v->SetInt(int32_t(uint32_t(map->GetOpacity()) << 24));
      break;
    }
    // No transpose is missing here: the inverse transpose, transposed once more for the shader, is
    // the plain inverse.
    case kInverseTransposeWorld: v->SetMatrix(Inverse(W)); break;
    case kNormalizationCubeMap: {
      IDirect3DDevice9* device = m_pDevice ? m_pDevice : cache->m_pDevice;
      if (!g_bNormalizationCubeFailed) v->SetTexture(GetNormalizationCubeMap(device));
      break;
    }
    case kMaterialDiffuse: {
      D3DMATERIAL9 material = DeviceMaterial(cache->m_pDevice);
      v->SetFloat4(D3DXVECTOR4(material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, material.Diffuse.a));
      break;
    }
    case kEnvironmentType: v->SetInt(m_EnvironmentMap.m_pCubeTexture ? 3 : 2); break;
    case kInverseTransposeWorldView: v->SetMatrix(Inverse(W * V)); break;
    case kSpecularType: v->SetInt(m_SpecularMap.m_pCubeTexture ? 3 : 2); break;
    case kInverseTransposeView: v->SetMatrix(Inverse(V)); break;
    case kFogColor: v->SetFloat4(ColourToVector(rs(D3DRS_FOGCOLOR))); break;
    case kFogDensity: {
      float d = FloatFromBits(rs(D3DRS_FOGDENSITY));
      v->SetFloat4(D3DXVECTOR4(d, d, d, d));
      break;
    }
    case kFogLinearParameters: {
      float start = FloatFromBits(rs(D3DRS_FOGSTART)), end = FloatFromBits(rs(D3DRS_FOGEND));
      // With start 10 and end 60 the first component is 0.02, so a shader gets the fog factor as
      // (end - distance) * 0.02. Equal start and end give 0 instead of a division by zero.
      v->SetFloat4(D3DXVECTOR4(SafeRatio(1, double(end) - start), end, 0, 0));
      break;
    }
    case kAmbient: v->SetInt(int32_t(rs(D3DRS_AMBIENT))); break;
    case kAmbientColor: v->SetFloat4(ColourToVector(rs(D3DRS_AMBIENT))); break;
    case kTime: {
      float t = float(m_Clock.GetTime());
      v->SetFloat4(D3DXVECTOR4(t, t, t, t));
      break;
    }
    case kProjection: v->SetMatrix(Transposed(P)); break;
    case kView: v->SetMatrix(Transposed(V)); break;
    case kDepthBias: v->SetFloat4(D3DXVECTOR4(FloatFromBits(rs(D3DRS_DEPTHBIAS)), 0, 0, 0)); break;
    case kClipPlane: {
      // With clip plane 0 disabled this default yields 1 for a point with w = 1, so a shader that
      // clips negative distances keeps the point.
      float plane[4] = {0, 0, 0, 1};
      if ((rs(D3DRS_CLIPPLANEENABLE) & 1) && cache->m_pDevice) cache->m_pDevice->GetClipPlane(0, plane);
      v->SetFloat4(D3DXVECTOR4(plane[0], plane[1], plane[2], plane[3]));
      break;
    }
    case kFogParams: {
      float start = FloatFromBits(rs(D3DRS_FOGSTART)), end = FloatFromBits(rs(D3DRS_FOGEND));
      v->SetFloat4(D3DXVECTOR4(float(rs(D3DRS_FOGVERTEXMODE)), FloatFromBits(rs(D3DRS_FOGDENSITY)),
                               SafeRatio(1, double(end) - start), end));
      break;
    }
    default: WriteLightValue(binding.m_pVariable, binding.m_nCode, lightSlot); break;
  }
}

// Array variables take their rows from the light owner's active lights. Single ones use the first
// enabled device light or, for range, direction and shader parameters, the light of the pass's
// slot. For "OmniPass" techniques the single position, range and colour values are left to
// SetLightVariables, which knows the light of the current pass.
void MaterialEffect::WriteLightValue(const EffectVariablePtr& variable, int code, int lightSlot) {
  EffectVariable* v = variable.get();
  DeviceStateCache* cache = m_pStateCache;
  const std::vector<Light*>* active = ActiveLights(cache);
  const bool array = v->m_Type == EffectVariableType::Float4Array;
  const D3DMATERIAL9 material = DeviceMaterial(cache->m_pDevice);
  const size_t capacity = v->m_nRowCapacity;
  const size_t lights = active ? active->size() : 0;
  // Rows past the capacity are never read: the variable reports them and applies the capacity.
  auto writeRows = [&](size_t count, const std::function<D3DXVECTOR4(size_t)>& row) {
    std::vector<D3DXVECTOR4>& rows = m_LightArrayRows.RowsOf(variable);
    for (size_t i = 0; i < count && i < rows.size(); ++i) rows[i] = row(i);
    v->SetFloat4Array(rows.empty() ? nullptr : rows.data(), uint32_t(count));
  };
  // The light in the pass's slot, or null.
  const Light* slotLight = (active && lightSlot >= 0 && size_t(lightSlot) < active->size()) ? (*active)[lightSlot] : nullptr;
  D3DLIGHT9 first = {};
  const bool hasFirst = FirstEnabledDeviceLight(cache, &first);

  switch (code) {
    case kLightPosition:
      if (array) {
        if (!active) return;
        writeRows(capacity, [&](size_t i) {
          // Rows without a light are still written, with a position as far away as a float allows
          // and w = 0; otherwise the block would keep the place of a light that is gone.
          if (i >= lights) return D3DXVECTOR4(FLT_MAX, FLT_MAX, FLT_MAX, 0);
          const D3DXMATRIX& w = (*active)[i]->m_WorldMatrix;
          return D3DXVECTOR4(w._41, w._42, w._43, w._44);
        });
      } else if (!m_bOmni && hasFirst) {
        v->SetFloat4(D3DXVECTOR4(first.Position.x, first.Position.y, first.Position.z, 0));
      }
      break;
    case kLightRangeValues:
      if (array) {
        if (!active) return;
        writeRows(lights, [&](size_t i) { return RangeValues((*active)[i]->m_Light); });
      } else if (!m_bOmni && hasFirst) {
        v->SetFloat4(RangeValues(first));
      }
      break;
    case kLightMaterialAmbient: {
      D3DXVECTOR4 global = ColourToVector(cache->GetRenderState(D3DRS_AMBIENT));
      auto value = [&](const D3DCOLORVALUE* light) {
        D3DCOLORVALUE l = light ? *light : D3DCOLORVALUE{0, 0, 0, 0};
        // Global and light ambient are added before the material scales them: 0.5 * (0.2 + 0.4)
        // gives 0.3. Without a light the global part remains.
        return D3DXVECTOR4(material.Ambient.r * (global.x + l.r), material.Ambient.g * (global.y + l.g),
                           material.Ambient.b * (global.z + l.b), 0);
      };
      if (array) {
        if (!active) return;
        writeRows(lights, [&](size_t i) { return value(&(*active)[i]->m_Light.Ambient); });
      } else if (!m_bOmni) {
        v->SetFloat4(value(hasFirst ? &first.Ambient : nullptr));
      }
      break;
    }
    case kLightMaterialDiffuse:
      if (array) {
        if (!active) return;
        // Fills up to the capacity, so rows beyond the active lights turn black and a removed
        // light stops contributing.
        writeRows(capacity, [&](size_t i) {
          return i < lights ? Mul3(material.Diffuse, (*active)[i]->m_Light.Diffuse, 1) : D3DXVECTOR4(0, 0, 0, 0);
        });
      } else if (!m_bOmni) {
        v->SetFloat4(hasFirst ? Mul3(material.Diffuse, first.Diffuse, 1) : D3DXVECTOR4(0, 0, 0, 1));
      }
      break;
    case kLightMaterialSpecular:
      if (array) {
        if (!active) return;
        writeRows(std::min(capacity, lights), [&](size_t i) { return Mul4(material.Specular, (*active)[i]->m_Light.Specular); });
      } else if (!m_bOmni) {
        v->SetFloat4(hasFirst ? Mul4(material.Specular, first.Specular) * 3.3f : D3DXVECTOR4(0, 0, 0, 0));
      }
      break;
    case kLightRange:
      if (array) {
        if (!active) return;
        writeRows(capacity, [&](size_t i) {
          float r = i < lights ? (*active)[i]->m_fFileRange : 0;
          return i < lights ? D3DXVECTOR4(r, r, r, 0) : D3DXVECTOR4(0, 0, 0, 0);
        });
      } else if (slotLight) {
        float r = slotLight->m_fFileRange;
        v->SetFloat4(D3DXVECTOR4(r, r, r, r));
      }
      break;
    case kLightDirection:
      if (array) {
        if (!active) return;
        writeRows(capacity, [&](size_t i) {
          if (i >= lights) return D3DXVECTOR4(0, 0, 0, 0);
          D3DXVECTOR3 d = (*active)[i]->GetDirection();
          return D3DXVECTOR4(d.x, d.y, d.z, 0);
        });
      } else if (slotLight) {
        D3DXVECTOR3 d = slotLight->GetDirection();
        v->SetFloat4(D3DXVECTOR4(d.x, d.y, d.z, 0));
      }
      break;
    case kShaderLightParameters:
      if (array) {
        if (!active) return;
        writeRows(std::min(capacity, lights), [&](size_t i) { return ShaderLightParameters((*active)[i]); });
      } else if (slotLight) {
        v->SetFloat4(ShaderLightParameters(slotLight));
      }
      break;
    default: break;
  }
}

// Writes the values of one device light for a per-light pass. A slot outside the device's range
// changes nothing, and variables that were not bound are skipped.
void MaterialEffect::SetLightVariables(int slot) {
  if (slot < 0 || slot >= DeviceStateCache::kLights) return;
  const D3DLIGHT9& light = m_pStateCache->m_Lights[slot].m_Light;
  const D3DMATERIAL9 material = DeviceMaterial(m_pStateCache->m_pDevice);
  auto set = [this](int index, const D3DXVECTOR4& value) {
    if (m_LightVariables[index]) m_LightVariables[index]->SetFloat4(value);
  };
  set(0, D3DXVECTOR4(light.Position.x, light.Position.y, light.Position.z, 0));
  set(1, Mul4(material.Diffuse, light.Diffuse));
  set(2, Mul4(material.Ambient, light.Ambient));
  set(3, Mul4(material.Specular, light.Specular));
  set(4, RangeValues(light));
  set(5, D3DXVECTOR4(light.Attenuation0, light.Attenuation1, light.Attenuation2, 0));
}

// --- passes ---

int MaterialEffect::LightIndexForPass(int pass) const {
  // Finds the device light slot for a pass, or -1 for an ambient pass or a missing light. With 1
  // ambient pass, 2 technique passes and lights enabled in slots 0 and 3, passes 1 and 2 give slot
  // 0, passes 3 and 4 give slot 3, and pass 5 gives -1. The countdown runs only on enabled slots,
  // because && skips it for the others.
  int techniquePasses = m_pTechnique ? int(m_pTechnique->m_Passes.size()) : 0;
  if (techniquePasses == 0) return -1;
  int ambientPasses = m_bOmni ? int(m_AmbientTechnique.m_Passes.size()) : 0;
  if (pass < ambientPasses) return -1;
  int n = (pass - ambientPasses) / techniquePasses;
  for (int slot = 0; slot < DeviceStateCache::kLights; ++slot)
    if (m_pStateCache->m_Lights[slot].m_bEnabled && n-- == 0) return slot;
  return -1;
}

// Gives the pass within the technique for the same layout: with 1 ambient and 2 technique passes,
// pass 4 becomes (4 - 1) % 2 = 1. Ambient passes and other techniques keep their number.
int MaterialEffect::LightPassIndex(int pass) const {
  int techniquePasses = m_pTechnique ? int(m_pTechnique->m_Passes.size()) : 0;
  int ambientPasses = int(m_AmbientTechnique.m_Passes.size());
  if (m_bOmni && pass >= ambientPasses && techniquePasses > 0) return (pass - ambientPasses) % techniquePasses;
  return pass;
}

bool MaterialEffect::ApplyPass(int pass) {
  // Compares the coordinate indices built into the generated effect with the maps' current ones.
  // Material::Apply checks the flag after the pass and orders a rebuild. The new index is stored
  // at once, because the meta values point to these integers.
  for (auto& entry : m_TexCoordParameters) {
    int index = int(m_MapBindings[entry.first].m_pMap->GetTexCoordIndex());
    if (index != entry.second) m_bTexCoordsChanged = true;
    entry.second = index;
  }
  UpdateMapVariables(LightIndexForPass(pass));
  if (m_bOmni) return ApplyOmniPass(pass);
  if (m_pTechnique && pass >= 0 && pass < int(m_pTechnique->m_Passes.size())) m_pTechnique->m_Passes[pass].Apply();
  return true;
}

// Applies an ambient pass or one pass for one light. False tells Material::Apply to return E_FAIL,
// so the caller can leave the draw out.
bool MaterialEffect::ApplyOmniPass(int pass) {
  bool drawable = true;
  if (pass < int(m_AmbientTechnique.m_Passes.size())) {
    ApplyAmbientPass(m_pStateCache, pass);
  } else {
    int slot = LightIndexForPass(pass);
    if (slot < 0) {
      // Without a light the pass would draw with the values of another light: it is left out.
      g_Log.Print("FAILED to setup advanced lighting technique: can't find any light source for material %s.\n",
                  m_pOwner->GetName().c_str());
      drawable = false;
    } else {
      SetLightVariables(slot);
      int index = LightPassIndex(pass);
      if (m_pTechnique && index >= 0 && index < int(m_pTechnique->m_Passes.size())) m_pTechnique->m_Passes[index].Apply();
    }
  }
  // Set after the pass, so these values replace its own. Pass 0 lays down the depth; later passes
  // draw the same surface again, so they write no depth and use the bias. The render state takes
  // the float's bits, and 0 is also the bit pattern of 0.0.
  m_pStateCache->SetRenderState(D3DRS_ZWRITEENABLE, pass == 0 ? TRUE : FALSE);
  m_pStateCache->SetRenderState(D3DRS_DEPTHBIAS, pass == 0 ? 0 : BitsFromFloat(g_fMultipassDepthBias));
  return drawable;
}

// Forces its map writes, because UpdateMapVariables has already cleared the change flags for the
// main technique. The diffuse map is chosen by loaded textures, the combined map before the plain
// one.
void MaterialEffect::ApplyAmbientPass(DeviceStateCache* cache, int pass) {
  auto present = [this](int slot) { return m_MapBindings[slot].m_bPresent; };
  if (!m_DiffuseAlphaMap.m_Textures.empty())
    m_AmbientDiffuse.Apply(&m_DiffuseAlphaMap, true);
  else if (!m_DiffuseMaps[0].m_Textures.empty())
    m_AmbientDiffuse.Apply(&m_DiffuseMaps[0], true);
  if (present(MaterialMapID_Light)) m_AmbientLight.Apply(&m_LightMap, true);
  if (present(MaterialMapID_Environment)) {
    m_AmbientEnvironment.Apply(&m_EnvironmentMap, true);
    if (present(MaterialMapID_Bump)) m_AmbientBump.Apply(&m_BumpMap, true);
    if (present(MaterialMapID_EnvironmentAlpha)) m_AmbientEnvironmentAlpha.Apply(&m_EnvironmentAlphaMap, true);
  }
  // UpdateMapVariables may have written the map opacity to this variable already; the ambient
  // colour has to come later to replace it.
  if (m_pAmbientTextureFactor) m_pAmbientTextureFactor->SetInt(int32_t(cache->GetRenderState(D3DRS_AMBIENT)));
  if (pass >= 0 && pass < int(m_AmbientTechnique.m_Passes.size())) m_AmbientTechnique.m_Passes[pass].Apply();
  // These two follow the pass because they must override what it sets: the second colour argument
  // becomes the texture factor, and fixed-function lighting is switched off.
  cache->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  cache->SetRenderState(D3DRS_LIGHTING, FALSE);
}
