// The scene: every object, material, light and camera of the loaded scene files by name, the root they
// hang under, the texture cache, the light list, the render queue and the loading of ".SSS" files.
#pragma once

#include <d3d9.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/EffectManager.h"
#include "Engine/RenderQueue.h"
#include "Engine/TextureCache.h"

// windows.h maps GetObject to GetObjectA; the scene's own GetObject must keep its name.
#ifdef GetObject
#undef GetObject
#endif

namespace ScenePack {
class Scene;
}

class Camera;
class GeomObject;
class Light;
class LightList;
class Material;
class Object;
class Scene;

// Marks the geometry that nothing deforms as static once the scene files are loaded.
class StaticObjectBounds {
 public:
  explicit StaticObjectBounds(Scene* scene) : m_pScene(scene) {}
  void BuildAll();

 private:
  Scene* m_pScene;
};

class Scene : public EffectUpdateObserver {
 public:
  // Told once for every image, material, light, geometry object and camera a load builds.
  class CLoadingProgressHandler {
   public:
    virtual ~CLoadingProgressHandler() = default;
    virtual void OnProgress(int index, int total) = 0;
  };

  enum { kAnyKind = 3 };

  explicit Scene(IDirect3DDevice9* device);
  ~Scene() override;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void OnEffectsUpdated(std::weak_ptr<Effect>) override { OnEffectsReloaded(); }
  void OnEffectsReloaded() {}

  // Parses a scene file into the parse cache; its step count (0 when it cannot be opened).
  int ParseSceneFile(const std::string& path);
  // Builds a scene file's objects into the scene. A piece that cannot be built (malformed metadata) is
  // logged and left out; the rest loads.
  void LoadSceneFile(const std::string& path, CLoadingProgressHandler* handler);

  // Registers an object under its name (a duplicate is logged and not registered).
  void AddObject(Object* object);
  // Unregisters an object (it is neither deleted nor detached); a light also leaves the light lists.
  void RemoveObject(Object* object);
  // The object of that name when its kind matches (kAnyKind: any); null otherwise.
  Object* GetObject(const std::string& name, int kind = kAnyKind) const;
  GeomObject* GetGeomObject(const std::string& name) const;
  Camera* GetCamera(const std::string& name) const;
  Light* GetLight(const std::string& name) const;
  Material* FindMaterial(const std::string& name) const;
  // Every registered object whose whole name matches the pattern (ECMAScript, case-sensitive), in name order.
  void ForEachObjectMatching(const std::string& pattern, const std::function<void(Object*)>& function);
  void ForEachObjectMatchingWithData(const std::string& pattern, const std::function<void(Object*, void*)>& function,
                                     void* data);
  // Called with 1 just before and 0 just after each material or object whose name matches is built.
  void SetObjectLoadHook(const std::string& pattern, const std::function<void(int)>& function);
  bool MatchesMeshPattern(const std::string& name) const;
  // Registers a material made by code (a copy for a clone); the scene owns it.
  void AddMaterial(Material* material);

  GeomObject* GetRoot() const { return m_pRoot; }
  Camera* GetDefaultCamera() const { return m_pDefaultCamera; }
  // The scene's current camera (the first camera loaded until the show sets another); not owned.
  void SetDefaultCamera(Camera* camera) { m_pDefaultCamera = camera; }
  D3DCOLOR GetAmbient() const { return m_Ambient; }
  const std::vector<Light*>& GetLights() const { return m_Lights; }
  LightList* GetLightList() const { return m_pLightList; }
  RenderQueue& GetRenderQueue() { return m_RenderQueue; }
  StaticObjectBounds* GetStaticObjectBounds() const { return m_pStaticObjects; }
  TextureCache& GetTextureCache() { return m_TextureCache; }
  IDirect3DDevice9* GetDevice() const { return m_pDevice; }
  const std::multimap<std::string, Object*>& GetObjects() const { return m_Objects; }
  const std::map<std::string, Material*>& GetMaterials() const { return m_Materials; }
  bool IsParsed(const std::string& path) const { return m_ParseCache.count(path) != 0; }

 private:
  void CallLoadHooks(const std::string& name, int value);
  // Whether `node` is `ancestor` or hangs somewhere below it.
  static bool HangsUnder(const Object* node, const Object* ancestor);

  std::multimap<std::string, Object*> m_Objects;
  GeomObject* m_pRoot;
  std::map<std::string, Material*> m_Materials;
  // Materials replaced under their name by a later file: the meshes built before still use them.
  std::vector<Material*> m_ReplacedMaterials;
  std::vector<Light*> m_Lights;
  Camera* m_pDefaultCamera = nullptr;
  TextureCache m_TextureCache;
  IDirect3DDevice9* m_pDevice;
  LightList* m_pLightList;
  D3DCOLOR m_Ambient = 0;
  std::map<std::string, std::function<void(int)>> m_LoadHooks;
  StaticObjectBounds* m_pStaticObjects;
  RenderQueue m_RenderQueue;
  std::unordered_map<std::string, std::unique_ptr<ScenePack::Scene>> m_ParseCache;
  int m_nLoadTotal = 0;
  std::vector<std::string> m_MeshNamePatterns;
  // Objects built by a load but left unregistered (duplicate names): they hang in the scene graph and
  // go with the scene.
  std::vector<Object*> m_Unregistered;
};
