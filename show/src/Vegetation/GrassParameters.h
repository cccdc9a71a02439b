// The record a grass patch is generated from: the tuft and ground objects, the grid and area counts,
// the height-map threshold and scales, and the height map itself.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <string>

class CSurfaceGrid;
class GeomObject;

struct GrassParameters {
  GrassParameters() = default;
  // Copies share the height map (each copy holds a reference of its own).
  GrassParameters(const GrassParameters& other);
  GrassParameters& operator=(const GrassParameters& other);
  ~GrassParameters();

  // Loads the height map named in the record into a system-memory texture; false (logged) on failure.
  bool LoadHeightMap();
  // Checks the record in a fixed order; the first failure is logged and gives false.
  bool Check();
  void ReleaseHeightMap();

  GeomObject* m_pInstance = nullptr;
  GeomObject* m_pSurface = nullptr;
  CSurfaceGrid* m_pSurfaceGrid = nullptr;  // none: the generator builds and owns one
  int32_t m_nHeightCells = 0;
  int32_t m_nWidthCells = 0;
  int32_t m_nGrassPerCell = 0;
  int32_t m_nHeightSubAreas = 0;
  int32_t m_nWidthSubAreas = 0;
  int32_t m_nMinHeight = 0;  // 0..255
  float m_fTotalScale = 0;
  float m_fMaxScaleDelta = 0;  // 0..1
  std::string m_strHeightMapName;
  IDirect3DTexture9* m_pHeightMap = nullptr;

  // State while the height map is read during placement.
  bool m_bHeightMapLocked = false;
  INT m_nRowPitch = 0;
  const unsigned char* m_pTexels = nullptr;
  D3DSURFACE_DESC m_SurfaceDesc = {};
  IDirect3DSurface9* m_pLockedSurface = nullptr;
};
