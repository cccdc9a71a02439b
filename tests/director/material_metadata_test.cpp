// The content's material metadata applied after loading, on a real device: effects asked for by name
// (plain names only, never a pattern from the file), scrolling diffuse maps (also combined with their
// alpha), and metadata of the wrong kind logged and left alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "Director/MaterialMetadata.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "SceneAuthoring/Images.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "TestDevice.h"

namespace {

namespace SA = SceneAuthoring;

// One row describes a material to author and what must be found on it afterwards. The name is the
// key between the two steps, so it has to be unique in the table.
struct Case {
  const char* material;
  const char* metadata;
  bool diffuse, combinedAlpha;
  const char* pattern;  // the effect name pattern afterwards
  float scrollU, scrollV;  // the diffuse map's rates afterwards
  bool logged;             // refused with an error line
};

const Case kCases[] = {
    {"ByName", "{\"effect\": \"SunGlow\"}", false, false, "SunGlow", 0, 0, false},
    {"Pattern", "{\"effect\": \"(.*)*Z\"}", false, false, "Basic.*", 0, 0, true},
    {"NotText", "{\"effect\": 5}", false, false, "Basic.*", 0, 0, true},
    {"Scrolls", "{\"textureScroll\": [0.25, -1.5]}", true, false, "Basic.*", 0.25f, -1.5f, false},
    {"ScrollsWithAlpha", "{\"textureScroll\": [0, 2]}", true, true, "Basic.*", 0, 2, false},
    {"OneNumber", "{\"textureScroll\": [1]}", true, false, "Basic.*", 0, 0, true},
    {"NoMap", "{\"textureScroll\": [1, 1]}", false, false, "Basic.*", 0, 0, true},
    {"Both", "{\"effect\": \"Flow_2\", \"textureScroll\": [0.5, 0]}", true, false, "Flow_2", 0.5f, 0, false},
    {"Other", "{\"diffuseMixIndex\": 0}", true, false, "Basic.*", 0, 0, false},
};

// Writes a scene file with one material and one object per row, then loads it on a real device, so
// the metadata takes the same way through the file as content does.
class MaterialMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(device_.Get(), nullptr);
    DeviceStateCache::Instance()->ResetToDefaults(device_.Get());
    // The main storage is handed the address of this object, so it has to outlive the single test;
    // the flag keeps it from being added again by the next fixture.
    static Storage::CDiskStorage work;
    static bool mounted = false;
    if (!mounted) {
      work.SetRoot(".");
      Storage::GetMainStorage()->AddStorage(&work, false);
      mounted = true;
    }
    SA::SceneBuilder builder;
    builder.AddTextureImage("Dot.tga", SA::MakeSolidTgaImage(4, 4, 0xFFFFFFFF));
    for (const Case& c : kCases) {
      SA::MaterialBuilder& material = builder.AddMaterial(c.material).SetMetadata(c.metadata);
      // A combined map needs both the flag value 2 here and the Alpha map added below.
      if (c.diffuse) material.AddTextureMap(SA::TextureMapBuilder("Diffuse").AddTexture("Dot.tga").SetFlags(c.combinedAlpha ? 2 : 0));
      if (c.combinedAlpha) material.AddTextureMap(SA::TextureMapBuilder("Alpha").AddTexture("Dot.tga"));
      builder.AddGeomObject(std::string("Object_") + c.material)
          .AddMesh(SA::MeshBuilder::Box({0, 0, 0}, {1, 1, 1}).SetMaterial(c.material));
    }
    // The process id keeps test processes running in the same directory from overwriting each
    // other's file.
    file_ = "MaterialMetadata-" + std::to_string(GetCurrentProcessId()) + ".SSS";
    ASSERT_TRUE(builder.WriteFile(file_));
    scene_ = std::make_unique<Scene>(device_.Get());
    scene_->LoadSceneFile(file_, nullptr);
  }
  void TearDown() override {
    // The scene goes first, while its device still exists. The state cache outlives the fixture,
    // so its device pointer is cleared before `device_` is destroyed with the members.
    scene_.reset();
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    DeleteFileA(file_.c_str());
  }

  TestDevice device_;
  std::unique_ptr<Scene> scene_;
  std::string file_;
};

TEST_F(MaterialMetadataTest, EffectsByNameAndScrollingMaps) {
  // Only text logged after this point is searched, so lines from loading the scene do not count.
  const size_t mark = g_Log.GetText().size();
  const MaterialMetadataResult result = ApplyMaterialMetadata(*scene_);
  const std::string log = g_Log.GetText().substr(mark);
  // The totals follow from the table and change with it: effects from ByName and Both; scrolls
  // from Scrolls, ScrollsWithAlpha and Both; refusals from Pattern, NotText, OneNumber and NoMap.
  // Other has an unrelated key and counts nowhere.
  EXPECT_EQ(result.effects, 2u);
  EXPECT_EQ(result.scrolls, 3u);
  EXPECT_EQ(result.refused, 4u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.material);
    Material* material = scene_->FindMaterial(c.material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->m_Effect.m_strEffectNamePattern, c.pattern);
    // The colon ends the name, so a line about ScrollsWithAlpha would not be taken for one about
    // Scrolls.
    EXPECT_EQ(log.find(std::string("material ") + c.material + ":") != std::string::npos, c.logged);
    // A diffuse map combined with its alpha is found in a slot of its own. Rows without a map read
    // the plain diffuse slot and expect rates of 0.
    const MaterialMapID slot = c.combinedAlpha ? MaterialMapID_DiffuseAlpha : MaterialMapID_Diffuse;
    TextureTransformationParameters rates;
    material->m_Effect.GetMap(slot)->GetTransformationAnimation(rates);
    EXPECT_FLOAT_EQ(rates.offsetU, c.scrollU);
    EXPECT_FLOAT_EQ(rates.offsetV, c.scrollV);
  }
}

}  // namespace
