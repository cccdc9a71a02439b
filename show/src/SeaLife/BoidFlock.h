// The bird flock above the lagoon: boids steered by cohesion, separation, a bounding area, alignment,
// obstacle avoidance and a damping of vertical motion, stepped in fixed slices of the frame time.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Timer.h"

class CBoidFlock;
class GeomObject;
class Object;
class Scene;

// Something the birds fly round.
class CBoidObstacle {
 public:
  virtual ~CBoidObstacle() = default;
  virtual float Distance(const D3DXVECTOR3& point) = 0;
  virtual D3DXVECTOR3 AvoidanceDirection(const D3DXVECTOR3& point, const D3DXVECTOR3& direction) = 0;
  virtual D3DXVECTOR3 Centre() = 0;
  virtual void Draw() {}
};

struct CBoid {
  CBoid();

  GeomObject* object = nullptr;  // the bird's instance
  Object* node = nullptr;        // the scene node found for it
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 direction{1, 0, 0};  // unit length
  float speed = 100.0f;
  CBoidFlock* flock = nullptr;
  float centerOfMassFactor = 1.0f;
  float flockSpeedFactor = 1.0f;
  float collisionFactor = 1.0f;
  float collisionCheckRadius = 100.0f;
  float areaDimensionsFactor = 1.0f;
  float flockDirectionFactor = 1.0f;
  float flockDirectionCheckRadius = 150.0f;
  float obstacleCorrectionFactor = 1.0f;
  float obstacleCheckDistance = 100.0f;
  float zAxisMovementFactor = 0.98f;
  float startDelay = 0.0f;
  CLocalTimer noiseClock;
  D3DXVECTOR3 noiseScale{0, 0, 0};
  D3DXVECTOR3 noiseFrequency{0, 0, 0};
  bool noise = false;
  D3DXMATRIX world;  // the matrix written last
};

class CBoidFlock {
 public:
  explicit CBoidFlock(Scene* scene);
  ~CBoidFlock();
  CBoidFlock(const CBoidFlock&) = delete;
  CBoidFlock& operator=(const CBoidFlock&) = delete;

  // A boid for the named instance and node, placed at random in the area with a random heading; none
  // when either is missing.
  CBoid* AddBoid(const std::string& objectName, const std::string& nodeName);
  // A boid for an instance in hand (tests and the set-up use it with the scene's own objects).
  CBoid* AddBoid(GeomObject* object, Object* node);
  CBoid* GetBoid(int index);
  int GetCount() const { return int(m_Boids.size()); }

  // The frame: the elapsed time split into steps of at most the maximum delta.
  void Update();
  // Steps of one frame time `t`, as Update splits it (the step sizes, in order).
  std::vector<float> SplitFrame(float t) const;
  void Step(float dt);
  void StepBoid(CBoid& boid, float dt);
  void SetCollisionCheckRadius(float radius);
  void DrawArea();
  void AddObstacle(CBoidObstacle* obstacle) { m_Obstacles.push_back(obstacle); }

  void SetAreaCentre(const D3DXVECTOR3& centre) { m_vAreaCentre = centre; }
  void SetAreaDimension(const D3DXVECTOR3& dimension) { m_vAreaDimension = dimension; }
  void SetSmoothedUpdate(bool smoothed) { m_bSmoothedUpdate = smoothed; }
  void SetMaxUpdateDelta(float delta);
  void SetMaxUpdates(int count) { m_nMaxUpdates = count; }
  float GetMaxUpdateDelta() const { return m_fMaxUpdateDelta; }
  const D3DXVECTOR3& GetCentreOfMass() const { return m_vCentreOfMass; }
  const std::vector<CBoidObstacle*>& GetObstacles() const { return m_Obstacles; }
  const std::vector<std::unique_ptr<CBoid>>& GetBoids() const { return m_Boids; }

 private:
  void Orient(CBoid& boid);

  Scene* m_pScene;
  std::vector<std::unique_ptr<CBoid>> m_Boids;
  D3DXVECTOR3 m_vAreaCentre{0, 0, 0};
  D3DXVECTOR3 m_vAreaDimension{300, 300, 200};
  D3DXVECTOR3 m_vCentreOfMass{0, 0, 0};
  std::vector<CBoidObstacle*> m_Obstacles;
  CLocalTimer m_Clock;
  double m_fLastTime = 0;
  bool m_bMeasureNextStep = true;
  bool m_bSmoothedUpdate = false;
  float m_fMeasuredStepTime = 0;
  float m_fMaxUpdateDelta = 0.1f;
  int m_nMaxUpdates = 10;
};
