// Switching, fading and camera dimming of the underwater sun rays.
#include "SeaLife/SunRays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MathUtils.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"

// Lights a changing handful of sun rays, each fading in, living for a random time and fading out,
// and dims those whose axis passes close to the camera. InitFromScene collects the rays and hooks
// up the tuning values; then SunRayController::Update starts dark rays and lets each SunRay work
// out its own opacity, and Render draws the lit ones. activeCount must equal the number of rays
// with active set: Activate raises it and the controller's Update lowers it when a ray goes dark.
SunRay::SunRay(GeomObject* o) : CLocalTimer(1.0f, 0.0f), object(o) {}

float SunRay::Fade(float t, bool* lit) const {
  float fade = 1;
  *lit = true;
  if (showTime > t) fade = t / showTime;
  // The fade-out overrides the fade-in where they overlap. With lifeTime 14, showTime 4 and
  // hideTime 5, t = 2 gives 0.5, t = 12 gives 2 / 5 = 0.4, and from 14 on the ray is out.
  if (t > lifeTime - hideTime) {
    if (lifeTime > t)
      fade = (lifeTime - t) / hideTime;  // hideTime > lifeTime - t > 0 here
    else
      *lit = false;
  }
  return fade;
}

float SunRay::DistanceFactor(float distance) const {
  const float range = hideDistanceMax - hideDistanceMin;
  // Equal hide distances: no fade band, invisible below and fully shown from the distance on.
  const float k = range > 0 ? (distance - hideDistanceMin) / range : distance >= hideDistanceMax ? 1.0f : 0.0f;
  // With hide distances 1 and 4, a distance of 2.5 gives 0.5; nearer than 1 gives 0 and beyond 4
  // gives 1.
  return std::max(0.0f, std::min(1.0f, k));
}

float SunRay::AxisDistance(const D3DXVECTOR3& camera, const D3DXVECTOR3& position, const D3DXVECTOR3& axis) {
  D3DXVECTOR3 a;
  D3DXVec3Normalize(&a, &axis);
  // The sine of the angle to the axis times the length is the distance from the axis line. For d =
  // (3, 0, 4) and the z axis, L is 5, the cosine 0.8, the sine 0.6 and the result 3.
  const D3DXVECTOR3 d = camera - position;
  const float L = D3DXVec3Length(&d);
  if (!(L > 0)) return 0;
  const float cosine = D3DXVec3Dot(&d, &a) / L;
  // Rounding can push the cosine slightly past 1, so a negative value is caught before the root.
  const float radicand = 1 - cosine * cosine;
  const float sine = radicand > 0 ? sqrtf(radicand) : 0;
  return std::fabs(sine * L);
}

void SunRay::Update(Object* camera) {
  const float t = float(GetTime());
  bool lit = true;
  const float fade = Fade(t, &lit);
  if (!lit) active = false;
  if (!active) {
    if (object) object->SetVisible(false, true);
    return;
  }
  const float base = fade * 255 * maxOpacity;
  // Without a camera or object the factor comes out as 1, so the ray is not dimmed.
  float distance = hideDistanceMax;
  if (camera && object) {
    const D3DXMATRIX& world = object->GetWorldMatrix();
    // Row 2 of the world matrix is the object's local z axis, taken as the ray's axis.
    distance = AxisDistance(*camera->GetPosition(), *object->GetPosition(), D3DXVECTOR3(world(2, 0), world(2, 1), world(2, 2)));
  }
  const float alpha = DistanceFactor(distance) * base;
  lastAlpha = alpha;
  if (!object) return;
  object->SetVisible(true, true);
  if (object->m_Parts.empty() || !object->m_Parts[0]->GetMaterial()) return;
  Material* material = object->m_Parts[0]->GetMaterial();
  // Converting a non-finite or out-of-range float to an integer is undefined, hence the check and
  // clamp first.
  const float clamped = std::max(0.0f, std::min(255.0f, std::isfinite(alpha) ? alpha : 0.0f));
  material->m_Effect.m_DiffuseMaps[0].SetOpacity(uint8_t(int(clamped) & 0xFF));
  if (material->IsDirty()) material->Update();
  if (material->m_Effect.m_bHasEffect) material->m_Effect.SetVariable("opacity", D3DXVECTOR4(alpha / 255, 0, 0, 0));
}

SunRayController::SunRayController() : spawnClock(1.0f, 0.0f) {}

void SunRayController::AddRay(Object* object, void* controller) {
  if (!object || !controller || object->GetType() != Object::kGeomObject) return;
  static_cast<SunRayController*>(controller)->AddRay(static_cast<GeomObject*>(object));
}

void SunRayController::AddRay(GeomObject* object) {
  object->SetVisible(false, true);
  rays.emplace_back(object);
}

void SunRayController::InitFromScene(Scene* scene, TuningControl& tuning) {
  if (scene) {
    // The effect goes to a wider set than the rays: "bb_Ray_Big" gets it, but just names with a
    // number after the underscore, such as "bb_Ray_7", join the list.
    scene->ForEachObjectMatching("bb_Ray.*", [](Object* object) {
      if (object->GetType() != Object::kGeomObject) return;
      for (const RefPtr<Mesh>& part : static_cast<GeomObject*>(object)->m_Parts)
        if (part->GetMaterial()) part->GetMaterial()->SetEffectNamePattern("MatDiffMix_SunRay");
    });
    // The typed pointer picks the static overload of AddRay, which gets the controller back
    // through the data argument.
    void (*add)(Object*, void*) = &SunRayController::AddRay;
    scene->ForEachObjectMatchingWithData("bb_Ray_\\d+", add, this);
  }
  RegisterTuning(tuning);
  g_Log.Print("Sun rays: %d\n", int(rays.size()));
}

void SunRayController::RegisterTuning(TuningControl& tuning) {
  tuning.GetValuePtrWithDefault("SunRays.LifeTime.Min", 14);
  tuning.GetValuePtrWithDefault("SunRays.LifeTime.Max", 20);
  tuning.GetValuePtrWithDefault("SunRays.ShowTime.Min", 4);
  tuning.GetValuePtrWithDefault("SunRays.ShowTime.Max", 7);
  tuning.GetValuePtrWithDefault("SunRays.HideTime.Min", 4);
  tuning.GetValuePtrWithDefault("SunRays.HideTime.Max", 7);
  tuning.GetValuePtrWithDefault("SunRays.NumSimulateousRays.Min", 5);
  tuning.GetValuePtrWithDefault("SunRays.NumSimulateousRays.Max", 9);
  tuning.GetValuePtrWithDefault("SunRays.MaxOpacity", 1);
  tuning.GetValuePtrWithDefault("SunRays.HideCameraDistance.Min", 1);
  tuning.GetValuePtrWithDefault("SunRays.HideCameraDistance.Max", 4);
  // The handlers capture this, so the controller must stay at its address while they are
  // registered. New time ranges apply from a ray's next Activate; rays already lit keep the times
  // they drew.
  m_TuningHandlers.AddChangeHandler(tuning, "SunRays.LifeTime.Min", "SunRays.LifeTime.Max", [this](float a, float b) {
    lifeTimeMin = a;
    lifeTimeMax = b;
  });
  m_TuningHandlers.AddChangeHandler(tuning, "SunRays.ShowTime.Min", "SunRays.ShowTime.Max", [this](float a, float b) {
    showTimeMin = a;
    showTimeMax = b;
  });
  m_TuningHandlers.AddChangeHandler(tuning, "SunRays.HideTime.Min", "SunRays.HideTime.Max", [this](float a, float b) {
    hideTimeMin = a;
    hideTimeMax = b;
  });
  m_TuningHandlers.AddChangeHandler(tuning, "SunRays.NumSimulateousRays.Min", "SunRays.NumSimulateousRays.Max",
                                    [this](float a, float b) {
                                      numRaysMin = int(a);
                                      numRaysMax = int(b);
                                    });
  m_TuningHandlers.AddChangeHandler(tuning, "SunRays.MaxOpacity", [this](float value) {
    for (SunRay& ray : rays) ray.maxOpacity = value;
  });
  m_TuningHandlers.AddChangeHandler(tuning, "SunRays.HideCameraDistance.Min", "SunRays.HideCameraDistance.Max",
                                    [this](float a, float b) {
                                      // Sorted here because DistanceFactor needs the minimum below
                                      // the maximum to form a fade band.
                                      for (SunRay& ray : rays) {
                                        ray.hideDistanceMin = std::min(a, b);
                                        ray.hideDistanceMax = std::max(a, b);
                                      }
                                    });
}

// Call it on a dark ray: a lit one would be counted twice.
void SunRayController::Activate(SunRay& ray) {
  ray.lifeTime = RandomRange(lifeTimeMin, lifeTimeMax);
  ray.hideTime = RandomRange(hideTimeMin, hideTimeMax);
  ray.showTime = RandomRange(showTimeMin, showTimeMax);
  ray.active = true;
  ray.SetTime(0);
  ++activeCount;
}

SunRay* SunRayController::ChooseDarkRay() {
  const int dark = int(rays.size()) - activeCount;
  if (dark <= 0) return nullptr;
  // k counts down over dark rays alone, since the && skips the decrement for lit ones. With three
  // dark rays and k = 1, the first lowers k to 0 and the second is returned.
  int k = rand() % dark;
  for (SunRay& ray : rays)
    if (!ray.active && k-- == 0) return &ray;
  return nullptr;
}

void SunRayController::Update(Object* camera) {
  // When no ray is lit, the minimum number starts at once, or fewer if the dark rays run out.
  if (activeCount == 0)
    for (int i = 0; i < numRaysMin; ++i) {
      SunRay* ray = ChooseDarkRay();
      if (!ray) break;
      Activate(*ray);
    }
  if (spawnClock.GetTime() >= spawnInterval) {
    spawnClock.SetTime(0);
    // The next wait is 1 to 3 seconds for a rand() of 0 to 32767; each expiry adds at most one
    // ray.
    spawnInterval = 1 + 2 * float(rand()) / 32767.0f;
    if (activeCount < numRaysMax && activeCount < int(rays.size())) {
      SunRay* ray = ChooseDarkRay();
      if (ray) Activate(*ray);
    }
  }
  for (SunRay& ray : rays) {
    // The state is noted before the update, so a ray going dark is subtracted once and rays
    // already dark are not.
    const bool wasLit = ray.active;
    ray.Update(camera);
    if (wasLit && !ray.active) --activeCount;
  }
}

void SunRayController::Render() {
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (!device) return;
  for (SunRay& ray : rays) {
    if (!ray.active || !ray.object || !ray.object->IsVisible()) continue;
    if (!ray.object->SetWorldTransformOnly()) continue;
    for (unsigned part = 0; part < ray.object->m_Parts.size(); ++part) ray.object->RenderMesh(device, part);
  }
}
