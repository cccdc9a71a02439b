// One drawable part of a geometry object: vertices in a fixed-function vertex format, 16-bit triangles,
// a material, pooled device buffers, the bone stream of skinned meshes, bounds, frustum, occlusion and
// ray tests, key-shape blending and the tangent stream of bump-mapped materials.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/BufferManager.h"
#include "Engine/MeshMender.h"
#include "Engine/Occluder.h"
#include "Engine/RefCounter.h"

namespace ScenePack {
class Mesh;
}

class GeomObject;
class Material;
class Scene;

// Three blend weights and four bone slots (255: none) of one skinned vertex.
struct BoneStreamRecord {
  float m_Weights[3];
  uint8_t m_Bones[4];
};
static_assert(sizeof(BoneStreamRecord) == 16, "bone stream records are 16 bytes");

struct MeshBone {
  std::string m_Name;
  uint8_t m_nIndex;
};

// The position and normal of every vertex of one key shape of a morph-animated object.
class SoftwareMesh : public RefCounter {
 public:
  struct Vertex {
    D3DXVECTOR3 m_Position;
    D3DXVECTOR3 m_Normal;
  };
  // Takes the first 24 bytes of each whole vertex of the record (fewer vertices when the bytes run out).
  explicit SoftwareMesh(const ScenePack::Mesh& record);
  std::vector<Vertex> m_Vertices;
};

// Byte offsets of a vertex format's parts (-1 when absent).
struct MeshVertexLayout {
  uint32_t m_nStride = 0;
  int m_nNormal = -1;
  int m_nDiffuse = -1;
  int m_nTexCoords[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int m_nTexSets = 0;
};
MeshVertexLayout GetMeshVertexLayout(uint32_t fvf);

class Mesh : public RefCounter {
 public:
  // Loads a scene-file mesh record. A record that does not add up (CheckMeshRecord) gives an empty mesh
  // that draws nothing.
  Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t index, bool optimise);
  // Shares vertex and index data and buffers with the source.
  Mesh(const Mesh& source);
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh() override;

  // A copy with vertex bytes and a vertex buffer of its own.
  Mesh* Clone();

  void SetMaterial(Material* material);
  Material* GetMaterial() const { return m_pMaterial; }
  void Render(IDirect3DDevice9* device);
  // With `test`, checks the bounding box against the current frustum planes under the owner's world
  // matrix (cached while both stay the same); without, the last answer.
  bool IsInFrustum(bool test);
  void UpdateOcclusion(IDirect3DDevice9* device);
  // Re-creates the vertex (and tangent) buffer with exactly these usage flags; later buffers use them too.
  void SetBufferUsage(DWORD usage);
  // Positions and normals blended from two key shapes into the vertex buffer.
  void BlendMorphFrames(const SoftwareMesh& a, const SoftwareMesh& b, float t);
  // The vertices in another format (0: this one) into `out`, never more than `size` bytes.
  void CopyVertices(void* out, size_t size, uint32_t fvf);
  D3DXVECTOR3* GetMinTransformed(D3DXVECTOR3* out, const D3DXMATRIX& matrix);
  D3DXVECTOR3* GetMaxTransformed(D3DXVECTOR3* out, const D3DXMATRIX& matrix);
  // The hit nearest to the origin along the ray (forward only) of the triangles under `world`.
  bool IntersectRay(D3DXVECTOR3* point, uint32_t* triangle, const D3DXVECTOR3& origin,
                    const D3DXVECTOR3& direction, const D3DXMATRIX& world);

  // A white wireframe of the mesh and its normals (red), tangents (green) and binormals (blue) on the
  // debug overlay, under the owner's world matrix.
  void DrawDebugVectors();
  // Tangent frame: splits vertices where tangents must not be shared and builds the tangent stream. It
  // runs once (m_bTangentFrameBuilt): a mesh whose frame cannot be built, because the generator refuses
  // its triangles or its split vertices would be more than 16-bit indices reach, keeps its buffers, is
  // logged once and draws without the tangent stream (m_pTangentBuffer stays null).
  void BuildTangentFrame();

  uint32_t GetVertexCount() const { return m_nVertices; }
  uint32_t GetTriangleCount() const { return m_nTriangles; }
  uint32_t GetStride() const { return m_nStride; }
  uint32_t GetFVF() const { return m_FVF; }
  // The usage flags buffers of this mesh are created with (without D3DUSAGE_WRITEONLY).
  DWORD GetDefaultUsage() const;

  static bool IntersectRayTriangle(D3DXVECTOR3* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                                   const D3DXVECTOR3& c, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                   float* distance = nullptr);

  std::shared_ptr<std::vector<uint8_t>> m_pVertexData;
  uint32_t m_nVertices = 0;
  std::shared_ptr<std::vector<uint16_t>> m_pIndexData;
  uint32_t m_nTriangles = 0;
  Material* m_pMaterial = nullptr;
  uint32_t m_FVF = 0;
  uint32_t m_nStride = 0;
  std::vector<BoneStreamRecord> m_BoneStream;
  bool m_bAlphaBlended = false;
  ManagedVertexBufferPtr m_pVertexBuffer;
  ManagedIndexBufferPtr m_pIndexBuffer;
  D3DXVECTOR3 m_vMin{0, 0, 0}, m_vMax{0, 0, 0};
  D3DXVECTOR3 m_Corners[8];
  D3DXPLANE m_CachedPlanes[6];
  D3DXMATRIX m_CachedWorld;
  bool m_bInFrustum = true;
  bool m_bCullTest = true;
  bool m_bSetFVF = true;
  bool m_bUseMaterial = true;
  std::vector<MeshBone> m_Bones;
  GeomObject* m_pOwner = nullptr;
  uint32_t m_nIndex = 0;
  bool m_bTangentFrameBuilt = false;
  ManagedVertexBufferPtr m_pTangentBuffer;
  std::vector<uint32_t> m_NewToOld;
  std::vector<uint32_t> m_Indices32;
  const OccluderSet* m_pOccluders = nullptr;
  bool m_bOccluded = false;
  bool m_bUsageOverride = false;
  DWORD m_nUsage = 0;
  // The default material made for a material name the scene lacks; shared by copies of the mesh.
  std::shared_ptr<Material> m_pOwnMaterial;

  // Tangent-frame steps.
  typedef MeshMender::Vertex GeneratorVertex;
  // The generator's input: position, normal ((0, 0, 1) for one of no length) and the Bump map's texture
  // coordinates of every vertex, everything else 0.
  void FillGeneratorVertices(std::vector<GeneratorVertex>& vertices) const;
  void BuildMendedVertexBuffer(const std::vector<uint32_t>& mapping);
  void BuildMendedIndexBuffer(const std::vector<uint32_t>& indices);
  void RemapVertexBytes(const std::vector<uint32_t>& mapping);
  // The tangent stream: tangent and 1, binormal and the generator's fourth binormal component, per vertex.
  void BuildTangentBuffer(const std::vector<GeneratorVertex>& vertices);

 private:
  void LoadFromScenePack(const ScenePack::Mesh& record, Scene* scene, bool optimise);
  void SplitBlendValues(const std::string& ownerName);
  void BuildBuffers(bool optimise);
  void ComputeBounds();
  std::string BufferName(bool clone) const;
  D3DXVECTOR3 Position(const uint8_t* vertices, uint32_t i) const;
};

// The length of the normal, tangent and binormal markers of the debug display.
void SetDebugVectorsLength(float length);
float GetDebugVectorsLength();
