// Texture maps: frames, texture matrices and the environment map's cube orientation.
#include "Engine/TextureMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Camera.h"

// Picks the texture to show at a given moment and builds the matrix that moves its coordinates.
// Two clocks drive this: the frame timer selects an entry of m_Textures, and the transform timer
// feeds Update, which rebuilds m_TextureMatrix and sets m_bChanged. Environment maps replace the
// choices of texture, coordinates and matrix, depending on whether they hold a cube texture. Cubes
// are shared by name through s_cubeTextures, where the table and each map hold their own
// reference.
Map::CTextureSizeModifier* Map::s_pTextureSizeModifier = nullptr;
int TextureMipLevels::s_nDiffuse = 1;
int TextureMipLevels::s_nAlpha = 1;
int TextureMipLevels::s_nDiffuseAlpha = 1;
int TextureMipLevels::s_nLight = 1;

Camera* EnvironmentMap::s_pReferenceCamera = nullptr;
std::map<std::string, IDirect3DCubeTexture9*> EnvironmentMap::s_cubeTextures;

// The index in kNames is the returned id, so the names must stay in the order of MaterialMapID:
// "Bump" gives 3. The comparison is exact, including letter case.
MaterialMapID MapIdFromTypeName(const std::string& typeName) {
  static const char* const kNames[kMaterialMapCount] = {"Diffuse", "Diffuse2",    "Diffuse3", "Bump",
                                                        "Environment", "Alpha", "Light",    "DiffuseAlpha",
                                                        "EnvAlpha",    "Projection", "Specular"};
  for (int i = 0; i < kMaterialMapCount; ++i)
    if (typeName == kNames[i]) return MaterialMapID(i);
  return MaterialMapID_Unknown;
}

Map::Map() {
  D3DXMatrixIdentity(&m_TextureMatrix);
  for (int i = 0; i < 11; ++i) m_Auxiliary.values[i] = 0;
  // Only values 4 to 9 become random, from 0 to 1000 where rand() ends at 32767; the others stay
  // 0.
  for (int i = 4; i < 10; ++i) m_Auxiliary.values[i] = float(rand()) / 32767.0f * 1000.0f;
}

int Map::GetCurrentFrame() {
  // A fixed frame is returned without a range check; GetTexture does that check.
  if (m_nFixedFrame >= 0) return m_nFixedFrame;
  // Written as a negation so that a NaN rate also gives frame 0. The empty test keeps the modulo
  // below from dividing by zero.
  if (!(m_fFrameRate > 0) || m_Textures.empty()) return 0;
  double t = m_FrameTimer.GetTime();
  double position = double(m_fFrameRate) * t + double(m_fFrameOffset);
  // Out-of-range positions (a clock far in the future) wrap like any other instead of being undefined.
  int32_t whole = std::fabs(position) < 2147483647.0 ? int32_t(position) : 0;
  // The fraction is dropped before wrapping: rate 10 at time 0.75 with offset 0 gives 7.5, then 7,
  // and with 4 textures frame 3. The unsigned modulo keeps the index below the texture count.
  return int(uint32_t(whole) % uint32_t(m_Textures.size()));
}

// Restarts the sequence at position 0, which also discards a phase, so call SetFramePhase after
// this.
void Map::SetFrameRate(float framesPerSecond) {
  m_fFrameOffset = 0;
  m_FrameTimer.SetTime(0);
  m_fFrameRate = framesPerSecond;
}

// Sets the clock back by t, so at rate 10 a phase of 0.5 puts the sequence 5 frames behind.
void Map::SetFramePhase(float t) { m_FrameTimer.SetTime(-t); }

void Map::SetTransformationAnimation(const TextureTransformationParameters& rates, float time) {
  m_bTransformAnimated = true;
  m_TransformTimer.SetTime(time);
  m_AnimationRates = rates;
  // The current transform and matrix go back to neutral; the new rates show from the next Update
  // that finds a texture.
  m_CurrentTransform = TextureTransformationParameters();
  D3DXMatrixIdentity(&m_TextureMatrix);
  m_bChanged = true;
}

void Map::GetTransformationAnimation(TextureTransformationParameters& out) const { out = m_AnimationRates; }

void Map::GetCurrentTransformation(TextureTransformationParameters& out) const { out = m_CurrentTransform; }

void Map::SetAuxiliaryParameters(const MapAuxiliaryParameters& parameters) {
  m_bHasAuxiliary = true;
  m_Auxiliary = parameters;
}

// Stores the bare pointer and takes no reference here.
void Map::AddTexture(IDirect3DBaseTexture9* texture) {
  m_Textures.push_back(texture);
  m_bChanged = true;
}

DWORD Map::GetTexCoordIndex() const { return m_nTexCoordChannel; }

DWORD Map::GetTextureTransformFlags() const {
  return (m_Textures.empty() || !m_bTransformAnimated) ? D3DTTFF_DISABLE : D3DTTFF_COUNT2;
}

IDirect3DBaseTexture9* Map::GetTexture() {
  int frame = GetCurrentFrame();
  // Covers an empty list, for which the frame is 0, and a fixed frame past the end.
  return (frame >= 0 && size_t(frame) < m_Textures.size()) ? m_Textures[frame] : nullptr;
}

void Map::Update(int, int) {
  if (m_Textures.empty() || !m_bTransformAnimated) return;
  float t = float(m_TransformTimer.GetTime());
  const TextureTransformationParameters& r = m_AnimationRates;
  TextureTransformationParameters& c = m_CurrentTransform;
  // Rotation and offsets are rates multiplied by the total time, not summed per call, so skipped
  // updates cause no drift: an offset rate of 0.25 at time 2 gives 0.5. Centre and scale are
  // constants and are copied.
  c.rotation = t * r.rotation;
  c.centerU = r.centerU;
  c.centerV = r.centerV;
  c.offsetU = t * r.offsetU;
  c.offsetV = t * r.offsetV;
  c.scaleU = r.scaleU;
  c.scaleV = r.scaleV;
  D3DXVECTOR3 scaling(c.scaleU, c.scaleV, 0), centre(c.centerU, c.centerV, 0), translation(c.offsetU, c.offsetV, 0);
  // A quaternion for a turn about the z axis, which takes half the angle.
  D3DXQUATERNION rotation(0, 0, std::sin(c.rotation / 2), std::cos(c.rotation / 2));
  // The null scaling centre means scaling is done about the origin; the centre applies to the
  // rotation only.
  D3DXMatrixTransformation(&m_TextureMatrix, nullptr, nullptr, &scaling, &centre, &rotation, &translation);
  // Two-coordinate texture transforms take their translation from the third row.
  m_TextureMatrix._31 = m_TextureMatrix._41;
  m_TextureMatrix._32 = m_TextureMatrix._42;
  m_bChanged = true;
}

// --- EnvironmentMap ---

EnvironmentMap::EnvironmentMap(const EnvironmentMap& other) : Map(other), m_pCubeTexture(other.m_pCubeTexture) {
  if (m_pCubeTexture) m_pCubeTexture->AddRef();
  // Only the cube is shared; the copy starts as not complete, so its own loading is not cut short
  // by the source's state.
  m_bCubeComplete = false;
}

EnvironmentMap& EnvironmentMap::operator=(const EnvironmentMap& other) {
  if (this == &other) return *this;
  Map::operator=(other);
  // Taking the new reference before dropping the old one keeps the cube alive when both maps
  // already hold the same one.
  if (other.m_pCubeTexture) other.m_pCubeTexture->AddRef();
  if (m_pCubeTexture) m_pCubeTexture->Release();
  m_pCubeTexture = other.m_pCubeTexture;
  m_bCubeComplete = false;
  return *this;
}

EnvironmentMap::~EnvironmentMap() {
  if (m_pCubeTexture) m_pCubeTexture->Release();
}

// Drops the table's references only. A map that still holds a cube keeps it until its own release.
void EnvironmentMap::ReleaseCubeTextures() {
  for (auto& entry : s_cubeTextures)
    if (entry.second) entry.second->Release();
  s_cubeTextures.clear();
}

DWORD EnvironmentMap::GetTexCoordIndex() const {
  // A cube is looked up by reflection direction, a flat texture by the normal as a sphere map.
  return m_pCubeTexture ? D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR : D3DTSS_TCI_CAMERASPACENORMAL;
}

DWORD EnvironmentMap::GetTextureTransformFlags() const {
  return m_pCubeTexture ? D3DTTFF_COUNT3 : D3DTTFF_COUNT2;
}

// Frame animation is ignored here: the cube comes first, then the first flat texture.
IDirect3DBaseTexture9* EnvironmentMap::GetTexture() {
  if (m_pCubeTexture) return m_pCubeTexture;
  return m_Textures.empty() ? nullptr : m_Textures.front();
}

void EnvironmentMap::Update(int a, int b) {
  Map::Update(a, b);
  if (!m_pCubeTexture) {
    // Maps normal x and y from -1..1 to 0..1 with v flipped: u = 0.5x + 0.5, v = 0.5 - 0.5y. A
    // normal pointing up (0, 1) reads u 0.5, v 0. This replaces whatever Map::Update built.
    m_TextureMatrix = D3DXMATRIX(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    m_bChanged = true;
    return;
  }
  if (!s_pReferenceCamera) return;
  // Built once. The quarter turn and the z flip together swap y and z, so the direction (0, 0, 1)
  // becomes (0, 1, 0), the cube's +Y face.
  static const D3DXMATRIX kRotateScale = [] {
    D3DXMATRIX rotation, scaling, product;
    D3DXMatrixRotationX(&rotation, -D3DX_PI / 2);
    D3DXMatrixScaling(&scaling, 1, 1, -1);
    D3DXMatrixMultiply(&product, &rotation, &scaling);
    return product;
  }();
  D3DXMATRIX inverseView;
  s_pReferenceCamera->UpdateView();
  // A view matrix that can't be inverted makes D3DX return null; identity then stands in.
  if (!D3DXMatrixInverse(&inverseView, nullptr, &s_pReferenceCamera->GetViewMatrix())) D3DXMatrixIdentity(&inverseView);
  // Reflection vectors are directions, so the camera's position must not shift them.
  inverseView._41 = inverseView._42 = inverseView._43 = 0;
  // Row vectors apply left to right: camera space to world space, then world axes to cube axes.
  D3DXMatrixMultiply(&m_TextureMatrix, &inverseView, &kRotateScale);
  m_bChanged = true;
}

// --- CHalvingTextureSizeModifier ---

void CHalvingTextureSizeModifier::ModifySize(const std::string& entryName, int& width, int& height) {
  if (m_bHighQuality) return;
  // Names are compared as they stand in the scene record, without the prefix LoadTexture may add.
  if (std::find(m_KeepSize.begin(), m_KeepSize.end(), entryName) != m_KeepSize.end()) return;
  width >>= 1;
  height >>= 1;
}
