// A short-lived school of small fish: it plans a long path through the aquarium that starts out of the
// camera's sight, swims it and ends; its members sit on a lattice round the school's centre and each
// weaves on a little path of its own inside a private grid the size of the school.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/SplinePath.h"
#include "Engine/Timer.h"
#include "SeaLife/AquariumGrid.h"
#include "SeaLife/FishBody.h"

class Object;
class Scene;

class CSchoolFish {
 public:
  // Binds the clone "<model>_%02i" (plain mode) and reserves its lattice place in the private grid.
  CSchoolFish(Scene* scene, const std::string& modelName, int index, CAquariumGrid* privateGrid,
              const D3DXVECTOR3& latticePosition, float spacing);
  CSchoolFish(const CSchoolFish&) = delete;
  CSchoolFish& operator=(const CSchoolFish&) = delete;

  void InitPath();
  void ExtendPath();
  // One step of `step` along the school's path, the school being at `frame`.
  void Update(float step, const TPlacedDirection& frame);

  CLocalTimer m_Clock;
  float m_fSpacing;
  CFishBody m_Body;
  TPlacedDirection m_Local;
  int m_nIndex;
  CAquariumGrid* m_pGrid;
  std::unique_ptr<CSplinePath> m_pPath;
  float m_fPathDistance = 0;
  float m_fTravelled = 0;
  float m_fReservationStart = 0;
  float m_fWeave;

 private:
  void MarkPointsFrom(float distance, bool set);
};

class CFishSchool {
 public:
  static constexpr float kSpacing = 0.7f;

  CFishSchool(Scene* scene, const std::string& modelName, int memberCount, CAquariumGrid* aquarium);
  ~CFishSchool();
  CFishSchool(const CFishSchool&) = delete;
  CFishSchool& operator=(const CFishSchool&) = delete;

  // False once the school has reached the end of its path (its reservations are freed by then).
  bool Update();
  // Hides and releases the members' bodies, so the clones go back to the pool.
  void Destroy();
  // Reserves or frees the boxes round the points of the school's path in the aquarium.
  void MarkPath(bool set);

  // The lattice side for n members and the lattice place of member i.
  static int LatticeSide(int memberCount);
  static D3DXVECTOR3 LatticePosition(int i, int side, float size);

  bool IsStarted() const { return m_bStarted; }
  const std::string& GetName() const { return m_strName; }
  const std::vector<CSchoolFish*>& GetMembers() const { return m_Members; }
  void SetCamera(Object* camera) { m_pCamera = camera; }

  float m_fSize;
  float m_fSpacing = kSpacing;
  float m_fSpeed;
  CLocalTimer m_Clock;
  CAquariumGrid m_PrivateGrid;
  CAquariumGrid* m_pAquarium;
  TPlacedDirection m_Frame;
  std::unique_ptr<CSplinePath> m_pPath;
  float m_fDistance = 0;
  std::vector<CSchoolFish*> m_Members;
  bool m_bStarted = false;
  std::string m_strName;
  Object* m_pCamera = nullptr;
};
