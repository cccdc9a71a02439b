// Lights: the light record from the scene file, its transform, and the device slot assignment.
#include "Engine/Light.h"

#include <algorithm>
#include <cstring>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"
#include "Scene.pb.h"

namespace {

D3DCOLORVALUE Colour(const ScenePack::Color& c) { return D3DCOLORVALUE{c.r(), c.g(), c.b(), c.a()}; }

}  // namespace

Light::Light(const ScenePack::Light& record) : Object(record.object()), m_pStateCache(DeviceStateCache::Instance()) {
  // Zeroed first, so fields that a light type does not set below, such as the range of a
  // directional light, are 0.
  std::memset(&m_Light, 0, sizeof m_Light);
  m_Light.Ambient = Colour(record.ambient());
  m_Light.Diffuse = Colour(record.diffuse());
  m_Light.Specular = Colour(record.specular());
  switch (record.type()) {
    case ScenePack::Light::SPOT:
    case ScenePack::Light::POINT:
      // Spot lights share the point light setup and then override the type and add their cone.
      m_Light.Type = D3DLIGHT_POINT;
      m_Light.Attenuation0 = record.attenconst();
      m_Light.Attenuation1 = record.attenlinear();
      m_Light.Attenuation2 = record.attenquad();
      m_Light.Range = record.range();
      // Keeps the range from the file, because SetRange changes only the device value.
      m_fFileRange = record.range();
      if (record.type() == ScenePack::Light::SPOT) {
        m_Light.Type = D3DLIGHT_SPOT;
        m_Light.Falloff = record.falloff();
        m_Light.Theta = record.theta();
        m_Light.Phi = record.phi();
      }
      break;
    case ScenePack::Light::DIRECTIONAL:
    // An unknown type is treated as directional, so it needs no range or attenuation.
    default:
      m_Light.Type = D3DLIGHT_DIRECTIONAL;
      break;
  }
  for (const std::string& name : record.excludedobject()) m_ExcludedObjects.push_back(name);
}

Light::Light(const std::string& name) : Object(name), m_pStateCache(DeviceStateCache::Instance()) {
  std::memset(&m_Light, 0, sizeof m_Light);
  m_Light.Type = D3DLIGHT_POINT;
  m_Light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  m_Light.Range = m_fFileRange = 1000;
  m_Light.Attenuation0 = 1;
}

Light::~Light() {
  // Leaves the list, which holds plain pointers and would otherwise keep a dead one.
  if (m_pLightList) m_pLightList->RemoveLight(this);
}

void Light::UpdateTransform(const D3DXMATRIX& parentWorld) {
  // A disabled light keeps its old transform until an update that finds it enabled.
  if (!m_bEnabled) return;
  Object::UpdateTransform(parentWorld);
  const D3DXMATRIX& world = m_WorldMatrix;
  m_Light.Position = D3DVECTOR{world._41, world._42, world._43};
  // The light shines along its negative local z axis; an identity world matrix gives (0, 0, -1).
  m_Light.Direction = D3DVECTOR{-world._31, -world._32, -world._33};
}

void Light::SetDiffuse(float r, float g, float b) { m_Light.Diffuse = D3DCOLORVALUE{r, g, b, 1}; }
void Light::SetSpecular(float r, float g, float b) { m_Light.Specular = D3DCOLORVALUE{r, g, b, 1}; }
void Light::SetAttenuation(float constant, float linear, float quadratic) {
  m_Light.Attenuation0 = constant;
  m_Light.Attenuation1 = linear;
  m_Light.Attenuation2 = quadratic;
}
void Light::SetRange(float range) { m_Light.Range = range; }

// --- LightList ---

LightList::LightList() : m_pStateCache(DeviceStateCache::Instance()) {}

LightList::~LightList() {
  // Lights may outlive the list, and a stale back pointer would make their destructors call into
  // it.
  for (Light* light : m_Lights) light->m_pLightList = nullptr;
  if (m_pStateCache->m_pLightOwner == this) m_pStateCache->m_pLightOwner = nullptr;
}

void LightList::AddLight(Light* light) {
  if (!light || std::find(m_Lights.begin(), m_Lights.end(), light) != m_Lights.end()) return;
  // A light belongs to one list at a time, so it leaves the old one before joining this one.
  if (light->m_pLightList && light->m_pLightList != this) light->m_pLightList->RemoveLight(light);
  m_Lights.push_back(light);
  light->m_pLightList = this;
  UpdateSlotIndices();
}

void LightList::RemoveLight(Light* light) {
  m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), light), m_Lights.end());
  // The active list holds plain pointers as well, so the light must leave both.
  m_ActiveLights.erase(std::remove(m_ActiveLights.begin(), m_ActiveLights.end(), light), m_ActiveLights.end());
  if (light && light->m_pLightList == this) light->m_pLightList = nullptr;
  UpdateSlotIndices();
}

void LightList::UpdateSlotIndices() {
  int slot = 0;
  // Enabled lights are numbered without gaps, so enabled, disabled, enabled gives 0, -1, 1.
  // ApplyToDevice later replaces these with the slots the device accepted.
  for (Light* light : m_Lights) light->m_nSlotIndex = light->m_bEnabled ? slot++ : -1;
}

// Switches every slot off and then fills slots from 0 in list order, so with more enabled lights
// than slots the earlier ones win.
void LightList::ApplyToDevice() {
  DeviceStateCache* cache = m_pStateCache;
  IDirect3DDevice9* device = cache->m_pDevice;
  cache->m_pLightOwner = this;
  m_ActiveLights.clear();
  if (!device) return;
  for (DWORD slot = 0; slot < DWORD(DeviceStateCache::kLights); ++slot) {
    // If the device refuses, the cache still shows the slot as on, and the loop below then does
    // not enable it again.
    if (cache->m_Lights[slot].m_bEnabled && SUCCEEDED(device->LightEnable(slot, FALSE))) {
      cache->m_Lights[slot].m_bEnabled = FALSE;
      --cache->m_nEnabledLights;
    }
  }
  DWORD slot = 0;
  for (Light* light : m_Lights) {
    if (slot >= DWORD(DeviceStateCache::kLights)) {
      if (light->m_bEnabled) light->m_nSlotIndex = Light::kNoSlot;
      continue;
    }
    if (!light->m_bEnabled) continue;
    light->m_nSlotIndex = int(slot);
    // Takes the current position even if UpdateTransform has not run since the light was moved.
    if (const D3DXVECTOR3* position = light->GetPosition())
      light->m_Light.Position = D3DVECTOR{position->x, position->y, position->z};
    HRESULT hr = device->SetLight(slot, &light->m_Light);
    if (FAILED(hr)) {
      // The device does not have the light: it takes no slot, and the next light is offered this one.
      g_Log.Print("Error: can't set light %s into slot %u: %s\n", light->GetName().c_str(), unsigned(slot),
                  GetResultCodeName(hr));
      light->m_nSlotIndex = Light::kNoSlot;
      continue;
    }
    // Copied only after SetLight succeeds, so the cache mirrors what the device holds.
    cache->m_Lights[slot].m_Light = light->m_Light;
    if (!cache->m_Lights[slot].m_bEnabled) {
      hr = device->LightEnable(slot, TRUE);
      if (FAILED(hr)) {
        g_Log.Print("Error: can't enable light %s in slot %u: %s\n", light->GetName().c_str(), unsigned(slot),
                    GetResultCodeName(hr));
        light->m_nSlotIndex = Light::kNoSlot;
        continue;
      }
      cache->m_Lights[slot].m_bEnabled = TRUE;
      ++cache->m_nEnabledLights;
    }
    m_ActiveLights.push_back(light);
    // Advances only after success. If the second of three lights fails, the first gets slot 0 and
    // the third gets slot 1.
    ++slot;
  }
}
