// The shark and the sea turtle: each crosses the aquarium at a fixed height on a path planned from one of
// its start dummies, swims it at constant speed with a smoothed heading and, at its end, plans the next
// crossing. The shark's spine bends with the path; the turtle plays its own swim animation.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <vector>

#include "Engine/SplinePath.h"
#include "Engine/Timer.h"
#include "SeaLife/AquariumGrid.h"
#include "SeaLife/FishBodyModifier.h"

class GeomObject;
class Object;

class CSharkPath {
 public:
  // Frees the old plan and starts a three-point plan from a random start point toward the box's centre.
  void Restart();
  // Reserves or frees the boxes round the plan's points, sampled every 2 * cell radius.
  void MarkCells(bool set);
  // A free heading near `from`'s (yaw turns only) reaching 30 ahead; false when none is.
  bool FindNext(TPlacedDirection* out, const TPlacedDirection& from, const D3DXVECTOR3& extents);

  CSplinePath m_Path;
  CAquariumGrid* m_pGrid = nullptr;
  bool m_bStarted = false;
  float m_fCellRadius = 15;
  std::vector<D3DXVECTOR3> m_StartPoints;
  Object* m_pCamera = nullptr;
};

class CTrajectoryFunctor : public CTrajectoryFunctorInterface {
 public:
  // The path point and heading x behind the reference distance (the finish point beyond the path).
  D3DXVECTOR3 Position(float x) override;
  D3DXVECTOR3 Direction(float x) override;

  CSplinePath* m_pPath = nullptr;
  float m_fCachedDistance = -1;
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXVECTOR3 m_vDirection{1, 0, 0};
  float m_fReference = 0;

 private:
  void Evaluate(float x);
};

class CShark {
 public:
  CShark();
  virtual ~CShark();
  CShark(const CShark&) = delete;
  CShark& operator=(const CShark&) = delete;

  virtual void SetBody(GeomObject* body);
  virtual void SetRoot(Object* root);

  // One frame; false on the frame a crossing ends.
  bool Update();
  void SetSpeed(float speed) { m_fSpeed = speed; }
  void SetScale(float scale) { m_fScale = scale; }
  void SetBodyAnimation(float animationSpeed, float attenuation, float positionFactor, float sinFactor);
  void SetGrid(CAquariumGrid* grid);
  void SetCamera(Object* camera) { m_Path.m_pCamera = camera; }
  // Appends a spine bone (shark only) and gives it the body modifier.
  void AddSpineBone(Object* bone);

  // The root matrix: scaled, facing along `heading` (kept level), placed at `position`.
  static D3DXMATRIX HeadingMatrix(const D3DXVECTOR3& heading, const D3DXVECTOR3& position, float scale);

  CLocalTimer m_Clock;
  CSharkPath m_Path;
  CTrajectoryFunctor m_Functor;
  std::shared_ptr<CFishBodyModifier> m_pBodyModifier;
  CAquariumGrid* m_pGrid = nullptr;
  Object* m_pRoot = nullptr;
  GeomObject* m_pBody = nullptr;
  std::vector<Object*> m_SpineBones;
  float m_fSpeed = 0;
  float m_fScale = 1.0f;
  D3DXVECTOR3 m_vHeading{0, 0, 0};

 protected:
  void ShowBody(bool visible);
};

class CTurtle : public CShark {
 public:
  void SetBody(GeomObject* body) override;
  void SetRoot(Object* root) override;

  Object* m_pArmature = nullptr;
};
