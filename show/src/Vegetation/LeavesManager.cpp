// The leaves manager: wrapping leaf objects and giving them the fog.
#include <cstring>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"
#include "Vegetation/Leaves.h"

LeavesManager::~LeavesManager() {
  // The scene forgot the objects' names when the leaves took them; it owns what it knows.
  for (const std::unique_ptr<Leaves>& leaves : m_Leaves)
    if (m_pScene && leaves->m_pObject) m_pScene->AddObject(leaves->m_pObject);
}

Leaves* LeavesManager::AddLeaves(const std::string& objectName) {
  GeomObject* object = m_pScene ? m_pScene->GetGeomObject(objectName) : nullptr;
  if (!object) {
    g_Log.Print("Error while adding leaves. No object with name \"%s\"\n", objectName.c_str());
    return nullptr;
  }
  std::unique_ptr<Leaves> leaves(new Leaves(this));
  if (object->m_Parts.empty()) {
    g_Log.Print("Error while initializing leaves. Leaves object contain 0 meshes. \n");
    g_Log.Print("Error while adding leaves. Failed to init leaves based on object \"%s\"\n", objectName.c_str());
    return nullptr;
  }
  leaves->m_pScene = m_pScene;
  leaves->m_pObject = object;
  leaves->m_strName = object->GetName();
  leaves->m_bInitialised = true;
  leaves->m_bEnabled = true;
  // From now on the leaves draw it, after the scene, blended and farthest first.
  m_pScene->RemoveObject(object);
  leaves->m_bLighting = m_bLighting;
  leaves->m_bUseMaterialEffect = m_bUseMaterialEffect;
  leaves->m_bPendingEnable = true;
  m_Leaves.push_back(std::move(leaves));
  return m_Leaves.back().get();
}

void LeavesManager::SetFog(const DXUtil::FogState& fog) {
  m_Fog = fog;
  DWORD density;
  memcpy(&density, &fog.density, 4);
  for (const std::unique_ptr<Leaves>& leaves : m_Leaves) {
    if (!leaves->m_bUseMaterialEffect || !leaves->m_pObject) continue;
    leaves->m_pObject->m_FogEnable.Set(fog.mode != 0 ? TRUE : FALSE);
    leaves->m_pObject->m_FogDensity.Set(density);
    leaves->m_pObject->m_FogColor.Set(fog.color);
  }
}
