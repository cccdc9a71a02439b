// What the scene nodes (objects, geometry, meshes) ask of materials, lights and the scene that holds
// them. The node code reaches those classes only through these calls, so that it stays independent of
// how materials choose and apply their effects and of how the scene keeps its objects.
#pragma once

#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

class Material;
class Scene;
class Light;
class LightList;
class Object;
class GeomObject;
class OctreeNode;

namespace SceneServices {

// --- Materials ---
// The scene's material of that name, or null (also without a scene).
Material* FindMaterial(Scene* scene, const std::string& name);
// A new default material under that name, kept alive by its holders.
std::shared_ptr<Material> CreateDefaultMaterial(const std::string& name);
// A copy of `source` named `name`, added to the scene's materials (which own it); null when it cannot be
// made.
Material* CopyMaterialIntoScene(Scene* scene, Material* source, const std::string& name);
std::string GetMaterialName(Material* material);
// Whether the material draws with an Alpha or a DiffuseAlpha map.
bool UsesAlphaMap(Material* material);
// When the material has a Light map, points it at the first texture-coordinate set.
void UseFirstTexCoordsForLightMap(Material* material);
// The texture-coordinate channel of the Bump map (0: the first set).
int GetBumpMapChannel(Material* material);
// Whether the material draws through its ambient effect.
bool IsAmbientEffectMode(Material* material);
// Whether a pass of the current technique reads the tangent stream (stream 1).
bool ReadsTangentStream(Material* material);
// Rebuilds a dirty material, then its pass count (0: nothing to draw).
int PreparePassCount(Material* material);
// Sets the material's pass on the device; false when the pass has nothing to draw (then no draw follows).
bool ApplyPass(Material* material, IDirect3DDevice9* device, int pass);
// The object being drawn (the material names it in its effect-selection messages).
void SetObjectBeingDrawn(GeomObject* object);

// --- Lights ---
bool IsLightEnabled(Light* light);
// The device light slot (0 to 7) the light holds; 8 or more when none.
int GetLightSlot(Light* light);
// The light's reach as the file gives it.
float GetLightRange(Light* light);
Object* GetLightObject(Light* light);
// The lights of the list that the device state cache applied last, in order; empty when none.
std::vector<Light*> GetAppliedLights();

// --- Scene ---
// Registers an object (a clone) with the scene: name, billboard prefixes, occluders, render queue.
void AddObject(Scene* scene, Object* object);
// Takes a static object out of its octree node.
void LeaveOctreeNode(OctreeNode* node, GeomObject* object);

}  // namespace SceneServices
