// Skinning on the CPU: every vertex of a geometry object's meshes follows up to four bone objects of the
// scene, blended by its weights, with four-wide vector arithmetic; the object itself stays at the
// identity because its vertices are rewritten in world space.
#pragma once

#include <d3dx9.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "Engine/Object.h"
#include "Engine/Timer.h"

class GeomObject;
class Mesh;
class Scene;

// Storage on Alignment-byte boundaries for the records the skinning loops stream through.
template <class T, size_t Alignment>
class AlignedAllocator {
 public:
  typedef T value_type;
  template <class U>
  struct rebind {
    typedef AlignedAllocator<U, Alignment> other;
  };
  AlignedAllocator() = default;
  template <class U>
  AlignedAllocator(const AlignedAllocator<U, Alignment>&) {}
  T* allocate(size_t count) {
    void* memory = _aligned_malloc(count * sizeof(T), Alignment);
    if (!memory) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t) { _aligned_free(memory); }
  template <class U>
  bool operator==(const AlignedAllocator<U, Alignment>&) const { return true; }
  template <class U>
  bool operator!=(const AlignedAllocator<U, Alignment>&) const { return false; }
};

template <class T, size_t Alignment = 64>
using AlignedVector = std::vector<T, AlignedAllocator<T, Alignment>>;

// Bone slots 0 to 254; slot 255 in a vertex marks an empty influence.
constexpr int kBoneSlots = 255;
constexpr uint8_t kNoBone = 255;

// One vertex at binding time. The first four fields are read as 16-byte vectors.
struct SkinVertexRecord {
  float m_Position[4];  // world space at binding, w 1
  float m_Normal[4];    // world space at binding, w 0
  float m_Weights[4];
  float m_TexCoord0[2];
  int32_t m_nInfluences;  // 0 to 4: the first ones of m_Weights and m_Slots count
  uint8_t m_Slots[4];     // bone slots; 255: none
};
// The record of a mesh with more than one texture-coordinate set.
struct SkinVertexRecordTex3 : SkinVertexRecord {
  float m_TexCoord1[2];
  float m_TexCoord2[2];  // 0 when the mesh has two sets
};
static_assert(sizeof(SkinVertexRecord) == 64, "skin records are 64 bytes");
static_assert(sizeof(SkinVertexRecordTex3) == 80, "skin records with three sets are 80 bytes");

struct BoneBinding {
  D3DXMATRIX m_InverseBind;      // the inverse of the bone's world matrix at binding
  Object* m_pObject = nullptr;  // null: the slot is unbound
};

// Where the skinning loops write into a mesh's vertices: byte offsets within a vertex, -1 for a part
// that is not written (the position always sits at 0).
struct SkinTarget {
  uint32_t m_nStride = 0;
  int m_nNormal = -1;
  int m_nTexCoords[3] = {-1, -1, -1};
};

struct SkinnedMeshData {
  Mesh* m_pMesh = nullptr;
  uint32_t m_nMeshIndex = 0;
  AlignedVector<uint8_t> m_Records;
  uint32_t m_nRecordSize = sizeof(SkinVertexRecord);
  uint32_t m_nRecords = 0;
  // The mesh's vertex count and tangent stream at binding: either changing means the mesh was rebuilt.
  uint32_t m_nBoundVertexCount = 0;
  const void* m_pTangentSource = nullptr;
  // The tangent and binormal of every vertex in world space at binding (empty without a tangent
  // stream), and as the mesh's tangent stream held them before the first skinning.
  AlignedVector<D3DXVECTOR4, 16> m_TangentFrames;
  std::vector<D3DXVECTOR4> m_LocalTangentFrames;
  // This mesh's own bone slots, bound from its own bone list.
  std::vector<BoneBinding> m_Bones;
  // The skinning matrix of every slot (and of 255). Unbound slots hold zero matrices, so that their
  // influences add nothing and the weights of the bound ones are divided back to one.
  AlignedVector<D3DXMATRIX> m_Palette;
  int m_nBoneCount = 0;  // highest bound slot + 1
  SkinTarget m_Target;
};

class SkeletalAnimationModifierSSE : public ObjectModifier {
 public:
  // Bones are looked up by name in `scene` (the scene the object belongs to).
  explicit SkeletalAnimationModifierSSE(Scene* scene);

  // Binds on the first call (and again when a mesh was rebuilt), puts the object's world matrix to the
  // identity and, when the global clock moved, skins every skinned mesh into world space.
  void Modify(Object* object) override;
  std::string GetName() override { return "SkeletalAnimationModifierSSE"; }

  // Builds the skinned-mesh entries of the object's meshes in world space and binds each mesh's bones.
  void BindBones(GeomObject* object);

  // The skinning loops over `count` records `recordSize` bytes apart, writing into vertices
  // `target.m_nStride` bytes apart with the 256 matrices of `palette`. The second also writes the
  // transformed tangent frames (two vectors a vertex) into `tangents`. A vertex that no bone with weight
  // drives (no influence, or only zero matrices) keeps its binding pose.
  static void SkinVertices(uint32_t count, const uint8_t* records, uint32_t recordSize, uint8_t* vertices,
                           const SkinTarget& target, const D3DXMATRIX* palette);
  static void SkinVerticesWithTangents(uint32_t count, const uint8_t* records, uint32_t recordSize, uint8_t* vertices,
                                       const SkinTarget& target, const D3DXMATRIX* palette,
                                       const D3DXVECTOR4* frames, D3DXVECTOR4* tangents);

  const std::vector<SkinnedMeshData>& GetSkinnedMeshes() const { return m_Meshes; }
  bool IsBound() const { return m_bBound; }

 private:
  bool NeedsBinding(GeomObject* object) const;
  void BindMeshBones(Mesh* mesh, SkinnedMeshData& data);
  // False when the mesh cannot be skinned (nothing usable in it).
  bool BuildRecords(GeomObject* object, Mesh* mesh, const D3DXMATRIX& world, const D3DXMATRIX& normalMatrix,
                    const SkinnedMeshData* previous, SkinnedMeshData& data);
  // Rebuilds the mesh's palette, skins it and puts its bounds round the skinned vertices.
  void SkinMesh(SkinnedMeshData& data);

  std::vector<SkinnedMeshData> m_Meshes;
  bool m_bBound = false;
  Scene* m_pScene;
  CLocalTimer m_Clock;
  // What the binding was made for: the object and its meshes, in order.
  GeomObject* m_pBoundObject = nullptr;
  std::vector<Mesh*> m_BoundParts;
  // The rest pose: the object's world matrix and each bone's inverse world matrix at the first binding.
  D3DXMATRIX m_BindWorld{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::map<const Object*, D3DXMATRIX> m_RestInverse;
};
