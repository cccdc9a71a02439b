// CResourceManager: the process-wide running total of the estimated memory of the program's textures.
#pragma once

#include <d3d9.h>

class CResourceManager {
 public:
  static CResourceManager* Instance();
  // Adds the texture's estimated size (plain and cube textures); other kinds are logged and ignored.
  void AddTexture(const char* name, IDirect3DBaseTexture9* texture);
  long long GetTotalBytes() const { return m_nTotalBytes; }

 private:
  CResourceManager() = default;
  long long m_nTotalBytes = 0;
};
