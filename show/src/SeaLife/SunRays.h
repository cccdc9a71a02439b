// The underwater sun rays: light-shaft billboards switched on at random, faded in, shone for a random
// lifetime and faded out, each dimmed as the camera comes close to its axis.
#pragma once

#include <d3dx9.h>

#include <vector>

#include "Engine/Timer.h"
#include "Engine/TuningControl.h"

class GeomObject;
class Object;
class Scene;

class SunRay : public CLocalTimer {
 public:
  explicit SunRay(GeomObject* object);

  // One frame; may clear the active flag (the controller counts that).
  void Update(Object* camera);
  // The ray's opacity factor for its clock time (0 when it has gone dark) and whether it is still lit.
  float Fade(float t, bool* lit) const;
  // How much of the opacity a camera at `distance` from the axis leaves (0 to 1).
  float DistanceFactor(float distance) const;
  // The camera's distance from the ray's axis (the object's world z axis through its position).
  static float AxisDistance(const D3DXVECTOR3& camera, const D3DXVECTOR3& position, const D3DXVECTOR3& axis);

  GeomObject* object;
  bool active = false;
  float showTime = 0;
  float hideTime = 0;
  float lifeTime = 0;
  float maxOpacity = 1.0f;
  float hideDistanceMin = 0;
  float hideDistanceMax = 0.001f;
  // The alpha written last (0..255), for tests and the debug display.
  float lastAlpha = 0;
};

class SunRayController {
 public:
  SunRayController();

  // The callback for the scene's object enumeration: hides the object and adds a dark ray for it.
  static void AddRay(Object* object, void* controller);
  void AddRay(GeomObject* object);
  // The scene set-up: the "bb_Ray.*" objects get the sun-ray effect, every "bb_Ray_<digits>" becomes a
  // ray, then the tuning.
  void InitFromScene(Scene* scene, TuningControl& tuning);
  // Reads the tuning values with their defaults and installs the change handlers.
  void RegisterTuning(TuningControl& tuning);
  void Update(Object* camera);
  // Draws the lit rays through their materials (the scene's lists leave the "bb_Ray" objects out).
  void Render();

  // The lit-ray bookkeeping.
  int GetActiveCount() const { return activeCount; }

  std::vector<SunRay> rays;
  CLocalTimer spawnClock;
  float lifeTimeMin = 0, lifeTimeMax = 0;
  float showTimeMin = 0, showTimeMax = 0;
  float hideTimeMin = 0, hideTimeMax = 0;
  int numRaysMin = 0, numRaysMax = 0;
  int activeCount = 0;
  float spawnInterval = 0;

 private:
  void Activate(SunRay& ray);
  // The k-th dark ray (rand() mod the dark count); null when every ray is lit.
  SunRay* ChooseDarkRay();

  // The handlers reach into the rays: they go first, with the controller.
  TuningControl::CRegistrations m_TuningHandlers;
};
