// Scattering a patch's tufts: the device limits, the areas, the random placement over the surface grid
// shaped by the height map, and the baking of every copy.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Texel.h"
#include "Vegetation/GrassGenerator.h"
#include "Vegetation/SurfaceGrid.h"

namespace {

// A map coordinate folded into 0..1 as a mirrored texture would be.
float Fold(float t) {
  // An infinite or NaN coordinate, such as one divided by a zero grid size, reads the map's edge
  // instead of spoiling the index computed from it.
  if (!std::isfinite(t)) return 0;
  if (t < 0) t = -t;
  // Only one fold is made on each side: -0.25 gives 0.25 and 1.25 gives 0.75, but 2.5 gives -0.5,
  // which the clamp below turns into 0.
  if (t > 1) t = 2 - t;
  return std::min(std::max(t, 0.0f), 1.0f);
}

// The bytes of a mesh's vertices or indices: its buffers' copies (what is drawn), else its loaded data.
const uint8_t* MeshBytes(Mesh* mesh, bool vertices, size_t* size) {
  // Returns a pointer into the mesh's own storage, so the caller copies the bytes out and frees
  // nothing. The size is set on every path and is 0 when there is no data, in which case the
  // pointer is null.
  if (vertices && mesh->m_pVertexBuffer) {
    *size = mesh->m_pVertexBuffer->GetSize();
    return static_cast<const uint8_t*>(mesh->m_pVertexBuffer->GetData(false));
  }
  if (!vertices && mesh->m_pIndexBuffer) {
    *size = mesh->m_pIndexBuffer->GetSize();
    return static_cast<const uint8_t*>(mesh->m_pIndexBuffer->GetData(false));
  }
  if (vertices) {
    *size = mesh->m_pVertexData ? mesh->m_pVertexData->size() : 0;
    return mesh->m_pVertexData ? mesh->m_pVertexData->data() : nullptr;
  }
  *size = mesh->m_pIndexData ? mesh->m_pIndexData->size() * 2 : 0;
  return mesh->m_pIndexData ? reinterpret_cast<const uint8_t*>(mesh->m_pIndexData->data()) : nullptr;
}

// Both ends can occur where rand() stops at 32767, as in Microsoft's runtime, so a point may fall
// exactly on the far edge of the grid.
float Random01() { return float(rand()) / 32767.0f; }

}  // namespace

// On failure the surface may already be held with the locked flag still false. UnlockHeightMap
// handles that state, so it must be called after this whether or not it succeeded.
bool GrassGenerator::LockHeightMap() {
  GrassParameters& p = m_Parameters;
  if (!p.m_pHeightMap || FAILED(p.m_pHeightMap->GetSurfaceLevel(0, &p.m_pLockedSurface)) || !p.m_pLockedSurface)
    return false;
  D3DLOCKED_RECT locked;
  if (FAILED(p.m_pLockedSurface->GetDesc(&p.m_SurfaceDesc)) ||
      FAILED(p.m_pLockedSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
    return false;
  p.m_bHeightMapLocked = true;
  p.m_nRowPitch = locked.Pitch;
  p.m_pTexels = static_cast<const unsigned char*>(locked.pBits);
  return true;
}

// Unlocks only when the lock was taken but releases the surface in either case, then clears the
// texel pointer so that SampleHeightMap goes back to returning 1.
void GrassGenerator::UnlockHeightMap() {
  GrassParameters& p = m_Parameters;
  if (p.m_pLockedSurface) {
    if (p.m_bHeightMapLocked) p.m_pLockedSurface->UnlockRect();
    p.m_pLockedSurface->Release();
  }
  p.m_pLockedSurface = nullptr;
  p.m_bHeightMapLocked = false;
  p.m_pTexels = nullptr;
}

float GrassGenerator::SampleHeightMap(float x, float y) const {
  const GrassParameters& p = m_Parameters;
  if (!p.m_bHeightMapLocked || !p.m_pTexels || !p.m_SurfaceDesc.Width || !p.m_SurfaceDesc.Height) return 1;
  const CSurfaceGrid& grid = *m_pSurfaceGrid;
  const float u = Fold((x - grid.GetOriginX()) / grid.GetSizeX());
  // Image rows run downward while y grows upward, so v is flipped: y at the grid's origin gives v
  // = 1, the bottom row.
  const float v = Fold(1 - (y - grid.GetOriginY()) / grid.GetSizeY());
  const unsigned width = p.m_SurfaceDesc.Width, height = p.m_SurfaceDesc.Height;
  // A coordinate of exactly 1 would index one past the end: in a map 256 texels wide it gives 256,
  // which is held to 255.
  const unsigned column = std::min(unsigned(float(width) * u), width - 1);
  const unsigned row = std::min(unsigned(float(height) * v), height - 1);
  // Rows are stepped by the pitch the lock returned, since a row may be padded beyond its texels.
  // Only the red channel counts as height.
  return ConvertTexel(p.m_pTexels + size_t(row) * size_t(p.m_nRowPitch), p.m_SurfaceDesc.Format, column).r;
}

// Works in two passes: the first scatters points and files them under their areas, the second
// bakes one copy of the tuft per point. The buffers can be sized between the two because the
// number placed is known by then.
bool GrassGenerator::Place() {
  GeomObject* surface = m_Parameters.m_pSurface;
  Mesh* tuft = m_Parameters.m_pInstance->m_Parts[0].get();

  // The tuft's bytes; a mesh that holds fewer than it claims leaves the rest zero.
  size_t have = 0;
  const uint8_t* vertices = MeshBytes(tuft, true, &have);
  m_SampleVertices.assign(size_t(m_nVerticesPerInstance) * m_nSampleStride, 0);
  if (vertices) memcpy(m_SampleVertices.data(), vertices, std::min(have, m_SampleVertices.size()));
  const uint8_t* indices = MeshBytes(tuft, false, &have);
  m_SampleIndices.assign(size_t(m_nIndicesPerInstance) * 2, 0);
  // Indices are copied as 16-bit values, so an odd last byte is dropped rather than leaving half
  // an index.
  if (indices) memcpy(m_SampleIndices.data(), indices, std::min(have & ~size_t(1), m_SampleIndices.size()));

  // The product is taken in 64 bits because three 32-bit counts can easily pass the int range. 40
  // x 40 cells of 7 tufts ask for 11200.
  const int64_t wanted = int64_t(m_Parameters.m_nGrassPerCell) * m_Parameters.m_nWidthCells *
                         m_Parameters.m_nHeightCells;
  const GrassCountLimit limit = LimitGrassCount(int(std::min<int64_t>(wanted, INT32_MAX / 16)), m_nVerticesPerInstance,
                                                m_nTrianglesPerInstance, m_Caps);
  const int target = limit.m_nCount;
  if (int64_t(target) < wanted)
    g_Log.Print("Grass %s: %.0f tufts asked for (%d per cell), %d placed at most\n",
                surface ? surface->GetName().c_str() : "", double(wanted), int(m_Parameters.m_nGrassPerCell), target);
  // Only the output indices widen to 32 bits. The tuft's own stay 16-bit, since they number the
  // vertices of a single copy.
  if (limit.m_b32BitIndices) {
    m_OutputIndexFormat = D3DFMT_INDEX32;
    m_nOutputIndexSize = 4;
  }

  const CSurfaceGrid& grid = *m_pSurfaceGrid;
  const float originX = grid.GetOriginX(), originY = grid.GetOriginY();
  const float sizeX = grid.GetSizeX(), sizeY = grid.GetSizeY();
  const float stepX = sizeX / float(m_Parameters.m_nWidthSubAreas);
  const float stepY = sizeY / float(m_Parameters.m_nHeightSubAreas);
  m_Areas.clear();
  for (int i = 0; i < m_Parameters.m_nWidthSubAreas; ++i)
    for (int j = 0; j < m_Parameters.m_nHeightSubAreas; ++j) {
      GrassArea area;
      area.m_pOwner = this;
      // Each edge is computed from its index rather than by adding steps, so the right edge of one
      // area and the left edge of the next are the same float and leave no gap.
      area.m_fX0 = originX + float(i) * stepX;
      area.m_fX1 = originX + float(i + 1) * stepX;
      area.m_fY0 = originY + float(j) * stepY;
      area.m_fY1 = originY + float(j + 1) * stepY;
      m_Areas.push_back(area);
    }

  LockHeightMap();  // when it fails every height-map value counts as 1
  // Brings the 0..255 setting to the 0..1 scale of the sampled texels: 128 becomes about 0.502.
  const float threshold = float(m_Parameters.m_nMinHeight) / 255.0f;
  int placed = 0;
  // Rejected points use up attempts too, so a map that is mostly bare ends the loop after ten
  // tries per wanted tuft with fewer placed, instead of running on forever.
  for (int64_t attempt = 0; attempt < int64_t(target) * 10 && placed < target; ++attempt) {
    const float x = originX + Random01() * sizeX;
    const float y = originY + Random01() * sizeY;
    D3DXVECTOR3 point;
    if (!grid.GetPoint(x, y, &point)) continue;
    const float d = SampleHeightMap(x, y);
    // The separate test for 0 matters when the threshold is 0: black texels still grow nothing.
    if (d == 0 || d < threshold) continue;
    // The first match takes the point, so a tuft is filed once even if two areas both contain it.
    // A point that rounding puts outside every area is skipped.
    auto area = std::find_if(m_Areas.begin(), m_Areas.end(), [&](const GrassArea& a) { return a.Contains(x, y); });
    if (area == m_Areas.end()) continue;
    // The height value sets the size and the random part only shrinks it: d = 0.8 with a delta of
    // 0.5 and a draw of 0.5 gives 0.8 - 0.2 = 0.6, times the total scale.
    const float scale = (d - Random01() * m_Parameters.m_fMaxScaleDelta * d) * m_Parameters.m_fTotalScale;
    area->m_Entries.push_back({x, y, point.z, scale});
    ++area->m_nCount;
    area->m_fLowestZ = std::min(area->m_fLowestZ, point.z);
    area->m_fHighestZ = std::max(area->m_fHighestZ, point.z);
    ++placed;
  }
  UnlockHeightMap();
  m_AllVertices.assign(size_t(placed) * size_t(m_nVerticesPerInstance) * m_nOutputStride, 0);
  m_AllIndices.assign(size_t(placed) * size_t(m_nIndicesPerInstance) * size_t(m_nOutputIndexSize), 0);

  UpdateAreaBounds();
  // Copies are numbered area by area, so the tufts of one area have consecutive numbers.
  int copy = 0;
  for (const GrassArea& area : m_Areas)
    for (const GrassArea::Entry& entry : area.m_Entries) BuildInstance(entry, copy++);

  if (placed == 0) {
    g_Log.Print("Error while generating grass. No grass were added to surface \"%s\". \n", surface->GetName().c_str());
    return false;
  }
  m_nTotalVertices = m_nVerticesPerInstance * placed;
  m_nTotalTriangles = m_nTrianglesPerInstance * placed;
  m_nTotalVertexBytes = m_nOutputStride * UINT(m_nVerticesPerInstance) * UINT(placed);
  // The last factor doubles the size for 32-bit indices: 12 indices and 100 tufts take 2400 bytes,
  // or 4800 when widened.
  m_nTotalIndexBytes = 2 * UINT(m_nIndicesPerInstance) * UINT(placed) * (m_nOutputIndexSize == 4 ? 2 : 1);
  return true;
}
