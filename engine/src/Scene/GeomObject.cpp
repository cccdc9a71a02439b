// Drawable scene objects: loading, drawing a part with its overrides and light culling, the render-queue
// parts, the morph animation, bounds, ray picking, visibility and cloning.
#include "Engine/GeomObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <unordered_set>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/MathUtils.h"
#include "Engine/SceneDebugDraw.h"
#include "Engine/SceneServices.h"
#include "Scene.pb.h"

// Set by RenderMesh just before a part is culled or drawn and left pointing at that object
// afterwards, so the destructor clears it when the object goes away.
GeomObject* GeomObject::s_pObjectBeingDrawn = nullptr;

namespace {

const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// The ordinal of each vertex buffer in order of first use, shared by every opaque part's sort key.
int VertexBufferOrdinal(IDirect3DVertexBuffer9* buffer) {
  // The map lives for the whole run and gains an entry for each new pointer, including null. Only
  // the pointer value is compared, so the buffer itself is never touched or kept alive here.
  static std::map<IDirect3DVertexBuffer9*, int> ordinals;
  auto it = ordinals.find(buffer);
  if (it != ordinals.end()) return it->second;
  const int ordinal = int(ordinals.size());
  ordinals[buffer] = ordinal;
  return ordinal;
}

}  // namespace

// --- GeomObjectPart ---

GeomObjectPart::GeomObjectPart(GeomObject* owner, int index) : m_pOwner(owner), m_nIndex(index) {
  // An index past the owner's parts, or an empty slot, simply yields an opaque part, since GetPart
  // can be asked for more parts than the object has.
  const std::vector<RefPtr<Mesh>>& parts = owner->m_Parts;
  m_bTranslucent = size_t(index) < parts.size() && parts[size_t(index)] && parts[size_t(index)]->m_bAlphaBlended;
  // Opaque parts later become 100000 plus a buffer ordinal, so they stay below the translucent
  // value as long as fewer than 100000 buffers have been numbered.
  m_nRenderOrder = m_bTranslucent ? 200000 : 100000;
}

// Recomputes the distance key from the current camera on each call. The render order of an opaque
// part is worked out only the first time, while a translucent part keeps the order given by the
// constructor.
void GeomObjectPart::UpdateSortKey() {
  Camera* camera = Camera::GetCurrent();
  float distance = 0;
  if (camera) {
    const D3DXVECTOR3 offset = *camera->GetPosition() - *m_pOwner->GetPosition();
    distance = D3DXVec3Length(&offset);
    // A NaN key would compare false against everything and break any sort that uses it, so it
    // falls back to zero.
    if (std::isnan(distance)) distance = 0;
  }
  // The small index term keeps parts of one object, which share a position, in a steady order:
  // part 3 at distance 10 gets 10.0003.
  m_fDistance = distance + float(m_nIndex) * 0.0001f;
  if (m_bTranslucent) {
    // Negated so that ascending keys run from far to near, as blending needs: distances 10 and 5
    // become -10 and -5.
    m_fDistance = -m_fDistance;
  } else if (!m_bKeyComputed) {
    Mesh* mesh = m_pOwner->m_Parts[size_t(m_nIndex)].get();
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (mesh && mesh->m_pVertexBuffer) {
      // Prepare comes before m_pBuffer is read, as it does in the draw code.
      mesh->m_pVertexBuffer->Prepare();
      buffer = mesh->m_pVertexBuffer->m_pBuffer;
    }
    // Parts that use the same vertex buffer get the same order and so can be drawn next to each
    // other, which saves stream changes. Parts without a buffer share the ordinal of null.
    m_nRenderOrder = 100000 + VertexBufferOrdinal(buffer);
    m_bKeyComputed = true;
  }
  m_fSortKey = m_fDistance;
}

// These states are set before RenderMesh pushes the cache, so its pop does not undo them. Both
// branches therefore set both switches, and the owner's own overrides, applied later inside
// RenderMesh, win over them.
void GeomObjectPart::Render() {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  if (m_bTranslucent) {
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  } else {
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  }
  m_pOwner->RenderMesh(cache->m_pDevice, unsigned(m_nIndex), 0);
}

// --- construction ---

GeomObject::GeomObject(const std::string& name) : Object(name) {
  // Only the value is preset here. ApplyRenderStateOverrides sends it to the device only when the
  // override's m_bEnabled is set.
  m_FogEnable.m_Value = TRUE;
  // With no parts yet, the box comes out inverted, with its minimum at FLT_MAX and its maximum at
  // -FLT_MAX.
  ComputeLocalBounds();
}

// The first mesh frame supplies the drawable meshes. When the record has two or more frames, every
// frame, the first included, is also kept as key shapes with its time, for UpdateMeshAnimation to
// blend between.
GeomObject::GeomObject(const ScenePack::GeomObject& record, Scene* scene) : Object(record.object()) {
  m_FogEnable.m_Value = TRUE;
  const int frames = record.meshframe_size();
  if (frames >= 2) m_MeshFrames.resize(size_t(frames));
  for (int b = 0; b < frames; ++b) {
    const ScenePack::MeshFrame& frame = record.meshframe(b);
    // Frame times are stored in milliseconds and kept in seconds, so 1500 becomes 1.5.
    const float time = float(frame.time()) * 0.001f;
    if (b == 0) {
      m_Parts.resize(size_t(frame.mesh_size()));
      // Vertex re-ordering is allowed only for a single frame. Key shapes keep the order of the
      // file and are blended by vertex index, so re-ordered meshes would mix unrelated vertices.
      for (int i = 0; i < frame.mesh_size(); ++i)
        m_Parts[size_t(i)] = new Mesh(frame.mesh(i), scene, this, uint32_t(i), frames == 1);
    }
    if (frames > 1) {
      m_MeshAnimation.m_FrameTimes.push_back(time);
      MeshFrame& f = m_MeshFrames[size_t(b)];
      f.m_fTime = time;
      for (int i = 0; i < frame.mesh_size(); ++i) f.m_Meshes.push_back(new SoftwareMesh(frame.mesh(i)));
    }
  }
  ReportMismatchedMeshFrames();
  // Must follow the loading of the parts, because the box is taken from their vertices.
  ComputeLocalBounds();
}

// Key shapes are blended over the meshes as far as both reach (UpdateMeshAnimation); a record whose
// shapes do not match its meshes says so once, naming the first frame that differs.
void GeomObject::ReportMismatchedMeshFrames() const {
  int mismatched = 0, first = -1;
  std::string what;
  // The drawable meshes were made from frame 0, so the comparison starts at frame 1. An object
  // without key shapes has no frames here and reports nothing.
  for (size_t b = 1; b < m_MeshFrames.size(); ++b) {
    const std::vector<RefPtr<SoftwareMesh>>& shapes = m_MeshFrames[b].m_Meshes;
    std::string difference;
    if (shapes.size() != m_Parts.size()) {
      difference = std::to_string(shapes.size()) + (shapes.size() == 1 ? " mesh, not " : " meshes, not ") +
                   std::to_string(m_Parts.size());
    } else {
      // Stops at the first mesh that differs, so the message names one cause for each frame, such
      // as "mesh 1 has 90 vertices, not 96".
      for (size_t i = 0; i < shapes.size() && difference.empty(); ++i)
        if (shapes[i]->m_Vertices.size() != m_Parts[i]->GetVertexCount())
          difference = "mesh " + std::to_string(i) + " has " + std::to_string(shapes[i]->m_Vertices.size()) +
                       " vertices, not " + std::to_string(m_Parts[i]->GetVertexCount());
    }
    if (difference.empty()) continue;
    // Only the first mismatch is described; later ones just raise the count, which keeps a badly
    // broken record down to one log line.
    if (mismatched++ == 0) {
      first = int(b);
      what = difference;
    }
  }
  if (!mismatched) return;
  if (mismatched == 1)
    g_Log.Print("ERROR: object %s: mesh frame %d does not match its meshes (%s); only what they share is blended\n",
                m_Name.c_str(), first, what.c_str());
  else
    g_Log.Print("ERROR: object %s: %d mesh frames, the first frame %d, do not match its meshes (%s); only what they "
                "share is blended\n", m_Name.c_str(), mismatched, first, what.c_str());
}

// Copies the settings and key shapes but not the octree membership or the cached render-queue
// parts. Those parts point back at their owner, so the copy has to make its own through GetPart.
GeomObject::GeomObject(const GeomObject& source, const std::string& name, bool copyMeshes)
    : Object(source, name),
      CObjectInformation(),
      RenderQueueObject(),
      m_ExcludedLights(source.m_ExcludedLights),
      m_bHasExcludedLights(source.m_bHasExcludedLights),
      m_MeshAnimation(source.m_MeshAnimation),
      m_MeshFrames(source.m_MeshFrames),
      m_bVisible(source.m_bVisible),
      m_AmbientColor(source.m_AmbientColor),
      m_bSceneAmbient(source.m_bSceneAmbient),
      m_bZWrite(source.m_bZWrite),
      m_SrcBlend(source.m_SrcBlend),
      m_DestBlend(source.m_DestBlend),
      m_FogColor(source.m_FogColor),
      m_AlphaTest(source.m_AlphaTest),
      m_FogEnable(source.m_FogEnable),
      m_DepthBias(source.m_DepthBias),
      m_AlphaBlend(source.m_AlphaBlend),
      m_FogDensity(source.m_FogDensity),
      m_FogVertexMode(source.m_FogVertexMode),
      m_nDebugDrawFlags(source.m_nDebugDrawFlags),
      m_bOcclusionTested(source.m_bOcclusionTested),
      m_pOctreeNode(nullptr),
      m_bOctreeCullable(source.m_bOctreeCullable),
      m_bOctreeCulled(false),
      m_vLocalMin(source.m_vLocalMin),
      m_vLocalMax(source.m_vLocalMax),
      m_bLightCulling(source.m_bLightCulling),
      m_ExtraRenderStates(source.m_ExtraRenderStates) {
  for (size_t i = 0; i < source.m_Parts.size(); ++i) {
    Mesh* from = source.m_Parts[i].get();
    // Without copyMeshes the new mesh shares vertex data and buffers with the source, so a morph
    // blend on one object shows on the other. Mesh::Clone gives it its own vertices and still
    // shares the indices.
    Mesh* mesh = copyMeshes ? from->Clone() : new Mesh(*from);
    // The mesh copy still carries the source's owner and index. The owner supplies the world
    // matrix for culling, so it must be changed before the mesh is used.
    mesh->m_pOwner = this;
    mesh->m_nIndex = uint32_t(i);
    m_Parts.push_back(mesh);
  }
}

// Clears the two global pointers that may still refer to this object, so that neither is left
// dangling.
GeomObject::~GeomObject() {
  ObjectInformationManager* manager = ObjectInformationManager::Instance();
  if (manager->m_pSelectedObject == this) manager->m_pSelectedObject = nullptr;
  if (s_pObjectBeingDrawn == this) s_pObjectBeingDrawn = nullptr;
}

// Caches the box in local space for light culling and the debug box. It comes from the loaded
// vertex data, which morph blending does not change, so it needs no refresh while an animation
// runs.
void GeomObject::ComputeLocalBounds() {
  m_vLocalMin = GetLocalBoundingBoxMin();
  m_vLocalMax = GetLocalBoundingBoxMax();
}

// The first part answers for the whole object; later parts with alpha maps do not count here,
// although each has its own flag in GeomObjectPart.
bool GeomObject::IsTranslucent() {
  return !m_Parts.empty() && m_Parts[0]->m_pMaterial && SceneServices::UsesAlphaMap(m_Parts[0]->m_pMaterial);
}

void GeomObject::ClearStatic() {
  // The object leaves its octree node while it still knows which one it is in, and the culled flag
  // is dropped with it. Otherwise RenderMesh could go on hiding an object that no longer belongs
  // to any node.
  if (m_pOctreeNode) {
    SceneServices::LeaveOctreeNode(m_pOctreeNode, this);
    m_pOctreeNode = nullptr;
  }
  m_bOctreeCulled = false;
  Object::ClearStatic();
}

unsigned GeomObject::GetVertexCount() {
  unsigned count = 0;
  for (const RefPtr<Mesh>& mesh : m_Parts) count += mesh->GetVertexCount();
  return count;
}

unsigned GeomObject::GetTriangleCount() {
  unsigned count = 0;
  for (const RefPtr<Mesh>& mesh : m_Parts) count += mesh->GetTriangleCount();
  return count;
}

RenderQueueObjectPart* GeomObject::GetPart(unsigned index) {
  // Parts are made on first request; asking past the end makes every missing one.
  while (m_PartCache.size() <= index) {
    const int next = int(m_PartCache.size());
    m_PartCache.push_back(std::make_shared<GeomObjectPart>(this, next));
  }
  return m_PartCache[index].get();
}

// --- drawing ---

void GeomObject::ApplyRenderStateOverrides() {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->SetRenderState(D3DRS_ZWRITEENABLE, m_bZWrite);
  if (m_bSceneAmbient) cache->SetRenderState(D3DRS_AMBIENT, m_AmbientColor);
  if (m_SrcBlend.m_bEnabled) cache->SetRenderState(D3DRS_SRCBLEND, m_SrcBlend.m_Value);
  if (m_DestBlend.m_bEnabled) cache->SetRenderState(D3DRS_DESTBLEND, m_DestBlend.m_Value);
  if (m_FogColor.m_bEnabled) cache->SetRenderState(D3DRS_FOGCOLOR, m_FogColor.m_Value);
  if (m_AlphaTest.m_bEnabled) cache->SetRenderState(D3DRS_ALPHATESTENABLE, m_AlphaTest.m_Value);
  if (m_FogEnable.m_bEnabled) cache->SetRenderState(D3DRS_FOGENABLE, m_FogEnable.m_Value);
  if (m_DepthBias.m_bEnabled) cache->SetRenderState(D3DRS_DEPTHBIAS, m_DepthBias.m_Value);
  if (m_AlphaBlend.m_bEnabled) cache->SetRenderState(D3DRS_ALPHABLENDENABLE, m_AlphaBlend.m_Value ? TRUE : FALSE);
  if (m_FogDensity.m_bEnabled) cache->SetRenderState(D3DRS_FOGDENSITY, m_FogDensity.m_Value);
  if (m_FogVertexMode.m_bEnabled) cache->SetRenderState(D3DRS_FOGVERTEXMODE, m_FogVertexMode.m_Value);
  // Applied last, so an entry here replaces a named override of the same state.
  for (const auto& entry : m_ExtraRenderStates) cache->SetRenderState(entry.first, entry.second);
}

namespace {

// Switches a light's device slot off through the cache; true when the light held an enabled slot.
void SwitchOff(Light* light) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  const int slot = SceneServices::GetLightSlot(light);
  // A slot that is out of range or already off is left alone, which keeps m_nEnabledLights equal
  // to the number of slots marked as enabled.
  if (slot < 0 || slot >= 8 || !cache->m_Lights[slot].m_bEnabled || !cache->m_pDevice) return;
  // The cache changes only after the device accepts the call, so the two cannot drift apart.
  if (SUCCEEDED(cache->m_pDevice->LightEnable(DWORD(slot), FALSE))) {
    cache->m_Lights[slot].m_bEnabled = FALSE;
    --cache->m_nEnabledLights;
  }
}

}  // namespace

// Works in two stages: lights excluded by hand go first, then lights whose range does not reach
// the object's box. Every light handled is appended to switchedOff, which RestoreLights needs
// after the draw.
void GeomObject::CullLights(std::vector<Light*>& switchedOff) {
  if (m_bHasExcludedLights) {
    for (Light* light : m_ExcludedLights) {
      if (!light || !SceneServices::IsLightEnabled(light)) continue;
      SwitchOff(light);
      switchedOff.push_back(light);
    }
  }
  if (!m_bLightCulling) return;
  // Range culling needs every part to have a material in ambient effect mode. A single other part
  // ends it for the whole object, but lights already excluded above stay off.
  for (const RefPtr<Mesh>& mesh : m_Parts)
    if (!mesh->m_pMaterial || !SceneServices::IsAmbientEffectMode(mesh->m_pMaterial)) return;
  for (Light* light : SceneServices::GetAppliedLights()) {
    if (!light || !SceneServices::IsLightEnabled(light)) continue;
    Object* object = SceneServices::GetLightObject(light);
    if (!object) continue;
    // Tests the sphere around the light's position, with the light's range as radius, against the
    // cached local box placed by the world matrix.
    if (!SphereIntersectsTransformedBox(m_vLocalMin, m_vLocalMax, SceneServices::GetLightRange(light), m_WorldMatrix,
                                        *object->GetPosition())) {
      SwitchOff(light);
      switchedOff.push_back(light);
    }
  }
}

// Undoes CullLights once the mesh is drawn. A light that was disabled in the meantime or has no
// valid slot stays off.
void GeomObject::RestoreLights(const std::vector<Light*>& switchedOff) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  std::unordered_set<Light*> done(8);
  for (Light* light : switchedOff) {
    // A light that is both excluded and out of range can be listed twice; the set lets it through
    // once.
    if (!done.insert(light).second || !SceneServices::IsLightEnabled(light)) continue;
    const int slot = SceneServices::GetLightSlot(light);
    // A slot that is already on is skipped, otherwise the enabled count would go up a second time.
    if (slot < 0 || slot >= 8 || cache->m_Lights[slot].m_bEnabled || !cache->m_pDevice) continue;
    if (SUCCEEDED(cache->m_pDevice->LightEnable(DWORD(slot), TRUE))) {
      cache->m_Lights[slot].m_bEnabled = TRUE;
      ++cache->m_nEnabledLights;
    }
  }
}

void GeomObject::DrawDebugMarkers(unsigned part) {
  static const float kWhite[4] = {1, 1, 1, 1};
  // The part index may lie past the end, because RenderMesh also calls this for parts it refuses
  // to draw.
  if ((m_nDebugDrawFlags & kDebugVectors) && part < m_Parts.size()) m_Parts[part]->DrawDebugVectors();
  if (m_nDebugDrawFlags & kDebugAxes) SceneDebugDraw::DrawAxes(m_WorldMatrix, 30);
  // The name belongs to the object, not to a part, so only part 0 draws it.
  if (part == 0 && (m_nDebugDrawFlags & (kDebugName | kDebugNameAtEdge)))
    SceneDebugDraw::DrawName(m_Name, *GetPosition(), (m_nDebugDrawFlags & kDebugName) != 0,
                             (m_nDebugDrawFlags & kDebugNameAtEdge) != 0);
  // Without parts the local box is inverted and there is nothing sensible to outline.
  if ((m_nDebugDrawFlags & kDebugBox) && !m_Parts.empty())
    SceneDebugDraw::DrawBox(m_vLocalMin, m_vLocalMax, m_WorldMatrix, kWhite);
}

// Draws one part: visibility checks, world transform, frustum and occlusion tests, then overrides,
// light culling and the mesh itself. The last parameter is unused.
void GeomObject::RenderMesh(IDirect3DDevice9* device, unsigned part, int) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  // The octree's verdict counts only for objects that allow it through m_bOctreeCullable.
  if (m_Parts.empty() || !m_bVisible || (m_bOctreeCulled && m_bOctreeCullable) || part >= m_Parts.size()) {
    // Not drawn, but its debug markers still are.
    if (m_nDebugDrawFlags != 0) {
      cache->PushStates();
      cache->SetTransform(D3DTS_WORLDMATRIX(0), m_WorldMatrix);
      DrawDebugMarkers(part);
      cache->PopStates();
    }
    return;
  }
  s_pObjectBeingDrawn = this;
  SceneServices::SetObjectBeingDrawn(this);
  // The transform has to be set before the tests below, because IsInFrustum compares this slot
  // with its cached copy to decide whether its old answer still holds.
  cache->SetTransform(D3DTS_WORLDMATRIX(0), m_WorldMatrix);
  Mesh* mesh = m_Parts[part].get();
  if (mesh->m_bCullTest) {
    // Both early returns come before PushStates, so they leave nothing to pop.
    if (!mesh->IsInFrustum(true)) return;
    mesh->UpdateOcclusion(device);
    if (mesh->m_bOccluded) return;
  }
  cache->PushStates();
  ApplyRenderStateOverrides();
  std::vector<Light*> switchedOff;
  // The list lives only for this draw and has to reach RestoreLights below, or the lights would
  // stay off for the objects drawn next.
  CullLights(switchedOff);
  mesh->Render(device);
  if (m_nDebugDrawFlags != 0) DrawDebugMarkers(part);
  RestoreLights(switchedOff);
  cache->PopStates();
}

bool GeomObject::SetWorldTransformOnly() {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  *cache->GetTransformSlot(D3DTS_WORLDMATRIX(0)) = m_WorldMatrix;
  // The slot was written directly above, so the device is told here as well to keep both equal.
  if (cache->m_pDevice) cache->m_pDevice->SetTransform(D3DTS_WORLDMATRIX(0), &m_WorldMatrix);
  bool visible = false;
  // The loop does not stop at the first visible mesh: each test also refreshes that mesh's
  // m_bInFrustum, which Pick reads later.
  for (const RefPtr<Mesh>& mesh : m_Parts)
    if (mesh->IsInFrustum(true)) visible = true;
  return visible;
}

// --- visibility ---

void GeomObject::SetVisible(bool visible, bool recursive) {
  m_bVisible = visible;
  if (!recursive) return;
  // Goes down only through geometry children, so geometry below a child of another type keeps its
  // visibility.
  for (Object* child : m_Children)
    if (child->GetType() == kGeomObject) static_cast<GeomObject*>(child)->SetVisible(visible, true);
}

// Turns off the flag that makes ApplyRenderStateOverrides set the object's own ambient colour.
void GeomObject::ExcludeFromAmbient(bool recursive) {
  m_bSceneAmbient = false;
  if (!recursive) return;
  // Unlike SetVisible, this walks breadth first through children of every type, so geometry below
  // other kinds of object is reached too.
  std::deque<Object*> queue(m_Children.begin(), m_Children.end());
  while (!queue.empty()) {
    Object* o = queue.front();
    queue.pop_front();
    if (o->GetType() == kGeomObject) static_cast<GeomObject*>(o)->m_bSceneAmbient = false;
    queue.insert(queue.end(), o->m_Children.begin(), o->m_Children.end());
  }
}

// --- bounds and rays ---

D3DXVECTOR3 GeomObject::GetLocalBoundingBoxMin() {
  // Starts from the largest float so that the first vertex replaces it. An object without vertices
  // returns this start value, and callers must expect that.
  D3DXVECTOR3 result(FLT_MAX, FLT_MAX, FLT_MAX), v;
  for (const RefPtr<Mesh>& mesh : m_Parts) D3DXVec3Minimize(&result, &result, mesh->GetMinTransformed(&v, kIdentity));
  return result;
}

D3DXVECTOR3 GeomObject::GetLocalBoundingBoxMax() {
  D3DXVECTOR3 result(-FLT_MAX, -FLT_MAX, -FLT_MAX), v;
  for (const RefPtr<Mesh>& mesh : m_Parts) D3DXVec3Maximize(&result, &result, mesh->GetMaxTransformed(&v, kIdentity));
  return result;
}

// The world-space counterpart of the local box: every vertex goes through the world matrix, so the
// cost grows with the vertex count. The box is tight, not the transformed local box.
D3DXVECTOR3 GeomObject::GetBoundingBoxMin(bool includeChildren) {
  D3DXVECTOR3 result(FLT_MAX, FLT_MAX, FLT_MAX), v;
  for (const RefPtr<Mesh>& mesh : m_Parts)
    D3DXVec3Minimize(&result, &result, mesh->GetMinTransformed(&v, m_WorldMatrix));
  // An empty child returns FLT_MAX in each component, which leaves the minimum as it is.
  if (includeChildren)
    for (Object* child : m_Children)
      if (child->GetType() == kGeomObject) {
        v = static_cast<GeomObject*>(child)->GetBoundingBoxMin(true);
        D3DXVec3Minimize(&result, &result, &v);
      }
  return result;
}

D3DXVECTOR3 GeomObject::GetBoundingBoxMax(bool includeChildren) {
  D3DXVECTOR3 result(-FLT_MAX, -FLT_MAX, -FLT_MAX), v;
  for (const RefPtr<Mesh>& mesh : m_Parts)
    D3DXVec3Maximize(&result, &result, mesh->GetMaxTransformed(&v, m_WorldMatrix));
  if (includeChildren)
    for (Object* child : m_Children)
      if (child->GetType() == kGeomObject) {
        v = static_cast<GeomObject*>(child)->GetBoundingBoxMax(true);
        D3DXVec3Maximize(&result, &result, &v);
      }
  return result;
}

// Returns the hit closest to the origin over all parts. The point is written only on a hit, so on
// false the caller's value is unchanged.
bool GeomObject::GetRayIntersections(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  bool found = false;
  float nearest = FLT_MAX;
  for (const RefPtr<Mesh>& mesh : m_Parts) {
    D3DXVECTOR3 hit;
    if (!mesh->IntersectRay(&hit, nullptr, origin, direction, m_WorldMatrix)) continue;
    const D3DXVECTOR3 offset = hit - origin;
    const float distance = D3DXVec3Length(&offset);
    if (!found || distance < nearest) {
      found = true;
      nearest = distance;
      *point = hit;
    }
  }
  return found;
}

bool GeomObject::Pick(unsigned x, unsigned y, float* distance) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  // Uses the view and projection now in the cache, so the result belongs to the camera that was
  // set last.
  const D3DXMATRIX& view = *cache->GetTransformSlot(D3DTS_VIEW);
  const D3DXMATRIX& projection = *cache->GetTransformSlot(D3DTS_PROJECTION);
  D3DVIEWPORT9 viewport = {0, 0, 1, 1, 0, 1};
  // Also refuses an empty viewport, since its size is a divisor below.
  if (!cache->m_pDevice || FAILED(cache->m_pDevice->GetViewport(&viewport)) || !viewport.Width || !viewport.Height)
    return false;
  D3DXMATRIX inverseViewProjection, inverseView;
  const D3DXMATRIX viewProjection = view * projection;
  if (!D3DXMatrixInverse(&inverseViewProjection, nullptr, &viewProjection) ||
      !D3DXMatrixInverse(&inverseView, nullptr, &view))
    return false;
  // Maps the pixel to clip space with y pointing up: in an 800 by 600 viewport, pixel (400, 150)
  // becomes (0, 0.5). For depth 2, near 1 and far 100 give a view depth of 100 / (2 - 100), about
  // -1.02, which is behind the eye.
  const D3DXVECTOR3 screen(float(x) / float(viewport.Width) * 2 - 1, 1 - float(y) / float(viewport.Height) * 2, 2);
  D3DXVECTOR3 far_, eye;
  D3DXVec3TransformCoord(&far_, &screen, &inverseViewProjection);
  const D3DXVECTOR3 zero(0, 0, 0);
  // The eye is the view-space origin taken back into world space.
  D3DXVec3TransformCoord(&eye, &zero, &inverseView);
  // Depth 2 lies past the far plane, which a perspective projection carries behind the eye: the ray into
  // the picture runs from the far point's side through the eye, along E - F.
  const D3DXVECTOR3 direction = eye - far_;
  const D3DXVECTOR3 towardsFar = far_ - eye;
  for (const RefPtr<Mesh>& mesh : m_Parts) {
    // Relies on the result of the last frustum test instead of testing again, so a mesh culled
    // when last drawn cannot be picked.
    if (mesh->m_bCullTest && !mesh->m_bInFrustum) continue;
    D3DXVECTOR3 hit;
    if (!mesh->IntersectRay(&hit, nullptr, eye, direction, m_WorldMatrix)) continue;
    if (distance) {
      const D3DXVECTOR3 offset = hit - eye;
      *distance = D3DXVec3Length(&offset);
      if (D3DXVec3Dot(&offset, &towardsFar) >= 0) *distance = -*distance;
    }
    // The first part that is hit ends the search, so with several parts the distance is that of
    // the first in part order, not the nearest.
    return true;
  }
  return false;
}

// --- morph animation ---

void GeomObject::MeshAnimation::StartSeconds(float start, float end, float offset, float speed, int32_t loops,
                                            bool resetAtEnd) {
  // The clock counts from the start of the section, and GetFrame adds m_fStart to it. Start 2, end
  // 5 and offset 1 therefore open with the pose at 3 seconds.
  m_nLoops = loops;
  m_fStart = start;
  m_fDuration = end - start;
  m_Clock.SetSpeed(speed);
  m_bResetAtEnd = resetAtEnd;
  m_bRunning = true;
  m_Clock.SetTime(offset);
}

void GeomObject::MeshAnimation::GetFrame(int* index, float* blend, float* time) {
  *index = 0;
  *blend = 0;
  // When stopped, given no length or left with fewer than two frames, it reports frame 0 with no
  // blend and leaves time untouched.
  if (!m_bRunning || m_fDuration <= 0 || m_FrameTimes.size() < 2) return;
  const float t = float(m_Clock.GetTime());
  float r = fmodf(t, m_fDuration);
  // fmodf keeps the sign of its input, so a negative clock is wrapped into range: -0.5 with a
  // duration of 2 becomes 1.5.
  if (r < 0) r += m_fDuration;
  // A loop count of -1 never ends. Otherwise the animation stops after that many durations, so 3
  // loops of 2 seconds stop at 6. This same call still returns the closing pose, which lets the
  // caller blend it once more before the running flag stops it.
  if (m_nLoops != -1 && floorf(t / m_fDuration) >= float(m_nLoops)) {
    m_bRunning = false;
    r = m_bResetAtEnd ? 0 : m_fDuration;
  }
  const float s = r + m_fStart;
  if (time) *time = s;
  const std::vector<float>& T = m_FrameTimes;
  const int n = int(T.size());
  const float range = T[size_t(n - 1)] - T[0];
  if (!(range > 0)) return;
  // Guesses the frame as if all frames were evenly spaced; the search below corrects it. With
  // times 0, 1 and 3 and s = 1.5 the guess is 1, the span 1 to 3 fits, and the blend is 0.25.
  const float guess = (s - T[0]) * float(n - 1) / range;
  if (!(guess >= 0) || guess >= float(n)) return;  // before the first frame or past the last: frame 0
  int k = int(guess);
  // At the last frame there is no following one, so the last pair is returned fully blended to its
  // second shape.
  if (k == n - 1) {
    *index = n - 2;
    *blend = 1;
    return;
  }
  if (s >= T[size_t(k)]) {
    while (k < n - 1 && !(T[size_t(k)] <= s && s <= T[size_t(k + 1)])) ++k;
  } else {
    // The guess was too high, so the search goes backwards: with times 0, 2 and 3 and s = 1.5 it
    // moves from 1 to 0 and the blend is 0.75.
    --k;
    while (k >= 0 && !(T[size_t(k)] <= s && s <= T[size_t(k + 1)])) --k;
  }
  if (k < 0 || k >= n - 1) return;
  *index = k;
  // Two frames with the same time have no span, and the check avoids dividing by zero.
  const float span = T[size_t(k + 1)] - T[size_t(k)];
  *blend = span > 0 ? (s - T[size_t(k)]) / span : 0;
}

void GeomObject::StartMeshAnimation(uint32_t fromMs, uint32_t toMs, uint32_t offsetMs, float speed, int32_t loops,
                                    bool resetAtEnd) {
  // Needs two frames to blend between and a section that runs forwards; otherwise any running
  // animation simply continues.
  if (m_MeshAnimation.m_FrameTimes.size() <= 1 || fromMs >= toMs) return;
  m_MeshAnimation.StartSeconds(float(fromMs) * 0.001f, float(toMs) * 0.001f, float(offsetMs) * 0.001f, speed, loops,
                               resetAtEnd);
  // UpdateMeshAnimation skips static objects, so a static one has to leave that state before it
  // can move.
  if (m_bStatic) ClearStatic();
  // The vertices are now rewritten on every update, which calls for dynamic buffers. The flag is
  // added to the existing usage so that the other usage bits survive.
  for (const RefPtr<Mesh>& mesh : m_Parts)
    if (mesh->m_pVertexBuffer) mesh->SetBufferUsage(mesh->m_pVertexBuffer->m_nUsage | D3DUSAGE_DYNAMIC);
}

void GeomObject::StartMeshAnimationSeconds(float start, float end, float offset, float speed, int32_t loops,
                                           bool resetAtEnd) {
  if (m_MeshAnimation.m_FrameTimes.size() <= 1 || start == end) return;
  m_MeshAnimation.StartSeconds(start, end, offset, speed, loops, resetAtEnd);
}

// Times are kept only for records with at least two frames, so an object with a single frame
// reports 0. The conversion to milliseconds cuts off any fraction.
int GeomObject::GetMeshAnimationStartTime() const {
  const std::vector<float>& times = m_MeshAnimation.m_FrameTimes;
  return times.empty() ? 0 : int(times.front() * 1000);
}

int GeomObject::GetMeshAnimationEndTime() const {
  const std::vector<float>& times = m_MeshAnimation.m_FrameTimes;
  return times.empty() ? 0 : int(times.back() * 1000);
}

void GeomObject::UpdateMeshAnimation() {
  if (m_bStatic || !m_MeshAnimation.m_bRunning) return;
  int k;
  float w, time = 0;
  m_MeshAnimation.GetFrame(&k, &w, &time);
  // The shape after k must exist too, because the blend always reads a pair.
  if (size_t(k + 1) >= m_MeshFrames.size()) return;
  const MeshFrame& a = m_MeshFrames[size_t(k)];
  const MeshFrame& b = m_MeshFrames[size_t(k + 1)];
  // Runs over the smallest of the three counts, so frames with missing or surplus meshes never
  // index past an end.
  for (size_t i = 0; i < b.m_Meshes.size() && i < a.m_Meshes.size() && i < m_Parts.size(); ++i)
    m_Parts[i]->BlendMorphFrames(*a.m_Meshes[i], *b.m_Meshes[i], w);
}

// --- cloning ---

GeomObject* GeomObject::Clone(const std::string& suffix, Scene* scene, Object* newParent, bool cloneMaterials,
                              bool copyMeshes, bool attach, bool recursive) {
  // The clone's name is the old name plus the suffix, and the same suffix is passed on to
  // materials and children.
  GeomObject* clone = new GeomObject(*this, m_Name + suffix, copyMeshes);
  if (cloneMaterials) {
    for (const RefPtr<Mesh>& mesh : clone->m_Parts) {
      if (!mesh->m_pMaterial) continue;
      const std::string name = SceneServices::GetMaterialName(mesh->m_pMaterial) + suffix;
      // Looks for an earlier copy first, so meshes that share a material also share its copy, and
      // a second clone with the same suffix reuses it. If no copy can be made, the mesh keeps the
      // source's material.
      Material* material = SceneServices::FindMaterial(scene, name);
      if (!material) material = SceneServices::CopyMaterialIntoScene(scene, mesh->m_pMaterial, name);
      if (material) mesh->SetMaterial(material);
    }
  }
  if (attach) {
    // Without a new parent the clone becomes a sibling of its source.
    Object* parent = newParent ? newParent : m_pParent;
    if (parent) parent->AddChild(clone);
  }
  // Iterates over a snapshot of the child list, so attaching objects meanwhile cannot disturb the
  // loop. Geometry children are always attached to the new clone, even when the clone itself is
  // not attached.
  if (recursive)
    for (Object* child : std::vector<Object*>(m_Children))
      if (child->GetType() == kGeomObject)
        static_cast<GeomObject*>(child)->Clone(suffix, scene, clone, cloneMaterials, copyMeshes, true, true);
  if (scene && attach) SceneServices::AddObject(scene, clone);
  return clone;
}
