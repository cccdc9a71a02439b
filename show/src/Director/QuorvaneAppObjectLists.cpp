// CQuorvaneApp's two object lists: what lies under water (drawn in the under-water fog) and everything
// else above it (drawn with the water's clip plane), each drawn far to near from the camera.
#include <cstring>

#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"

namespace {

bool StartsWith(const std::string& name, const char* prefix) { return name.compare(0, strlen(prefix), prefix) == 0; }

}  // namespace

void CQuorvaneApp::InitUnderwaterObjects() {
  m_UnderwaterObjects.clear();
  m_SurfaceObjects.clear();
  m_UnderwaterList.m_Entries.clear();
  m_SurfaceList.m_Entries.clear();
  if (!m_pMainScene) return;
  for (const auto& entry : m_pMainScene->GetObjects()) {
    if (entry.second->GetType() != Object::kGeomObject) continue;
    GeomObject* object = static_cast<GeomObject*>(entry.second);
    if (object == m_pSkybox || object->m_Parts.empty()) continue;
    const std::string& name = entry.first;
    if (StartsWith(name, "under_")) {
      if (!StartsWith(name, "under_fish") && !StartsWith(name, "under_Fish")) {
        m_UnderwaterObjects.push_back(object);
        m_UnderwaterList.Add(object);
      }
    } else if (!StartsWith(name, "bb_Ray")) {
      m_SurfaceObjects.push_back(object);
      m_SurfaceList.Add(object);
    }
  }
  g_Log.Print("Under-water objects: %u, surface objects: %u\n", unsigned(m_UnderwaterObjects.size()),
              unsigned(m_SurfaceObjects.size()));
}

void CQuorvaneApp::RenderUnderwaterObjects() {
  if (m_pMainScene) m_UnderwaterList.Render(m_pMainScene->GetDefaultCamera());
}

void CQuorvaneApp::RenderSurfaceObjects() {
  if (m_pMainScene) m_SurfaceList.Render(m_pMainScene->GetDefaultCamera());
}
