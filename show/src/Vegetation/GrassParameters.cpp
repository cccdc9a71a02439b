// The grass generation record: its checks and the loading of its height map.
#include "Vegetation/GrassParameters.h"

#include <d3dx9.h>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"

// Keeps a patch's generation settings together with one counted reference to the height-map
// texture, and releases that reference exactly once. Copy construction goes through assignment,
// which relies on the member defaults having already set the pointers to null. Assignment, loading
// and destruction all drop the old map through ReleaseHeightMap, which also ends a lock still open
// on it. Check loads the map itself when the record has none, so it can change the record as well
// as test it. The objects and the surface grid are plain pointers that are never released here.
GrassParameters::GrassParameters(const GrassParameters& other) { *this = other; }

// The new reference is taken before the old one is dropped: when both records share one texture,
// releasing first could destroy it while it is still being copied.
GrassParameters& GrassParameters::operator=(const GrassParameters& other) {
  if (this == &other) return *this;
  if (other.m_pHeightMap) other.m_pHeightMap->AddRef();
  ReleaseHeightMap();
  m_pInstance = other.m_pInstance;
  m_pSurface = other.m_pSurface;
  m_pSurfaceGrid = other.m_pSurfaceGrid;
  m_nHeightCells = other.m_nHeightCells;
  m_nWidthCells = other.m_nWidthCells;
  m_nGrassPerCell = other.m_nGrassPerCell;
  m_nHeightSubAreas = other.m_nHeightSubAreas;
  m_nWidthSubAreas = other.m_nWidthSubAreas;
  m_nMinHeight = other.m_nMinHeight;
  m_fTotalScale = other.m_fTotalScale;
  m_fMaxScaleDelta = other.m_fMaxScaleDelta;
  m_strHeightMapName = other.m_strHeightMapName;
  m_pHeightMap = other.m_pHeightMap;
  // A lock belongs to the record that took it.
  m_bHeightMapLocked = false;
  m_nRowPitch = 0;
  m_pTexels = nullptr;
  m_SurfaceDesc = {};
  m_pLockedSurface = nullptr;
  return *this;
}

GrassParameters::~GrassParameters() { ReleaseHeightMap(); }

// The lock is undone from the inside out: unlock, release the surface, then release the texture.
// Every pointer ends null, so a second call does nothing.
void GrassParameters::ReleaseHeightMap() {
  if (m_pLockedSurface) {
    if (m_bHeightMapLocked) m_pLockedSurface->UnlockRect();
    m_pLockedSurface->Release();
    m_pLockedSurface = nullptr;
  }
  m_bHeightMapLocked = false;
  m_pTexels = nullptr;
  if (m_pHeightMap) m_pHeightMap->Release();
  m_pHeightMap = nullptr;
}

// The file is read before the old map is released, so a missing file leaves the earlier map in
// place, while a missing device or a failed decode leaves the record without one.
bool GrassParameters::LoadHeightMap() {
  std::string bytes;
  if (!Storage::ReadWholeFile(Storage::GetMainStorage(), m_strHeightMapName, &bytes)) {
    g_Log.Print("Error while generating grass. Failed to open file for height map \"%s\"\n",
                m_strHeightMapName.c_str());
    return false;
  }
  ReleaseHeightMap();
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (!device) return false;
  // One mip level in system memory lets the processor lock and read the texels, and the NONPOW2
  // sizes keep the image's own dimensions instead of rounding them to powers of two.
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, D3DUSAGE_DYNAMIC,
      D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 0, nullptr, nullptr,
      &m_pHeightMap);
  if (FAILED(hr)) m_pHeightMap = nullptr;
  return m_pHeightMap != nullptr;
}

// The chain stops at the first failure, so a record with bad cell counts never reaches the file
// read. The unsigned cast at the end catches negatives too: -1 becomes 4294967295, which is above
// 255.
bool GrassParameters::Check() {
  const char* failure = nullptr;
  if (!m_pInstance)
    failure = "Error while generating grass. Grass instance is NULL.\n";
  else if (!m_pSurface)
    failure = "Error while generating grass. Grass surface is NULL.\n";
  else if (m_nHeightCells <= 0)
    failure = "Error while generating grass. Surface height cells must be > 0. \n";
  else if (m_nWidthCells <= 0)
    failure = "Error while generating grass. Surface width cells must be > 0. \n";
  else if (m_nGrassPerCell <= 0)
    failure = "Error while generating grass. Grasses per cell must be > 0. \n";
  else if (!m_pHeightMap && !LoadHeightMap())
    failure = "Error while generating grass. Failed to load height map. \n";
  else if (m_nWidthSubAreas <= 0)
    failure = "Error while generating grass. Width sub areas must be greater than 0. \n";
  else if (m_nHeightSubAreas <= 0)
    failure = "Error while generating grass. Height sub areas must be greater than 0. \n";
  else if (unsigned(m_nMinHeight) > 255u)
    failure = "Error while generating grass. Grass min height must be in range [0..255].\n";
  if (!failure) return true;
  g_Log.Print("%s", failure);
  return false;
}
