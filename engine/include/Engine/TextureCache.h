// The scene's texture cache: every texture its maps loaded, by (texture name, map kind), with the device
// they are made on. It owns one reference to each texture.
#pragma once

#include <d3d9.h>

#include <map>
#include <string>
#include <utility>

class TextureCache {
 public:
  explicit TextureCache(IDirect3DDevice9* device = nullptr) : m_pDevice(device) {}
  ~TextureCache() { Clear(); }
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  IDirect3DDevice9* GetDevice() const { return m_pDevice; }
  void SetDevice(IDirect3DDevice9* device) { m_pDevice = device; }

  // Null when the pair is not cached.
  IDirect3DBaseTexture9* Find(const std::string& name, int kind) const {
    auto it = m_Textures.find({name, kind});
    return it == m_Textures.end() ? nullptr : it->second;
  }
  // Takes over the caller's reference; an entry already there keeps its texture and the new one is released.
  void Add(const std::string& name, int kind, IDirect3DBaseTexture9* texture) {
    auto inserted = m_Textures.emplace(std::make_pair(name, kind), texture);
    if (!inserted.second && texture != inserted.first->second) texture->Release();
  }
  size_t GetCount() const { return m_Textures.size(); }
  // Releases every texture.
  void Clear() {
    for (auto& entry : m_Textures)
      if (entry.second) entry.second->Release();
    m_Textures.clear();
  }

 private:
  IDirect3DDevice9* m_pDevice;
  std::map<std::pair<std::string, int>, IDirect3DBaseTexture9*> m_Textures;
};
