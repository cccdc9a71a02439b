// CQuorvaneApp's two object lists: what lies under water (drawn in the under-water fog) and everything
// else above it (drawn with the water's clip plane), each drawn far to near from the camera.
#include <algorithm>
#include <cstring>

#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"

namespace {

bool StartsWith(const std::string& name, const char* prefix) { return name.compare(0, strlen(prefix), prefix) == 0; }

void RenderFarToNear(std::vector<GeomObject*>& objects, Camera* camera) {
  if (camera) {
    const D3DXVECTOR3 eye(camera->GetWorldMatrix()._41, camera->GetWorldMatrix()._42, camera->GetWorldMatrix()._43);
    auto distance = [&eye](GeomObject* o) {
      const D3DXVECTOR3 d = *o->GetPosition() - eye;
      return D3DXVec3LengthSq(&d);
    };
    std::stable_sort(objects.begin(), objects.end(),
                     [&distance](GeomObject* a, GeomObject* b) { return distance(a) > distance(b); });
  }
  for (GeomObject* object : objects) {
    if (!object->IsVisible()) continue;
    for (unsigned i = 0; i < object->GetPartCount(); ++i) object->GetPart(i)->Render();
  }
}

}  // namespace

void CQuorvaneApp::InitUnderwaterObjects() {
  m_UnderwaterObjects.clear();
  m_SurfaceObjects.clear();
  if (!m_pMainScene) return;
  for (const auto& entry : m_pMainScene->GetObjects()) {
    if (entry.second->GetType() != Object::kGeomObject) continue;
    GeomObject* object = static_cast<GeomObject*>(entry.second);
    if (object == m_pSkybox || object->m_Parts.empty()) continue;
    const std::string& name = entry.first;
    if (StartsWith(name, "under_")) {
      if (!StartsWith(name, "under_fish") && !StartsWith(name, "under_Fish")) m_UnderwaterObjects.push_back(object);
    } else if (!StartsWith(name, "bb_Ray")) {
      m_SurfaceObjects.push_back(object);
    }
  }
  g_Log.Print("Under-water objects: %u, surface objects: %u\n", unsigned(m_UnderwaterObjects.size()),
              unsigned(m_SurfaceObjects.size()));
}

void CQuorvaneApp::RenderUnderwaterObjects() {
  RenderFarToNear(m_UnderwaterObjects, m_pMainScene ? m_pMainScene->GetDefaultCamera() : nullptr);
}

void CQuorvaneApp::RenderSurfaceObjects() {
  RenderFarToNear(m_SurfaceObjects, m_pMainScene ? m_pMainScene->GetDefaultCamera() : nullptr);
}
