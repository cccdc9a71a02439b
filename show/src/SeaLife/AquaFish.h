// An individual fish: it plans its own path through the aquarium, moves along it at the speed its speed
// machine chooses and hands its head, facing, speed and bend to its body every frame.
#pragma once

#include <d3dx9.h>

#include <string>

#include "Engine/Timer.h"
#include "SeaLife/FishBody.h"
#include "SeaLife/FishSpeedController.h"
#include "SeaLife/FishTrajectory.h"

class CAquariumGrid;
class Camera;
class Scene;

class CAquaFish {
 public:
  CAquaFish() = default;
  CAquaFish(const CAquaFish&) = delete;
  CAquaFish& operator=(const CAquaFish&) = delete;

  // Binds the body to the named clone (bend mode), measures the length and the swim extents.
  void Create(Scene* scene, const std::string& objectName, float scaleFactor);
  // Stores the grid and picks a free start direction from the start position; the plan starts anew.
  void FindStartDirection(CAquariumGrid* grid);
  // One frame of motion.
  void Update();
  void SetCaustic(float width, float height, float speedU, float speedV);
  // The same, under the name the set-up binds to the caustic keys.
  void SetCausticParameters(float width, float height, float speedU, float speedV) {
    SetCaustic(width, height, speedU, speedV);
  }
  void SetCausticCamera(Camera* camera) { m_Body.m_Bend.m_pCausticCamera = camera; }

  // A point's speed factor for a speed: slow up to 70, middle up to 233, fast above.
  static float BandFactor(const TrajectoryPoint& point, float speed);
  // The bend angle moved toward `target` by at most `rate` * dt.
  static float StepBend(float current, float target, float rate, float dt);

  CLocalTimer m_Clock;
  CAquariumGrid* m_pGrid = nullptr;
  CFishBody m_Body;
  D3DXVECTOR3 m_vStartPosition{0, 0, 0};
  CFishTrajectory m_Trajectory;
  CFishSpeedController m_SpeedController;
  D3DXVECTOR3 m_vHead{0, 0, 0};
  D3DXVECTOR3 m_vFacing{1, 0, 0};
  float m_fBendAngle = 0;
  float m_fDistance = 0;
  float m_fLength = 50;
  float m_fBendRate = 1.0f;
  float m_fSpeed = 0;
};
