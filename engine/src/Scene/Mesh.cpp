// Meshes: loading a scene-file record (with the skinning split and the record checks), pooled buffers
// with the vertex-cache re-ordering, bounds, culling and ray tests, drawing pass by pass, key-shape
// blending and vertex format conversion.
#include "Engine/Mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/Camera.h"
#include "Engine/DebugInfo.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"
#include "Engine/SceneServices.h"
#include "Engine/ScenePackMesh.h"
#include "Scene.pb.h"

namespace {

// World-space length factor of the lines from DrawDebugVectors, shared by all meshes.
float g_fDebugVectorsLength = 0.01f;

const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Positive in front of the plane, zero on it and negative behind; it is a true distance only when
// the plane is normalised.
float PlaneValue(const D3DXPLANE& p, const D3DXVECTOR3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// Whether every corner lies behind the plane (on it counts as behind).
bool AllBehind(const D3DXPLANE& plane, const D3DXVECTOR3 corners[8]) {
  // One corner in front is enough to fail, so a box that crosses the plane does not count as
  // behind.
  for (int i = 0; i < 8; ++i)
    if (PlaneValue(plane, corners[i]) > 0) return false;
  return true;
}

// The vertex order for the vertex cache: vertices in the order the triangles first use them, unused ones
// last; remap[i] is the new place of vertex i. Our own because Wine's d3dx9 has no D3DXOptimizeVertices
// (calling it aborts the process).
HRESULT OptimizeVertexOrder(const uint16_t* indices, uint32_t triangles, uint32_t vertices, DWORD* remap) {
  // With 4 vertices and one triangle (2, 0, 3), vertices 2, 0 and 3 get places 0, 1 and 2, and the
  // unused vertex 1 gets place 3.
  const DWORD unset = 0xFFFFFFFFu;
  std::fill(remap, remap + vertices, unset);
  DWORD next = 0;
  for (size_t k = 0; k < size_t(triangles) * 3; ++k) {
    const uint16_t v = indices[k];
    // The table is only partly filled at this point, so the caller must discard it on failure.
    if (v >= vertices) return D3DERR_INVALIDCALL;
    if (remap[v] == unset) remap[v] = next++;
  }
  for (uint32_t v = 0; v < vertices; ++v)
    if (remap[v] == unset) remap[v] = next++;
  return D3D_OK;
}

}  // namespace

void SetDebugVectorsLength(float length) { g_fDebugVectorsLength = length; }
float GetDebugVectorsLength() { return g_fDebugVectorsLength; }

// Walks the fields in the fixed order in which Direct3D stores them and adds up their sizes.
// Position, normal and one two-float texture set give the normal at 12, the texture set at 24 and
// a stride of 32. Fields that are absent keep the layout's default offset, which readers test with
// >= 0.
MeshVertexLayout GetMeshVertexLayout(uint32_t fvf) {
  MeshVertexLayout layout;
  int offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
    case D3DFVF_XYZB1: offset = 16; break;
    case D3DFVF_XYZB2: offset = 20; break;
    case D3DFVF_XYZB3: offset = 24; break;
    case D3DFVF_XYZB4: offset = 28; break;
    case D3DFVF_XYZB5: offset = 32; break;
    default: break;
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.m_nNormal = offset;
    offset += 12;
  }
  // Point size and specular have no offset of their own in the layout, but they still push the
  // later fields back.
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.m_nDiffuse = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) offset += 4;
  layout.m_nTexSets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // The count field can hold more than the eight sets that Direct3D allows, and the format bits
  // read below exist for eight only.
  if (layout.m_nTexSets > 8) layout.m_nTexSets = 8;
  for (int t = 0; t < layout.m_nTexSets; ++t) {
    layout.m_nTexCoords[t] = offset;
    static const int kSizes[4] = {8, 12, 16, 4};  // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
    // Each set has two format bits from bit 16 upwards, and the table is indexed by their raw
    // value, which is why one float comes last.
    offset += kSizes[(fvf >> (t * 2 + 16)) & 3];
  }
  layout.m_nStride = uint32_t(offset);
  return layout;
}

SoftwareMesh::SoftwareMesh(const ScenePack::Mesh& record) {
  const uint32_t stride = VertexFormatStride(uint32_t(record.vertexformat()));
  const std::string& bytes = record.vertices();
  // Position and normal take 24 bytes. A shorter vertex cannot hold both, so the shape stays
  // empty.
  if (stride < 24 || record.numvertices() <= 0) return;
  // Never reads past the stored bytes, even when the record claims more vertices than it holds.
  const size_t count = std::min(size_t(record.numvertices()), bytes.size() / stride);
  m_Vertices.resize(count);
  for (size_t i = 0; i < count; ++i) memcpy(&m_Vertices[i], bytes.data() + i * stride, sizeof(Vertex));
}

Mesh::Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t index, bool optimise)
    : m_pVertexData(std::make_shared<std::vector<uint8_t>>()),
      m_pIndexData(std::make_shared<std::vector<uint16_t>>()),
      m_CachedWorld(kIdentity),
      m_pOwner(owner),
      m_nIndex(index) {
  // All-zero planes match no real frustum, so the first IsInFrustum call has to do the test.
  for (D3DXPLANE& plane : m_CachedPlanes) plane = D3DXPLANE(0, 0, 0, 0);
  // Loading comes before the bounds, which are computed from the loaded vertices.
  LoadFromScenePack(record, scene, optimise);
  ComputeBounds();
}

// A shallow copy: vertex data, index data and buffers are shared with the source. Clone builds on
// it and replaces the vertex part, and GeomObject's copy constructor sets the new owner and index.
Mesh::Mesh(const Mesh& source)
    : RefCounter(),
      m_pVertexData(source.m_pVertexData),
      m_nVertices(source.m_nVertices),
      m_pIndexData(source.m_pIndexData),
      m_nTriangles(source.m_nTriangles),
      m_pMaterial(source.m_pMaterial),
      m_FVF(source.m_FVF),
      m_nStride(source.m_nStride),
      m_BoneStream(source.m_BoneStream),
      m_bAlphaBlended(source.m_bAlphaBlended),
      m_pVertexBuffer(source.m_pVertexBuffer),
      m_pIndexBuffer(source.m_pIndexBuffer),
      m_vMin(source.m_vMin),
      m_vMax(source.m_vMax),
      m_CachedWorld(source.m_CachedWorld),
      m_bInFrustum(source.m_bInFrustum),
      m_bCullTest(source.m_bCullTest),
      m_bSetFVF(source.m_bSetFVF),
      m_bUseMaterial(source.m_bUseMaterial),
      m_Bones(source.m_Bones),
      m_pOwner(source.m_pOwner),
      m_nIndex(source.m_nIndex),
      m_bTangentFrameBuilt(source.m_bTangentFrameBuilt),
      m_pTangentBuffer(source.m_pTangentBuffer),
      m_NewToOld(source.m_NewToOld),
      m_Indices32(source.m_Indices32),
      m_pOccluders(source.m_pOccluders),
      m_bOccluded(source.m_bOccluded),
      m_bUsageOverride(source.m_bUsageOverride),
      m_nUsage(source.m_nUsage),
      m_pOwnMaterial(source.m_pOwnMaterial) {
  memcpy(m_Corners, source.m_Corners, sizeof m_Corners);
  memcpy(m_CachedPlanes, source.m_CachedPlanes, sizeof m_CachedPlanes);
}

Mesh::~Mesh() = default;

std::string Mesh::BufferName(bool clone) const {
  char suffix[32];
  // Mesh 3 of an object named Door becomes "Door_mesh03", and its clone "Door_mesh03_clone".
  snprintf(suffix, sizeof suffix, clone ? "_mesh%02u_clone" : "_mesh%02u", m_nIndex);
  return (m_pOwner ? m_pOwner->GetName() : std::string()) + suffix;
}

DWORD Mesh::GetDefaultUsage() const {
  // A usage chosen through SetBufferUsage wins, so buffers made later for this mesh or its clones
  // keep it. Otherwise only skinned meshes get a dynamic buffer.
  if (m_bUsageOverride) return m_nUsage;
  return m_BoneStream.empty() ? 0 : D3DUSAGE_DYNAMIC;
}

D3DXVECTOR3 Mesh::Position(const uint8_t* vertices, uint32_t i) const {
  D3DXVECTOR3 p;
  // The position always occupies the first 12 bytes of a vertex. Copying it out avoids any
  // assumption about the alignment of the byte array.
  memcpy(&p, vertices + size_t(i) * m_nStride, sizeof p);
  return p;
}

void Mesh::LoadFromScenePack(const ScenePack::Mesh& record, Scene* scene, bool optimise) {
  const std::string ownerName = m_pOwner ? m_pOwner->GetName() : std::string();
  m_FVF = uint32_t(record.vertexformat());
  if (m_FVF & D3DFVF_DIFFUSE) g_Log.Print("Object %s[%u] have vertex color.\n", ownerName.c_str(), m_nIndex);
  m_nStride = VertexFormatStride(m_FVF);

  // A record whose sizes do not add up is refused (and logged) by the check; the mesh stays empty.
  if (CheckMeshRecord(record, ownerName, m_nIndex)) {
    m_nVertices = uint32_t(record.numvertices());
    const std::string& bytes = record.vertices();
    m_pVertexData->assign(bytes.begin(), bytes.end());
    // Must come before the buffers are built, because it changes both the vertex format and the
    // stride.
    if (IsWeightedVertexFormat(m_FVF)) SplitBlendValues(ownerName);
    m_nTriangles = uint32_t(record.numindices()) / 3;
    const std::string& indices = record.indices();
    // Two bytes for each index.
    m_pIndexData->resize(indices.size() / 2);
    memcpy(m_pIndexData->data(), indices.data(), m_pIndexData->size() * 2);
  } else {
    // The empty mesh still needs a usable format without weights, since buffers are created and
    // states set for it like any other.
    m_FVF = m_nStride >= 12 ? m_FVF : D3DFVF_XYZ;
    if (IsWeightedVertexFormat(m_FVF)) m_FVF = UnskinnedVertexFormat(m_FVF);
    m_nStride = VertexFormatStride(m_FVF);
  }

  // Skinned meshes are not re-ordered: the bone stream is matched by vertex index and would no
  // longer fit.
  BuildBuffers(optimise && m_BoneStream.empty());

  Material* material = SceneServices::FindMaterial(scene, record.materialname());
  if (material) {
    // With a single texture set the light map has no coordinates of its own, so it has to use the
    // first set.
    if (GetMeshVertexLayout(m_FVF).m_nTexSets == 1) SceneServices::UseFirstTexCoordsForLightMap(material);
    m_pMaterial = material;
  } else {
    // The generated material is held in m_pOwnMaterial as well, so that it lives as long as a mesh
    // that uses it.
    m_pOwnMaterial = SceneServices::CreateDefaultMaterial(record.materialname());
    m_pMaterial = m_pOwnMaterial.get();
  }
  m_bAlphaBlended = m_pMaterial && SceneServices::UsesAlphaMap(m_pMaterial);

  if (!m_BoneStream.empty())
    for (const ScenePack::Bone& bone : record.bone()) m_Bones.push_back({bone.name(), uint8_t(bone.index() & 0xFF)});
}

// Every weighted position leaves the vertex: its blend values become the vertex's bone stream record
// (up to three weights and four bone slots), and what follows the position moves up behind it.
void Mesh::SplitBlendValues(const std::string& ownerName) {
  const BlendLayout blend = GetBlendLayout(m_FVF);
  const uint32_t fvf = UnskinnedVertexFormat(m_FVF);
  const uint32_t stride = VertexFormatStride(fvf);
  // Without indices, the bone after the last stored weight takes the remainder to 1, so two
  // weights mean three bones.
  const int influences = blend.indices ? 4 : blend.weights + 1;
  if (!blend.blends && blend.bytes)
    g_Log.Print("ERROR: mesh %u of object %s has pre-transformed positions (vertex format 0x%X); drawn without "
                "their rhw\n", m_nIndex, ownerName.c_str(), m_FVF);
  else if (blend.blends && influences > 4)
    g_Log.Print("ERROR: mesh %u of object %s blends %d bones a vertex (vertex format 0x%X); only four are kept\n",
                m_nIndex, ownerName.c_str(), influences, m_FVF);
  // The new vertices go into a separate array because the old stride is still needed to read the
  // source.
  std::vector<uint8_t> split(size_t(m_nVertices) * stride);
  if (blend.blends) m_BoneStream.resize(m_nVertices);
  const uint8_t* source = m_pVertexData->data();
  for (uint32_t i = 0; i < m_nVertices; ++i) {
    const uint8_t* v = source + size_t(i) * m_nStride;
    uint8_t* out = split.data() + size_t(i) * stride;
    // The position stays in front, the blend bytes are skipped, and the rest of the vertex closes
    // up behind it.
    memcpy(out, v, 12);
    memcpy(out + 12, v + 12 + blend.bytes, m_nStride - 12 - blend.bytes);
    // Pre-transformed positions only lose their extra value and get no bone record.
    if (!blend.blends) continue;
    BoneStreamRecord& record = m_BoneStream[i];
    for (int k = 0; k < 3; ++k) {
      // Weights the format does not have are stored as zero.
      record.m_Weights[k] = 0;
      if (k < blend.weights) memcpy(&record.m_Weights[k], v + 12 + 4 * k, 4);
    }
    // The four bone indices are the last four bytes of the blend data, just before the normal or
    // whatever follows.
    const uint8_t* bones = v + 12 + blend.bytes - 4;
    for (int k = 0; k < 4; ++k) {
      // Two weights without indices give slots 0, 1, 2 and 255. With colour order the first and
      // third bytes trade places, because a D3DCOLOR lies in memory as blue, green, red, alpha.
      if (!blend.indices)
        record.m_Bones[k] = k < influences ? uint8_t(k) : 255;  // without indices the weights go to slots 0, 1, ...
      else
        record.m_Bones[k] = blend.colourOrder ? bones[k == 3 ? 3 : 2 - k] : bones[k];
    }
  }
  // Format, stride and data change together, and only after the loop has finished reading with the
  // old stride.
  m_FVF = fvf;
  m_nStride = stride;
  m_pVertexData->swap(split);
}

// Fills the index and vertex buffers, first ordering triangles and then vertices for the vertex
// cache if asked. If a step fails, the order reached so far is used, so the mesh can still be
// drawn.
void Mesh::BuildBuffers(bool optimise) {
  const std::string name = BufferName(false);
  const std::string ownerName = m_pOwner ? m_pOwner->GetName() : std::string();
  std::vector<uint16_t>& indices = *m_pIndexData;
  m_pIndexBuffer = CreateIndexBuffer(UINT(indices.size() * 2), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, false, name.c_str());
  uint16_t* indexCopy = static_cast<uint16_t*>(m_pIndexBuffer->GetData(true));
  const size_t indexCount = indices.size();
  // Only whole triangles take part in the re-ordering.
  if (optimise && m_nTriangles > 0 && m_nVertices > 0) {
    std::vector<DWORD> remap(m_nTriangles);
    const HRESULT hr = D3DXOptimizeFaces(indices.data(), m_nTriangles, m_nVertices, FALSE, remap.data());
    if (FAILED(hr)) {
      g_Log.Print("FAILED to optimize mesh (parent object %s) index buffer: %s\n", ownerName.c_str(),
                  GetResultCodeName(hr));
      optimise = false;
    } else {
      for (uint32_t i = 0; i < m_nTriangles; ++i) {
        // Triangle i of the new order is triangle remap[i] of the old one; an entry out of range
        // falls back to i itself.
        const uint32_t from = remap[i] < m_nTriangles ? remap[i] : i;
        memcpy(indexCopy + size_t(i) * 3, indices.data() + size_t(from) * 3, 6);
      }
      // The CPU copy takes the new order too, because the vertex step below reads it.
      memcpy(indices.data(), indexCopy, size_t(m_nTriangles) * 6);
    }
  } else {
    optimise = false;
  }
  if (!optimise && indexCount) memcpy(indexCopy, indices.data(), indexCount * 2);

  const size_t vertexBytes = size_t(m_nVertices) * m_nStride;
  m_pVertexBuffer = CreateVertexBuffer(UINT(vertexBytes), m_FVF, GetDefaultUsage() | D3DUSAGE_WRITEONLY,
                                       D3DPOOL_DEFAULT, false, name.c_str());
  uint8_t* vertexCopy = static_cast<uint8_t*>(m_pVertexBuffer->GetData(true));
  bool reordered = false;
  // Runs only after the triangles are in their final order, since vertices are numbered by first
  // use in that order.
  if (optimise) {
    std::vector<DWORD> remap(m_nVertices);
    const HRESULT hr = OptimizeVertexOrder(indices.data(), m_nTriangles, m_nVertices, remap.data());
    if (FAILED(hr)) {
      g_Log.Print("FAILED to optimize mesh (parent object %s) vertex buffer: %s\n", ownerName.c_str(),
                  GetResultCodeName(hr));
    } else {
      // Vertex i moves to place remap[i]; a remap that is not a permutation is not used.
      std::vector<bool> taken(m_nVertices, false);
      // A repeated target would overwrite one vertex and leave another place unwritten, so every
      // place must be taken exactly once.
      bool permutation = true;
      for (uint32_t i = 0; i < m_nVertices && permutation; ++i) {
        if (remap[i] >= m_nVertices || taken[remap[i]])
          permutation = false;
        else
          taken[remap[i]] = true;
      }
      if (permutation) {
        const uint8_t* source = m_pVertexData->data();
        for (uint32_t i = 0; i < m_nVertices; ++i)
          memcpy(vertexCopy + size_t(remap[i]) * m_nStride, source + size_t(i) * m_nStride, m_nStride);
        // Vertices and indices have to move together, or triangles would point at the wrong
        // vertices.
        for (size_t k = 0; k < size_t(m_nTriangles) * 3; ++k) indexCopy[k] = uint16_t(remap[indexCopy[k]]);
        // Writes the new order back to the CPU data. Bounds and CopyVertices read that data while
        // ray tests read the buffers, so both must agree.
        memcpy(m_pVertexData->data(), vertexCopy, vertexBytes);
        memcpy(indices.data(), indexCopy, size_t(m_nTriangles) * 6);
        reordered = true;
      }
    }
  }
  if (!reordered && vertexBytes) memcpy(vertexCopy, m_pVertexData->data(), vertexBytes);
}

void Mesh::ComputeBounds() {
  // Computed with the identity matrix, so the eight corners are in local space and the culling
  // tests can place them by the world matrix. A mesh without vertices gets an inverted box.
  GetMinTransformed(&m_vMin, kIdentity);
  GetMaxTransformed(&m_vMax, kIdentity);
  const D3DXVECTOR3& a = m_vMin;
  const D3DXVECTOR3& b = m_vMax;
  const D3DXVECTOR3 corners[8] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                                  {b.x, a.y, b.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}};
  memcpy(m_Corners, corners, sizeof corners);
}

// Gives the copy its own vertex data and vertex buffer, so it can be morphed alone; indices,
// material and tangents stay shared.
Mesh* Mesh::Clone() {
  Mesh* clone = new Mesh(*this);
  clone->m_pVertexData = std::make_shared<std::vector<uint8_t>>(*m_pVertexData);
  const std::string name = BufferName(true);
  clone->m_pVertexBuffer =
      CreateVertexBuffer(m_pVertexBuffer ? m_pVertexBuffer->GetSize() : 0, m_FVF,
                         GetDefaultUsage() | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, name.c_str());
  // Copies the current buffer contents, so a pose already blended into the source carries over.
  if (m_pVertexBuffer && m_pVertexBuffer->GetSize())
    memcpy(clone->m_pVertexBuffer->GetData(true), m_pVertexBuffer->GetData(false), m_pVertexBuffer->GetSize());
  return clone;
}

void Mesh::SetMaterial(Material* material) {
  m_pMaterial = material;
  // Clearing the material leaves the old translucency flag in place.
  if (material) m_bAlphaBlended = SceneServices::UsesAlphaMap(material);
}

// Draws the whole mesh once for each material pass, or once without a material. Each pass has its
// own PushStates and PopStates pair, so the states of one pass do not reach the next.
void Mesh::Render(IDirect3DDevice9* device) {
  const bool throughMaterial = m_pMaterial && m_bUseMaterial;
  const int passes = throughMaterial ? SceneServices::PreparePassCount(m_pMaterial) : 1;
  if (passes <= 0 || !device) return;
  DeviceStateCache* cache = DeviceStateCache::Instance();
  const bool tangents = m_pMaterial && SceneServices::ReadsTangentStream(m_pMaterial);
  for (int p = 0; p < passes; ++p) {
    cache->PushStates();
    UINT nextStream = 1;
    // Tangents are built on first use, and only when the material reads them.
    if (tangents && !m_pTangentBuffer) BuildTangentFrame();
    if (tangents && m_pTangentBuffer) {
      m_pTangentBuffer->Prepare();
      device->SetStreamSource(1, m_pTangentBuffer->m_pBuffer, m_pTangentBuffer->m_nOffset, 32);
      // The stream after the last used one is unbound below, so nothing remains bound there from
      // an earlier draw.
      nextStream = 2;
    } else {
      device->SetStreamSource(1, nullptr, 0, 0);
    }
    device->SetStreamSource(nextStream, nullptr, 0, 0);
    // Set before the pass is applied, so that a pass with its own shader can replace it.
    if (m_bSetFVF) {
      device->SetFVF(m_FVF);
      device->SetVertexShader(nullptr);
    }
    if (throughMaterial && !SceneServices::ApplyPass(m_pMaterial, device, p)) {
      cache->PopStates();  // a pass with nothing to draw (a light pass without its light)
      continue;
    }
    m_pIndexBuffer->Prepare();
    device->SetIndices(m_pIndexBuffer->m_pBuffer);
    m_pVertexBuffer->Prepare();
    device->SetStreamSource(0, m_pVertexBuffer->m_pBuffer, m_pVertexBuffer->m_nOffset, m_nStride);
    // A pooled buffer starts at a byte offset, while Direct3D wants the start as an index count:
    // offset 600 with 2-byte indices gives 300.
    const UINT startIndex =
        m_pIndexBuffer->m_nElementSize ? m_pIndexBuffer->m_nOffset / m_pIndexBuffer->m_nElementSize : 0;
    // Nothing is drawn from a buffer without a device copy, nor an empty mesh.
    if (m_pIndexBuffer->m_pBuffer && m_pVertexBuffer->m_pBuffer && m_nTriangles > 0) {
      if (cache->ApplyClipPlane()) {
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_nVertices, startIndex, 1);
        cache->ApplyClipPlane();
      }
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_nVertices, startIndex, m_nTriangles);
    }
    cache->PopStates();
  }
}

// Without test it returns the last result. With test it works again only if the frustum planes or
// the world transform slot changed, so the caller must set that transform first.
bool Mesh::IsInFrustum(bool test) {
  if (!test) return m_bInFrustum;
  const D3DXPLANE* planes = Camera::GetCurrentFrustumPlanes();
  const D3DXMATRIX* world = DeviceStateCache::Instance()->GetTransformSlot(D3DTS_WORLDMATRIX(0));
  if (memcmp(m_CachedPlanes, planes, sizeof m_CachedPlanes) == 0 && memcmp(&m_CachedWorld, world, sizeof *world) == 0)
    return m_bInFrustum;
  memcpy(m_CachedPlanes, planes, sizeof m_CachedPlanes);
  m_CachedWorld = *world;
  const D3DXMATRIX& ownerWorld = m_pOwner ? m_pOwner->m_WorldMatrix : kIdentity;
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&corners[i], &m_Corners[i], &ownerWorld);
  // The box is outside only if it lies wholly behind one plane. A box near a corner of the frustum
  // can pass although it is not visible, which costs a draw but never loses a mesh.
  for (int p = 0; p < 6; ++p) {
    if (AllBehind(planes[p], corners)) {
      m_bInFrustum = false;
      return false;
    }
  }
  m_bInFrustum = true;
  return true;
}

void Mesh::UpdateOcclusion(IDirect3DDevice9* device) {
  // Reset first, so that a mesh without occluders, or whose owner has the test switched off,
  // counts as visible.
  m_bOccluded = false;
  if (!m_pOccluders || (m_pOwner && !m_pOwner->m_bOcclusionTested) || m_pOccluders->empty()) return;
  D3DXMATRIX world = kIdentity;
  // Some devices cannot return their transforms, and then the cached one is used.
  if (!device || FAILED(device->GetTransform(D3DTS_WORLDMATRIX(0), &world)))
    world = *DeviceStateCache::Instance()->GetTransformSlot(D3DTS_WORLDMATRIX(0));
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&corners[i], &m_Corners[i], &world);
  // A single occluder must hide the whole box; two that each cover a half do not add up.
  for (const Occluder& occluder : *m_pOccluders) {
    bool behind = true;
    for (const D3DXPLANE& plane : occluder.m_Planes) {
      if (!AllBehind(plane, corners)) {
        behind = false;
        break;
      }
    }
    if (behind) {
      m_bOccluded = true;
      return;
    }
  }
}

void Mesh::SetBufferUsage(DWORD usage) {
  const std::string name = BufferName(false);
  auto rebuild = [&](ManagedVertexBufferPtr& buffer) {
    // A missing buffer, or one that already has this usage, is kept, so repeated calls cost
    // little.
    if (!buffer || buffer->m_nUsage == usage) return;
    ManagedVertexBufferPtr fresh =
        CreateVertexBuffer(buffer->GetSize(), buffer->m_Format, usage, buffer->m_Pool, buffer->m_bSeparate, name.c_str());
    // The contents move into a new buffer and only this mesh's pointer changes, so meshes that
    // share the old buffer keep it.
    if (buffer->GetSize()) memcpy(fresh->GetData(true), buffer->GetData(false), buffer->GetSize());
    buffer = fresh;
  };
  rebuild(m_pVertexBuffer);
  rebuild(m_pTangentBuffer);
  m_bUsageOverride = true;
  m_nUsage = usage;
}

// Writes the mix of two key shapes into the vertex buffer only. The loaded vertex data, and the
// bounds taken from it, keep the original pose, while ray tests see the blended one.
void Mesh::BlendMorphFrames(const SoftwareMesh& a, const SoftwareMesh& b, float t) {
  if (!m_pVertexBuffer) return;
  uint8_t* vertices = static_cast<uint8_t*>(m_pVertexBuffer->GetData(true));
  // Key shapes with fewer vertices than the mesh (a broken file) blend only the vertices they have.
  const size_t count = std::min({size_t(m_nVertices), a.m_Vertices.size(), b.m_Vertices.size(),
                                 m_nStride >= 24 ? m_pVertexBuffer->GetSize() / m_nStride : size_t(0)});
  for (size_t i = 0; i < count; ++i) {
    SoftwareMesh::Vertex v;
    // Linear mix: t = 0.25 takes three quarters of a and one quarter of b. Normals are mixed the
    // same way and not normalised again.
    v.m_Position = a.m_Vertices[i].m_Position * (1 - t) + b.m_Vertices[i].m_Position * t;
    v.m_Normal = a.m_Vertices[i].m_Normal * (1 - t) + b.m_Vertices[i].m_Normal * t;
    // Overwrites only position and normal at the start of the vertex; colours and texture
    // coordinates behind them stay.
    memcpy(vertices + i * m_nStride, &v, sizeof v);
  }
}

void Mesh::CopyVertices(void* out, size_t size, uint32_t fvf) {
  const std::vector<uint8_t>& bytes = *m_pVertexData;
  // Format 0 asks for the mesh's own format, so the bytes are copied as they are, cut off at size.
  if (fvf == 0 || fvf == m_FVF) {
    memcpy(out, bytes.data(), std::min(size, bytes.size()));
    return;
  }
  // Fields that the target has and the mesh lacks therefore read as zero.
  memset(out, 0, size);
  const MeshVertexLayout from = GetMeshVertexLayout(m_FVF), to = GetMeshVertexLayout(fvf);
  const uint32_t stride = VertexFormatStride(fvf);
  if (stride == 0) return;
  uint8_t* target = static_cast<uint8_t*>(out);
  // Only whole target vertices that fit in `size` are written.
  const size_t count = std::min(size_t(m_nVertices), size / stride);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* v = bytes.data() + i * m_nStride;
    uint8_t* w = target + i * stride;
    memcpy(w, v, 12);
    if (from.m_nNormal >= 0 && to.m_nNormal >= 0) memcpy(w + to.m_nNormal, v + from.m_nNormal, 12);
    if (from.m_nDiffuse >= 0 && to.m_nDiffuse >= 0) memcpy(w + to.m_nDiffuse, v + from.m_nDiffuse, 4);
    // Carries over at most three texture sets, two floats each.
    for (int t = 0; t < 3; ++t)
      if (from.m_nTexSets > t && to.m_nTexSets > t) memcpy(w + to.m_nTexCoords[t], v + from.m_nTexCoords[t], 8);
  }
}

// Transforms every vertex, so the box is tight for the given matrix. Without vertices the result
// stays at FLT_MAX, which a caller taking minimums can ignore.
D3DXVECTOR3* Mesh::GetMinTransformed(D3DXVECTOR3* out, const D3DXMATRIX& matrix) {
  *out = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  const uint8_t* bytes = m_pVertexData->data();
  for (uint32_t i = 0; i < m_nVertices; ++i) {
    D3DXVECTOR3 p = Position(bytes, i), q;
    D3DXVec3TransformCoord(&q, &p, &matrix);
    D3DXVec3Minimize(out, out, &q);
  }
  return out;
}

D3DXVECTOR3* Mesh::GetMaxTransformed(D3DXVECTOR3* out, const D3DXMATRIX& matrix) {
  *out = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  const uint8_t* bytes = m_pVertexData->data();
  for (uint32_t i = 0; i < m_nVertices; ++i) {
    D3DXVECTOR3 p = Position(bytes, i), q;
    D3DXVec3TransformCoord(&q, &p, &matrix);
    D3DXVec3Maximize(out, out, &q);
  }
  return out;
}

// Solves for the barycentric coordinates u and v and the distance d along the ray. For corners
// (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.25,-1) and direction (0,0,2), det is -2, u and v are
// 0.25 and d is 0.5. So d counts in lengths of the direction vector, not in world units.
bool Mesh::IntersectRayTriangle(D3DXVECTOR3* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                                const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* distance) {
  const D3DXVECTOR3 e1 = b - a, e2 = c - a;
  const D3DXVECTOR3 p = Cross(direction, e2);
  const float det = Dot(e1, p);
  // A determinant near zero means the ray runs parallel to the triangle. Both signs are accepted
  // otherwise, so triangles are hit from either side.
  if (det > -1.1920929e-7f && det < 1.1920929e-7f) return false;
  const D3DXVECTOR3 s = origin - a;
  const float u = Dot(s, p) / det;
  if (u < 0 || u > 1) return false;
  const D3DXVECTOR3 q = Cross(s, e1);
  const float v = Dot(direction, q) / det;
  if (v < 0 || u + v > 1) return false;
  const float d = Dot(e2, q) / det;
  // A triangle behind the origin is no hit.
  if (d < 0) return false;
  *out = origin + direction * d;
  if (distance) *distance = d;
  return true;
}

// Tests every triangle in world space and keeps the hit nearest to the origin. It reads the
// buffers, not the loaded data, so a morphed mesh is hit where it is drawn.
bool Mesh::IntersectRay(D3DXVECTOR3* point, uint32_t* triangle, const D3DXVECTOR3& origin,
                        const D3DXVECTOR3& direction, const D3DXMATRIX& world) {
  if (!m_pVertexBuffer || !m_pIndexBuffer) return false;
  const uint8_t* vertices = static_cast<const uint8_t*>(m_pVertexBuffer->GetData(false));
  const uint16_t* indices = static_cast<const uint16_t*>(m_pIndexBuffer->GetData(false));
  const size_t vertexCount = m_nStride ? m_pVertexBuffer->GetSize() / m_nStride : 0;
  const size_t indexCount = std::min(m_pIndexData->size(), size_t(m_pIndexBuffer->GetSize() / 2));
  bool found = false;
  float nearest = FLT_MAX;
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    D3DXVECTOR3 corners[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      // A triangle with an index past the vertex buffer is skipped instead of reading beyond its
      // end.
      if (indices[t + size_t(k)] >= vertexCount) {
        valid = false;
        break;
      }
      const D3DXVECTOR3 p = Position(vertices, indices[t + size_t(k)]);
      D3DXVec3TransformCoord(&corners[k], &p, &world);
    }
    D3DXVECTOR3 hit;
    if (!valid || !IntersectRayTriangle(&hit, corners[0], corners[1], corners[2], origin, direction)) continue;
    // Measured as a real length, so the result does not depend on how long the direction vector
    // is.
    const D3DXVECTOR3 offset = hit - origin;
    const float distance = D3DXVec3Length(&offset);
    if (!found || distance < nearest) {
      found = true;
      nearest = distance;
      *point = hit;
      // The triangle number counts from the start of the mesh's own index data.
      if (triangle) *triangle = uint32_t(t / 3);
    }
  }
  return found;
}

void Mesh::DrawDebugVectors() {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  IDirect3DDevice9* device = cache->m_pDevice;
  if (!m_pVertexBuffer || !m_pIndexBuffer) return;
  // Everything below changes texture stages and fill mode, so the states are saved here and put
  // back at the end.
  cache->PushStates();
  m_pIndexBuffer->Prepare();
  m_pVertexBuffer->Prepare();
  if (device && m_pIndexBuffer->m_pBuffer && m_pVertexBuffer->m_pBuffer && m_nTriangles > 0) {
    device->SetIndices(m_pIndexBuffer->m_pBuffer);
    device->SetStreamSource(0, m_pVertexBuffer->m_pBuffer, 0, m_nStride);
    device->SetFVF(m_FVF);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    cache->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    cache->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    cache->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    // Both colour and alpha come from the white texture factor, so the wireframe shows no texture
    // or lighting.
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const UINT elementSize = m_pVertexBuffer->m_nElementSize ? m_pVertexBuffer->m_nElementSize : m_nStride;
    const UINT startIndex =
        m_pIndexBuffer->m_nElementSize ? m_pIndexBuffer->m_nOffset / m_pIndexBuffer->m_nElementSize : 0;
    // The stream is bound at offset 0, so the place in the pooled buffer is passed as a base
    // vertex instead: a byte offset of 640 with 32-byte vertices gives 20.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, INT(m_pVertexBuffer->m_nOffset / elementSize), 0, m_nVertices,
                                 startIndex, m_nTriangles);
  }
  static const float kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1}, kBlue[4] = {0, 0, 1, 1};
  const D3DXMATRIX& world = m_pOwner ? m_pOwner->m_WorldMatrix : kIdentity;
  D3DXMATRIX normalMatrix;
  // Normals need the inverse transpose, so that they stay perpendicular to the surface under
  // uneven scaling.
  if (D3DXMatrixInverse(&normalMatrix, nullptr, &world)) D3DXMatrixTranspose(&normalMatrix, &normalMatrix);
  const float length = g_fDebugVectorsLength;
  const MeshVertexLayout layout = GetMeshVertexLayout(m_FVF);
  const uint8_t* vertices = static_cast<const uint8_t*>(m_pVertexBuffer->GetData(false));
  const size_t count = m_nStride ? std::min(size_t(m_nVertices), size_t(m_pVertexBuffer->GetSize() / m_nStride)) : 0;
  const float* tangents = m_pTangentBuffer ? static_cast<const float*>(m_pTangentBuffer->GetData(false)) : nullptr;
  // A tangent record is 32 bytes, or eight floats, with the first vector at float 0 and the second
  // at float 4.
  const size_t tangentCount = m_pTangentBuffer ? m_pTangentBuffer->GetSize() / 32 : 0;
  CDebugInfo* debug = CDebugInfo::Instance();
  for (size_t i = 0; i < count; ++i) {
    D3DXVECTOR3 p = Position(vertices, uint32_t(i)), worldPoint, n, v;
    D3DXVec3TransformCoord(&worldPoint, &p, &world);
    if (layout.m_nNormal >= 0) {
      memcpy(&v, vertices + i * m_nStride + layout.m_nNormal, 12);
      D3DXVec3TransformNormal(&n, &v, &normalMatrix);
      // The vector is not normalised after the transform, so scaling in the world matrix also
      // changes the length of the line.
      debug->AddLine(worldPoint, worldPoint + n * length, kRed);
    }
    // Vertices beyond the end of the tangent buffer show only their normal.
    if (tangents && i < tangentCount) {
      const D3DXVECTOR3 t(tangents + i * 8), b(tangents + i * 8 + 4);
      D3DXVec3TransformNormal(&v, &t, &normalMatrix);
      debug->AddLine(worldPoint, worldPoint + v * length, kGreen);
      D3DXVec3TransformNormal(&v, &b, &normalMatrix);
      debug->AddLine(worldPoint, worldPoint + v * length, kBlue);
    }
  }
  cache->PopStates();
}
