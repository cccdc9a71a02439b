// The scene nodes' calls into materials, lights and the scene container.
#include "Engine/SceneServices.h"

#include "Engine/DeviceStateCache.h"
#include "Engine/Light.h"
#include "Engine/Material.h"
#include "Engine/MaterialMapID.h"
#include "Engine/Scene.h"

namespace SceneServices {

namespace {

// A slot past the end of the bindings counts as absent. A negative one becomes a very large size_t
// and fails the same test.
bool Present(Material* material, int slot) {
  const std::vector<MapBinding>& bindings = material->m_Effect.m_MapBindings;
  return size_t(slot) < bindings.size() && bindings[size_t(slot)].m_bPresent;
}

}  // namespace

Material* FindMaterial(Scene* scene, const std::string& name) { return scene ? scene->FindMaterial(name) : nullptr; }

// The caller holds the only reference here: unlike CopyMaterialIntoScene, this adds nothing to a
// scene.
std::shared_ptr<Material> CreateDefaultMaterial(const std::string& name) {
  auto material = std::make_shared<Material>();
  material->SetName(name);
  return material;
}

// The result is the same pointer that the scene was given, not a second copy.
Material* CopyMaterialIntoScene(Scene* scene, Material* source, const std::string& name) {
  if (!scene || !source) return nullptr;
  Material* copy = new Material(*source, name);
  scene->AddMaterial(copy);
  return copy;
}

std::string GetMaterialName(Material* material) { return material ? material->GetName() : std::string(); }

bool UsesAlphaMap(Material* material) {
  return material && (Present(material, MaterialMapID_Alpha) || Present(material, MaterialMapID_DiffuseAlpha));
}

// Without a light map the material stays untouched. With one, the change flag is raised even if
// the channel was 0 already.
void UseFirstTexCoordsForLightMap(Material* material) {
  if (!material || !Present(material, MaterialMapID_Light)) return;
  material->m_Effect.m_LightMap.m_nTexCoordChannel = 0;
  material->m_Effect.m_LightMap.m_bChanged = true;
}

// A null material gives 0, which cannot be told apart from a real channel 0.
int GetBumpMapChannel(Material* material) { return material ? material->m_Effect.m_BumpMap.m_nTexCoordChannel : 0; }

bool IsAmbientEffectMode(Material* material) { return material && material->m_Effect.m_bOmni; }

// The update must come before the flag query, so that the answer reflects the material's current
// settings. The call can therefore change the material; BindBones follows the same order.
bool ReadsTangentStream(Material* material) {
  if (!material) return false;
  if (material->IsDirty()) material->Update();
  return material->AnyPassHasFlag();
}

// Null gives 0, so a loop over the passes simply does not run.
int PreparePassCount(Material* material) { return material ? material->GetPassCount() : 0; }

// Only S_OK counts as applied; another success code such as S_FALSE gives false.
bool ApplyPass(Material* material, IDirect3DDevice9* device, int pass) {
  return material && material->Apply(device, pass) == S_OK;
}

void SetObjectBeingDrawn(GeomObject*) {}

bool IsLightEnabled(Light* light) { return light && light->m_bEnabled; }

// Every negative index is reported as kNoSlot, so callers have one value to compare with.
int GetLightSlot(Light* light) {
  return (light && light->m_nSlotIndex >= 0) ? light->m_nSlotIndex : Light::kNoSlot;
}

float GetLightRange(Light* light) { return light ? light->m_fFileRange : 0; }

Object* GetLightObject(Light* light) { return light; }

// The list is returned by value, so the caller can walk it while the active lights change. Without
// a light owner it is empty.
std::vector<Light*> GetAppliedLights() {
  LightList* list = DeviceStateCache::Instance()->m_pLightOwner;
  return list ? list->GetActiveLights() : std::vector<Light*>();
}

// A null scene makes this a silent no-op, and the object stays with the caller.
void AddObject(Scene* scene, Object* object) {
  if (scene) scene->AddObject(object);
}

void LeaveOctreeNode(OctreeNode*, GeomObject*) {}

}  // namespace SceneServices
