// Fixed-function lights of the scene and the per-frame assignment of the device's eight light slots.
#pragma once

#include <d3d9.h>

#include <string>
#include <vector>

#include "Engine/Object.h"

namespace ScenePack {
class Light;
}

class DeviceStateCache;
class LightList;

class Light : public Object {
 public:
  // The slot index of a light that holds no device slot.
  static constexpr int kNoSlot = 8;

  explicit Light(const ScenePack::Light& record);
  // A light made in code: a white point light with range 1000 and attenuation (1, 0, 0).
  explicit Light(const std::string& name);
  ~Light() override;

  int GetType() override { return kLight; }
  // Only an enabled light follows its transform: Position is the world translation, Direction the negated
  // world Z row (a light shines along its object's negative local Z axis).
  void UpdateTransform(const D3DXMATRIX& parentWorld) override;

  void SetDiffuse(float r, float g, float b);
  void SetSpecular(float r, float g, float b);
  void SetAttenuation(float constant, float linear, float quadratic);
  // The record's range only; the file range stays.
  void SetRange(float range);
  D3DXVECTOR3 GetDirection() const { return D3DXVECTOR3(m_Light.Direction.x, m_Light.Direction.y, m_Light.Direction.z); }

  D3DLIGHT9 m_Light;
  bool m_bEnabled = false;
  int m_nSlotIndex = 0;
  std::vector<std::string> m_ExcludedObjects;
  DeviceStateCache* m_pStateCache;
  float m_fRangeDivisor = 0;
  float m_fFileRange = 0;
  // The list that holds the light; it takes the light out when the light goes.
  LightList* m_pLightList = nullptr;
};

class LightList {
 public:
  LightList();
  ~LightList();
  LightList(const LightList&) = delete;
  LightList& operator=(const LightList&) = delete;

  // Appends a light (not owned) and renumbers the slot indexes.
  void AddLight(Light* light);
  // Takes a light out of both lists; the device slots follow at the next ApplyToDevice.
  void RemoveLight(Light* light);
  // Numbers the enabled lights 0, 1, 2, ... in list order; lights that are not enabled get -1.
  void UpdateSlotIndices();
  // Once per frame before drawing: switches every enabled slot off, then puts the enabled lights into
  // slots 0 to 7 in list order. A light the device refuses is logged and holds no slot.
  void ApplyToDevice();

  const std::vector<Light*>& GetLights() const { return m_Lights; }
  const std::vector<Light*>& GetActiveLights() const { return m_ActiveLights; }

 private:
  std::vector<Light*> m_Lights;
  std::vector<Light*> m_ActiveLights;
  DeviceStateCache* m_pStateCache;
};
