// The fish container: every individual fish, the pool of small-fish clones for schools, the live schools
// and the aquarium grid they all plan in; it moves them each frame and draws them blended and fogged.
#pragma once

#include <d3d9.h>

#include <map>
#include <string>
#include <vector>

#include "SeaLife/AquariumGrid.h"

class CAquaFish;
class CFishSchool;
class Camera;
class Light;
class Object;
class Scene;

struct FishDrawItem {
  CAquaFish* fish = nullptr;
  CFishSchool* school = nullptr;
};

class CFishes {
 public:
  CFishes() = default;
  ~CFishes();
  CFishes(const CFishes&) = delete;
  CFishes& operator=(const CFishes&) = delete;

  // The grid from the world box of "Aquabox01" (cells of 3), then every "Boundbox.*" blocked.
  void InitAquarium(Scene* scene);
  void AddBoundBox(Object* object);
  // Appends an individual fish (not owned) and its draw item.
  void AddFish(CAquaFish* fish);
  // One frame of motion for fish and schools.
  void Update(Scene* scene);
  void Render(IDirect3DDevice9* device, Camera* camera);
  // Destroys the live schools.
  void ReleaseSchools();
  // The member count of a new school for a pool of `clones` clones (5 to 15 with 15).
  static int SchoolMemberCount(int clones, int random);

  void SetCamera(Object* camera);

  std::vector<CAquaFish*> m_Fish;
  std::map<std::string, int> m_SchoolTemplates;
  std::vector<CFishSchool*> m_Schools;
  std::vector<FishDrawItem> m_DrawList;
  CAquariumGrid m_Grid;
  Object* m_pCamera = nullptr;
  Light* m_pLight = nullptr;
  int m_nMaxSchools = 3;
};
