// The scene nodes' calls into materials, lights and the scene, for a program without materials and
// without a scene container: there are no scene materials, default materials draw one plain pass, no
// light is switched and clones are not registered anywhere.
#include "Engine/SceneServices.h"

namespace SceneServices {

Material* FindMaterial(Scene*, const std::string&) { return nullptr; }
std::shared_ptr<Material> CreateDefaultMaterial(const std::string&) { return nullptr; }
Material* CopyMaterialIntoScene(Scene*, Material*, const std::string&) { return nullptr; }
std::string GetMaterialName(Material*) { return std::string(); }
bool UsesAlphaMap(Material*) { return false; }
void UseFirstTexCoordsForLightMap(Material*) {}
int GetBumpMapChannel(Material*) { return 0; }
bool IsAmbientEffectMode(Material*) { return false; }
bool ReadsTangentStream(Material*) { return false; }
int PreparePassCount(Material*) { return 1; }
void ApplyPass(Material*, IDirect3DDevice9*, int) {}
void SetObjectBeingDrawn(GeomObject*) {}

bool IsLightEnabled(Light*) { return false; }
int GetLightSlot(Light*) { return 8; }
float GetLightRange(Light*) { return 0; }
Object* GetLightObject(Light*) { return nullptr; }
std::vector<Light*> GetAppliedLights() { return {}; }

void AddObject(Scene*, Object*) {}
void LeaveOctreeNode(OctreeNode*, GeomObject*) {}

}  // namespace SceneServices
