// The scene application without a device: the set-up over a small scene file with the shipped tuning
// text, by quality; then the per-frame steps that need no drawing: the camera choice, the fog of the
// sections and of the frame, the ambient light by heading, the clip plane, and the mouse while looking
// around.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "DeviceDoubles.h"
#include "Director/QuorvaneApp.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "TestDevice.h"

namespace {

namespace SA = SceneAuthoring;

std::vector<std::string> Names(const std::vector<GeomObject*>& objects) {
  std::vector<std::string> names;
  for (GeomObject* o : objects) names.push_back(o->GetName());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Names(const CSortedObjectList& list) {
  std::vector<GeomObject*> objects;
  for (const CSortedObjectList::Entry& entry : list.m_Entries) objects.push_back(entry.second);
  return Names(objects);
}

std::vector<std::string> ModifierNames(Object* object) {
  std::vector<std::string> names;
  for (ObjectModifier* m : object->GetModifiers()) names.push_back(m->GetName());
  return names;
}

class SceneAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each test runs in a process of its own, side by side with the others in one working folder: each
    // writes its fixture files into a folder of its own, or one would read what another half wrote.
    const std::string folder = Folder();
    CreateDirectoryA(folder.c_str(), nullptr);
    static Storage::CDiskStorage work;
    work.SetRoot(folder);
    Storage::GetMainStorage()->AddStorage(&work, true);
    SA::SceneBuilder scene;
    auto sheet = [] { return SA::MeshBuilder::Grid(-10, -10, 10, 10, 1, 1); };
    for (const char* name : {"under_rock", "under_fish_small01", "under_Fish01_plav01", "bb_Ray_001", "Palm01_01",
                             "Skybox01", "Water01", "Water02"})
      scene.AddGeomObject(name).AddMesh(sheet());
    scene.AddGeomObject("Dummy_Camera01").SetMatrix(SA::Matrix4::Translation(0, 0, 280));
    scene.AddCamera("Camera01").SetParent("Dummy_Camera01");
    scene.AddCamera("Camera_caustic01");
    scene.AddLight("Light01", SA::LightType::Directional);
    ASSERT_TRUE(scene.WriteFile(folder + "/Quorvane.SSS"));
    FILE* fog = std::fopen((folder + "/custom_fog.txt").c_str(), "wb");
    ASSERT_NE(fog, nullptr);
    std::fputs("[Underwater]\r\nunder_.*\r\n", fog);
    std::fclose(fog);
  }

  static void TearDownTestSuite() {
    for (const char* file : {"/Quorvane.SSS", "/custom_fog.txt"}) DeleteFileA((Folder() + file).c_str());
    RemoveDirectoryA(Folder().c_str());
  }
  static std::string Folder() { return "fixture-" + std::to_string(GetCurrentProcessId()); }

  // The set-up at a quality; the log it wrote.
  std::string SetUpScene(int quality) {
    app.m_Tuning.LoadControlFile();
    app.m_Settings["GraphicsQuality"] = Settings::Value(quality);
    const size_t mark = g_Log.GetText().size();
    app.InitScene();
    return g_Log.GetText().substr(mark);
  }
  void TearDown() override {
    app.ReleaseScene();
    delete app.m_pMainScene;
    app.m_pMainScene = nullptr;
  }
  void SetTuning(const char* name, float value) {
    *app.m_Tuning.GetValuePtr(name) = value;
    app.m_Tuning.NotifyName(name);
  }

  CQuorvaneApp app{""};
};

TEST_F(SceneAppTest, SetUpAtTheHighestQuality) {
  const std::string log = SetUpScene(4);
  EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
  EXPECT_NE(log.find("Init leaves\n"), std::string::npos);
  EXPECT_NE(log.find("Init palms bend\n"), std::string::npos);
  EXPECT_TRUE(app.m_bHighQuality);
  EXPECT_EQ(app.m_nQualityLevel, 4);
  // Quality 4 takes the water of quality 2; the spare leaves the scene.
  ASSERT_NE(app.m_pWaterObject, nullptr);
  EXPECT_EQ(app.m_pWaterObject->GetName(), "Water01");
  EXPECT_EQ(app.m_pMainScene->GetObject("Water02"), nullptr);
  EXPECT_EQ(app.m_pMainScene->GetObject("Water01"), nullptr);
  // The lists: the sky box, the sun rays and the fish the fish code draws are in neither.
  ASSERT_NE(app.m_pSkybox, nullptr);
  EXPECT_EQ(Names(app.m_UnderwaterObjects), (std::vector<std::string>{"under_rock"}));
  EXPECT_EQ(Names(app.m_SurfaceObjects), (std::vector<std::string>{"Palm01_01"}));  // the water is the pond's
  // The frame draws the two sets through their distance-sorted lists.
  EXPECT_EQ(Names(app.m_UnderwaterList), Names(app.m_UnderwaterObjects));
  EXPECT_EQ(Names(app.m_SurfaceList), Names(app.m_SurfaceObjects));
  // The camera's noise: its own tilt and sway, and the path's turn and wander.
  EXPECT_EQ(ModifierNames(app.m_pMainScene->GetObject("Camera01")),
            (std::vector<std::string>{"NoiseRotation", "NoiseTranslation"}));
  EXPECT_EQ(ModifierNames(app.m_pMainScene->GetObject("Dummy_Camera01")),
            (std::vector<std::string>{"NoiseRotation", "NoiseTranslation"}));
  EXPECT_FLOAT_EQ(app.m_fInitialCameraHeight, 280);
  EXPECT_EQ(app.m_pSkybox->GetModifiers().size(), 1u);  // its turn
  // The shipped fog: the default mode is exponential, the one section is the under-water one.
  EXPECT_EQ(app.m_nFogMode, D3DFOG_EXP);
  SetTuning("Fog.Mode_Default", 2.7f);  // a mode is the value's integer part
  EXPECT_EQ(app.m_nFogMode, D3DFOG_EXP2);
  ASSERT_NE(app.m_pUnderwaterSection, nullptr);
  EXPECT_EQ(app.m_pUnderwaterSection->fogMode, D3DFOG_EXP2);
  EXPECT_FLOAT_EQ(app.m_fAboveWaterNearPlane, 100);
  EXPECT_FLOAT_EQ(app.m_fUnderWaterNearPlane, 20);
}

TEST_F(SceneAppTest, SetUpAtTheLowestQuality) {
  const std::string log = SetUpScene(0);
  EXPECT_EQ(log.find("Init leaves\n"), std::string::npos);
  EXPECT_EQ(log.find("Init palms bend\n"), std::string::npos);
  EXPECT_NE(log.find("Bump maps switched off"), std::string::npos);
  EXPECT_FALSE(app.m_bHighQuality);
  ASSERT_NE(app.m_pWaterObject, nullptr);
  EXPECT_EQ(app.m_pWaterObject->GetName(), "Water02");
  EXPECT_EQ(app.m_pMainScene->GetObject("Water01"), nullptr);
}

TEST_F(SceneAppTest, CameraNumberChoosesTheSourceAndResetsTheAngles) {
  SetUpScene(2);
  Scene* scene = app.m_pMainScene;
  app.UpdateCamera();
  EXPECT_EQ(app.m_InteractiveCamera.m_pSource, scene->GetCamera("Camera01"));
  Camera* current = scene->GetDefaultCamera();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetName(), CInteractiveCamera::kDerivedCameraName);
  EXPECT_EQ(Camera::GetCurrent(), current);

  app.m_InteractiveCamera.m_Horizontal.m_fValue = 0.5f;
  app.m_InteractiveCamera.m_fVelocityX = 0.1f;
  SetTuning("CameraNo", 1);
  app.UpdateCamera();
  EXPECT_EQ(app.m_InteractiveCamera.m_pSource, scene->GetCamera("Camera_caustic01"));
  EXPECT_EQ(app.m_InteractiveCamera.m_Horizontal.m_fValue, 0.0f);  // at once, not eased
  EXPECT_EQ(app.m_InteractiveCamera.m_fVelocityX, 0.0f);

  app.m_InteractiveCamera.m_Horizontal.m_fValue = 0.25f;
  SetTuning("CameraNo", 7);  // beyond the cameras: the choice stays
  app.UpdateCamera();
  EXPECT_EQ(app.m_InteractiveCamera.m_pSource, scene->GetCamera("Camera_caustic01"));
  EXPECT_EQ(app.m_InteractiveCamera.m_Horizontal.m_fValue, 0.25f);
}

TEST_F(SceneAppTest, SectionsFogTheirObjectsAndTheFrameFogsTheRest) {
  SetUpScene(4);
  ASSERT_NE(app.m_pUnderwaterSection, nullptr);
  app.UpdateCamera();
  app.UpdateFogDensity();
  app.UpdateFog();
  GeomObject* rock = app.m_pMainScene->GetGeomObject("under_rock");
  GeomObject* palm = app.m_pMainScene->GetGeomObject("Palm01_01");
  D3DXCOLOR underwater;
  app.m_pUnderwaterSection->fog.GetFogColor(&underwater);
  EXPECT_TRUE(rock->m_FogVertexMode.m_bEnabled);
  EXPECT_EQ(rock->m_FogVertexMode.m_Value, DWORD(D3DFOG_EXP2));
  EXPECT_EQ(rock->m_FogColor.m_Value, ToD3DColor(underwater));
  EXPECT_TRUE(rock->m_FogDensity.m_bEnabled);
  EXPECT_FALSE(palm->m_FogVertexMode.m_bEnabled);
  EXPECT_FALSE(palm->m_FogColor.m_bEnabled);

  DeviceStateCache* cache = DeviceStateCache::Instance();
  float heading = 0;
  app.m_FogController.GetViewAngles(&heading, nullptr);
  EXPECT_EQ(cache->m_RenderStates[D3DRS_AMBIENT],
            ToD3DColor(BlendHeadingTable(app.m_AmbientColors, heading, app.m_FogController.GetStartAngle())));
  app.ApplyUnderwaterFog();
  EXPECT_EQ(app.m_ClearColor, ToD3DColor(D3DXCOLOR(underwater.r, underwater.g, underwater.b, 1)));
  EXPECT_EQ(cache->m_RenderStates[D3DRS_FOGENABLE], DWORD(TRUE));
  EXPECT_EQ(cache->m_RenderStates[D3DRS_FOGVERTEXMODE], DWORD(D3DFOG_EXP2));
  app.ApplyMainFog();
  EXPECT_EQ(cache->m_RenderStates[D3DRS_FOGVERTEXMODE], DWORD(D3DFOG_EXP));

  // Without the under-water section the frame keeps the under-water defaults, every frame.
  app.m_pUnderwaterSection = nullptr;
  app.ApplyUnderwaterFog();
  EXPECT_EQ(app.m_ClearColor, ToD3DColor(D3DXCOLOR(0.0f, 0.4627451f, 0.5568628f, 1.0f)));
}

TEST_F(SceneAppTest, AFogFileWithoutTheUnderWaterSectionKeepsItsShippedFogAndItsLineNumbers) {
  // A CR LF file whose second line is a malformed pattern, and no "Underwater" section.
  const std::string path = Folder() + "/custom_fog.txt";
  FILE* fog = std::fopen(path.c_str(), "wb");
  ASSERT_NE(fog, nullptr);
  std::fputs("[Surface]\r\n(Palm\r\nPalm.*\r\n", fog);
  std::fclose(fog);
  const std::string log = SetUpScene(4);
  fog = std::fopen(path.c_str(), "wb");  // the shipped file again for the other tests
  ASSERT_NE(fog, nullptr);
  std::fputs("[Underwater]\r\nunder_.*\r\n", fog);
  std::fclose(fog);

  EXPECT_NE(log.find("\"custom_fog.txt\" line 2: the object pattern \"(Palm\" is skipped"), std::string::npos) << log;
  EXPECT_NE(log.find("has no \"[Underwater]\" section: the under-water fog keeps its shipped values"),
            std::string::npos)
      << log;
  ASSERT_NE(app.m_pUnderwaterSection, nullptr);
  EXPECT_TRUE(app.m_pUnderwaterSection->objects.empty());
  app.UpdateCamera();
  app.UpdateFogDensity();
  app.ApplyUnderwaterFog();
  FogController shipped;
  shipped.Init(app.m_Tuning, "Fog.Controller", "Underwater");
  shipped.SetCamera(app.m_pMainScene->GetDefaultCamera());
  EXPECT_FLOAT_EQ(app.m_fUnderwaterFogDensity, shipped.GetFogDensity());
  EXPECT_NE(app.m_fUnderwaterFogDensity, 0.0038900082f);
}

// A real device whose render-target textures of the given widths cannot be made.
class NoTargetsOfWidth : public ProxyDevice {
 public:
  NoTargetsOfWidth(IDirect3DDevice9* real, std::vector<UINT> widths) : ProxyDevice(real), m_Widths(widths) {}
  STDMETHOD(CreateTexture)(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                           IDirect3DTexture9** out, HANDLE* shared) override {
    if ((usage & D3DUSAGE_RENDERTARGET) && std::count(m_Widths.begin(), m_Widths.end(), width)) {
      ++m_nRefused;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    return ProxyDevice::CreateTexture(width, height, levels, usage, format, pool, out, shared);
  }
  std::vector<UINT> m_Widths;
  int m_nRefused = 0;
};

TEST_F(SceneAppTest, AFailedMixedBumpIsTriedAgainAtTheLowerLevelBeforeTheQualityGoesDown) {
  SetUpScene(2);  // without a device: the water's textures wait for one
  TestDevice real(64, 64);
  ASSERT_NE(real.Get(), nullptr);
  // The mixed-bump target is 200 wide at level 2 and 100 at level 1: neither can be made.
  NoTargetsOfWidth device(real.Get(), {200, 100});
  DeviceStateCache::Instance()->ResetToDefaults(&device);
  SetTuning("Water.Textures.Bump.Width", 200);
  SetTuning("Water.Textures.Bump.Height", 200);
  SetTuning("Water.Textures.Reflection.Width", 32);
  SetTuning("Water.Textures.Reflection.Height", 32);
  app.m_pd3dDevice = &device;
  app.m_nQualityLevel = 2;
  const size_t mark = g_Log.GetText().size();
  app.InitWaterMaps();
  const std::string log = g_Log.GetText().substr(mark);
  app.m_pd3dDevice = nullptr;
  app.ReleaseScene();
  DeviceStateCache::Instance()->ResetToDefaults(nullptr);
  size_t failures = 0;
  for (size_t at = log.find("FAILED to init mixed bump texture"); at != std::string::npos;
       at = log.find("FAILED to init mixed bump texture", at + 1))
    ++failures;
  EXPECT_EQ(failures, 2u) << "level 1 was not tried:\n" << log;
  EXPECT_EQ(device.m_nRefused, 2);
  EXPECT_EQ(app.m_nQualityLevel, 0) << "a level whose mixed bump failed was kept";
}

TEST_F(SceneAppTest, HandlersIntoTheScenesObjectsGoWithTheScene) {
  SetUpScene(4);
  const size_t before = app.m_Tuning.GetHandlerCount();
  const size_t scene = app.m_SceneTuningHandlers.GetCount();
  EXPECT_GT(scene, 0u) << "the cameras and lights bind their keys";
  app.ReleaseScene();
  ASSERT_EQ(app.m_SceneTuningHandlers.GetCount(), 0u);
  ASSERT_LE(app.m_Tuning.GetHandlerCount(), before - scene);
  app.m_Tuning.NotifyChange("Camera.FOV", 50);  // reaches no freed camera
}

TEST_F(SceneAppTest, ClipPlaneFollowsTheWaterOrTheSeaLevel) {
  SetUpScene(4);
  ASSERT_NE(app.m_pWaterObject, nullptr);
  app.m_pWaterObject->GetWorldMatrix()._43 = 3;
  app.SetClipPlane();
  EXPECT_FLOAT_EQ(app.m_ClipPlane.c, 1);
  EXPECT_FLOAT_EQ(app.m_ClipPlane.d, 7);  // through z = 3 - 10
  EXPECT_EQ(DeviceStateCache::Instance()->m_RenderStates[D3DRS_CLIPPLANEENABLE], 1u);
  app.m_pWaterObject = nullptr;  // no water object: the sea level stands in
  app.SetClipPlane();
  EXPECT_FLOAT_EQ(app.m_ClipPlane.d, 10);
}

TEST_F(SceneAppTest, MouseMovesTurnTheViewWhileLookingAround) {
  SetUpScene(0);
  app.m_InteractiveCamera.m_bEnabled = true;
  EXPECT_TRUE(app.OnMouseMove(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)));
}

}  // namespace
