// CFFTWater: the wave grid built from the water mesh and moved by its height field every frame.
#include "Water/FFTWater.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/DeviceStateCache.h"
#include "Engine/Mesh.h"

namespace {

// Non-negative remainder.
int Wrap(int64_t value, int n) {
  // The % operator takes the sign of the dividend, so a negative remainder is moved up by n: with
  // n = 64, -1 gives -1 and then 63, while 70 gives 6.
  const int64_t r = value % n;
  return int(r < 0 ? r + n : r);
}

}  // namespace

// A null cache is accepted and leaves the device null, in which case Draw returns at once.
CFFTWater::CFFTWater(DeviceStateCache* cache, int gridSize)
    : m_pCache(cache), m_pDevice(cache ? cache->m_pDevice : nullptr), m_nGridSize(gridSize) {
  D3DXMatrixIdentity(&m_World);
}

// The height field is owned here through a raw pointer and is also replaced in CreateHeightField.
CFFTWater::~CFFTWater() { delete m_pHeightField; }

// Takes the mesh's triangles and rest positions and derives the lattice from them: first the cell
// length, then each vertex's integer grid coordinates. Update moves the vertices from those
// coordinates alone, so they have to be in place before it runs.
int CFFTWater::CreateFromMesh(Mesh* mesh) {
  m_nFVF = kVertexFormat;
  m_nVertexCount = int(uint16_t(mesh->GetVertexCount()));
  m_nIndexCount = 3 * int(mesh->GetTriangleCount());
  m_Vertices.assign(size_t(m_nVertexCount), FFTWaterVertex());
  const UINT vertexBytes = UINT(m_nVertexCount) * sizeof(FFTWaterVertex);
  const UINT indexBytes = UINT(m_nIndexCount) * 2;
  m_pVertexBuffer = CreateVertexBuffer(vertexBytes, m_nFVF, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
                                       false, "FFTWater");
  m_pIndexBuffer = CreateIndexBuffer(indexBytes, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, false, "FFTWater");

  void* vertices = m_pVertexBuffer->GetData(true);
  mesh->CopyVertices(vertices, vertexBytes, m_nFVF);
  const std::vector<uint16_t>& indices = *mesh->m_pIndexData;
  // Bounded by both the buffer and the index data, as the triangle count and the stored indices
  // may differ in length.
  memcpy(m_pIndexBuffer->GetData(true), indices.data(), std::min(size_t(indexBytes), indices.size() * 2));

  const FFTWaterVertex* converted = static_cast<const FFTWaterVertex*>(vertices);
  for (int v = 0; v < m_nVertexCount; ++v) {
    FFTWaterVertex& vertex = m_Vertices[size_t(v)];
    vertex.m_Position = converted[v].m_Position;
    // Depth is taken from the mesh's own z, in hundredths: z = -250 gives 2.5, and anything above
    // zero gives 0. It must be read here, because UpdateVertices overwrites z with the wave height
    // and leaves the depth alone.
    vertex.m_fDepth = vertex.m_Position.z <= 0 ? -vertex.m_Position.z / 100.0f : 0.0f;
  }

  m_Triangles.clear();
  const size_t available = std::min(size_t(m_nIndexCount), indices.size());
  for (size_t i = 0; i < available; ++i) m_Triangles.push_back(int32_t(indices[i]));
  // Drops an incomplete last triangle: 8 available indices leave 6.
  m_Triangles.resize(available - available % 3);

  // The smallest edge is the lattice's cell length. A zero-length edge (a degenerate triangle) says
  // nothing of the lattice and would divide the grid coordinates by zero: it is passed over.
  m_fCellLength = 3.4028235e38f;
  for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
    const D3DXVECTOR3* p[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      const int32_t index = m_Triangles[t + size_t(k)];
      inside = inside && index < m_nVertexCount;
      // Once one index is out of range the remaining pointers stay null, and the whole triangle is
      // skipped before they are used.
      p[k] = inside ? &m_Vertices[size_t(index)].m_Position : nullptr;
    }
    if (!inside) continue;
    const D3DXVECTOR3 e01 = *p[1] - *p[0], e02 = *p[2] - *p[0], e12 = *p[2] - *p[1];
    for (const D3DXVECTOR3* e : {&e01, &e02, &e12}) {
      const float length = D3DXVec3Length(e);
      if (length > 0 && length < m_fCellLength) m_fCellLength = length;
    }
  }

  m_GridCorrespond.clear();
  for (const FFTWaterVertex& vertex : m_Vertices) {
    // The casts cut toward zero: x = 10 with a cell length of 2.5 gives 4. Coordinates may be
    // negative or exceed the grid size; they are wrapped only when a sample is looked up.
    m_GridCorrespond.push_back(
        {int32_t(vertex.m_Position.x / m_fCellLength), int32_t(vertex.m_Position.y / m_fCellLength)});
  }
  return 0;
}

// Can be called again to replace the field. The value passed as frequency becomes the field's
// patch length, and the froth restarts at zero with one value per grid cell.
void CFFTWater::CreateHeightField(float amplitude, float frequency, const float* wind, const std::string& fileName,
                                  bool generate) {
  delete m_pHeightField;
  m_pHeightField = new CHeightField(m_nGridSize);
  m_pHeightField->m_fPatchLength = frequency;
  m_pHeightField->InitSpectrum(amplitude, wind, fileName, generate);
  m_Froth.assign(size_t(m_nGridSize) * size_t(m_nGridSize), 0.0f);
}

// Share of the wave motion a vertex gets by its distance from grid coordinate (0, 0), in cells:
// full up to the minimum radius, none from the maximum on, linear between. With radii 10 and 20,
// (9, 12) lies at 15 and gets 0.5. The squares are summed in 64 bits so that large coordinates do
// not overflow.
float CFFTWater::WaveWeight(int32_t a, int32_t b) const {
  const float r = sqrtf(float(int64_t(a) * a + int64_t(b) * b));
  if (r <= m_fStabRadiusMin) return 1.0f;
  // Testing the radii against each other first turns an empty band into a hard edge and keeps the
  // division below from a zero divisor.
  if (m_fStabRadiusMin >= m_fStabRadiusMax || r >= m_fStabRadiusMax) return 0.0f;
  return (m_fStabRadiusMax - r) / (m_fStabRadiusMax - m_fStabRadiusMin);
}

// Wrapping repeats the height field over meshes larger than the grid and lets callers ask for
// neighbours such as a + 1 without a bounds check.
const CFFTWater::CHeightField::Sample& CFFTWater::SampleAt(int32_t a, int32_t b) const {
  return m_pHeightField->GetSample(Wrap(a, m_nGridSize), Wrap(b, m_nGridSize));
}

float CFFTWater::FrothAt(int32_t a, int32_t b) const {
  return m_Froth[size_t(Wrap(a, m_nGridSize)) * size_t(m_nGridSize) + size_t(Wrap(b, m_nGridSize))];
}

// The order matters: froth is derived from the new heights, and UpdateVertices then copies it into
// the vertices.
void CFFTWater::Update() {
  if (!m_pHeightField) return;
  m_pHeightField->Update();
  UpdateFroth();
  UpdateVertices();
}

float CFFTWater::Height(int p, int q) const {
  return m_fHeightScale * m_pHeightField->GetSample(Wrap(p, m_nGridSize), Wrap(q, m_nGridSize)).m_fHeight;
}

// Froth forms where a cell stands above the mean of its four neighbours, at distance 1 for sharp
// crests and 10 for broad ones. Troughs come out negative and are clamped to 0.
void CFFTWater::UpdateFroth() {
  const int n = m_nGridSize;
  const float s = m_fHeightScale, scale = 5.0f / s;
  for (int p = 0; p < n; ++p) {
    for (int q = 0; q < n; ++q) {
      const float h = Height(p, q);
      const float nearMean = ((Height(p + 1, q) + Height(p, q + 1)) + Height(p - 1, q) + Height(p, q - 1)) * 0.25f;
      const float farMean = ((Height(p + 10, q) + Height(p, q + 10)) + Height(p - 10, q) + Height(p, q - 10)) * 0.25f;
      // Dividing by the height scale cancels the one inside Height, so froth follows the unscaled
      // waves. With s = 2 and a cell 10 unscaled units above both means, the differences are 20,
      // and 20 * 0.0164 * 2.5 = 0.82.
      const float froth = ((h - farMean) * 0.014f + (h - nearMean) * 0.0024f) * scale;
      m_Froth[size_t(p) * size_t(n) + size_t(q)] = std::min(1.0f, std::max(0.0f, froth));
    }
  }
}

void CFFTWater::UpdateVertices() {
  const float n = float(m_nGridSize), side = n * m_fCellLength;
  for (size_t v = 0; v < m_Vertices.size(); ++v) {
    const int32_t a = m_GridCorrespond[v].first, b = m_GridCorrespond[v].second;
    const float w = WaveWeight(a, b);
    const CHeightField::Sample& sample = SampleAt(a, b);
    FFTWaterVertex& vertex = m_Vertices[v];
    // Starts from the grid coordinate each frame, so displacements never accumulate. They are
    // fractions of the grid's side: with n = 64 and a cell length of 2 the side is 128, so a = 3
    // rests at 6, and a displacement of 0.01 at weight 0.5 adds 0.64.
    vertex.m_Position.x = side * (float(a) / n + w * sample.m_fDx);
    vertex.m_Position.y = side * (float(b) / n + w * sample.m_fDy);
    vertex.m_Position.z = w * sample.m_fHeight * m_fHeightScale;
  }
  // Normals are built from the positions just written, and everything must be filled in before the
  // copy to the vertex buffer.
  ComputeNormals();
  ComputeTexCoords();
  ComputeTangents();
  const size_t bytes = (m_Vertices.size() * sizeof(FFTWaterVertex)) / 64 * 64;
  if (m_pVertexBuffer && bytes) memcpy(m_pVertexBuffer->GetData(true), m_Vertices.data(), bytes);
}

void CFFTWater::ComputeNormals() {
  for (FFTWaterVertex& vertex : m_Vertices) vertex.m_Normal = D3DXVECTOR3(0, 0, 0);
  const size_t count = m_Vertices.size();
  for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
    const size_t i0 = size_t(m_Triangles[t]), i1 = size_t(m_Triangles[t + 1]), i2 = size_t(m_Triangles[t + 2]);
    if (i0 >= count || i1 >= count || i2 >= count) continue;
    const D3DXVECTOR3 e1 = m_Vertices[i1].m_Position - m_Vertices[i0].m_Position;
    const D3DXVECTOR3 e2 = m_Vertices[i2].m_Position - m_Vertices[i0].m_Position;
    D3DXVECTOR3 cross, normal;
    D3DXVec3Cross(&cross, &e1, &e2);
    D3DXVec3Normalize(&normal, &cross);
    // Subtracting turns the normal against the cross product: (0,0,0), (1,0,0), (0,1,0) adds
    // (0,0,-1), so triangles wound clockwise from above point up. Each cross product is normalized
    // first, which gives large and small triangles equal say.
    m_Vertices[i0].m_Normal -= normal;
    m_Vertices[i1].m_Normal -= normal;
    m_Vertices[i2].m_Normal -= normal;
  }
  for (FFTWaterVertex& vertex : m_Vertices) D3DXVec3Normalize(&vertex.m_Normal, &vertex.m_Normal);
}

// Spreads the texture once over the mesh's extent in grid coordinates, not displaced positions, so
// it stays fixed to the vertices as they move. With a from -4 to 4, a = 2 gets 0.75.
void CFFTWater::ComputeTexCoords() {
  if (m_GridCorrespond.empty()) return;
  float minA = 3.4028235e38f, maxA = -3.4028235e38f, minB = 3.4028235e38f, maxB = -3.4028235e38f;
  for (const auto& g : m_GridCorrespond) {
    minA = std::min(minA, float(g.first));
    maxA = std::max(maxA, float(g.first));
    minB = std::min(minB, float(g.second));
    maxB = std::max(maxB, float(g.second));
  }
  // A mesh only one cell wide along an axis has no extent to spread over: 0 there.
  const float spanA = maxA - minA, spanB = maxB - minB;
  for (size_t v = 0; v < m_Vertices.size(); ++v) {
    const int32_t a = m_GridCorrespond[v].first, b = m_GridCorrespond[v].second;
    m_Vertices[v].m_fU = spanA > 0 ? (float(a) - minA) / spanA : 0.0f;
    m_Vertices[v].m_fV = spanB > 0 ? (float(b) - minB) / spanB : 0.0f;
    m_Vertices[v].m_fFroth = WaveWeight(a, b) * FrothAt(a, b);
  }
}

// Each tangent is the step from the vertex's lattice point to the next one along an axis, taken
// from the samples, so the neighbour need not exist in the mesh.
void CFFTWater::ComputeTangents() {
  const float n = float(m_nGridSize), side = n * m_fCellLength, s = m_fHeightScale;
  for (size_t v = 0; v < m_Vertices.size(); ++v) {
    const int32_t a = m_GridCorrespond[v].first, b = m_GridCorrespond[v].second;
    const float w = WaveWeight(a, b);
    const CHeightField::Sample& s0 = SampleAt(a, b);
    const CHeightField::Sample& s1 = SampleAt(a + 1, b);
    const CHeightField::Sample& s2 = SampleAt(a, b + 1);
    // Kept unwrapped, unlike the sample lookups: at a = 63 of 64 the neighbour's sample comes from
    // row 0, yet the step is still 64/64 - 63/64, one cell forward.
    const float fa = float(a), fb = float(b);
    // The horizontal displacements enter without the wave weight, unlike the positions.
    D3DXVECTOR3 alongA(((fa + 1) / n + s1.m_fDx - (fa / n + s0.m_fDx)) * side,
                       (fb / n + s1.m_fDy - (fb / n + s0.m_fDy)) * side, (s1.m_fHeight - s0.m_fHeight) * w * s);
    D3DXVECTOR3 alongB((fa / n + s2.m_fDx - (fa / n + s0.m_fDx)) * side,
                       ((fb + 1) / n + s2.m_fDy - (fb / n + s0.m_fDy)) * side, (s2.m_fHeight - s0.m_fHeight) * w * s);
    D3DXVec3Normalize(&m_Vertices[v].m_TangentA, &alongA);
    D3DXVec3Normalize(&m_Vertices[v].m_TangentB, &alongB);
  }
}

void CFFTWater::Draw(bool /*secondIndexList*/) {
  if (!m_pIndexBuffer || !m_pVertexBuffer || !m_pDevice) return;
  m_pVertexBuffer->Prepare();
  m_pDevice->SetStreamSource(0, m_pVertexBuffer->m_pBuffer, m_pVertexBuffer->m_nOffset, sizeof(FFTWaterVertex));
  m_pIndexBuffer->Prepare();
  m_pDevice->SetIndices(m_pIndexBuffer->m_pBuffer);
  // The draw call counts its start in indices while the buffer's offset is divided down from
  // bytes: 600 becomes 300. An element size of 0 falls back to 2, the size of the 16-bit indices
  // created above.
  const UINT elementSize = m_pIndexBuffer->m_nElementSize ? m_pIndexBuffer->m_nElementSize : 2;
  m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(m_Vertices.size()),
                                  m_pIndexBuffer->m_nOffset / elementSize, UINT(m_nIndexCount / 3));
}
