// The scene container: registration by name, look-ups and patterns, and loading scene files.
#include "Engine/Scene.h"

#include <windows.h>

#include <algorithm>
#include <regex>

#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/ScenePackFile.h"
#include "Engine/Storage.h"
#include "Scene.pb.h"

#ifdef GetObject
#undef GetObject
#endif

namespace {

// Clamps, then rounds to the nearest step: 0.5 gives 128.
uint8_t ColourByte(float v) { return v >= 1 ? 255 : v <= 0 ? 0 : uint8_t(v * 255 + 0.5f); }

D3DCOLOR AmbientColour(const ScenePack::Color& c) {
  return D3DCOLOR_ARGB(255, ColourByte(c.r()), ColourByte(c.g()), ColourByte(c.b()));
}

// The pattern must cover the whole name: "Lamp" does not match "Lamp01", but "Lamp.*" does. A
// malformed pattern matches nothing.
bool FullMatch(const std::string& pattern, const std::string& name) {
  try {
    return std::regex_match(name, std::regex(pattern, std::regex::ECMAScript));
  } catch (const std::regex_error&) {
    return false;
  }
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder "<scene file without its extension>.textures", mounted behind every other storage while
// the scene file loads.
class TextureFolderMount {
 public:
  explicit TextureFolderMount(const std::string& scenePath) {
    // The last four characters are taken to be the dot and a three-letter extension: "room.dat"
    // gives "room.textures".
    if (scenePath.size() < 4) return;
    std::string folder = scenePath.substr(0, scenePath.size() - 4) + ".textures";
    if (!IsDirectory(folder)) return;
    m_Storage.SetRoot(folder);
    Storage::GetMainStorage()->AddStorage(&m_Storage, false);
    m_bMounted = true;
  }
  // Runs on every way out of LoadSceneFile, and before m_Storage is destroyed, so the main storage
  // is not left with a pointer to it.
  ~TextureFolderMount() {
    if (m_bMounted) Storage::GetMainStorage()->RemoveStorage(&m_Storage);
  }

 private:
  Storage::CDiskStorage m_Storage;
  bool m_bMounted = false;
};

}  // namespace

Scene::Scene(IDirect3DDevice9* device)
    : m_pRoot(new GeomObject("SceneRoot")),
      m_TextureCache(device),
      m_pDevice(device),
      m_pLightList(new LightList()),
      m_pStaticObjects(new StaticObjectBounds(this)) {
  EffectManager::GetInstance(Storage::GetMainStorage());
}

Scene::~Scene() {
  for (auto& entry : m_Objects) {
    // Lights must leave the light list before it goes; everything is detached from the root, which goes last.
    if (entry.second->GetType() == 1) m_pLightList->RemoveLight(static_cast<Light*>(entry.second));
  }
  // Objects are deleted from the registry and not through the tree, because an object does not
  // delete its children. Those refused by AddObject are found only in m_Unregistered.
  for (auto& entry : m_Objects) delete entry.second;
  for (Object* object : m_Unregistered) delete object;
  m_Objects.clear();
  for (auto& entry : m_Materials) delete entry.second;
  for (Material* material : m_ReplacedMaterials) delete material;
  m_TextureCache.Clear();
  delete m_pLightList;
  // The root's list still points at objects deleted above.
  m_pRoot->GetChildren().clear();
  delete m_pRoot;
  delete m_pStaticObjects;
}

// May be called ahead of LoadSceneFile to learn the number of pieces; the parsed message waits in
// the cache until that load uses it. Returns 0 when the file is not found. The total belongs to
// the latest parse.
int Scene::ParseSceneFile(const std::string& path) {
  m_nLoadTotal = 0;
  auto message = std::make_unique<ScenePack::Scene>();
  bool found = false;
  ReadScenePackFile(path, message.get(), &found);  // logs a failed parse and keeps what was read
  if (!found) return 0;
  m_nLoadTotal = message->textureimage_size() + message->material_size() + message->geomobject_size() +
                 message->camera_size() + message->light_size();
  m_ParseCache[path] = std::move(message);
  return m_nLoadTotal;
}

// Hooks get 1 before a piece is built and 0 afterwards, also when building it failed.
void Scene::CallLoadHooks(const std::string& name, int value) {
  for (auto& hook : m_LoadHooks)
    if (hook.second && FullMatch(hook.first, name)) hook.second(value);
}

// The order matters. Images come before the materials that use them, and lights before geometry,
// whose exclusion lists point at them. Parents are linked only when every object of the file
// exists, since a record may name a parent that comes later.
void Scene::LoadSceneFile(const std::string& path, CLoadingProgressHandler* handler) {
  TextureFolderMount folder(path);
  if (!m_ParseCache.count(path)) ParseSceneFile(path);
  auto cached = m_ParseCache.find(path);
  if (cached == m_ParseCache.end()) {
    g_Log.Print("FAILED to load scene file: %s\n", path.c_str());
    return;
  }
  const ScenePack::Scene& message = *cached->second;
  int index = 0;
  // Reports the index before raising it, so a file of 3 pieces reports 0, 1 and 2 of 3.
  auto step = [&]() {
    if (handler) handler->OnProgress(index, m_nLoadTotal);
    ++index;
  };
  // A piece whose record cannot be read (malformed metadata) is left out with a log line.
  auto build = [&](const char* kind, const std::string& name, const std::function<void()>& make) {
    try {
      make();
    } catch (const std::exception& e) {
      g_Log.Print("ERROR: %s %s of scene file %s is left out: %s\n", kind, name.c_str(), path.c_str(), e.what());
    }
  };

  TextureImageTable images;
  for (const ScenePack::TextureImage& image : message.textureimage()) {
    // The table points into the cached message, which must therefore stay until the end of the
    // load. Of two images with one name, the later wins.
    images[image.name()] = &image;
    step();
  }

  for (const ScenePack::Material& record : message.material()) {
    CallLoadHooks(record.name(), 1);
    build("material", record.name(), [&] {
      Material* material = new Material(record, images, m_TextureCache);
      AddMaterial(material);
    });
    CallLoadHooks(record.name(), 0);
    step();
  }

  const bool hasEnvironment = message.has_environment();
  const bool hasAmbient = hasEnvironment && message.environment().has_ambient();
  D3DCOLOR ambient = 0;
  std::vector<std::string> excluded;
  if (hasEnvironment) {
    for (const std::string& name : message.environment().ambientexcludedobject()) excluded.push_back(name);
    if (hasAmbient) {
      ambient = AmbientColour(message.environment().ambient());
      m_Ambient = ambient;
    }
  }

  // A multimap, because a file may repeat a name and every object built still has to be linked and
  // owned by the scene.
  std::multimap<std::string, Object*> fileObjects;
  std::vector<Light*> fileLights;

  for (const ScenePack::Light& record : message.light()) {
    const std::string& name = record.object().name();
    CallLoadHooks(name, 1);
    build("light", name, [&] {
      Light* light = new Light(record);
      fileObjects.emplace(light->GetName(), light);
      fileLights.push_back(light);
    });
    CallLoadHooks(name, 0);
    step();
  }

  for (const ScenePack::GeomObject& record : message.geomobject()) {
    const std::string& name = record.object().name();
    CallLoadHooks(name, 1);
    GeomObject* object = nullptr;
    build("object", name, [&] { object = new GeomObject(record, this); });
    CallLoadHooks(name, 0);
    if (object) {
      // The file's ambient colour goes to each of its objects that the environment does not
      // exclude by name.
      if (hasAmbient && std::find(excluded.begin(), excluded.end(), object->GetName()) == excluded.end()) {
        object->m_bSceneAmbient = true;
        object->m_AmbientColor = ambient;
      }
      // Only lights from this same file are matched against the object's name.
      for (Light* light : fileLights) {
        const auto& names = light->m_ExcludedObjects;
        if (std::find(names.begin(), names.end(), object->GetName()) == names.end()) continue;
        object->m_ExcludedLights.push_back(light);
        object->m_bHasExcludedLights = true;
      }
      fileObjects.emplace(object->GetName(), object);
    }
    step();
  }

  for (const ScenePack::Camera& record : message.camera()) {
    const std::string& name = record.object().name();
    CallLoadHooks(name, 1);
    Camera* camera = nullptr;
    build("camera", name, [&] { camera = new Camera(record); });
    CallLoadHooks(name, 0);
    if (camera) {
      fileObjects.emplace(camera->GetName(), camera);
      // The first camera loaded stays the default when later files bring more.
      if (!m_pDefaultCamera) m_pDefaultCamera = camera;
    }
    step();
  }

  for (auto& entry : fileObjects) {
    Object* object = entry.second;
    const std::string& parentName = object->GetParentName();
    Object* parent = nullptr;
    // A parent in the same file takes precedence over one of the same name already registered from
    // an earlier file.
    auto sameFile = fileObjects.find(parentName);
    if (!parentName.empty() && sameFile != fileObjects.end() && sameFile->second != object) parent = sameFile->second;
    if (!parent && !parentName.empty()) {
      auto registered = m_Objects.find(parentName);
      if (registered != m_Objects.end() && registered->second) parent = registered->second;
    }
    // A parent that already hangs under the object (or is the object) would close a ring that no walk
    // from the root reaches and no walk from inside it ever leaves.
    if (parent && HangsUnder(parent, object)) {
      g_Log.Print("ERROR: object \"%s\" cannot hang under \"%s\", which hangs under it; it hangs under the root\n",
                  object->GetName().c_str(), parent->GetName().c_str());
      parent = nullptr;
    }
    // An object that names itself as its parent was skipped by the look-up above, so it is
    // reported here.
    if (!parent && !parentName.empty() && parentName == object->GetName())
      g_Log.Print("ERROR: object \"%s\" cannot hang under \"%s\", which hangs under it; it hangs under the root\n",
                  object->GetName().c_str(), parentName.c_str());
    if (!parent) parent = m_pRoot;
    // Linked before AddObject, which would otherwise hang a parentless object under the root.
    parent->AddChild(object);
    // AddObject returns nothing, so an unchanged count is the sign that it refused a duplicate
    // name. Such an object stays in the tree but cannot be found by name, and is kept aside for
    // the destructor to delete.
    size_t before = m_Objects.size();
    AddObject(object);
    if (m_Objects.size() == before) m_Unregistered.push_back(object);
  }

  // From here on, the message and the image pointers into it are gone; loading the same path again
  // parses it anew.
  m_ParseCache.erase(path);
  // Gives the new objects their world matrices at once rather than at the next frame.
  m_pRoot->Update();
}

// The node itself counts, so a node hangs under itself.
bool Scene::HangsUnder(const Object* node, const Object* ancestor) {
  for (const Object* walk = node; walk; walk = walk->GetParent())
    if (walk == ancestor) return true;
  return false;
}

// The scene owns the material from here on. One replaced under the same name is kept until the
// scene is destroyed, as loaded parts may still use it; adding the same material twice changes
// nothing.
void Scene::AddMaterial(Material* material) {
  if (!material) return;
  Material*& slot = m_Materials[material->GetName()];
  if (slot && slot != material) m_ReplacedMaterials.push_back(slot);
  slot = material;
}

// A duplicate name is refused with only a log line, and the object then remains the caller's. An
// accepted object is deleted by the scene unless RemoveObject takes it out first.
void Scene::AddObject(Object* object) {
  if (!object) return;
  const std::string& name = object->GetName();
  if (m_Objects.count(name)) {
    g_Log.Print("ERROR: object \"%s\" already exists in the scene!\n", name.c_str());
    return;
  }
  m_Objects.emplace(name, object);
  if (name.compare(0, 3, "bb_") == 0) object->m_bBillboard = true;
  // "bb_" keeps the axial mode, while "bb2_" clears it and so selects the mode that faces the
  // camera fully. "bb3" is handled in Object::LoadProperties.
  if (name.compare(0, 4, "bb2_") == 0) {
    object->m_bBillboard = true;
    object->m_bBillboardAxial = false;
  }
  if (!object->GetParent()) m_pRoot->AddChild(object);
  if (object->GetType() == 0) {
    GeomObject* geometry = static_cast<GeomObject*>(object);
    if (geometry->GetPartCount() > 0) {
      m_RenderQueue.AddObject(geometry);
      // Geometry with "Occluder" anywhere in its name, such as "WallOccluder01", is queued but
      // starts invisible.
      if (name.find("Occluder") != std::string::npos) geometry->m_bVisible = false;
    }
  } else if (object->GetType() == 1) {
    Light* light = static_cast<Light*>(object);
    light->m_bEnabled = true;
    m_pLightList->AddLight(light);
    m_Lights.push_back(light);
  }
}

// Does not delete the object: the caller owns it afterwards, and it still hangs under its parent.
void Scene::RemoveObject(Object* object) {
  if (!object) return;
  for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it) {
    if (it->second != object) continue;
    // Erasing invalidates the iterator, so the function must return after this entry instead of
    // going on with the loop.
    m_Objects.erase(it);
    if (object->GetType() == 0) m_RenderQueue.RemoveObject(static_cast<GeomObject*>(object));
    if (object->GetType() == 1) {
      // The scene no longer answers for the light: it leaves the lists rather than dangle in them.
      Light* light = static_cast<Light*>(object);
      m_pLightList->RemoveLight(light);
      for (auto light_it = m_Lights.begin(); light_it != m_Lights.end();) {
        if (*light_it == light)
          light_it = m_Lights.erase(light_it);
        else
          ++light_it;
      }
    }
    return;
  }
}

Object* Scene::GetObject(const std::string& name, int kind) const {
  auto it = m_Objects.find(name);
  if (it == m_Objects.end() || !it->second) return nullptr;
  // This type check is what makes the casts in the three typed look-ups below valid.
  return (kind == kAnyKind || it->second->GetType() == kind) ? it->second : nullptr;
}

GeomObject* Scene::GetGeomObject(const std::string& name) const { return static_cast<GeomObject*>(GetObject(name, 0)); }
Camera* Scene::GetCamera(const std::string& name) const { return static_cast<Camera*>(GetObject(name, 2)); }
Light* Scene::GetLight(const std::string& name) const { return static_cast<Light*>(GetObject(name, 1)); }

Material* Scene::FindMaterial(const std::string& name) const {
  auto it = m_Materials.find(name);
  return it == m_Materials.end() ? nullptr : it->second;
}

void Scene::ForEachObjectMatching(const std::string& pattern, const std::function<void(Object*)>& function) {
  // Unlike FullMatch, a malformed pattern throws std::regex_error to the caller. The function must
  // not remove objects from the scene, since that would erase entries under the loop.
  std::regex re(pattern, std::regex::ECMAScript);
  for (auto& entry : m_Objects)
    if (std::regex_match(entry.first, re)) function(entry.second);
}

void Scene::ForEachObjectMatchingWithData(const std::string& pattern,
                                          const std::function<void(Object*, void*)>& function, void* data) {
  std::regex re(pattern, std::regex::ECMAScript);
  for (auto& entry : m_Objects)
    if (std::regex_match(entry.first, re)) function(entry.second, data);
}

void Scene::SetObjectLoadHook(const std::string& pattern, const std::function<void(int)>& function) {
  // A second hook for the same pattern replaces the first, and an empty function switches it off,
  // because CallLoadHooks skips empty ones.
  m_LoadHooks[pattern] = function;
}

bool Scene::MatchesMeshPattern(const std::string& name) const {
  for (const std::string& pattern : m_MeshNamePatterns)
    if (FullMatch(pattern, name)) return true;
  return false;
}

// --- StaticObjectBounds ---

void StaticObjectBounds::BuildAll() {
  // Decides which geometry can stay still: it needs parts, must not be a billboard and must have
  // no bones in any mesh. The objects named as bones are gathered on the way, each once.
  std::vector<GeomObject*> bones;
  for (const auto& entry : m_pScene->GetObjects()) {
    Object* object = entry.second;
    if (!object || object->GetType() != 0) continue;
    GeomObject* geometry = static_cast<GeomObject*>(object);
    if (geometry->m_Parts.empty() || geometry->m_bBillboard) continue;
    bool skinned = false;
    for (const auto& mesh : geometry->m_Parts) {
      if (!mesh) continue;
      for (const MeshBone& bone : mesh->m_Bones) {
        skinned = true;
        GeomObject* boneObject = m_pScene->GetGeomObject(bone.m_Name);
        if (boneObject && std::find(bones.begin(), bones.end(), boneObject) == bones.end()) bones.push_back(boneObject);
      }
    }
    if (!skinned) geometry->SetStatic(true);
  }
  // Done after the loop, so the reset follows every SetStatic call even when a bone is itself
  // geometry that the loop has marked.
  for (GeomObject* bone : bones) bone->ResetUpdated();
  for (Object* child : m_pScene->GetRoot()->GetChildren())
    if (!child->IsStatic()) child->ResetUpdated();
}
