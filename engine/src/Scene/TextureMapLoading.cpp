// Filling texture maps from scene file records: finding the images, sharing them through the scene's
// texture cache, each kind's texture creation, cube environment maps and combined diffuse and alpha.
#include <cmath>
#include <string>

#include "Engine/Log.h"
#include "Engine/ResultCode.h"
#include "Engine/Storage.h"
#include "Engine/Texel.h"
#include "Engine/TextureCache.h"
#include "Engine/TextureLoading.h"
#include "Engine/TextureMap.h"
#include "Scene.pb.h"

namespace {

// Turns a scene record into textures on a map. LoadTexture takes each listed image from the cache
// or, failing that, finds its bytes and hands them to the Load of the map's kind, which picks
// format and mip levels. A map with a partner is loaded under a name prefixed with the partner's
// and then combined with it, so the partner must be loaded first. Environment maps instead gather
// their images into a cube kept in m_pCubeTexture and shared through s_cubeTextures, and return at
// most a flat texture for the cache.
const char kModuleName[] = "TextureMapLoading.cpp";

// Image bytes from the scene file or the main storage; owns the storage file while the bytes are used.
class ImageBytes {
 public:
  // The data goes before the file, because closing may delete the file object. Bytes from the
  // scene's images leave m_pFile null and need no release.
  ~ImageBytes() {
    if (m_pFile) {
      m_pFile->ReleaseData();
      Storage::GetMainStorage()->CloseFile(m_pFile);
    }
  }
  bool FromImages(const TextureImageTable& images, const std::string& name) {
    auto it = images.find(name);
    if (it == images.end() || !it->second) return false;
    // Points into the image message without copying, so the table must outlive this object.
    m_Data.data = it->second->data().data();
    m_Data.length = unsigned(it->second->data().size());
    return true;
  }
  bool FromStorage(const std::string& name) {
    m_pFile = Storage::GetMainStorage()->OpenFile(name);
    if (!m_pFile) return false;
    int size = m_pFile->GetSize();
    // GetData reads from the current position, so go to the start first.
    m_pFile->Seek(0);
    // An empty file gives no bytes and counts as not found.
    const void* bytes = size > 0 ? m_pFile->GetData(size) : nullptr;
    if (!bytes) return false;
    m_Data.data = bytes;
    m_Data.length = unsigned(size);
    return true;
  }
  const TextureData* Get() const { return &m_Data; }

 private:
  TextureData m_Data;
  Storage::IStorageFile* m_pFile = nullptr;
};

// Top mip levels to drop for a texture made at `width` from an image authored at `authoredWidth`.
int MipLevelsToSkip(int authoredWidth, int width) {
  if (authoredWidth <= 0 || width <= 0) return 0;
  unsigned quotient = unsigned(authoredWidth) / unsigned(width);
  // A modifier that enlarges the size gives a quotient of 0: nothing to drop (log10 would be -inf).
  if (quotient == 0) return 0;
  return int(float(std::log10(float(quotient))) * 3.321928f);
}

IDirect3DTexture9* LoadWithMipLevels(IDirect3DDevice9* device, const TextureData* data, const TextureLoadParams* params,
                                     int mipLevels, D3DFORMAT format) {
  return LoadTextureFromMemory(device, data, params, mipLevels, format);
}

// Expects a lower-case extension with its dot. Images of these types keep the alpha they were
// loaded with; for others the alpha maps derive it from colour.
bool IsPngTgaOrDds(const std::string& ext) { return ext == ".png" || ext == ".tga" || ext == ".dds"; }

}  // namespace

void Map::LoadTexture(const ScenePack::TextureMap& message, const TextureImageTable& images, TextureCache& cache,
                      const std::string& prefix) {
  m_bChanged = true;
  // The prefixed first name is more than a label: it keys the shared cube table and becomes the
  // prefix when another map combines with this one.
  m_strName = message.texture_size() > 0 ? prefix + message.texture(0) : std::string("Unloaded");
  const int kind = GetKind();
  m_nAddressModes = uint16_t(message.addressmodes());
  // Bits 2-3 hold the U mode and bits 4-5 the V mode, stored one below Direct3D's values, which
  // start at 1 for wrap. 0x24 gives U = 2 (mirror) and V = 3 (clamp).
  m_nAddressU = ((m_nAddressModes >> 2) & 3) + 1;
  m_nAddressV = ((m_nAddressModes >> 4) & 3) + 1;
  m_nTexCoordChannel = uint16_t(message.texcoordchannel());

  for (int i = 0; i < message.texture_size(); ++i) {
    const std::string& entry = message.texture(i);
    const std::string fullName = prefix + entry;
    // Read anew for each image, so the modifier's change does not build up over the list.
    int width = message.width(), height = message.height();
    if (s_pTextureSizeModifier) s_pTextureSizeModifier->ModifySize(entry, width, height);

    // The kind is part of the key because each kind may create the same image in another format.
    IDirect3DBaseTexture9* texture = cache.Find(fullName, kind);
    if (texture) {
      // A cached texture under a prefixed name was already combined when it was first made, so
      // LoadTextureForMaterial must not combine it again.
      m_bFreshlyLoaded = false;
    } else {
      TextureLoadParams params;
      params.width = width;
      params.height = height;
      params.name = fullName;
      params.textureCount = message.texture_size();
      params.textureIndex = i;
      // Compares the authored width with the modified one, so a halved texture drops one level.
      params.skipMipLevels = MipLevelsToSkip(message.width(), width);
      // Lives until the end of this block, which keeps the bytes valid during Load.
      ImageBytes bytes;
      // A prefixed name (an alpha image combined with its diffuse map) keys the combined texture, while the
      // image itself is stored under its own name.
      bool found = bytes.FromImages(images, fullName) || bytes.FromStorage(fullName) ||
                   (!prefix.empty() && (bytes.FromImages(images, entry) || bytes.FromStorage(entry)));
      if (found) {
        texture = Load(cache.GetDevice(), bytes.Get(), &params);
        // Null is not always a failure: environment maps return it for images that went into the
        // cube.
        if (texture) cache.Add(fullName, kind, texture);
      } else {
        g_Log.Print("FAILED to find and load texture: %s\n", fullName.c_str());
      }
      m_bFreshlyLoaded = true;
    }
    // Images that gave no texture leave no gap, so m_Textures can be shorter than the record's
    // list.
    if (texture) m_Textures.push_back(texture);

    // The first name keys the cube table, so one look after the first image is enough. A hit means
    // the cube is already filled, either by an earlier map or by the DDS file just loaded, and the
    // remaining images are skipped.
    if (i == 0 && kind == MaterialMapID_Environment) {
      EnvironmentMap* environment = static_cast<EnvironmentMap*>(this);
      auto cube = EnvironmentMap::s_cubeTextures.find(fullName);
      if (cube != EnvironmentMap::s_cubeTextures.end() && cube->second) {
        // When Load has just stored this same cube, the map already holds its reference and must
        // not take a second.
        if (environment->m_pCubeTexture != cube->second) {
          cube->second->AddRef();
          if (environment->m_pCubeTexture) environment->m_pCubeTexture->Release();
          environment->m_pCubeTexture = cube->second;
        }
        environment->m_bCubeComplete = true;
        break;
      }
    }
  }
}

void Map::LoadTextureForMaterial(const ScenePack::TextureMap& message, const TextureImageTable& images,
                                 TextureCache& cache, Map* partner) {
  if (!partner) {
    LoadTexture(message, images, cache, std::string());
    return;
  }
  // The partner's name becomes the prefix: partner "a.jpg" and entry "b.jpg" give the key
  // "a.jpgb.jpg". The same image combined with another partner thus gets its own cache entry.
  LoadTexture(message, images, cache, partner->m_strName);
  if (m_bFreshlyLoaded) CombineWith(partner);
}

// Pairs the textures by index, writing into this map's textures with the partner's as the source.
// If the counts differ nothing is done or logged.
void Map::CombineWith(Map* partner) {
  if (!partner || partner->m_Textures.size() != m_Textures.size()) return;
  for (size_t i = 0; i < m_Textures.size(); ++i) {
    IDirect3DBaseTexture9* mine = m_Textures[i];
    IDirect3DBaseTexture9* theirs = partner->m_Textures[i];
    // The casts below hold only for plain 2D textures, so both types are checked first; a cube or
    // a null entry goes to the log instead.
    bool bothPlain = mine && theirs && mine->GetType() == D3DRTYPE_TEXTURE && theirs->GetType() == D3DRTYPE_TEXTURE;
    IDirect3DTexture9* target = bothPlain ? static_cast<IDirect3DTexture9*>(mine) : nullptr;
    IDirect3DTexture9* source = bothPlain ? static_cast<IDirect3DTexture9*>(theirs) : nullptr;
    if (target && source && CopyTextureWithConversion(target, source)) continue;
    g_Log.Print("Can't combine two textures: '%s' and '%s'. ", m_strName.c_str(), partner->m_strName.c_str());
    // Adds the likely reason to the message: differing level counts or differing top-level sizes.
    if (target && source) {
      if (target->GetLevelCount() != source->GetLevelCount())
        g_Log.Print("There are have different mipmap levels: %u and %u. ", unsigned(target->GetLevelCount()),
                    unsigned(source->GetLevelCount()));
      D3DSURFACE_DESC td, sd;
      if (SUCCEEDED(target->GetLevelDesc(0, &td)) && SUCCEEDED(source->GetLevelDesc(0, &sd)) &&
          (td.Width != sd.Width || td.Height != sd.Height))
        g_Log.Print("There are have different sizes: (%u, %u) and (%u, %u).", unsigned(td.Width), unsigned(td.Height),
                    unsigned(sd.Width), unsigned(sd.Height));
    }
    g_Log.Print("\n");
  }
}

// Extensions are compared without regard to letter case, so "X.DDS" is treated like "x.dds".

IDirect3DBaseTexture9* DiffuseMap::Load(IDirect3DDevice9* device, const TextureData* data,
                                        const TextureLoadParams* params) {
  std::string ext = LowerCaseExtension(params->name);
  // A DDS file keeps its own format, which D3DFMT_UNKNOWN asks for. PNG and TGA can carry alpha
  // and get a format with it; the rest get an opaque one.
  D3DFORMAT format = ext == ".dds"                      ? D3DFMT_UNKNOWN
                     : (ext == ".png" || ext == ".tga") ? ChooseAlphaTextureFormat(device)
                                                        : ChooseOpaqueTextureFormat(device);
  return LoadWithMipLevels(device, data, params, TextureMipLevels::s_nDiffuse, format);
}

IDirect3DBaseTexture9* DiffuseAlphaMap::Load(IDirect3DDevice9* device, const TextureData* data,
                                             const TextureLoadParams* params) {
  D3DFORMAT format = HasDdsSuffix(params->name) ? D3DFMT_UNKNOWN : ChooseDiffuseAlphaTextureFormat(device);
  IDirect3DTexture9* texture = LoadWithMipLevels(device, data, params, TextureMipLevels::s_nDiffuseAlpha, format);
  // Bit 0 of the address modes controls how alpha is derived, so LoadTexture must set
  // m_nAddressModes before it calls Load.
  if (texture && !IsPngTgaOrDds(LowerCaseExtension(params->name))) DeriveAlphaFromColour(texture, m_nAddressModes & 1);
  return texture;
}

IDirect3DBaseTexture9* AlphaMap::Load(IDirect3DDevice9* device, const TextureData* data,
                                      const TextureLoadParams* params) {
  D3DFORMAT format = HasDdsSuffix(params->name) ? D3DFMT_UNKNOWN : ChooseAlphaTextureFormat(device);
  IDirect3DTexture9* texture = LoadWithMipLevels(device, data, params, TextureMipLevels::s_nAlpha, format);
  // Unlike the diffuse and alpha kind, the option is fixed to false here, whatever the address
  // modes say.
  if (texture && !IsPngTgaOrDds(LowerCaseExtension(params->name))) DeriveAlphaFromColour(texture, false);
  return texture;
}

IDirect3DBaseTexture9* LightMap::Load(IDirect3DDevice9* device, const TextureData* data,
                                      const TextureLoadParams* params) {
  D3DFORMAT format = LowerCaseExtension(params->name) == ".dds" ? D3DFMT_UNKNOWN : ChooseLightMapTextureFormat(device);
  return LoadWithMipLevels(device, data, params, TextureMipLevels::s_nLight, format);
}

// Handles three layouts. A DDS file holds the whole cube. With up to six images, each one is a
// face and the first is also made into a flat texture. With more than six, the first is only the
// flat texture and the faces follow. The cube stays in m_pCubeTexture; only the flat texture is
// returned.
IDirect3DBaseTexture9* EnvironmentMap::Load(IDirect3DDevice9* device, const TextureData* data,
                                            const TextureLoadParams* params) {
  if (LowerCaseExtension(params->name) == ".dds") {
    IDirect3DCubeTexture9* cube = nullptr;
    HRESULT hr = D3DXCreateCubeTextureFromFileInMemory(device, data->data, data->length, &cube);
    if (FAILED(hr)) {
      g_Log.Print("Error creating EnvironmentMap %s: %s\n", params->name.c_str(), GetResultCodeName(hr));
      return nullptr;
    }
    AccountTextureMemory(cube, params->name);
    // The reference from creation passes to the member, replacing the cube held before.
    if (m_pCubeTexture) m_pCubeTexture->Release();
    m_pCubeTexture = cube;
    // A new name gets a null entry. The table takes its own reference, so the cube outlives this
    // map until ReleaseCubeTextures.
    IDirect3DCubeTexture9*& listed = s_cubeTextures[m_strName];
    if (listed != cube) {
      cube->AddRef();
      if (listed) listed->Release();
      listed = cube;
    }
    return nullptr;
  }

  // The cube is filled or could not be created, so further images have nowhere to go.
  if (m_bCubeComplete) return nullptr;
  const bool hasExtra = params->textureCount > 6;
  const D3DFORMAT format = ChooseOpaqueTextureFormat(device);
  IDirect3DTexture9* flat = nullptr;
  if (params->textureIndex == 0) {
    HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, data->data, data->length, UINT(params->width),
                                                     UINT(params->height), 1, 0, format, D3DPOOL_MANAGED,
                                                     D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr, nullptr, &flat);
    if (FAILED(hr)) {
      // A failed flat texture does not end the call; the same image may still serve as face 0.
      flat = nullptr;
      g_Log.Print("Error in %s, line %u\n", kModuleName, unsigned(__LINE__));
      g_Log.Print("Error creating EnvironmentMap %s: %s\n", params->name.c_str(), GetResultCodeName(hr));
    } else {
      AccountTextureMemory(flat, params->name, false);
    }
    if (hasExtra) return flat;
  }

  // Made when the first face arrives and reused by the later ones. The faces are square, so only
  // the width counts.
  if (!m_pCubeTexture) {
    IDirect3DCubeTexture9* cube = nullptr;
    HRESULT hr = D3DXCreateCubeTexture(device, UINT(params->width), 1, 0, format, D3DPOOL_MANAGED, &cube);
    if (FAILED(hr)) {
      g_Log.Print("Warning: Can't create cube environment map!\n");
      // Keeps the following images from trying again. Without a cube, the map is drawn with the
      // flat texture as a sphere map.
      m_bCubeComplete = true;
      // The index-0 texture was made and accounted; hand it on so the cache owns it.
      return flat;
    }
    m_pCubeTexture = cube;
    AccountTextureMemory(cube, params->name);
  }

  // With 7 images, index 1 is face 0 and index 6 is face 5; with 6 images the index is the face.
  // Direct3D orders them +X, -X, +Y, -Y, +Z, -Z.
  int face = params->textureIndex - (hasExtra ? 1 : 0);
  if (face >= 0 && face < 6) {
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = m_pCubeTexture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
    if (SUCCEEDED(hr)) {
      hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, data->data, data->length, nullptr,
                                           D3DX_DEFAULT, 0, nullptr);
      // GetCubeMapSurface added a reference, which is dropped whether or not the image loaded.
      surface->Release();
    }
    // A bad face is logged and the others go on loading.
    if (FAILED(hr)) {
      g_Log.Print("Error in %s, line %u\n", kModuleName, unsigned(__LINE__));
      g_Log.Print("Error: %s\n", GetResultCodeName(hr));
    }
    // Images arrive in order, so face 5 is the last. Only now is the cube listed, so other maps
    // don't pick up one that is still being filled.
    if (face == 5) {
      m_bCubeComplete = true;
      IDirect3DCubeTexture9*& listed = s_cubeTextures[m_strName];
      if (listed != m_pCubeTexture) {
        m_pCubeTexture->AddRef();
        if (listed) listed->Release();
        listed = m_pCubeTexture;
      }
    }
  }
  return params->textureIndex == 0 ? flat : nullptr;
}
