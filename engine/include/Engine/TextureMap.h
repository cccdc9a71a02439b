// Texture maps: one texture slot of a material with its textures (or animation frames), coordinate
// channel, address modes and animated texture transformation, in six kinds by how the texture is made.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/MaterialMapID.h"
#include "Engine/Timer.h"

namespace ScenePack {
class TextureMap;
class TextureImage;
}  // namespace ScenePack

class Camera;
class TextureCache;

// The embedded images of the scene file being loaded, by exact name.
typedef std::map<std::string, const ScenePack::TextureImage*> TextureImageTable;

// Rotation (radians), rotation centre u, v, offset u, v, scale u, v. As animation rates the rotation
// and the offsets are per second.
struct TextureTransformationParameters {
  float rotation = 0;
  float centerU = 0, centerV = 0;
  float offsetU = 0, offsetV = 0;
  float scaleU = 1, scaleV = 1;
};

// Values the scene director may attach to a map; kept and copied, never read by the map.
struct MapAuxiliaryParameters {
  float values[11];
};

// Encoded image bytes (DDS, PNG, JPEG, TGA, or any format the D3DX file loaders read).
struct TextureData {
  const void* data = nullptr;
  unsigned length = 0;
};

// What a map's Load is asked to make.
struct TextureLoadParams {
  int width = 0, height = 0;  // requested size after the size modifier; 0 takes the file's size
  std::string name;           // the full texture name
  int textureCount = 0;       // entries of the map's record
  int textureIndex = 0;       // this entry's position
  int skipMipLevels = 0;      // top mip levels of a compressed image to drop
};

// The mip-level counts the map kinds pass to texture creation; 1 until the application's settings set them.
struct TextureMipLevels {
  static int s_nDiffuse;       // DiffuseMap, ProjectionMap
  static int s_nAlpha;         // AlphaMap
  static int s_nDiffuseAlpha;  // DiffuseAlphaMap
  static int s_nLight;         // LightMap
};

class Map {
 public:
  // The application's rule for the size a texture is created at (e.g. halved for lower quality).
  class CTextureSizeModifier {
   public:
    virtual ~CTextureSizeModifier() = default;
    virtual void ModifySize(const std::string& entryName, int& width, int& height) = 0;
  };
  // Null until the application registers itself.
  static CTextureSizeModifier* s_pTextureSizeModifier;

  Map();
  Map(const Map&) = default;
  Map& operator=(const Map&) = default;
  virtual ~Map() = default;

  // Per-frame update of the texture matrix; the two arguments are not used (callers pass 0, 0).
  virtual void Update(int, int);
  // Creates the texture of one image entry; null on failure (logged).
  virtual IDirect3DBaseTexture9* Load(IDirect3DDevice9* device, const TextureData* data,
                                      const TextureLoadParams* params) = 0;
  virtual int GetKind() const = 0;
  virtual int GetCurrentFrame();
  virtual void SetFrameRate(float framesPerSecond);
  virtual void SetFramePhase(float t);
  virtual void SetTransformationAnimation(const TextureTransformationParameters& rates, float time);
  virtual void GetTransformationAnimation(TextureTransformationParameters& out) const;
  virtual void GetCurrentTransformation(TextureTransformationParameters& out) const;
  virtual void SetAuxiliaryParameters(const MapAuxiliaryParameters& parameters);
  virtual void AddTexture(IDirect3DBaseTexture9* texture);
  virtual DWORD GetTexCoordIndex() const;
  virtual DWORD GetTextureTransformFlags() const;
  virtual IDirect3DBaseTexture9* GetTexture();

  // Fills the map from a scene file's record: textures from the file's images, else the main storage,
  // shared through the cache under (prefix + entry, kind).
  void LoadTexture(const ScenePack::TextureMap& message, const TextureImageTable& images, TextureCache& cache,
                   const std::string& prefix);
  // With a partner (the Diffuse map an Alpha record follows): loads under the partner's name as prefix and
  // copies the partner's colours into the freshly loaded textures.
  void LoadTextureForMaterial(const ScenePack::TextureMap& message, const TextureImageTable& images,
                              TextureCache& cache, Map* partner);
  // Copies the colours of the partner's textures into this map's textures, keeping this map's alpha.
  void CombineWith(Map* partner);

  // Fields other parts read and write directly.
  std::string m_strName;
  uint16_t m_nTexCoordChannel = 0;
  std::vector<IDirect3DBaseTexture9*> m_Textures;  // not owned: the scene's texture cache holds them
  CLocalTimer m_FrameTimer;
  float m_fFrameRate = 0;
  uint16_t m_nAddressModes = 0;
  DWORD m_nAddressU = D3DTADDRESS_WRAP;
  DWORD m_nAddressV = D3DTADDRESS_WRAP;
  CLocalTimer m_TransformTimer;
  bool m_bTransformAnimated = false;
  bool m_bHasAuxiliary = false;
  TextureTransformationParameters m_AnimationRates;
  MapAuxiliaryParameters m_Auxiliary;
  TextureTransformationParameters m_CurrentTransform;
  D3DXMATRIX m_TextureMatrix;
  bool m_bFreshlyLoaded = false;
  bool m_bChanged = false;
  float m_fFrameOffset = 0;
  int m_nFixedFrame = -1;
};

class DiffuseMap : public Map {
 public:
  IDirect3DBaseTexture9* Load(IDirect3DDevice9* device, const TextureData* data,
                              const TextureLoadParams* params) override;
  int GetKind() const override { return MaterialMapID_Diffuse; }
  void SetOpacity(uint8_t opacity) { m_nOpacity = opacity; }
  uint8_t GetOpacity() const { return m_nOpacity; }

  uint8_t m_nOpacity = 255;
};

class DiffuseAlphaMap : public DiffuseMap {
 public:
  IDirect3DBaseTexture9* Load(IDirect3DDevice9* device, const TextureData* data,
                              const TextureLoadParams* params) override;
  int GetKind() const override { return MaterialMapID_DiffuseAlpha; }
};

class AlphaMap : public Map {
 public:
  IDirect3DBaseTexture9* Load(IDirect3DDevice9* device, const TextureData* data,
                              const TextureLoadParams* params) override;
  int GetKind() const override { return m_nKind; }

  int m_nKind = MaterialMapID_Alpha;
};

class LightMap : public Map {
 public:
  IDirect3DBaseTexture9* Load(IDirect3DDevice9* device, const TextureData* data,
                              const TextureLoadParams* params) override;
  int GetKind() const override { return MaterialMapID_Light; }
};

// A cube environment map: a cube DDS, or six face images (+X, -X, +Y, -Y, +Z, -Z; with seven, the first
// is only a 2D texture). Without a cube it maps its first texture as a sphere map.
class EnvironmentMap : public Map {
 public:
  EnvironmentMap() = default;
  EnvironmentMap(const EnvironmentMap& other);
  EnvironmentMap& operator=(const EnvironmentMap& other);
  ~EnvironmentMap() override;

  void Update(int, int) override;
  IDirect3DBaseTexture9* Load(IDirect3DDevice9* device, const TextureData* data,
                              const TextureLoadParams* params) override;
  int GetKind() const override { return MaterialMapID_Environment; }
  DWORD GetTexCoordIndex() const override;
  DWORD GetTextureTransformFlags() const override;
  IDirect3DBaseTexture9* GetTexture() override;

  // The camera whose view orients cube maps (the water pond's camera); null: none.
  static Camera* s_pReferenceCamera;
  // Every completed cube by map name; the table holds one reference to each.
  static std::map<std::string, IDirect3DCubeTexture9*> s_cubeTextures;
  // Releases the table's references (at shutdown, before the device goes).
  static void ReleaseCubeTextures();

  IDirect3DCubeTexture9* m_pCubeTexture = nullptr;  // owned reference
  bool m_bCubeComplete = false;
};

class ProjectionMap : public DiffuseMap {
 public:
  int GetKind() const override { return MaterialMapID_Projection; }
};

// The application's size rule: halves both sizes unless high-quality textures are on; named entries keep
// their size.
class CHalvingTextureSizeModifier : public Map::CTextureSizeModifier {
 public:
  explicit CHalvingTextureSizeModifier(bool highQuality, std::vector<std::string> keepSize = {})
      : m_bHighQuality(highQuality), m_KeepSize(std::move(keepSize)) {}
  void SetHighQuality(bool highQuality) { m_bHighQuality = highQuality; }
  void ModifySize(const std::string& entryName, int& width, int& height) override;

 private:
  bool m_bHighQuality;
  std::vector<std::string> m_KeepSize;
};
