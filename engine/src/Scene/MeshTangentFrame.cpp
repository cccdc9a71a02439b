// A mesh's tangent frame: the mender's input from the vertex bytes, the split vertices and triangles put
// back into the mesh and its buffers, and the tangent stream.
#include <algorithm>
#include <cstring>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Mesh.h"
#include "Engine/MeshMender.h"
#include "Engine/SceneServices.h"

namespace {

// The tangent stream's declared format: two four-float texture sets.
const DWORD kTangentStreamFormat = D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE4(1);

}  // namespace

void Mesh::BuildTangentFrame() {
  if (m_bTangentFrameBuilt) return;
  // One attempt only: a frame that cannot be built would fail again on every pass.
  m_bTangentFrameBuilt = true;
  std::vector<GeneratorVertex> vertices;
  FillGeneratorVertices(vertices);
  std::vector<uint32_t> indices(m_pIndexData->begin(), m_pIndexData->end());
  // Whole triangles only.
  indices.resize(std::min(indices.size(), size_t(m_nTriangles) * 3));

  MeshMender mender;
  mender.m_fMinNormalsCreaseCosAngle = 0;
  mender.m_fMinTangentsCreaseCosAngle = 0;
  mender.m_fMinBinormalsCreaseCosAngle = 0;
  mender.m_fWeightNormalsByArea = 1.0f;
  std::vector<uint32_t> mapping;
  const std::string owner = m_pOwner ? m_pOwner->GetName() : std::string();
  if (!mender.Mend(vertices, indices, mapping)) {
    g_Log.Print("ERROR: mesh %u of object %s is drawn without tangents: the tangent generator refused its "
                "triangles\n", m_nIndex, owner.c_str());
    return;
  }
  // The buffers keep 16-bit indices: a frame that splits the mesh beyond them is not used, rather than
  // cut into triangles between the wrong vertices.
  if (vertices.size() > 65535) {
    g_Log.Print("ERROR: mesh %u of object %s is drawn without tangents: its tangent frame needs %u vertices, "
                "more than 16-bit indices reach\n", m_nIndex, owner.c_str(), unsigned(vertices.size()));
    return;
  }

  m_Indices32.swap(indices);
  m_NewToOld.swap(mapping);
  BuildMendedVertexBuffer(m_NewToOld);
  BuildMendedIndexBuffer(m_Indices32);
  m_nVertices = uint32_t(vertices.size());
  m_nTriangles = uint32_t(m_Indices32.size() / 3);
  RemapVertexBytes(m_NewToOld);
  BuildTangentBuffer(vertices);
}

void Mesh::FillGeneratorVertices(std::vector<GeneratorVertex>& vertices) const {
  vertices.assign(m_nVertices, GeneratorVertex());
  const MeshVertexLayout layout = GetMeshVertexLayout(m_FVF);
  size_t texOffset = 24;
  if (m_FVF & D3DFVF_DIFFUSE) texOffset += 4;
  if (m_pMaterial && SceneServices::GetBumpMapChannel(m_pMaterial) != 0) texOffset += 8;
  const uint8_t* bytes = m_pVertexData->data();
  for (uint32_t i = 0; i < m_nVertices; ++i) {
    const uint8_t* v = bytes + size_t(i) * m_nStride;
    GeneratorVertex& g = vertices[i];
    memcpy(&g.pos, v, 12);
    if (layout.m_nNormal >= 0) memcpy(&g.normal, v + layout.m_nNormal, 12);
    if (!(D3DXVec3LengthSq(&g.normal) > 1.1920929e-7f)) g.normal = D3DXVECTOR3(0, 0, 1);
    if (texOffset + 8 <= m_nStride) {
      memcpy(&g.s, v + texOffset, 4);
      memcpy(&g.t, v + texOffset + 4, 4);
    }
  }
}

void Mesh::BuildTangentBuffer(const std::vector<GeneratorVertex>& vertices) {
  const std::string name = BufferName(false);
  m_pTangentBuffer = CreateVertexBuffer(UINT(vertices.size() * 32), kTangentStreamFormat,
                                        GetDefaultUsage() | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, name.c_str());
  float* records = static_cast<float*>(m_pTangentBuffer->GetData(true));
  for (size_t i = 0; i < vertices.size(); ++i) {
    const GeneratorVertex& g = vertices[i];
    float* r = records + i * 8;
    r[0] = g.tangent.x;
    r[1] = g.tangent.y;
    r[2] = g.tangent.z;
    r[3] = 1.0f;
    r[4] = g.binormal.x;
    r[5] = g.binormal.y;
    r[6] = g.binormal.z;
    r[7] = g.w;
  }
}

void Mesh::BuildMendedVertexBuffer(const std::vector<uint32_t>& mapping) {
  if (!m_BoneStream.empty()) {
    std::vector<BoneStreamRecord> stream(mapping.size());
    for (size_t i = 0; i < mapping.size(); ++i) stream[i] = m_BoneStream[mapping[i]];
    m_BoneStream.swap(stream);
  }
  const std::string name = BufferName(false);
  m_pVertexBuffer = CreateVertexBuffer(UINT(mapping.size() * m_nStride), m_FVF, GetDefaultUsage() | D3DUSAGE_WRITEONLY,
                                       D3DPOOL_DEFAULT, false, name.c_str());
  uint8_t* out = static_cast<uint8_t*>(m_pVertexBuffer->GetData(true));
  const uint8_t* bytes = m_pVertexData->data();
  for (size_t i = 0; i < mapping.size(); ++i)
    memcpy(out + i * m_nStride, bytes + size_t(mapping[i]) * m_nStride, m_nStride);
}

void Mesh::BuildMendedIndexBuffer(const std::vector<uint32_t>& indices) {
  const std::string name = BufferName(false);
  m_pIndexBuffer = CreateIndexBuffer(UINT(indices.size() * 2), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, false, name.c_str());
  uint16_t* out = static_cast<uint16_t*>(m_pIndexBuffer->GetData(true));
  for (size_t i = 0; i < indices.size(); ++i) out[i] = uint16_t(indices[i]);
}

// The mesh's own vertex bytes take the new order. Copies of the mesh share these bytes but keep their own
// buffers, so a copy drawn from its unchanged buffers must not see them renumbered: the mesh gets bytes
// of its own first.
void Mesh::RemapVertexBytes(const std::vector<uint32_t>& mapping) {
  std::vector<uint8_t> remapped(mapping.size() * m_nStride);
  const uint8_t* bytes = m_pVertexData->data();
  for (size_t i = 0; i < mapping.size(); ++i)
    memcpy(remapped.data() + i * m_nStride, bytes + size_t(mapping[i]) * m_nStride, m_nStride);
  m_pVertexData = std::make_shared<std::vector<uint8_t>>(std::move(remapped));
}
