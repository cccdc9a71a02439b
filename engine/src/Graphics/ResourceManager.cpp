// The process-wide texture memory total.
#include "Engine/ResourceManager.h"

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"

// Keeps one process-wide sum of texture memory, to which callers add each texture they create
// through AddTexture.
CResourceManager* CResourceManager::Instance() {
  static CResourceManager* instance = new CResourceManager();  // lives until the process ends
  return instance;
}

void CResourceManager::AddTexture(const char* /*name*/, IDirect3DBaseTexture9* texture) {
  if (!texture) return;
  // The runtime type picks the cast and the matching size function; other types, such as volume
  // textures, are logged and add nothing.
  const D3DRESOURCETYPE type = texture->GetType();
  if (type == D3DRTYPE_TEXTURE) {
    m_nTotalBytes += DeviceStateCache::GetTextureMemorySize(static_cast<IDirect3DTexture9*>(texture));
  } else if (type == D3DRTYPE_CUBETEXTURE) {
    m_nTotalBytes += DeviceStateCache::GetCubeTextureMemorySize(static_cast<IDirect3DCubeTexture9*>(texture));
  } else {
    g_Log.Print("CResourceManager: unknown texture type: %u\n", unsigned(type));
  }
}
