// The skeletal animation modifier: binding meshes and bones, and the vector skinning loops.
#include "Engine/SkeletalAnimationModifier.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"
#include "Engine/SceneServices.h"

namespace {

const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// The mesh's vertex format with two texture sets is widened to three so that 80-byte records have room.
const DWORD kThreeSetFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3;
const uint32_t kThreeSetStride = 48;

// Below this the global clock has not moved since the last skinning.
const double kClockEpsilon = 1.1920928955078125e-7;

// Byte offsets and sizes of a vertex format's parts, for reading a mesh's vertices.
struct VertexLayout {
  uint32_t m_nStride = 0;
  bool m_bPosition = false;  // a plain three-float position at 0
  int m_nNormal = -1;
  int m_nTexSets = 0;
  int m_nTexOffsets[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int m_nTexFloats[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  explicit VertexLayout(uint32_t fvf) {
    const MeshVertexLayout layout = GetMeshVertexLayout(fvf);
    m_nStride = layout.m_nStride;
    m_bPosition = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ;
    m_nNormal = layout.m_nNormal;
    m_nTexSets = layout.m_nTexSets;
    static const int kFloats[4] = {2, 3, 4, 1};
    for (int t = 0; t < m_nTexSets; ++t) {
      m_nTexOffsets[t] = layout.m_nTexCoords[t];
      m_nTexFloats[t] = kFloats[(fvf >> (t * 2 + 16)) & 3];
    }
  }
  // The offset of set t when it holds the two floats the records carry, else -1.
  int TwoFloatSet(int t) const { return t < m_nTexSets && m_nTexFloats[t] == 2 ? m_nTexOffsets[t] : -1; }
};

void ReadVector(float out[4], const uint8_t* bytes, int offset, float w) {
  if (offset >= 0) {
    memcpy(out, bytes + offset, 12);
  } else {
    out[0] = out[1] = out[2] = 0;
  }
  out[3] = w;
}

void ReadTexCoords(float out[2], const uint8_t* bytes, int offset) {
  if (offset >= 0)
    memcpy(out, bytes + offset, 8);
  else
    out[0] = out[1] = 0;
}

// The weights and slots of one vertex: the fourth weight is what the other three leave, the four are
// divided by their sum and the influence count is the number of slots other than 255.
void SetInfluences(SkinVertexRecord& record, const BoneStreamRecord& stream) {
  float weights[4] = {stream.m_Weights[0], stream.m_Weights[1], stream.m_Weights[2],
                      1.0f - (stream.m_Weights[0] + stream.m_Weights[1] + stream.m_Weights[2])};
  const float sum = weights[0] + weights[1] + weights[2] + weights[3];
  const float scale = std::fabs(sum) > 1e-6f ? 1.0f / sum : 1.0f;
  int count = 0;
  for (int j = 0; j < 4; ++j) {
    record.m_Weights[j] = weights[j] * scale;
    record.m_Slots[j] = stream.m_Bones[j];
    if (stream.m_Bones[j] != kNoBone) ++count;
  }
  record.m_nInfluences = count;
}

inline __m128 Splat(__m128 v, int lane) {
  switch (lane) {
    case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    case 2: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
  }
}

// x R0 + y R1 + z R2 of a direction (its w is ignored).
inline __m128 TransformDirection(__m128 v, const __m128 rows[4]) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat(v, 0), rows[0]), _mm_mul_ps(Splat(v, 1), rows[1])),
                    _mm_mul_ps(Splat(v, 2), rows[2]));
}

// The blended matrix of a record's influences; false when nothing with weight drives the vertex (no
// influence, or only unbound slots), which then keeps its binding pose.
inline bool BlendMatrix(const SkinVertexRecord* record, const D3DXMATRIX* palette, __m128 rows[4]) {
  const int influences = std::min(std::max(int(record->m_nInfluences), 0), 4);
  for (int r = 0; r < 4; ++r) rows[r] = _mm_setzero_ps();
  for (int j = 0; j < influences; ++j) {
    const float* m = &palette[record->m_Slots[j]].m[0][0];
    const __m128 w = _mm_set1_ps(record->m_Weights[j]);
    for (int r = 0; r < 4; ++r) rows[r] = _mm_add_ps(rows[r], _mm_mul_ps(w, _mm_loadu_ps(m + r * 4)));
  }
  // Element [3][3] is the sum of the weights of the bound influences (bone matrices are affine).
  const float w = _mm_cvtss_f32(Splat(rows[3], 3));
  if (w > 1e-6f && std::isfinite(w)) return true;
  for (int r = 0; r < 4; ++r) rows[r] = _mm_loadu_ps(&kIdentity.m[r][0]);
  return false;
}

// The box round the skinned positions, gathered by the loop when asked for.
struct SkinBounds {
  __m128 m_Min = _mm_set1_ps(FLT_MAX);
  __m128 m_Max = _mm_set1_ps(-FLT_MAX);
};

template <bool kTangents>
void SkinLoop(uint32_t count, const uint8_t* records, uint32_t recordSize, uint8_t* vertices, const SkinTarget& target,
              const D3DXMATRIX* palette, const D3DXVECTOR4* frames, D3DXVECTOR4* tangents, SkinBounds* bounds) {
  const bool threeSets = recordSize >= sizeof(SkinVertexRecordTex3);
  for (uint32_t v = 0; v < count; ++v) {
    if (v + 3 < count) _mm_prefetch(reinterpret_cast<const char*>(records + size_t(v + 3) * recordSize), _MM_HINT_T0);
    const SkinVertexRecord* record = reinterpret_cast<const SkinVertexRecord*>(records + size_t(v) * recordSize);
    __m128 rows[4];
    BlendMatrix(record, palette, rows);

    const __m128 p = _mm_loadu_ps(record->m_Position);
    __m128 position = _mm_add_ps(TransformDirection(p, rows), rows[3]);
    // Divided by the weight sum of the bound influences: the weights of unbound slots drop out.
    position = _mm_div_ps(position, Splat(rows[3], 3));
    if (bounds) {
      bounds->m_Min = _mm_min_ps(bounds->m_Min, position);
      bounds->m_Max = _mm_max_ps(bounds->m_Max, position);
    }

    __m128 normal = TransformDirection(_mm_loadu_ps(record->m_Normal), rows);
    // Blending bones shortens normals: they leave at unit length.
    const __m128 squares = _mm_mul_ps(normal, normal);
    const float length2 = _mm_cvtss_f32(squares) + _mm_cvtss_f32(Splat(squares, 1)) + _mm_cvtss_f32(Splat(squares, 2));
    if (length2 > 1e-30f) normal = _mm_mul_ps(normal, _mm_set1_ps(1.0f / std::sqrt(length2)));

    uint8_t* out = vertices + size_t(v) * target.m_nStride;
    float stored[4];
    _mm_storeu_ps(stored, position);
    memcpy(out, stored, 12);
    if (target.m_nNormal >= 0) {
      _mm_storeu_ps(stored, normal);
      memcpy(out + target.m_nNormal, stored, 12);
    }
    if (target.m_nTexCoords[0] >= 0) memcpy(out + target.m_nTexCoords[0], record->m_TexCoord0, 8);
    if (threeSets) {
      const SkinVertexRecordTex3* wide = static_cast<const SkinVertexRecordTex3*>(record);
      if (target.m_nTexCoords[1] >= 0) memcpy(out + target.m_nTexCoords[1], wide->m_TexCoord1, 8);
      if (target.m_nTexCoords[2] >= 0) memcpy(out + target.m_nTexCoords[2], wide->m_TexCoord2, 8);
    }

    if (kTangents) {
      // The fourth component keeps what the tangent builder put there (the binormal's handedness).
      const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
      for (int k = 0; k < 2; ++k) {
        const __m128 frame = _mm_loadu_ps(&frames[size_t(v) * 2 + k].x);
        const __m128 turned = TransformDirection(frame, rows);
        _mm_storeu_ps(&tangents[size_t(v) * 2 + k].x, _mm_or_ps(_mm_and_ps(xyz, turned), _mm_andnot_ps(xyz, frame)));
      }
    }
  }
}

}  // namespace

SkeletalAnimationModifierSSE::SkeletalAnimationModifierSSE(Scene* scene)
    : m_pScene(scene), m_Clock(1.0f, 0.0f, GetGlobalTimer()) {}

void SkeletalAnimationModifierSSE::SkinVertices(uint32_t count, const uint8_t* records, uint32_t recordSize,
                                                uint8_t* vertices, const SkinTarget& target,
                                                const D3DXMATRIX* palette) {
  SkinLoop<false>(count, records, recordSize, vertices, target, palette, nullptr, nullptr, nullptr);
}

void SkeletalAnimationModifierSSE::SkinVerticesWithTangents(uint32_t count, const uint8_t* records,
                                                            uint32_t recordSize, uint8_t* vertices,
                                                            const SkinTarget& target, const D3DXMATRIX* palette,
                                                            const D3DXVECTOR4* frames, D3DXVECTOR4* tangents) {
  SkinLoop<true>(count, records, recordSize, vertices, target, palette, frames, tangents, nullptr);
}

bool SkeletalAnimationModifierSSE::NeedsBinding(GeomObject* object) const {
  if (!m_bBound || object != m_pBoundObject || object->m_Parts.size() != m_BoundParts.size()) return true;
  for (size_t k = 0; k < m_BoundParts.size(); ++k)
    if (object->m_Parts[k].get() != m_BoundParts[k]) return true;
  for (const SkinnedMeshData& data : m_Meshes) {
    const Mesh* mesh = data.m_pMesh;
    if (mesh->GetVertexCount() != data.m_nBoundVertexCount) return true;
    if (mesh->m_pTangentBuffer.get() != data.m_pTangentSource) return true;
  }
  return false;
}

void SkeletalAnimationModifierSSE::BindMeshBones(Mesh* mesh, SkinnedMeshData& data) {
  data.m_Bones.assign(kBoneSlots + 1, BoneBinding{kIdentity, nullptr});
  const D3DXMATRIX zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  data.m_Palette.assign(kBoneSlots + 1, zero);
  data.m_nBoneCount = 0;
  for (const MeshBone& bone : mesh->m_Bones) {
    Object* object = m_pScene ? m_pScene->GetObject(bone.m_Name) : nullptr;
    if (!object) {
      g_Log.Print("Error: can't find bone object %s\n", bone.m_Name.c_str());
      continue;
    }
    if (object->GetType() == Object::kGeomObject) static_cast<GeomObject*>(object)->SetVisible(false, false);
    const int slot = bone.m_nIndex;
    if (slot >= kBoneSlots) {
      g_Log.Print("Error: bone %s has index %i, which marks an empty influence\n", bone.m_Name.c_str(), slot);
      continue;
    }
    BoneBinding& binding = data.m_Bones[slot];
    if (binding.m_pObject) {
      g_Log.Print("Error: bone %s with index %i is already present!\n", bone.m_Name.c_str(), slot);
      continue;
    }
    // A bone keeps the rest pose of its first binding: the mesh's vertices are always read in theirs.
    auto rest = m_RestInverse.find(object);
    if (rest != m_RestInverse.end()) {
      binding.m_InverseBind = rest->second;
    } else if (D3DXMatrixInverse(&binding.m_InverseBind, nullptr, &object->m_WorldMatrix)) {
      m_RestInverse[object] = binding.m_InverseBind;
    } else {
      g_Log.Print("Error: bone object %s has a world matrix without an inverse\n", bone.m_Name.c_str());
      binding.m_InverseBind = kIdentity;
      continue;
    }
    binding.m_pObject = object;
    data.m_nBoneCount = std::max(data.m_nBoneCount, slot + 1);
  }
}

bool SkeletalAnimationModifierSSE::BuildRecords(GeomObject* object, Mesh* mesh, const D3DXMATRIX& world,
                                                const D3DXMATRIX& normalMatrix, const SkinnedMeshData* previous,
                                                SkinnedMeshData& data) {
  const VertexLayout layout(mesh->GetFVF());
  if (!layout.m_bPosition || layout.m_nStride != mesh->GetStride() || !mesh->m_pVertexData || !mesh->m_pVertexBuffer)
    return false;
  // Only whole vertices that have weights and a place in the vertex buffer take part.
  const std::vector<uint8_t>& bytes = *mesh->m_pVertexData;
  const uint32_t stride = layout.m_nStride;
  const uint32_t count = uint32_t(std::min({size_t(mesh->GetVertexCount()), bytes.size() / stride,
                                            mesh->m_BoneStream.size(), size_t(mesh->m_pVertexBuffer->GetSize() / stride)}));

  const bool twoSets = layout.m_nTexSets == 2 && layout.TwoFloatSet(0) >= 0 && layout.TwoFloatSet(1) >= 0;
  data.m_nRecordSize = layout.m_nTexSets > 1 ? sizeof(SkinVertexRecordTex3) : sizeof(SkinVertexRecord);
  data.m_nRecords = count;
  data.m_Records.assign(size_t(count) * data.m_nRecordSize, 0);

  // The tangent stream as it was before this modifier first wrote it.
  const ManagedVertexBufferPtr& tangentBuffer = mesh->m_pTangentBuffer;
  data.m_pTangentSource = tangentBuffer.get();
  data.m_LocalTangentFrames.clear();
  data.m_TangentFrames.clear();
  if (tangentBuffer && tangentBuffer->GetSize() / 32 >= count) {
    if (previous && previous->m_pTangentSource == tangentBuffer.get() && previous->m_LocalTangentFrames.size() >= size_t(count) * 2) {
      data.m_LocalTangentFrames = previous->m_LocalTangentFrames;
    } else {
      const D3DXVECTOR4* stream = static_cast<const D3DXVECTOR4*>(tangentBuffer->GetData(false));
      data.m_LocalTangentFrames.assign(stream, stream + size_t(count) * 2);
    }
    data.m_TangentFrames.resize(size_t(count) * 2);
    for (size_t i = 0; i < size_t(count) * 2; ++i) {
      const D3DXVECTOR4& local = data.m_LocalTangentFrames[i];
      D3DXVECTOR3 v(local.x, local.y, local.z), t;
      D3DXVec3TransformNormal(&t, &v, &normalMatrix);
      data.m_TangentFrames[i] = D3DXVECTOR4(t.x, t.y, t.z, local.w);
    }
  }

  std::vector<uint8_t> widened;
  if (twoSets) widened.assign(size_t(count) * kThreeSetStride, 0);

  for (uint32_t v = 0; v < count; ++v) {
    const uint8_t* vertex = bytes.data() + size_t(v) * stride;
    SkinVertexRecord& record = *reinterpret_cast<SkinVertexRecord*>(data.m_Records.data() + size_t(v) * data.m_nRecordSize);
    D3DXVECTOR3 position, normal, out;
    memcpy(&position, vertex, 12);
    D3DXVec3TransformCoord(&out, &position, &world);
    const float p[4] = {out.x, out.y, out.z, 1};
    memcpy(record.m_Position, p, sizeof p);
    SetInfluences(record, mesh->m_BoneStream[v]);
    float n[4];
    ReadVector(n, vertex, layout.m_nNormal, 0);
    normal = D3DXVECTOR3(n[0], n[1], n[2]);
    D3DXVec3TransformNormal(&out, &normal, &normalMatrix);
    const float transformed[4] = {out.x, out.y, out.z, 0};
    memcpy(record.m_Normal, transformed, sizeof transformed);
    ReadTexCoords(record.m_TexCoord0, vertex, layout.TwoFloatSet(0));
    if (data.m_nRecordSize == sizeof(SkinVertexRecordTex3)) {
      SkinVertexRecordTex3& wide = static_cast<SkinVertexRecordTex3&>(record);
      ReadTexCoords(wide.m_TexCoord1, vertex, layout.TwoFloatSet(1));
      ReadTexCoords(wide.m_TexCoord2, vertex, layout.TwoFloatSet(2));
    }
    if (twoSets) {
      uint8_t* target = widened.data() + size_t(v) * kThreeSetStride;
      memcpy(target, vertex, 12);
      memcpy(target + 12, n, 12);
      memcpy(target + 24, vertex + layout.m_nTexOffsets[0], 8);
      memcpy(target + 32, vertex + layout.m_nTexOffsets[1], 8);
    }
  }

  if (twoSets) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, "mesh%02u_skeletal", mesh->m_nIndex);
    const std::string name = object->GetName() + suffix;
    ManagedVertexBufferPtr buffer = CreateVertexBuffer(UINT(widened.size()), kThreeSetFormat,
                                                       D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false,
                                                       name.c_str());
    if (!widened.empty()) memcpy(buffer->GetData(true), widened.data(), widened.size());
    mesh->m_FVF = kThreeSetFormat;
    mesh->m_nStride = kThreeSetStride;
    mesh->m_nVertices = count;
    mesh->m_pVertexData = std::make_shared<std::vector<uint8_t>>(std::move(widened));
    mesh->m_pVertexBuffer = buffer;
  }

  const VertexLayout target(mesh->GetFVF());
  data.m_Target.m_nStride = target.m_nStride;
  data.m_Target.m_nNormal = target.m_nNormal;
  for (int t = 0; t < 3; ++t) data.m_Target.m_nTexCoords[t] = t < layout.m_nTexSets || twoSets ? target.TwoFloatSet(t) : -1;
  data.m_nBoundVertexCount = mesh->GetVertexCount();
  return true;
}

void SkeletalAnimationModifierSSE::BindBones(GeomObject* object) {
  std::vector<SkinnedMeshData> previous;
  previous.swap(m_Meshes);
  // Binding the same object again (a mesh was rebuilt) keeps the rest pose of the first binding: the
  // object's matrix is the identity by now, and the bones have moved on.
  if (!m_bBound || object != m_pBoundObject) {
    m_RestInverse.clear();
    if (object) m_BindWorld = object->m_WorldMatrix;
  }
  m_bBound = true;
  m_pBoundObject = object;
  m_BoundParts.clear();
  if (!object) return;

  const D3DXMATRIX world = m_BindWorld;
  D3DXMATRIX inverse, normalMatrix;
  if (D3DXMatrixInverse(&inverse, nullptr, &world))
    D3DXMatrixTranspose(&normalMatrix, &inverse);
  else
    normalMatrix = world;  // a collapsed object: its normals turn with it as far as they can

  for (uint32_t k = 0; k < object->m_Parts.size(); ++k) {
    Mesh* mesh = object->m_Parts[k].get();
    m_BoundParts.push_back(mesh);
    if (!mesh) continue;
    Material* material = mesh->GetMaterial();
    // A dirty material chooses its effect first; the tangent stream is built when a pass reads it.
    if (!mesh->m_pTangentBuffer && material && SceneServices::ReadsTangentStream(material)) mesh->BuildTangentFrame();
    if (mesh->m_Bones.empty()) {
      g_Log.Print("Error: mesh %u of object %s doesn't contain bones!\n", k, object->GetName().c_str());
      continue;
    }
    if (mesh->m_BoneStream.empty()) {
      g_Log.Print("Error: mesh %u of object %s doesn't contain bone weights!\n", k, object->GetName().c_str());
      continue;
    }
    SkinnedMeshData data;
    data.m_pMesh = mesh;
    data.m_nMeshIndex = k;
    BindMeshBones(mesh, data);
    const SkinnedMeshData* before = nullptr;
    for (const SkinnedMeshData& old : previous)
      if (old.m_pMesh == mesh) before = &old;
    if (BuildRecords(object, mesh, world, normalMatrix, before, data)) m_Meshes.push_back(std::move(data));
  }
}

void SkeletalAnimationModifierSSE::SkinMesh(SkinnedMeshData& data) {
  Mesh* mesh = data.m_pMesh;
  for (int i = 0; i < data.m_nBoneCount; ++i) {
    const BoneBinding& bone = data.m_Bones[i];
    if (bone.m_pObject) D3DXMatrixMultiply(&data.m_Palette[i], &bone.m_InverseBind, &bone.m_pObject->m_WorldMatrix);
  }
  if (!mesh->m_pVertexBuffer || data.m_Target.m_nStride == 0) return;
  const uint32_t count =
      std::min(data.m_nRecords, uint32_t(mesh->m_pVertexBuffer->GetSize() / data.m_Target.m_nStride));
  if (count == 0) return;
  uint8_t* vertices = static_cast<uint8_t*>(mesh->m_pVertexBuffer->GetData(true));
  const bool tangents = !data.m_TangentFrames.empty() && mesh->m_pTangentBuffer &&
                        mesh->m_pTangentBuffer->GetSize() / 32 >= count;
  SkinBounds bounds;
  if (tangents) {
    D3DXVECTOR4* stream = static_cast<D3DXVECTOR4*>(mesh->m_pTangentBuffer->GetData(true));
    SkinLoop<true>(count, data.m_Records.data(), data.m_nRecordSize, vertices, data.m_Target, data.m_Palette.data(),
                   data.m_TangentFrames.data(), stream, &bounds);
  } else {
    SkinLoop<false>(count, data.m_Records.data(), data.m_nRecordSize, vertices, data.m_Target, data.m_Palette.data(),
                    nullptr, nullptr, &bounds);
  }

  // The mesh's box follows its vertices, which the identity world matrix leaves in world space, so that
  // culling sees where the mesh is now; the frustum test is made afresh.
  float low[4], high[4];
  _mm_storeu_ps(low, bounds.m_Min);
  _mm_storeu_ps(high, bounds.m_Max);
  const D3DXVECTOR3 a(low[0], low[1], low[2]), b(high[0], high[1], high[2]);
  mesh->m_vMin = a;
  mesh->m_vMax = b;
  const D3DXVECTOR3 corners[8] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                                  {b.x, a.y, b.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}};
  std::copy(corners, corners + 8, mesh->m_Corners);
  for (D3DXPLANE& plane : mesh->m_CachedPlanes) plane = D3DXPLANE(0, 0, 0, 0);
}

void SkeletalAnimationModifierSSE::Modify(Object* object) {
  if (!object || object->GetType() != Object::kGeomObject) return;
  GeomObject* geom = static_cast<GeomObject*>(object);
  const bool binding = NeedsBinding(geom);
  if (binding) BindBones(geom);

  geom->m_WorldMatrix = kIdentity;
  if (geom->IsStatic()) geom->ResetUpdated();

  // Right after binding the vertices are put into world space at once, since the object's matrix no
  // longer places them.
  if (m_Clock.GetTime() < kClockEpsilon && !binding) return;
  m_Clock.SetTime(0);
  if (m_Meshes.empty()) return;
  for (SkinnedMeshData& data : m_Meshes) SkinMesh(data);
  D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const RefPtr<Mesh>& part : geom->m_Parts) {
    if (!part || part->GetVertexCount() == 0) continue;
    D3DXVec3Minimize(&low, &low, &part->m_vMin);
    D3DXVec3Maximize(&high, &high, &part->m_vMax);
  }
  geom->m_vLocalMin = low;
  geom->m_vLocalMax = high;
}
