// CPU skinning of geometry objects by bone objects: binding in world space, per-frame palettes and the
// skinning of positions, normals and tangent frames.
#include "Engine/SkeletalAnimation.h"

#include <cmath>
#include <cstring>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"

namespace {

// Weight sums and divisors no larger than this are treated as zero.
constexpr float kWeightEpsilon = 1e-6f;

// Copying bytes avoids reading floats through a pointer that may not be aligned for them.
void ReadFloats(float* out, const uint8_t* from, int count) { std::memcpy(out, from, sizeof(float) * size_t(count)); }

}  // namespace

SkeletalAnimationModifierSSE::SkeletalAnimationModifierSSE(Scene* scene) : m_pScene(scene) { m_Clock.SetTime(0); }

// Takes the current pose as the bind pose, so the object and its bones must stand in matching
// positions when this runs. Source vertices come from the mesh's vertex data, while Modify writes
// to its vertex buffer. The bound flag is set at once, so an object whose meshes are all skipped
// is not bound again, and its errors not logged again, on each call of Modify.
void SkeletalAnimationModifierSSE::BindBones(GeomObject* object) {
  m_bBound = true;
  m_Meshes.clear();
  for (size_t k = 0; k < object->m_Parts.size(); ++k) {
    Mesh* mesh = object->m_Parts[k].get();
    if (!mesh) continue;
    // Tangent frames must exist before the copy further down, which looks for the tangent buffer.
    if (!mesh->m_pTangentBuffer && mesh->m_pMaterial) {
      Material* material = mesh->m_pMaterial;
      if (material->IsDirty()) material->Update();
      if (material->AnyPassHasFlag()) mesh->BuildTangentFrame();
    }
    if (mesh->m_Bones.empty()) {
      g_Log.Print("Error: mesh %u of object %s doesn't contain bones!\n", unsigned(k), object->GetName().c_str());
      continue;
    }
    // The vertex loop reads one stream record per vertex, so a shorter stream would be read past
    // its end.
    if (mesh->m_BoneStream.size() < mesh->m_nVertices) {
      g_Log.Print("Error: mesh %u of object %s doesn't contain bone weights!\n", unsigned(k), object->GetName().c_str());
      continue;
    }
    const D3DXMATRIX world = object->GetWorldMatrix();
    D3DXMATRIX inverse, normalMatrix;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world)) D3DXMatrixIdentity(&inverse);
    // The inverse transpose keeps normals at right angles to surfaces under uneven scale: with
    // scale (2, 1, 1) a normal's x is halved, not doubled.
    D3DXMatrixTranspose(&normalMatrix, &inverse);

    const MeshVertexLayout layout = GetMeshVertexLayout(mesh->m_FVF);
    const uint8_t* vertices = mesh->m_pVertexData ? mesh->m_pVertexData->data() : nullptr;
    // The divisor is at least 1 because a stride of 0 would divide by zero. Only vertices that lie
    // wholly within the data are counted.
    const size_t available = vertices ? mesh->m_pVertexData->size() / std::max<uint32_t>(1, layout.m_nStride) : 0;
    const uint32_t count = uint32_t(std::min<size_t>(mesh->m_nVertices, available));
    SkinnedMeshData data;
    data.mesh = mesh;
    data.records.assign(count, SkinVertexRecord{});
    const D3DXVECTOR4* tangents = nullptr;
    // Each vertex has two four-float vectors, 32 bytes in all, at places 2v and 2v + 1.
    if (mesh->m_pTangentBuffer && mesh->m_pTangentBuffer->GetSize() >= count * 32) {
      tangents = static_cast<const D3DXVECTOR4*>(mesh->m_pTangentBuffer->GetData(false));
      data.tangentFrames.resize(size_t(count) * 2);
    }
    for (uint32_t v = 0; v < count; ++v) {
      const uint8_t* vertex = vertices + size_t(v) * layout.m_nStride;
      SkinVertexRecord& r = data.records[v];
      D3DXVECTOR3 p, n(0, 0, 0);
      ReadFloats(&p.x, vertex, 3);
      if (layout.m_nNormal >= 0) ReadFloats(&n.x, vertex + layout.m_nNormal, 3);
      D3DXVECTOR3 wp, wn;
      D3DXVec3TransformCoord(&wp, &p, &world);
      D3DXVec3TransformNormal(&wn, &n, &normalMatrix);
      r.position = D3DXVECTOR4(wp.x, wp.y, wp.z, 1);
      r.normal = D3DXVECTOR4(wn.x, wn.y, wn.z, 0);
      const BoneStreamRecord& b = mesh->m_BoneStream[v];
      r.weights[0] = b.m_Weights[0];
      r.weights[1] = b.m_Weights[1];
      r.weights[2] = b.m_Weights[2];
      // The stream stores three weights and the fourth is the remainder: 0.5, 0.3 and 0.1 leave
      // 0.1.
      r.weights[3] = 1 - (b.m_Weights[0] + b.m_Weights[1] + b.m_Weights[2]);
      std::memcpy(r.slots, b.m_Bones, 4);
      r.influences = 0;
      for (uint8_t slot : r.slots)
        if (slot != 255) ++r.influences;
      float sum = r.weights[0] + r.weights[1] + r.weights[2] + r.weights[3];
      if (std::fabs(sum) > kWeightEpsilon)
        for (float& w : r.weights) w /= sum;
      if (layout.m_nTexSets > 0 && layout.m_nTexCoords[0] >= 0) ReadFloats(r.uv0, vertex + layout.m_nTexCoords[0], 2);
      if (layout.m_nTexSets > 1 && layout.m_nTexCoords[1] >= 0) ReadFloats(r.uv1, vertex + layout.m_nTexCoords[1], 2);
      if (layout.m_nTexSets > 2 && layout.m_nTexCoords[2] >= 0) ReadFloats(r.uv2, vertex + layout.m_nTexCoords[2], 2);
      if (tangents) {
        for (int f = 0; f < 2; ++f) {
          D3DXVECTOR3 t(tangents[v * 2 + f].x, tangents[v * 2 + f].y, tangents[v * 2 + f].z), wt;
          D3DXVec3TransformNormal(&wt, &t, &normalMatrix);
          data.tangentFrames[v * 2 + f] = D3DXVECTOR4(wt.x, wt.y, wt.z, 0);
        }
      }
    }

    // Every mesh binds the bones of its own list.
    data.bones.assign(kBoneSlots, BoneBinding());
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    data.palette.assign(kBoneSlots, identity);
    for (const MeshBone& bone : mesh->m_Bones) {
      Object* boneObject = m_pScene ? m_pScene->GetObject(bone.m_Name) : nullptr;
      if (!boneObject) {
        g_Log.Print("Error: can't find bone object %s\n", bone.m_Name.c_str());
        continue;
      }
      // A bone that is itself geometry serves only as a moving frame from here on, so it is
      // hidden.
      if (boneObject->GetType() == Object::kGeomObject) static_cast<GeomObject*>(boneObject)->m_bVisible = false;
      int slot = bone.m_nIndex;
      if (slot >= kBoneSlots) continue;  // 255 marks an empty influence; it cannot be a bone
      // The first bone to claim a slot keeps it.
      if (data.bones[slot].object) {
        g_Log.Print("Error: bone %s with index %i is already present!\n", bone.m_Name.c_str(), slot);
        continue;
      }
      // This is the highest bound slot plus one, not the number of bones: slots 2 and 5 alone give
      // 6. The gaps keep a null object, which Modify and BlendMatrix test for.
      data.boneCount = std::max(data.boneCount, slot + 1);
      // The inverse takes a bind-pose point from world space into the bone's space. A matrix
      // without an inverse, such as one with zero scale, falls back to identity.
      if (!D3DXMatrixInverse(&data.bones[slot].inverseBind, nullptr, &boneObject->GetWorldMatrix()))
        D3DXMatrixIdentity(&data.bones[slot].inverseBind);
      data.bones[slot].object = boneObject;
    }
    // The mesh and bone objects are held as plain pointers, so they must outlive this entry or be
    // bound anew before Modify uses them.
    m_Meshes.push_back(std::move(data));
  }
}

void SkeletalAnimationModifierSSE::Modify(Object* object) {
  if (!object || object->GetType() != Object::kGeomObject) return;
  GeomObject* geometry = static_cast<GeomObject*>(object);
  bool rebind = !m_bBound;
  // A record count that differs from the vertex count means the records no longer match the mesh.
  for (const SkinnedMeshData& data : m_Meshes)
    if (data.records.size() != data.mesh->m_nVertices) rebind = true;
  if (rebind) BindBones(geometry);

  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Skinned vertices are already in world space, so the object's own matrix must be identity or it
  // would be applied twice. This has to follow BindBones, which still reads the real matrix.
  geometry->GetWorldMatrix() = identity;
  if (geometry->IsStatic()) geometry->ResetUpdated();

  double t = m_Clock.GetTime();
  if (t < 1.1920928955078125e-7) return;
  // Setting the clock back makes the test above measure time since the last skinning; with none
  // passed, the buffers keep their last result.
  m_Clock.SetTime(0);

  for (SkinnedMeshData& data : m_Meshes) {
    // With row vectors the inverse bind acts first, then the bone's present matrix. For a bone
    // bound at x = 10 and now at 12, a vertex at 11 becomes 1 in bone space and lands at 13. An
    // unmoved bone gives identity.
    for (int i = 0; i < data.boneCount; ++i)
      if (data.bones[i].object) data.palette[i] = data.bones[i].inverseBind * data.bones[i].object->GetWorldMatrix();
    Mesh* mesh = data.mesh;
    if (!mesh->m_pVertexBuffer || data.records.empty()) continue;
    const MeshVertexLayout layout = GetMeshVertexLayout(mesh->m_FVF);
    // SkinVertices does no bounds checks of its own, so the buffer must have room for every record
    // here.
    if (mesh->m_pVertexBuffer->GetSize() < data.records.size() * layout.m_nStride) continue;
    uint8_t* vertices = static_cast<uint8_t*>(mesh->m_pVertexBuffer->GetData(true));
    if (!vertices) continue;
    // A record keeps three texture coordinate sets, so further ones are not written.
    SkinVertices(data, vertices, layout.m_nStride, layout.m_nNormal, layout.m_nTexCoords, std::min(layout.m_nTexSets, 3));
    if (!data.tangentFrames.empty() && mesh->m_pTangentBuffer &&
        mesh->m_pTangentBuffer->GetSize() >= data.records.size() * 32)
      SkinTangents(data, static_cast<D3DXVECTOR4*>(mesh->m_pTangentBuffer->GetData(true)));
  }
}

namespace {

// The blended matrix of one record: only influences on bound slots count; none gives the identity, so the
// vertex keeps its bind pose instead of collapsing or dividing by zero.
D3DXMATRIX BlendMatrix(const SkinnedMeshData& data, const SkinVertexRecord& r, float* weightSum) {
  D3DXMATRIX m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  float sum = 0;
  for (int j = 0; j < 4; ++j) {
    uint8_t slot = r.slots[j];
    if (slot >= kBoneSlots || slot >= data.boneCount || !data.bones[slot].object) continue;
    // Skipped influences are not made up for here. With affine palettes _44 grows by each weight
    // used, so it ends as their sum.
    m += data.palette[slot] * r.weights[j];
    sum += r.weights[j];
  }
  // SkinVertices divides by _44, so a value near zero must not leave this function.
  if (std::fabs(sum) <= kWeightEpsilon || std::fabs(m._44) <= kWeightEpsilon) {
    D3DXMatrixIdentity(&m);
    sum = 1;
  }
  *weightSum = sum;
  return m;
}

}  // namespace

void SkeletalAnimationModifierSSE::SkinVertices(const SkinnedMeshData& data, uint8_t* vertices, uint32_t stride,
                                                int normalOffset, const int* uvOffsets, int uvSets) {
  for (size_t v = 0; v < data.records.size(); ++v) {
    const SkinVertexRecord& r = data.records[v];
    float sum;
    D3DXMATRIX m = BlendMatrix(data, r, &sum);
    float p[3], n[3];
    const float x = r.position.x, y = r.position.y, z = r.position.z;
    for (int c = 0; c < 3; ++c) {
      // Dividing by _44 makes up for skipped influences. With a single influence of weight 0.5
      // that moves x by 4, a vertex at 2 gives (1 + 2) / 0.5 = 6, the full move.
      p[c] = (x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c]) / m._44;
      // A normal is a direction, so the translation row is left out.
      n[c] = r.normal.x * m.m[0][c] + r.normal.y * m.m[1][c] + r.normal.z * m.m[2][c];
    }
    uint8_t* out = vertices + v * stride;
    std::memcpy(out, p, sizeof p);
    // Bytes that are not position, normal or texture coordinates, such as vertex colours, keep
    // what the buffer held.
    if (normalOffset >= 0) std::memcpy(out + normalOffset, n, sizeof n);
    const float* uvs[3] = {r.uv0, r.uv1, r.uv2};
    for (int s = 0; s < uvSets; ++s)
      if (uvOffsets[s] >= 0) std::memcpy(out + uvOffsets[s], uvs[s], 8);
  }
}

// Starts from the bind-pose frames at each call, so errors do not build up from frame to frame.
// The output has the same two vectors per vertex as the input.
void SkeletalAnimationModifierSSE::SkinTangents(const SkinnedMeshData& data, D3DXVECTOR4* frames) {
  for (size_t v = 0; v < data.records.size(); ++v) {
    float sum;
    D3DXMATRIX m = BlendMatrix(data, data.records[v], &sum);
    for (int f = 0; f < 2; ++f) {
      const D3DXVECTOR4& t = data.tangentFrames[v * 2 + f];
      D3DXVECTOR4 out(0, 0, 0, 0);
      // The fourth column of an affine matrix is zero in these rows, so w comes out as 0.
      for (int c = 0; c < 4; ++c) out[c] = t.x * m.m[0][c] + t.y * m.m[1][c] + t.z * m.m[2][c];
      frames[v * 2 + f] = out;
    }
  }
}
