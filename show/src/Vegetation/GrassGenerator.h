// A grass patch: copies of one tuft scattered over a ground mesh by a height map, baked into one vertex
// and one index buffer, split into areas that are culled on their own, and drawn every frame bent by
// the wind program (or unbent by the fixed-function pipeline).
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/BufferManager.h"
#include "Engine/Timer.h"
#include "Vegetation/GrassArea.h"
#include "Vegetation/GrassParameters.h"

class CSurfaceGrid;
class DeviceStateCache;
class GrassRenderer;
class Material;
class Scene;

// The eight wind and shading vectors the director copies from the tuning tree.
struct GrassWave {
  D3DXVECTOR4 m_DistortX{0, 0, 0, 0}, m_DistortY{0, 0, 0, 0}, m_DistortZ{0, 0, 0, 0};
  D3DXVECTOR4 m_DirectionX{0, 0, 0, 0}, m_DirectionY{0, 0, 0, 0};
  D3DXVECTOR4 m_Speed{0, 0, 0, 0};
  D3DXVECTOR4 m_LightingWaveScale{0, 0, 0, 0}, m_LightingScaleBias{0, 0, 0, 0};
};

// Fog start, end and density, as the grass program reads them.
struct GrassFog {
  float m_fStart = 0, m_fEnd = 0, m_fDensity = 0;
};

// The most tufts one patch holds, whatever the device takes: about nine times the shipped high patch
// (40 x 40 cells of 7), some 50 MB of vertices.
constexpr int kMaxGrassTufts = 100000;

// How many tufts fit the device and the frame: at most kMaxGrassTufts, at most 16-bit indices' worth of
// vertices unless the device takes 32-bit indices, and never more triangles than one draw may hold.
struct GrassCountLimit {
  int m_nCount = 0;
  bool m_b32BitIndices = false;
};
GrassCountLimit LimitGrassCount(int wanted, int verticesPerInstance, int trianglesPerInstance, const D3DCAPS9& caps);

class GrassGenerator {
 public:
  static constexpr DWORD kSampleFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 274
  static constexpr DWORD kOutputFVF = kSampleFVF | D3DFVF_TEXCOORDSIZE3(0);     // 65810

  GrassGenerator(GrassRenderer* renderer, Scene* scene, const D3DCAPS9& caps);
  ~GrassGenerator();
  GrassGenerator(const GrassGenerator&) = delete;
  GrassGenerator& operator=(const GrassGenerator&) = delete;

  // Builds the patch; on false the caller destroys the generator.
  bool Create(const GrassParameters& parameters);
  // Releases everything the generator holds.
  void Destroy();
  // Draws the patch; called once a frame.
  void Render();
  // The director draws the farthest patch first.
  static bool IsFartherThan(const GrassGenerator* a, const GrassGenerator* b) { return a->m_fDistance > b->m_fDistance; }

  // Set by the director.
  GrassWave m_Wave;
  D3DXVECTOR3 m_vCameraPosition{0, 0, 0};
  D3DXVECTOR3 m_vSurfacePosition{0, 0, 0};
  float m_fDistance = 0;
  bool m_bEnableRequest = true;
  bool m_bUseFrustumCulling = false;
  bool m_bUseDoublePass = false;
  bool m_bSoftGrass = false;

  // What generation left, for the drawing and for the tests.
  bool IsReady() const { return m_bReady; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsPatchVisible() const { return m_bPatchVisible; }
  const GrassParameters& GetParameters() const { return m_Parameters; }
  CSurfaceGrid* GetSurfaceGrid() const { return m_pSurfaceGrid; }
  const std::vector<GrassArea>& GetAreas() const { return m_Areas; }
  std::vector<GrassArea>& GetAreas() { return m_Areas; }
  const D3DXVECTOR3* GetPatchCorners() const { return m_PatchCorners; }
  D3DFORMAT GetOutputIndexFormat() const { return m_OutputIndexFormat; }
  int GetVerticesPerInstance() const { return m_nVerticesPerInstance; }
  int GetTrianglesPerInstance() const { return m_nTrianglesPerInstance; }
  int GetIndicesPerInstance() const { return m_nIndicesPerInstance; }
  UINT GetOutputStride() const { return m_nOutputStride; }
  int GetTotalVertices() const { return m_nTotalVertices; }
  int GetTotalTriangles() const { return m_nTotalTriangles; }
  UINT GetTotalVertexBytes() const { return m_nTotalVertexBytes; }
  UINT GetTotalIndexBytes() const { return m_nTotalIndexBytes; }
  const ManagedVertexBufferPtr& GetVertexBuffer() const { return m_pVertexBuffer; }
  const ManagedIndexBufferPtr& GetIndexBuffer() const { return m_pIndexBuffer; }
  const GrassFog& GetFog() const { return m_Fog; }
  float GetTime() const { return m_fTime; }

  // Drawing steps.
  void SetShaderConstants();
  void SetRenderStates();
  void DrawAreas();
  void RenderFixedFunction();

 private:
  // Generation steps.
  bool PrepareInstance();
  bool Place();
  void BuildInstance(const GrassArea::Entry& entry, int copy);
  void UpdateAreaBounds();
  void ComputePatchCorners();
  bool CreateBuffers();
  void FreeTemporaryData();
  void DestroyAreas() { m_Areas.clear(); }
  // The height-map value under a point of the patch (1 while the map cannot be read).
  float SampleHeightMap(float x, float y) const;
  bool LockHeightMap();
  void UnlockHeightMap();
  // The instance object's bounding-box size.
  D3DXVECTOR3 InstanceSize() const;

  GrassRenderer* m_pRenderer;
  Scene* m_pScene;
  DeviceStateCache* m_pStateCache;
  IDirect3DDevice9* m_pDevice;
  D3DCAPS9 m_Caps;
  GrassParameters m_Parameters;
  CSurfaceGrid* m_pSurfaceGrid = nullptr;
  bool m_bOwnsGrid = false;

  std::vector<uint8_t> m_SampleVertices;
  std::vector<uint8_t> m_SampleIndices;
  DWORD m_nVertexFormat = 0;
  DWORD m_nOutputVertexFormat = kOutputFVF;
  UINT m_nSampleStride = 0;
  UINT m_nOutputStride = 0;
  int m_nVerticesPerInstance = 0;
  int m_nTrianglesPerInstance = 0;
  int m_nIndicesPerInstance = 0;
  int m_nSampleIndexSize = 2;
  D3DFORMAT m_OutputIndexFormat = D3DFMT_INDEX16;
  int m_nOutputIndexSize = 2;
  std::vector<uint8_t> m_AllVertices;
  std::vector<uint8_t> m_AllIndices;
  int m_nTotalVertices = 0;
  int m_nTotalTriangles = 0;
  UINT m_nTotalVertexBytes = 0;
  UINT m_nTotalIndexBytes = 0;
  ManagedVertexBufferPtr m_pVertexBuffer;
  ManagedIndexBufferPtr m_pIndexBuffer;
  Material* m_pInstanceMaterial = nullptr;
  Material* m_pSurfaceMaterial = nullptr;
  std::vector<GrassArea> m_Areas;
  D3DXVECTOR3 m_PatchCorners[8];
  bool m_bReady = false;

  // Drawing state.
  GrassFog m_Fog;
  CLocalTimer m_Clock;
  float m_fTime = 0;
  bool m_bEnabled = false;
  bool m_bPatchVisible = true;
};
