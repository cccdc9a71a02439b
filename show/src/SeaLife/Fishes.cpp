// The fish container's aquarium, per-frame motion, school spawning and drawing.
#include "SeaLife/Fishes.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"
#include "SeaLife/AquaFish.h"
#include "SeaLife/FishSchool.h"

// Runs the fish population: InitAquarium sets up the grid, Update moves the fish and starts or
// retires schools, and Render walks the draw list. A live school stands in both m_Schools and
// m_DrawList, and the two must change together, because Render follows the pointers in the list.
// Schools are owned and deleted here, while individual fish are just referenced. Each school keeps
// a pointer to the grid, so it has to go before the grid does.
CFishes::~CFishes() { ReleaseSchools(); }

void CFishes::InitAquarium(Scene* scene) {
  GeomObject* box = scene ? scene->GetGeomObject("Aquabox01") : nullptr;
  if (!box) {
    g_Log.Print("FAILED to find aquarium box: %s\n", "Aquabox01");
    m_Grid.Release();  // no aquarium: every swimmer finds its way blocked and stays put
    return;
  }
  m_Grid.Init({box->GetBoundingBoxMin(false), box->GetBoundingBoxMax(false)}, D3DXVECTOR3(3, 3, 3));
  scene->ForEachObjectMatching("Boundbox.*", [this](Object* object) { AddBoundBox(object); });
}

void CFishes::AddBoundBox(Object* object) {
  // The type check is what makes the static_cast below valid.
  if (!object || object->GetType() != Object::kGeomObject) return;
  GeomObject* geom = static_cast<GeomObject*>(object);
  m_Grid.MarkBox({geom->GetBoundingBoxMin(false), geom->GetBoundingBoxMax(false)}, true, true);
}

void CFishes::AddFish(CAquaFish* fish) {
  m_Fish.push_back(fish);
  FishDrawItem item;
  item.fish = fish;
  m_DrawList.push_back(item);
}

void CFishes::SetCamera(Object* camera) {
  m_pCamera = camera;
  m_Grid.SetCamera(camera);
  for (CFishSchool* school : m_Schools) school->SetCamera(camera);
}

int CFishes::SchoolMemberCount(int clones, int random) {
  // A pool of fewer than five clones would make the modulus zero or negative: the school takes the pool.
  if (clones - 4 <= 0) return std::max(clones, 0);
  // With 15 clones the remainder is 0 to 10, giving 5 to 15 members; with 8 clones a random 7
  // gives 7 % 4 + 5 = 8.
  return std::min(random % (clones - 4) + 5, clones);
}

void CFishes::Update(Scene* scene) {
  for (CAquaFish* fish : m_Fish) fish->Update();

  // At most one school is tried per frame. A pick whose name is already swimming, or whose pool is
  // empty, is dropped, and another is drawn on the next frame.
  if (int(m_Schools.size()) < m_nMaxSchools && !m_SchoolTemplates.empty()) {
    auto pick = m_SchoolTemplates.begin();
    std::advance(pick, size_t(rand()) % m_SchoolTemplates.size());
    const bool inUse = std::any_of(m_Schools.begin(), m_Schools.end(),
                                   [&](CFishSchool* school) { return school->GetName() == pick->first; });
    const int members = SchoolMemberCount(pick->second, rand());
    if (!inUse && members > 0) {
      CFishSchool* school = new CFishSchool(scene, pick->first, members, &m_Grid);
      // SetCamera reaches just the schools alive when it is called, so a new one is given the
      // current camera here.
      school->SetCamera(m_pCamera);
      m_Schools.push_back(school);
      FishDrawItem item;
      item.school = school;
      m_DrawList.push_back(item);
    }
  }

  for (size_t i = 0; i < m_Schools.size(); ++i) {
    CFishSchool* school = m_Schools[i];
    if (school->Update()) continue;
    school->Destroy();
    // The draw item goes before the delete, or Render would follow a dangling pointer.
    m_DrawList.erase(std::remove_if(m_DrawList.begin(), m_DrawList.end(),
                                    [&](const FishDrawItem& item) { return item.school == school; }),
                     m_DrawList.end());
    m_Schools.erase(m_Schools.begin() + long(i));
    delete school;
    break;  // the schools behind it wait for the next frame
  }
}

void CFishes::Render(IDirect3DDevice9*, Camera* camera) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  // The matching PopStates puts the caller's blend and fog states back.
  cache->PushStates();
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  std::vector<CSchoolFish*> members;
  for (const FishDrawItem& item : m_DrawList) {
    cache->SetRenderState(D3DRS_FOGENABLE, TRUE);
    if (item.fish) {
      item.fish->m_Body.Render(camera, m_pLight);
    } else if (item.school && item.school->IsStarted()) {
      // Blended bodies are drawn far to near from the camera, so nearer fish cover farther ones.
      members = item.school->GetMembers();
      const D3DXVECTOR3 eye = camera ? *camera->GetPosition() : D3DXVECTOR3(0, 0, 0);
      // Sorts a local list, leaving the school's own order alone; squared lengths order the same
      // as lengths and save the roots. Without a camera the origin serves as the eye.
      std::sort(members.begin(), members.end(), [&](CSchoolFish* a, CSchoolFish* b) {
        const D3DXVECTOR3 da = a->m_Body.m_vPosition - eye, db = b->m_Body.m_vPosition - eye;
        return D3DXVec3LengthSq(&da) > D3DXVec3LengthSq(&db);
      });
      for (CSchoolFish* member : members) member->m_Body.Render(camera, m_pLight);
    }
  }
  cache->PopStates();
}

void CFishes::ReleaseSchools() {
  for (CFishSchool* school : m_Schools) {
    school->Destroy();
    delete school;
  }
  m_Schools.clear();
  // Items of individual fish stay; the stale school pointers are compared with null but not
  // followed.
  m_DrawList.erase(std::remove_if(m_DrawList.begin(), m_DrawList.end(),
                                  [](const FishDrawItem& item) { return item.school != nullptr; }),
                   m_DrawList.end());
}
