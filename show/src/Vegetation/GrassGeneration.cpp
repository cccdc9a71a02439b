// Building a grass patch: the tuft and its ground, the surface grid, the baked copies, the area boxes and
// the buffers; and releasing it all again.
#include <d3dx9.h>

#include <algorithm>
#include <cstring>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Vegetation/GrassGenerator.h"
#include "Vegetation/GrassRenderer.h"
#include "Vegetation/SurfaceGrid.h"

namespace {

// Turns one sample mesh and a ground surface into a patch of baked tufts in one vertex and one
// index buffer. Create runs the steps in order: PrepareInstance checks the input and fixes the
// strides, Place follows, and CreateBuffers copies the finished arrays. The working arrays are
// then freed and m_bReady lets Render draw. Destroy releases the results, including the surface
// grid if the patch made it.
bool MapHasTexture(Map& map) { return map.GetTexture() != nullptr; }

}  // namespace

// Lowers the wanted number of tufts to what the device can index and draw in one call. With 24
// vertices a tuft, 16-bit indices reach 65535 / 24 = 2730 tufts; beyond that, 32-bit indices are
// chosen if the device has them, otherwise the count is cut. A wanted count or tuft size of zero
// or less returns the default limit.
GrassCountLimit LimitGrassCount(int wanted, int verticesPerInstance, int trianglesPerInstance, const D3DCAPS9& caps) {
  GrassCountLimit limit;
  if (wanted <= 0 || verticesPerInstance <= 0 || trianglesPerInstance <= 0) return limit;
  int64_t count = std::min(wanted, kMaxGrassTufts);
  const int64_t limit16 = std::min<int64_t>(caps.MaxVertexIndex, 65535) / verticesPerInstance;
  if (count > limit16) {
    if (caps.MaxVertexIndex > 65535) {
      limit.m_b32BitIndices = true;
      count = std::min<int64_t>(count, int64_t(caps.MaxVertexIndex) / verticesPerInstance);
    } else {
      count = limit16;
    }
  }
  // The 64-bit count keeps the product from overflowing. A device limit of 65535 triangles with 40
  // a tuft allows 1638 tufts. The index width chosen above stays, even if the smaller count would
  // fit 16 bits.
  if (int64_t(caps.MaxPrimitiveCount) < count * trianglesPerInstance)
    count = int64_t(caps.MaxPrimitiveCount) / trianglesPerInstance;
  limit.m_nCount = int(count);
  return limit;
}

GrassGenerator::GrassGenerator(GrassRenderer* renderer, Scene* scene, const D3DCAPS9& caps)
    : m_pRenderer(renderer),
      m_pScene(scene),
      m_pStateCache(DeviceStateCache::Instance()),
      m_pDevice(DeviceStateCache::Instance()->m_pDevice),
      m_Caps(caps),
      m_Clock(1.0f, 0.0f) {
  m_Clock.SetTime(0);
  // D3DXVECTOR3 has a default constructor that sets nothing, so the corners get defined values
  // here.
  ComputeBoxCorners(0, 0, 0, 0, 0, 0, m_PatchCorners);
}

GrassGenerator::~GrassGenerator() { Destroy(); }

bool GrassGenerator::Create(const GrassParameters& parameters) {
  m_Parameters = parameters;
  if (!PrepareInstance()) return false;
  if (!Place() || !CreateBuffers()) {
    FreeTemporaryData();
    return false;
  }
  FreeTemporaryData();
  // Set last, so Render does nothing until the buffers are filled.
  m_bReady = true;
  return true;
}

bool GrassGenerator::PrepareInstance() {
  if (!m_Parameters.Check()) {
    g_Log.Print("Error while generating grass. Bad parameters passed.\n");
    return false;
  }
  GeomObject* surface = m_Parameters.m_pSurface;
  GeomObject* instance = m_Parameters.m_pInstance;
  // A grid passed in belongs to the caller and is only borrowed; m_bOwnsGrid marks one made here,
  // which Destroy must delete.
  if (m_Parameters.m_pSurfaceGrid) {
    m_pSurfaceGrid = m_Parameters.m_pSurfaceGrid;
  } else {
    m_pSurfaceGrid = new CSurfaceGrid;
    m_bOwnsGrid = true;
    // A stored grid named after the surface is tried first, and the grid is computed from the
    // surface only when loading fails.
    if (!m_pSurfaceGrid->Load(surface->GetName() + ".bin") &&
        !m_pSurfaceGrid->Generate(surface, m_Parameters.m_nWidthCells, m_Parameters.m_nHeightCells)) {
      g_Log.Print("Error while generating grass. Unable to generate surface.\n");
      return false;
    }
  }
  // Needs the grid, but can run before the mesh count is checked, because InstanceSize gives zero
  // for an instance without meshes.
  ComputePatchCorners();
  if (instance->m_Parts.size() != 1) {
    g_Log.Print("Error while generating grass. Grass sample(\"%s\") has wrong number of meshes. One mesh required.\n",
                instance->GetName().c_str());
    return false;
  }
  Mesh* tuft = instance->m_Parts[0].get();
  m_pInstanceMaterial = tuft->GetMaterial();
  if (!m_pInstanceMaterial || !MapHasTexture(m_pInstanceMaterial->m_Effect.m_DiffuseMaps[0]))
    g_Log.Print("Warning. Diffuse and alpha textures must be in one map in grass instance material.\n");
  m_pSurfaceMaterial = surface->m_Parts.empty() ? nullptr : surface->m_Parts[0]->GetMaterial();
  const bool lightMap = m_pSurfaceMaterial && MapHasTexture(m_pSurfaceMaterial->m_Effect.m_LightMap);
  if (!lightMap) g_Log.Print("Warning. Grass surface must have a lightmap.\n");
  m_nVerticesPerInstance = int(tuft->GetVertexCount());
  m_nSampleStride = tuft->GetStride();
  m_nVertexFormat = tuft->GetFVF();
  // BuildInstance reads the position at byte 0 and the normal at byte 12 of each vertex, so no
  // other layout can be accepted.
  if (m_nVertexFormat != kSampleFVF) {
    g_Log.Print("Error while generating grass. Wrong vertex format.\n");
    return false;
  }
  m_nOutputVertexFormat = kOutputFVF;
  // The four extra bytes hold the tuft's scale as a float.
  m_nOutputStride = m_nSampleStride + 4;
  m_nSampleIndexSize = 2;
  m_OutputIndexFormat = D3DFMT_INDEX16;
  m_nOutputIndexSize = 2;
  m_nTrianglesPerInstance = int(tuft->GetTriangleCount());
  m_nIndicesPerInstance = 3 * m_nTrianglesPerInstance;
  if (!lightMap) g_Log.Print("Warning. No lightmap on grass surface. \"%s\"\n", surface->GetName().c_str());
  if (surface->m_Parts.size() != 1)
    g_Log.Print("Warning. Grass surface must contain one mesh. \"%s\"\n", surface->GetName().c_str());
  return true;
}

D3DXVECTOR3 GrassGenerator::InstanceSize() const {
  GeomObject* instance = m_Parameters.m_pInstance;
  if (!instance || instance->m_Parts.empty()) return D3DXVECTOR3(0, 0, 0);
  return instance->GetBoundingBoxMax(false) - instance->GetBoundingBoxMin(false);
}

void GrassGenerator::UpdateAreaBounds() {
  // An area without tufts never got a height range: its lowest and highest still hold their
  // extreme starting values, which would make a senseless box. Removing it leaves the draw offsets
  // alone, as its count is 0.
  m_Areas.erase(std::remove_if(m_Areas.begin(), m_Areas.end(), [](const GrassArea& a) { return a.m_nCount == 0; }),
                m_Areas.end());
  const D3DXVECTOR3 size = InstanceSize();
  const float half = std::max(size.x, size.y) / 2;
  // A tuft standing on an area's edge reaches past it, so the box grows by half the tuft's larger
  // side and by its height. A tuft of 2 x 1 x 3 moves each side out by 1 and the top up by 3.
  for (GrassArea& area : m_Areas)
    ComputeBoxCorners(area.m_fX0 - half, area.m_fY0 - half, area.m_fX1 + half, area.m_fY1 + half, area.m_fLowestZ,
                      area.m_fHighestZ + size.z, area.m_Corners);
}

// Widens the grid's whole extent in the same way as UpdateAreaBounds does an area. Without a ready
// grid the box is just one tuft's size around the origin.
void GrassGenerator::ComputePatchCorners() {
  const CSurfaceGrid* grid = m_pSurfaceGrid;
  const D3DXVECTOR3 size = InstanceSize();
  const float half = std::max(size.x, size.y) / 2;
  const bool ready = grid && grid->IsReady();
  const float x0 = ready ? grid->GetOriginX() : 0, y0 = ready ? grid->GetOriginY() : 0;
  const float x1 = ready ? x0 + grid->GetSizeX() : 0, y1 = ready ? y0 + grid->GetSizeY() : 0;
  // A ready grid without nodes has no height range: its box is the tuft's height above 0.
  const bool heights = ready && grid->GetHighestHeight() >= grid->GetLowestHeight();
  const float low = heights ? grid->GetLowestHeight() : 0;
  const float high = (heights ? grid->GetHighestHeight() : 0) + size.z;
  ComputeBoxCorners(x0 - half, y0 - half, x1 + half, y1 + half, low, high, m_PatchCorners);
}

// Writes tuft number `copy` into its fixed slot in both arrays, which must already be large
// enough. Slots follow the order that DrawAreas counts in, so the tufts of one area need
// consecutive numbers.
void GrassGenerator::BuildInstance(const GrassArea::Entry& entry, int copy) {
  const D3DXVECTOR3* position = m_Parameters.m_pSurface->GetPosition();
  // Kept relative to the surface, because the surface's world matrix is applied when drawing: a
  // tuft at x = 30 on a surface at 20 is stored at 10.
  const D3DXVECTOR3 offset = D3DXVECTOR3(entry.x, entry.y, entry.z) - *position;
  // Maps rand's 0 to 32767 onto -pi to pi, a random turn about the vertical axis.
  const float angle = float(rand()) / 32767.0f * 6.2831855f - 3.1415927f;
  D3DXMATRIX rotation, scaling;
  D3DXMatrixRotationYawPitchRoll(&rotation, 0, 0, angle);
  D3DXMatrixScaling(&scaling, entry.scale, entry.scale, entry.scale);
  uint8_t* out = m_AllVertices.data() + size_t(copy) * size_t(m_nVerticesPerInstance) * m_nOutputStride;
  for (int v = 0; v < m_nVerticesPerInstance; ++v) {
    uint8_t* vertex = out + size_t(v) * m_nOutputStride;
    memcpy(vertex, m_SampleVertices.data() + size_t(v) * m_nSampleStride, m_nSampleStride);
    memcpy(vertex + m_nSampleStride, &entry.scale, 4);
    D3DXVECTOR3 p, n;
    memcpy(&p, vertex, 12);
    memcpy(&n, vertex + 12, 12);
    D3DXVec3TransformCoord(&p, &p, &scaling);
    D3DXVec3TransformCoord(&p, &p, &rotation);
    D3DXVec3TransformNormal(&n, &n, &rotation);
    // Added after scaling and turning, which must act about the tuft's own origin; earlier, they
    // would move the tuft to another place. The normal is only turned, so it keeps its length.
    p += offset;
    memcpy(vertex, &p, 12);
    memcpy(vertex + 12, &n, 12);
  }
  const uint32_t base = uint32_t(copy) * uint32_t(m_nVerticesPerInstance);
  const uint16_t* sample = reinterpret_cast<const uint16_t*>(m_SampleIndices.data());
  uint8_t* indices = m_AllIndices.data() + size_t(copy) * size_t(m_nIndicesPerInstance) * size_t(m_nOutputIndexSize);
  for (int i = 0; i < m_nIndicesPerInstance; ++i) {
    // Shifts the sample's index to this copy's vertices: with 24 vertices a tuft, copy 3 starts at
    // 72 and sample index 5 becomes 77.
    const uint32_t index = sample[i] + base;
    if (m_nOutputIndexSize == 4) {
      memcpy(indices + size_t(i) * 4, &index, 4);
    } else {
      // Loses nothing as long as the tuft count keeps to the 16-bit bound of LimitGrassCount.
      const uint16_t narrow = uint16_t(index);
      memcpy(indices + size_t(i) * 2, &narrow, 2);
    }
  }
}

bool GrassGenerator::CreateBuffers() {
  m_pVertexBuffer =
      CreateVertexBuffer(m_nTotalVertexBytes, m_nOutputVertexFormat, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false,
                         "GrassArea");
  m_pIndexBuffer = CreateIndexBuffer(m_nTotalIndexBytes, m_OutputIndexFormat, D3DUSAGE_WRITEONLY, false, "GrassArea");
  if (!m_pVertexBuffer || !m_pIndexBuffer) return false;
  // Copies the smaller of the two sizes, so neither the array nor the buffer is overrun.
  memcpy(m_pVertexBuffer->GetData(true), m_AllVertices.data(), std::min<size_t>(m_AllVertices.size(), m_nTotalVertexBytes));
  memcpy(m_pIndexBuffer->GetData(true), m_AllIndices.data(), std::min<size_t>(m_AllIndices.size(), m_nTotalIndexBytes));
  return true;
}

// Swapping with an empty vector gives the memory back, which clear() would not. The areas keep
// their counts and corners, which drawing still needs. Calling it again on empty vectors does no
// harm.
void GrassGenerator::FreeTemporaryData() {
  std::vector<uint8_t>().swap(m_SampleVertices);
  std::vector<uint8_t>().swap(m_SampleIndices);
  std::vector<uint8_t>().swap(m_AllVertices);
  std::vector<uint8_t>().swap(m_AllIndices);
  for (GrassArea& area : m_Areas) std::vector<GrassArea::Entry>().swap(area.m_Entries);
  m_Parameters.ReleaseHeightMap();
}

void GrassGenerator::Destroy() {
  DestroyAreas();
  // A borrowed grid is only forgotten, not cleared. The pointer and the flag are reset below, so a
  // second Destroy, such as the destructor's, does not delete it twice.
  if (m_bOwnsGrid && m_pSurfaceGrid) {
    m_pSurfaceGrid->Clear();
    delete m_pSurfaceGrid;
    g_Log.Print("Deleting surface.\n");
  }
  m_pSurfaceGrid = nullptr;
  m_bOwnsGrid = false;
  m_pVertexBuffer.reset();
  m_pIndexBuffer.reset();
  FreeTemporaryData();
  m_bReady = false;
}
