// Skinning on the CPU: the meshes of a geometry object follow up to four bone objects of the scene per
// vertex, blended by the vertices' weights; the object itself stays at the identity.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Object.h"
#include "Engine/Timer.h"

class GeomObject;
class Mesh;
class Scene;

// One vertex at binding time, in world space.
struct SkinVertexRecord {
  D3DXVECTOR4 position;  // w 1
  D3DXVECTOR4 normal;    // w 0
  float weights[4];
  float uv0[2];
  int32_t influences;
  uint8_t slots[4];  // 255: no bone
  float uv1[2];
  float uv2[2];
};

struct BoneBinding {
  D3DXMATRIX inverseBind{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Object* object = nullptr;
};

// The bone slots 0 to 254 of one mesh: slot 255 marks an empty influence.
constexpr int kBoneSlots = 255;

struct SkinnedMeshData {
  Mesh* mesh = nullptr;
  std::vector<SkinVertexRecord> records;
  std::vector<D3DXVECTOR4> tangentFrames;  // tangent, binormal per vertex; empty without a tangent stream
  // Each mesh binds the bones of its own bone list.
  std::vector<BoneBinding> bones;
  std::vector<D3DXMATRIX> palette;
  int boneCount = 0;
};

class SkeletalAnimationModifierSSE : public ObjectModifier {
 public:
  explicit SkeletalAnimationModifierSSE(Scene* scene);
  void Modify(Object* object) override;
  std::string GetName() override { return "SkeletalAnimationModifierSSE"; }

  void BindBones(GeomObject* object);
  // Writes position, normal and texture coordinates of every record into the destination vertices. An
  // influence on an unbound slot is left out; a vertex without any bound influence keeps its bind pose.
  static void SkinVertices(const SkinnedMeshData& data, uint8_t* vertices, uint32_t stride, int normalOffset,
                           const int* uvOffsets, int uvSets);
  static void SkinTangents(const SkinnedMeshData& data, D3DXVECTOR4* frames);

  const std::vector<SkinnedMeshData>& GetSkinnedMeshes() const { return m_Meshes; }
  bool IsBound() const { return m_bBound; }

 private:
  std::vector<SkinnedMeshData> m_Meshes;
  bool m_bBound = false;
  Scene* m_pScene;
  CLocalTimer m_Clock;
};
