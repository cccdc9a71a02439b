// The device state cache against a recording fake device: filtering, restore levels, transforms, the
// clip plane, device objects and the reset that must leave no stale value in the cache.
#include <gtest/gtest.h>

#include <dsound.h>

#include <cstring>

#include "Engine/DeviceObject.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"
#include "FakeDeviceTest.h"

namespace {

class StateCacheTest : public FakeDeviceTest<> {};

// The three state tables behave alike; each case sets one entry of one table.
struct TableCase {
  const char* name;
  // Plain function pointers: the lambdas in the table capture nothing and take the cache as an
  // argument, so the table can be a constant.
  void (*set)(DeviceStateCache*, DWORD);
  DWORD (*get)(DeviceStateCache*);
  // The start of the fake device's record for this entry, with the numbers of the state and the
  // space before the value. The value follows it, as in "SetRenderState 24 1".
  const char* call;
};

// The entries take any number as their value, so the tests can count with small integers without
// setting an invalid state. Stage 3 and sampler 7 show that the index is kept as well as the type.
const TableCase kTables[] = {
    {"render",
     [](DeviceStateCache* c, DWORD v) { c->SetRenderState(D3DRS_ALPHAREF, v); },
     [](DeviceStateCache* c) { return c->GetRenderState(D3DRS_ALPHAREF); }, "SetRenderState 24 "},
    {"stage",
     [](DeviceStateCache* c, DWORD v) { c->SetTextureStageState(3, D3DTSS_BUMPENVLSCALE, v); },
     [](DeviceStateCache* c) { return c->GetTextureStageState(3, D3DTSS_BUMPENVLSCALE); },
     "SetTextureStageState 3 22 "},
    {"sampler",
     [](DeviceStateCache* c, DWORD v) { c->SetSamplerState(7, D3DSAMP_MAXMIPLEVEL, v); },
     [](DeviceStateCache* c) { return c->GetSamplerState(7, D3DSAMP_MAXMIPLEVEL); }, "SetSamplerState 7 9 "},
};

// GoogleTest finds this by the argument's namespace, so it must stay beside TableCase. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const TableCase& t, std::ostream* os) { *os << t.name; }

class StateTables : public StateCacheTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(StateTables, SettingTheCachedValueMakesNoDeviceCall) {
  const TableCase& t = GetParam();
  // Differs from the 0 that every table test leaves behind, so this first call has to reach the
  // device. The second one is the call that must be filtered out.
  t.set(cache, 5);
  EXPECT_EQ(device.CountCalls(t.call), 1);
  t.set(cache, 5);
  EXPECT_EQ(device.CountCalls(t.call), 1);
  EXPECT_EQ(t.get(cache), 5u);
  t.set(cache, 0);
}

// With 1 set before the push and then 2 and 3, the pop must send one call with 1. Saving at every
// change would replay 2 as well, or end on it.
TEST_P(StateTables, PopRestoresTheValueFromBeforeTheFirstChangeOfTheLevel) {
  const TableCase& t = GetParam();
  t.set(cache, 1);
  cache->PushStates();
  t.set(cache, 2);
  t.set(cache, 3);
  device.ClearCalls();
  cache->PopStates();
  ASSERT_EQ(device.m_Calls.size(), 1u);
  EXPECT_EQ(device.m_Calls[0], std::string(t.call) + "1");
  EXPECT_EQ(t.get(cache), 1u);
  t.set(cache, 0);
}

// Each level keeps its own saved value: 12 goes back to 11 and then to 10. A single saved value
// for all levels would jump from 12 to 10 at once.
TEST_P(StateTables, NestedLevelsRestoreOneStepAtATime) {
  const TableCase& t = GetParam();
  t.set(cache, 10);
  cache->PushStates();
  t.set(cache, 11);
  cache->PushStates();
  t.set(cache, 12);
  cache->PopStates();
  EXPECT_EQ(t.get(cache), 11u);
  cache->PopStates();
  EXPECT_EQ(t.get(cache), 10u);
  t.set(cache, 0);
}

// The level has 4 saved for this entry, but the cache already holds 4 again, so the restore is
// filtered like any other set of an unchanged value.
TEST_P(StateTables, PopOfAValueSetBackByHandMakesNoDeviceCall) {
  const TableCase& t = GetParam();
  t.set(cache, 4);
  cache->PushStates();
  t.set(cache, 9);
  t.set(cache, 4);
  device.ClearCalls();
  cache->PopStates();
  EXPECT_TRUE(device.m_Calls.empty());
  t.set(cache, 0);
}

// The name becomes part of the test's name, as in Kinds/StateTables.<test>/render, so it must be
// unique in the table and hold only characters GoogleTest allows.
INSTANTIATE_TEST_SUITE_P(Kinds, StateTables, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST_F(StateCacheTest, PopReplaysRenderThenStageThenSamplerStates) {
  // The states are set in the opposite order to the one expected, so a pop that merely replayed
  // them as they were set would fail. The rfind calls with position 0 test whether a record starts
  // with the name.
  cache->PushStates();
  cache->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 3);
  cache->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, 3);
  cache->SetRenderState(D3DRS_ALPHAREF, 3);
  device.ClearCalls();
  cache->PopStates();
  ASSERT_EQ(device.m_Calls.size(), 3u);
  EXPECT_EQ(device.m_Calls[0].rfind("SetRenderState", 0), 0u);
  EXPECT_EQ(device.m_Calls[1].rfind("SetTextureStageState", 0), 0u);
  EXPECT_EQ(device.m_Calls[2].rfind("SetSamplerState", 0), 0u);
}

// Every push is followed by a new value, 2 up to 15. However many levels can be saved, 14 pops
// must end at level 0 with the 1 from before the first push, in the cache and on the device alike.
TEST_F(StateCacheTest, PushesBeyondTheDeepestLevelStayBalanced) {
  cache->SetRenderState(D3DRS_ALPHAREF, 1);
  for (int i = 0; i < 14; ++i) {
    cache->PushStates();
    cache->SetRenderState(D3DRS_ALPHAREF, DWORD(2 + i));
  }
  for (int i = 0; i < 14; ++i) cache->PopStates();
  EXPECT_EQ(cache->GetLevel(), 0);
  EXPECT_EQ(cache->GetRenderState(D3DRS_ALPHAREF), 1u);
  EXPECT_EQ(device.m_RenderStates[D3DRS_ALPHAREF], 1u);
  // A pop at level 0 changes nothing.
  device.ClearCalls();
  cache->PopStates();
  EXPECT_TRUE(device.m_Calls.empty());
  cache->SetRenderState(D3DRS_ALPHAREF, 0);
}

// Sampler 257 lies outside the cached table, so there is no old value to compare with and the
// repeated set is sent a second time.
TEST_F(StateCacheTest, StatesOutsideTheTablesGoStraightToTheDevice) {
  cache->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  cache->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  EXPECT_EQ(device.CountCalls("SetSamplerState 257 6 1"), 2);
}

TEST_F(StateCacheTest, TransformSlots) {
  // Every type used by the scene needs a slot of its own: if two shared one, setting the first
  // would overwrite the matrix read back for the second.
  EXPECT_NE(cache->GetTransformSlot(D3DTS_TEXTURE3), cache->GetTransformSlot(D3DTS_WORLD2));
  EXPECT_NE(cache->GetTransformSlot(D3DTS_VIEW), cache->GetTransformSlot(D3DTS_PROJECTION));
  EXPECT_NE(cache->GetTransformSlot(D3DTS_WORLD), cache->GetTransformSlot(D3DTS_WORLD3));
  // Two types without a slot of their own share one.
  EXPECT_EQ(cache->GetTransformSlot(D3DTRANSFORMSTATETYPE(300)), cache->GetTransformSlot(D3DTRANSFORMSTATETYPE(1)));
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  // Unlike the states, transforms are not filtered: the same matrix set twice makes two device
  // calls. 258 is D3DTS_WORLD2, which is 256 + 2.
  cache->SetTransform(D3DTS_WORLD2, m);
  cache->SetTransform(D3DTS_WORLD2, m);
  EXPECT_EQ(device.CountCalls("SetTransform 258"), 2);
  EXPECT_EQ(*cache->GetTransformSlot(D3DTS_WORLD2), m);
}

TEST_F(StateCacheTest, ClipPlaneFollowsTheBoundVertexShader) {
  // Disabled: no device call at all.
  EXPECT_FALSE(cache->ApplyClipPlane());
  EXPECT_TRUE(device.m_Calls.empty());

  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, -10, 5), at(0, 0, 0), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.25f, 1.0f, 100.0f);
  cache->SetTransform(D3DTS_VIEW, view);
  cache->SetTransform(D3DTS_PROJECTION, projection);
  cache->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  const D3DXPLANE water(0, 0, 1, 0);
  // Set by hand to stand for a plane already sent for the fixed pipeline, so the first call with a
  // shader has something to replace.
  cache->m_bWorldPlaneOnDevice = true;
  cache->SetClipPlane(water);

  FakeVertexShader shader;
  device.m_pVertexShader = &shader;
  EXPECT_TRUE(cache->ApplyClipPlane()) << "the first call with a shader replaces the world-space plane";
  EXPECT_FALSE(cache->m_bClipPlaneDirty);
  // The clip-space plane is the world plane under (view x projection)^-T.
  D3DXMATRIX m;
  // Direct3D 9 reads a clip plane in world space for the fixed pipeline but in clip space under a
  // vertex shader. Planes transform by the inverse transpose of the matrix used for points, hence
  // the three steps.
  D3DXMatrixMultiply(&m, &view, &projection);
  D3DXMatrixInverse(&m, nullptr, &m);
  D3DXMatrixTranspose(&m, &m);
  D3DXPLANE expected;
  D3DXPlaneTransform(&expected, &water, &m);
  EXPECT_FLOAT_EQ(device.m_ClipPlane[2], expected.c);
  EXPECT_FLOAT_EQ(device.m_ClipPlane[3], expected.d);
  EXPECT_FALSE(cache->ApplyClipPlane()) << "a second call neither recomputes nor reports a change";

  // Without a shader the world-space plane (0, 0, 1, 0) has to go back to the device. That sends a
  // plane, yet the return value is false: true was the answer for the new clip-space plane.
  device.m_pVertexShader = nullptr;
  EXPECT_FALSE(cache->ApplyClipPlane());
  EXPECT_TRUE(cache->m_bWorldPlaneOnDevice);
  EXPECT_FLOAT_EQ(device.m_ClipPlane[2], 1.0f);
  EXPECT_FLOAT_EQ(device.m_ClipPlane[3], 0.0f);
  cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

// Zero means that the function gives no size for the format, not that its pixels are empty:
// X1R5G5B5 takes two bytes and L8 one.
TEST_F(StateCacheTest, BytesPerPixel) {
  EXPECT_EQ(DeviceStateCache::BytesPerPixel(D3DFMT_A8R8G8B8), 4);
  EXPECT_EQ(DeviceStateCache::BytesPerPixel(D3DFMT_G16R16F), 4);
  EXPECT_EQ(DeviceStateCache::BytesPerPixel(D3DFMT_R16F), 2);
  EXPECT_EQ(DeviceStateCache::BytesPerPixel(D3DFMT_X1R5G5B5), 0);
  EXPECT_EQ(DeviceStateCache::BytesPerPixel(D3DFMT_L8), 0);
}

// --- reset ---

class RecordingObject : public CDeviceObject {
 public:
  // Registration happens in the base class's constructor, so the order of construction is the
  // order in which the objects are told.
  RecordingObject(std::vector<int>* order, int id, FakeDevice* device) : m_pOrder(order), m_nId(id), m_pDevice(device) {}
  void OnLostDevice() override {
    m_pOrder->push_back(m_nId);
    // Reset must come after every object was told.
    EXPECT_EQ(m_pDevice->CountCalls("Reset"), 0);
  }
  std::vector<int>* m_pOrder;
  int m_nId;
  FakeDevice* m_pDevice;
};

TEST_F(StateCacheTest, ResetTellsEveryObjectInRegistrationOrderBeforeTheDeviceReset) {
  std::vector<int> order;
  {
    // The inner block destroys the three objects before the order is read; the vector they write
    // to is declared outside and outlives them.
    RecordingObject a(&order, 1, &device), b(&order, 2, &device), c(&order, 3, &device);
    EXPECT_TRUE(cache->ResetDevice(nullptr));
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(device.CountCalls("Reset"), 1);
}

TEST_F(StateCacheTest, AFailedResetStillTellsTheObjectsAndLogsTheError) {
  std::vector<int> order;
  RecordingObject a(&order, 7, &device);
  // The objects are told before the reset is tried, so its failure cannot keep the message from
  // them. They must already have released their resources when ResetDevice returns false.
  device.m_hrReset = D3DERR_DEVICELOST;
  EXPECT_FALSE(cache->ResetDevice(nullptr));
  EXPECT_EQ(order, std::vector<int>{7});
  EXPECT_NE(g_Log.GetText().find("FAILED to reset device: D3DERR_DEVICELOST\n"), std::string::npos);
}

TEST_F(StateCacheTest, ADestroyedObjectIsNoLongerTold) {
  std::vector<int> order;
  // Made on the heap so that the object registered first can go while a later one lives. The
  // destructor must take out its own entry and leave the other in the list.
  auto* a = new RecordingObject(&order, 1, &device);
  RecordingObject b(&order, 2, &device);
  delete a;
  cache->NotifyDeviceLost();
  EXPECT_EQ(order, std::vector<int>{2});
}

TEST_F(StateCacheTest, ACopiedObjectIsRegisteredToo) {
  std::vector<int> order;
  RecordingObject a(&order, 1, &device);
  // The copy constructor must register as well: otherwise the copy would miss the message, and its
  // destructor would look for an entry that was never made. Both carry the id 1, hence {1, 1}.
  RecordingObject copy(a);
  cache->NotifyDeviceLost();
  EXPECT_EQ(order, (std::vector<int>{1, 1}));
}

// The user's "DisableAnisotropicFiltering": a filter asked as anisotropic reaches the device as linear.
TEST_F(StateCacheTest, WithoutAnisotropicFilteringAnAnisotropicFilterIsSetAsLinear) {
  // The pass that allows the filter comes last, so the cache is left allowing it, which the check
  // after the reset relies on.
  for (bool allowed : {false, true}) {
    cache->SetAnisotropicFilteringAllowed(allowed);
    for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) {
      // Puts another value into the cache first, so the anisotropic request is a real change and
      // is not filtered out.
      cache->SetSamplerState(3, type, D3DTEXF_POINT);
      cache->SetSamplerState(3, type, D3DTEXF_ANISOTROPIC);
      EXPECT_EQ(device.m_SamplerStates[3][type], DWORD(allowed ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR)) << type;
    }
    // Other states keep their values, whatever they are.
    cache->SetSamplerState(3, D3DSAMP_MAXANISOTROPY, D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(device.m_SamplerStates[3][D3DSAMP_MAXANISOTROPY], DWORD(D3DTEXF_ANISOTROPIC));
    // Back to 1, so the second pass changes the value again.
    cache->SetSamplerState(3, D3DSAMP_MAXANISOTROPY, 1);
  }
  ASSERT_TRUE(cache->ResetDevice(nullptr));
  EXPECT_TRUE(cache->IsAnisotropicFilteringAllowed()) << "a reset keeps the user's choice";
}

TEST_F(StateCacheTest, AfterAResetTheCacheHoldsWhatTheDeviceHolds) {
  // States changed before the reset, listed in the default table or not.
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  cache->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  cache->SetTextureStageState(2, D3DTSS_CONSTANT, 0x12345678);
  cache->SetSamplerState(1, D3DSAMP_MAXANISOTROPY, 4);
  ASSERT_TRUE(cache->ResetDevice(nullptr));

  // State types start at 1, so entry 0 is skipped here and in the two loops below. Those end at 32
  // for stage states and 13 for sampler states, the highest types Direct3D 9 defines.
  for (int i = 1; i < DeviceStateCache::kRenderStates; ++i)
    ASSERT_EQ(cache->m_RenderStates[i], device.m_RenderStates[i]) << "render state " << i;
  for (int s = 0; s < 8; ++s) {
    for (int t = 1; t < 33; ++t)
      ASSERT_EQ(cache->GetTextureStageState(s, D3DTEXTURESTAGESTATETYPE(t)), device.m_StageStates[s][t]);
    for (int t = 1; t < 14; ++t)
      ASSERT_EQ(cache->GetSamplerState(s, D3DSAMPLERSTATETYPE(t)), device.m_SamplerStates[s][t]);
  }
  // So setting the old values again reaches the device.
  device.ClearCalls();
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  cache->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  cache->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);  // this device has no depth buffer: already off
  // Blending and the scissor test are off after the reset, so both calls pass. The depth test is
  // already off in cache and device, so the third is filtered and the count is 2.
  EXPECT_EQ(device.m_Calls.size(), 2u);
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  cache->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}

TEST_F(StateCacheTest, AResetForgetsTheLightsTheDeviceSwitchedOff) {
  cache->m_Lights[2].m_bEnabled = 1;
  cache->m_nEnabledLights = 1;
  // Any non-null value will do, as the test just checks that the reset clears it; the pointer does
  // not lead to a real LightList.
  cache->m_pLightOwner = reinterpret_cast<LightList*>(this);
  ASSERT_TRUE(cache->ResetDevice(nullptr));
  EXPECT_EQ(cache->m_Lights[2].m_bEnabled, 0);
  EXPECT_EQ(cache->m_Lights[2].m_Light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(cache->m_nEnabledLights, 0);
  EXPECT_EQ(cache->m_pLightOwner, nullptr);
}

TEST_F(StateCacheTest, MemoryCountersAddToTheTotal) {
  const int total = cache->m_nTotalMemory;
  const int vb = cache->m_nVertexBufferMemory;
  // Both kinds of memory go into one total, 100 + 50 = 150, while the vertex buffer counter rises
  // by its own 100. Negative amounts at the end take the sums back out of the shared cache.
  cache->AddVertexBufferMemory(100);
  cache->AddCreatedTextureMemory(50);
  EXPECT_EQ(cache->m_nTotalMemory, total + 150);
  EXPECT_EQ(cache->m_nVertexBufferMemory, vb + 100);
  cache->AddVertexBufferMemory(-100);
  cache->AddCreatedTextureMemory(-50);
}

// Codes from different libraries go through one lookup. An unknown code gives the text "Unknown"
// and not a null pointer, so the result can go straight into a log line.
TEST(ResultCodeNames, KnownAndUnknownCodes) {
  EXPECT_STREQ(GetResultCodeName(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  EXPECT_STREQ(GetResultCodeName(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  EXPECT_STREQ(GetResultCodeName(E_OUTOFMEMORY), "E_OUTOFMEMORY");
  EXPECT_STREQ(GetResultCodeName(E_POINTER), "E_POINTER");
  EXPECT_STREQ(GetResultCodeName(D3DXERR_INVALIDDATA), "D3DXERR_INVALIDDATA");
  EXPECT_STREQ(GetResultCodeName(DSERR_BUFFERLOST), "DSERR_BUFFERLOST");
  EXPECT_STREQ(GetResultCodeName(DXGI_ERROR_DEVICE_HUNG), "DXGI_ERROR_DEVICE_HUNG");
  EXPECT_STREQ(DXGetErrorStringA(S_OK), "S_OK");
  EXPECT_STREQ(GetResultCodeName(HRESULT(0x82000005)), "Unknown");
}

}  // namespace
