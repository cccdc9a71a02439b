// Lights from scene records and the device slot assignment, against a recording device.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "Engine/DeviceStateCache.h"
#include "Engine/Light.h"
#include "FakeDevice.h"
#include "Scene.pb.h"
#include "TestDevice.h"

namespace {

// Every attempt is recorded before the refusal is decided, so CountCalls("SetLight") includes
// refused calls, while m_Set keeps only what the device accepted.
class LightDevice : public FakeDevice {
 public:
  STDMETHOD(SetLight)(DWORD index, const D3DLIGHT9* light) override {
    Record("SetLight %lu", (unsigned long)index);
    if (m_FailingSetLight.count(index)) return D3DERR_INVALIDCALL;
    m_Set[index] = *light;
    return D3D_OK;
  }
  // Holds device slots, not places in the light list: with {1}, whichever light is offered slot 1
  // is refused.
  std::set<DWORD> m_FailingSetLight;
  // Indexed straight by the slot, so it relies on the list handing out slots 0 to 7 only.
  D3DLIGHT9 m_Set[8] = {};
};

// Fills every field whatever the type, so a test can tell which ones a type takes over: the record
// says range 250 and theta 0.3, yet a directional light ends with range 0 and a point light with
// theta 0.
ScenePack::Light Record(const char* name, ScenePack::Light::Type type) {
  ScenePack::Light record;
  record.mutable_object()->set_name(name);
  record.set_type(type);
  auto colour = [](ScenePack::Color* c, float r, float g, float b, float a) {
    c->set_r(r), c->set_g(g), c->set_b(b), c->set_a(a);
  };
  colour(record.mutable_diffuse(), 0.5f, 0.6f, 0.7f, 0.8f);
  colour(record.mutable_specular(), 1, 1, 1, 1);
  colour(record.mutable_ambient(), 0.1f, 0.1f, 0.1f, 1);
  record.set_range(250);
  record.set_attenconst(1);
  record.set_attenlinear(0.5f);
  record.set_attenquad(0.25f);
  record.set_falloff(2);
  record.set_theta(0.3f);
  record.set_phi(0.6f);
  record.add_excludedobject("Rock");
  record.add_excludedobject("Tree");
  return record;
}

class LightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_ = DeviceStateCache::Instance();
    cache_->ResetToDefaults(&device_);
    // The cache is one instance for the whole process. The exact LightEnable counts below need
    // each test to start with all slots off and a count of zero.
    for (auto& slot : cache_->m_Lights) slot.m_bEnabled = FALSE;
    cache_->m_nEnabledLights = 0;
  }
  // The cache outlives device_, so its pointer must go before the fixture does.
  void TearDown() override { cache_->m_pDevice = nullptr; }

  // A light added to the list as the scene adds it: enabled, appended, renumbered.
  Light* AddLight(const char* name) {
    // The list gets a raw pointer and lights_ owns the object. Growing the vector moves only the
    // unique_ptrs, so pointers already in the list stay valid.
    lights_.push_back(std::make_unique<Light>(Record(name, ScenePack::Light::POINT)));
    lights_.back()->m_bEnabled = true;
    list_.AddLight(lights_.back().get());
    return lights_.back().get();
  }

  LightDevice device_;
  DeviceStateCache* cache_ = nullptr;
  LightList list_;
  // Declared after list_ so that it is destroyed first: a light takes itself out of its list when
  // it dies, and that list must still exist.
  std::vector<std::unique_ptr<Light>> lights_;
};

TEST_F(LightTest, RecordsByType) {
  Light point(Record("Point", ScenePack::Light::POINT));
  EXPECT_EQ(point.m_Light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(point.m_Light.Range, 250.0f);
  EXPECT_EQ(point.m_fFileRange, 250.0f);
  EXPECT_EQ(point.m_Light.Attenuation1, 0.5f);
  EXPECT_EQ(point.m_Light.Theta, 0.0f);
  EXPECT_EQ(point.m_Light.Diffuse.a, 0.8f);
  EXPECT_EQ(point.m_ExcludedObjects, (std::vector<std::string>{"Rock", "Tree"}));
  EXPECT_EQ(point.GetType(), 1);
  EXPECT_FALSE(point.m_bEnabled);

  Light spot(Record("Spot", ScenePack::Light::SPOT));
  EXPECT_EQ(spot.m_Light.Type, D3DLIGHT_SPOT);
  EXPECT_EQ(spot.m_Light.Phi, 0.6f);
  EXPECT_EQ(spot.m_Light.Falloff, 2.0f);
  EXPECT_EQ(spot.m_Light.Attenuation2, 0.25f);

  Light sun(Record("Sun", ScenePack::Light::DIRECTIONAL));
  EXPECT_EQ(sun.m_Light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(sun.m_fFileRange, 0.0f);
  EXPECT_EQ(sun.m_Light.Range, 0.0f);
  EXPECT_EQ(sun.m_Light.Attenuation0, 0.0f);

  // SetRange changes the working range only; m_fFileRange keeps the record's 250. SetDiffuse takes
  // three components and puts alpha at 1, replacing the record's 0.8.
  point.SetRange(10);
  point.SetDiffuse(0.2f, 0.3f, 0.4f);
  EXPECT_EQ(point.m_fFileRange, 250.0f);
  EXPECT_EQ(point.m_Light.Diffuse.a, 1.0f);
}

TEST_F(LightTest, DirectionFollowsTheTurnedParentWhenEnabled) {
  Light light(Record("Lamp", ScenePack::Light::SPOT));
  D3DXMATRIX parent;
  D3DXMatrixRotationY(&parent, float(D3DX_PI / 2));  // local -Z turns to world -X
  // D3DX matrices keep the translation in the fourth row, so this is the x position the light must
  // take over.
  parent._41 = 5;
  light.UpdateTransform(parent);
  EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(0, 0, 0));  // not in a scene: nothing follows
  light.m_bEnabled = true;
  light.UpdateTransform(parent);
  D3DXVECTOR3 d = light.GetDirection();
  EXPECT_NEAR(d.x, -1, 1e-6);
  EXPECT_NEAR(d.z, 0, 1e-6);
  EXPECT_EQ(light.m_Light.Position.x, 5.0f);
}

// Of ten lights, number 2 is disabled and takes no slot, so light 3 moves up to slot 2 and light 8
// gets slot 7, the last one. Light 9 would need a ninth slot and gets none.
TEST_F(LightTest, SlotsInListOrderAtMostEight) {
  for (int i = 0; i < 10; ++i) AddLight(("Light" + std::to_string(i)).c_str());
  lights_[2]->m_bEnabled = false;
  list_.UpdateSlotIndices();
  EXPECT_EQ(lights_[2]->m_nSlotIndex, -1);
  EXPECT_EQ(lights_[3]->m_nSlotIndex, 2);

  list_.ApplyToDevice();
  ASSERT_EQ(list_.GetActiveLights().size(), 8u);
  EXPECT_EQ(list_.GetActiveLights()[2], lights_[3].get());
  EXPECT_EQ(list_.GetActiveLights()[7], lights_[8].get());
  EXPECT_EQ(lights_[9]->m_nSlotIndex, Light::kNoSlot);
  EXPECT_EQ(cache_->m_nEnabledLights, 8);
  EXPECT_EQ(cache_->m_pLightOwner, &list_);
  EXPECT_EQ(device_.CountCalls("SetLight"), 8);
  EXPECT_EQ(device_.CountCalls("LightEnable"), 8);

  // The next frame switches the slots off first and enables none twice.
  device_.ClearCalls();
  list_.ApplyToDevice();
  // Eight calls switch last frame's slots off and eight switch them on again.
  EXPECT_EQ(device_.CountCalls("LightEnable"), 16);
  EXPECT_EQ(cache_->m_nEnabledLights, 8);
}

TEST_F(LightTest, NoLightsSwitchesEverySlotOff) {
  AddLight("Only");
  list_.ApplyToDevice();
  EXPECT_EQ(cache_->m_nEnabledLights, 1);
  // Slot 0 is still on from the frame before. Applying a list without enabled lights must switch
  // it off, not return early.
  lights_[0]->m_bEnabled = false;
  list_.ApplyToDevice();
  EXPECT_EQ(cache_->m_nEnabledLights, 0);
  EXPECT_TRUE(list_.GetActiveLights().empty());
  EXPECT_FALSE(device_.m_LightEnabled[0]);
}

TEST_F(LightTest, ARefusedLightIsLoggedAndHoldsNoSlot) {
  AddLight("First");
  AddLight("Refused");
  AddLight("Third");
  device_.m_FailingSetLight = {1};
  LogMark mark;
  list_.ApplyToDevice();
  EXPECT_NE(mark.Text().find("Refused"), std::string::npos);
  // The refused light is not counted; the third light is offered the free slot and fails there too, so
  // only the first is on the device.
  ASSERT_EQ(list_.GetActiveLights().size(), 1u);
  EXPECT_EQ(lights_[1]->m_nSlotIndex, Light::kNoSlot);
  EXPECT_EQ(cache_->m_nEnabledLights, 1);
  EXPECT_FALSE(device_.m_LightEnabled[1]);

  // Replaces the set, so slot 1 accepts again. The light refused before is tried anew and takes
  // it; the third is then offered slot 2 and refused.
  device_.m_FailingSetLight = {2};
  list_.ApplyToDevice();
  ASSERT_EQ(list_.GetActiveLights().size(), 2u);
  EXPECT_EQ(lights_[1]->m_nSlotIndex, 1);
  EXPECT_EQ(lights_[2]->m_nSlotIndex, Light::kNoSlot);
}

TEST_F(LightTest, ADestroyedLightLeavesTheLists) {
  AddLight("Stays");
  AddLight("Goes");
  list_.ApplyToDevice();
  // Both lists hold raw pointers, so the dying light has to leave the active list too, without
  // waiting for the next ApplyToDevice.
  lights_[1].reset();
  ASSERT_EQ(list_.GetLights().size(), 1u);
  ASSERT_EQ(list_.GetActiveLights().size(), 1u);
  EXPECT_EQ(list_.GetActiveLights()[0], lights_[0].get());
  list_.RemoveLight(lights_[0].get());
  EXPECT_TRUE(list_.GetLights().empty());
  // A removed light lives on, so its pointer back to the list must be cleared.
  EXPECT_EQ(lights_[0]->m_pLightList, nullptr);
}

}  // namespace
