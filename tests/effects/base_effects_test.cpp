// The program's own effect files on Wine's real device: every file loads (meta effects for every mix
// mode and coordinate set) without a message, and a pass of each base effect draws a quad in the
// expected colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../device/WineDevice.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectFileLoader.h"
#include "Engine/EffectManager.h"
#include "Engine/Material.h"
#include "Engine/Storage.h"

namespace {

// BaseEffectsTest gives each test a Wine device and a newly built EffectManager. The drawing tests
// take an effect or a material, fill in its inputs, draw one quad through DrawPasses and compare
// the centre pixel with a colour worked out by hand. All drawing goes through the shared
// DeviceStateCache, so lights and fog that a test switches on there are switched off again at its
// end. Vertex is the layout of that quad, and its size is the stride given to the draw call. The
// loading tests look at the catalogue and the generated techniques, and the last one feeds effect
// text straight to the loader.
struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u0, v0, u1, v1;
};

class BaseEffectsTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    WineDeviceTest::SetUp();
    // The manager is a single shared instance, so one left from before has to go, or GetInstance
    // would not build a new one from the storage.
    EffectManager::DestroyInstance();
    manager = EffectManager::GetInstance(Storage::GetMainStorage());  // read from the program's own resources
    manager->SetMaterialSetName("QV");
  }
  void TearDown() override {
    // The textures and the manager go before the base class is torn down, the reverse of the order
    // in SetUp.
    for (IDirect3DTexture9* t : textures) t->Release();
    EffectManager::DestroyInstance();
    WineDeviceTest::TearDown();
  }

  IDirect3DTexture9* SolidTexture(uint32_t argb) {
    // Every texel has the same value and there is one level, so neither filtering nor the
    // coordinates affect the sampled colour. The reference belongs to the fixture, which releases
    // it in TearDown; callers must not release it. A failed creation returns null and adds nothing
    // to the list.
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (!texture) return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
      // Pitch is in bytes and may exceed the 16 bytes of a row, hence the division by 4 to step in
      // texels.
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = argb;
      texture->UnlockRect(0);
    }
    textures.push_back(texture);
    return texture;
  }

  // Draws a quad over the whole target with every pass of the technique; the colour at the centre.
  uint32_t Draw(const Technique& technique) {
    return DrawPasses(int(technique.m_Passes.size()), [&technique](int i) { technique.m_Passes[size_t(i)].Apply(); });
  }
  uint32_t DrawPasses(int passes, const std::function<void(int)>& apply) {
    DeviceStateCache* cache = DeviceStateCache::Instance();
    // With identity matrices these positions are already clip coordinates and cover the whole
    // target. The normals face -z, towards the light at a negative z, and the depth of 0.5 is what
    // the fog cases reckon with. Both coordinate sets are the same.
    const Vertex quad[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1, 0, 1},
                            {-1, 1, 0.5f, 0, 0, -1, 0, 0, 0, 0},
                            {1, -1, 0.5f, 0, 0, -1, 1, 1, 1, 1},
                            {1, 1, 0.5f, 0, 0, -1, 1, 0, 1, 0}};
    // Black shows where nothing was drawn, and the depth of 1 lies behind the quad, so a depth
    // test cannot reject it.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    // Without culling the winding of the strip does not matter. It is set before the states are
    // pushed, so it holds for every pass.
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (int i = 0; i < passes; ++i) {
      // The push and pop keep the states set by one pass from reaching the next pass or the next
      // draw.
      cache->PushStates();
      apply(i);
      EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
      cache->PopStates();
    }
    device_->EndScene();
    // Alpha is masked off, so expected colours are written as plain RGB.
    return BackBufferPixel(kWidth / 2, kHeight / 2) & 0xFFFFFF;
  }

  // The standard values the materials give these effects.
  // The light stands in front of the quad (it faces -z) at a negative lightZ, behind it at a positive one.
  void Feed(Technique& t, IDirect3DTexture9* diffuse, IDirect3DTexture9* light, float lightZ = -10.0f) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    t.GetVariable("WorldViewProjectionMatrix").m_pVariable->SetMatrix(identity);
    t.GetVariable("WorldMatrix").m_pVariable->SetMatrix(identity);
    // The mixing effects combine the texel with this colour. The expected colours of the Basic
    // effects follow from the two light products below alone.
    t.GetVariable("MaterialDiffuse").m_pVariable->SetFloat4(D3DXVECTOR4(1.0f, 0.5f, 0.25f, 1.0f));
    t.GetVariable("LightPosition").m_pVariable->SetFloat4(D3DXVECTOR4(0, 0, lightZ, 0));
    t.GetVariable("LightMaterialDiffuse").m_pVariable->SetFloat4(D3DXVECTOR4(0.5f, 0.25f, 0.125f, 1.0f));
    t.GetVariable("LightMaterialAmbient").m_pVariable->SetFloat4(D3DXVECTOR4(0.25f, 0.25f, 0.25f, 0.0f));
    for (const char* map : {"Diffuse", "Light"}) {
      t.GetVariable(std::string(map) + "AddressU").m_pVariable->SetInt(D3DTADDRESS_WRAP);
      t.GetVariable(std::string(map) + "AddressV").m_pVariable->SetInt(D3DTADDRESS_WRAP);
    }
    t.GetVariable("Diffuse").m_pVariable->SetTexture(diffuse);
    t.GetVariable("Light").m_pVariable->SetTexture(light);
  }

  static bool Near(uint32_t got, uint32_t expected) {
    // Compares the three colour bytes and ignores alpha. A difference of 3 per channel passes, so
    // 0x83 matches 0x80 and 0x84 does not. The bytes become int before the subtraction, which
    // would otherwise wrap around.
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((got >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 3) return false;
    return true;
  }

  // Not owned by the fixture as a pointer: it is the shared instance, and a test that destroys it
  // has to fetch it again.
  EffectManager* manager = nullptr;
  std::vector<IDirect3DTexture9*> textures;
};

// The meta-variable values a material can give the meta effects.
std::vector<std::map<std::string, int>> MetaValueSets() {
  // Starts with one empty set, for a material that gives no values. With 7 modes and 2 x 2
  // coordinate sets that makes 29 sets.
  std::vector<std::map<std::string, int>> sets = {{}};
  for (int mode = 0; mode <= 6; ++mode)
    for (int set = 0; set <= 1; ++set)
      for (int lightSet = 0; lightSet <= 1; ++lightSet)
        sets.push_back({{"MatDiffMixType", mode}, {"DiffuseTexCoordIndex", set}, {"LightTexCoordIndex", lightSet}});
  return sets;
}

TEST_F(BaseEffectsTest, EveryEffectFileLoadsWithoutAMessage) {
  for (const char* name :
       {"BasicEmpty", "BasicDiffuse", "BasicDiffuseLight", "MatDiffMix_Diffuse", "MatDiffMix_DiffuseLight"})
    EXPECT_NE(manager->GetEffect(name), nullptr) << name;
  const std::vector<EffectFileInfo>& catalogue = manager->GetCatalogue();
  EXPECT_GE(catalogue.size(), 4u);
  int metaEffects = 0;
  for (const EffectFileInfo& info : catalogue) {
    const Effect* effect = manager->GetEffect(info.m_strEffectName);
    ASSERT_NE(effect, nullptr) << info.m_strFileName;
    EXPECT_EQ(effect->m_strFileName, info.m_strFileName);
    std::vector<Effect> generated;
    if (!effect->IsMeta()) {
      generated.push_back(*effect);
    } else {
      ++metaEffects;
      for (auto values : MetaValueSets()) {
        // The manager's effect is const and shared, so each set of values is applied to a copy.
        Effect copy = *effect;
        LuaVariableMap variables;
        // The map holds the addresses of the ints, so v has to be a reference into values, which
        // lives until the end of this round. A copy of the pair would leave a dangling pointer.
        for (auto& v : values) variables[v.first] = &v.second;
        CLuaMetaText::SetCurrentSourceName(info.m_strFileName);
        // Update has to come first: it takes the values into the text from which UpdateMetaEffect
        // then makes the techniques.
        copy.m_MetaText.Update(&variables);
        copy.UpdateMetaEffect();
        generated.push_back(copy);
      }
    }
    for (Effect& e : generated) {
      ASSERT_FALSE(e.m_Techniques.empty()) << info.m_strFileName;
      EXPECT_EQ(e.GetName(), info.m_strEffectName);
      // The addresses are compared, since the shared empty technique stands for finding no valid
      // one.
      EXPECT_NE(&e.FindValidTechnique(), &Technique::GetEmptyTechnique()) << info.m_strFileName;
    }
  }
  EXPECT_GE(metaEffects, 1);
  // Covers the loading and generating above, not the lookups that follow.
  EXPECT_EQ(NewLog(), "");
  // The maps the materials ask for find them.
  EXPECT_EQ(manager->FindEffectByMaps({}, "Basic.*")->GetName(), "BasicEmpty");
  // The same maps are served by both families of effects, so the name pattern decides between
  // them. The order of the maps does not matter: Light before Diffuse still finds
  // BasicDiffuseLight.
  EXPECT_EQ(manager->FindEffectByMaps({"Diffuse"}, "Basic.*")->GetName(), "BasicDiffuse");
  EXPECT_EQ(manager->FindEffectByMaps({"Light", "Diffuse"}, "Basic.*")->GetName(), "BasicDiffuseLight");
  EXPECT_EQ(manager->FindEffectByMaps({"Diffuse"}, "MatDiffMix.*")->GetName(), "MatDiffMix_Diffuse");
  EXPECT_EQ(manager->FindEffectByMaps({"Light", "Diffuse"}, "MatDiffMix.*")->GetName(), "MatDiffMix_DiffuseLight");
}

TEST_F(BaseEffectsTest, EffectsNeverComeFromMountedFolders) {
  // A folder mounted for textures, before the resources, holding an effect file of its own.
  CreateDirectoryA("mounted", nullptr);
  FILE* f = fopen("mounted\\Rogue.xml", "wb");
  ASSERT_NE(f, nullptr);
  fputs("<Effect><Name>Rogue</Name><Condition/><Technique><Name>T</Name><Pass/></Technique></Effect>", f);
  fclose(f);
  // Static because the main storage is given its address and the test does not take it out again.
  static Storage::CDiskStorage folder;
  folder.SetRoot("mounted");
  Storage::GetMainStorage()->AddStorage(&folder, true);
  std::string data;
  // Shows that the file can be reached through the main storage. Without this the missing effect
  // below would prove nothing.
  ASSERT_TRUE(Storage::ReadWholeFile(Storage::GetMainStorage(), "Rogue.xml", &data));

  // The manager from SetUp was made before the folder was mounted, so a new one has to be built
  // with the folder in place.
  EffectManager::DestroyInstance();
  manager = EffectManager::GetInstance(Storage::GetMainStorage());
  EXPECT_EQ(manager->GetEffect("Rogue"), nullptr);
  // Shows that the new manager did load effects, so the missing Rogue is not just an empty
  // catalogue.
  EXPECT_NE(manager->GetEffect("BasicEmpty"), nullptr);
}

TEST_F(BaseEffectsTest, EachBaseEffectDrawsItsColour) {
  IDirect3DTexture9* diffuse = SolidTexture(0xFF80FF40);
  IDirect3DTexture9* light = SolidTexture(0xFF808080);
  // Light diffuse (0.5, 0.25, 0.125) and ambient 0.25; texel (128, 255, 64); light-map texel 128.
  const struct {
    const char* effect;
    float lightZ;
    uint32_t colour;
  } cases[] = {
      {"BasicEmpty", -10, 0xBF8060},        // diffuse + ambient on the lit side
      {"BasicEmpty", 10, 0x404040},         // ambient only on the far side
      {"BasicDiffuse", -10, 0x608018},      // texel x (diffuse + ambient)
      {"BasicDiffuse", 10, 0x204010},       // texel x ambient
      {"BasicDiffuseLight", -10, 0x408020},  // texel x light texel, whatever the light does
      {"BasicDiffuseLight", 10, 0x408020},
  };
  // BasicDiffuse on the lit side, for example: the light sum is (0.75, 0.5, 0.375), and the texel
  // (128, 255, 64) times it gives (96, 128, 24), which is 0x608018. For BasicDiffuseLight the
  // factor is 128 / 255, giving (64, 128, 32), or 0x408020.
  for (const auto& c : cases) {
    const Effect* effect = manager->GetEffect(c.effect);
    ASSERT_NE(effect, nullptr) << c.effect;
    // A copy, because the manager's effect is const and Feed writes to the technique.
    Technique technique = effect->m_Techniques.at(0);
    Feed(technique, diffuse, light, c.lightZ);
    uint32_t got = Draw(technique);
    EXPECT_TRUE(Near(got, c.colour)) << c.effect << " light at " << c.lightZ << std::hex << ": 0x" << got
                                     << " instead of 0x" << c.colour;
  }
}

TEST_F(BaseEffectsTest, MaterialsFeedTheBaseEffects) {
  // The device state a scene sets: identity transforms, global ambient 0.25, one light in slot 0.
  DeviceStateCache* cache = DeviceStateCache::Instance();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) cache->SetTransform(t, identity);
  cache->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
  D3DLIGHT9 light = {};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {0.5f, 0.25f, 0.125f, 1.0f};
  // The light is about 10 units from the quad, well within the range, and a constant attenuation
  // of 1 means no fall-off, so the expected colours need no distance term.
  light.Range = 1000;
  light.Attenuation0 = 1;
  cache->m_Lights[0].m_bEnabled = 1;
  IDirect3DTexture9* diffuse = SolidTexture(0xFF80FF40);

  // Material diffuse (1, 0.5, 0.25) and ambient 1: the light gives (0.5, 0.125, 0.03), the ambient 0.25.
  const struct {
    bool textured;
    float lightZ;
    uint32_t colour;
  } cases[] = {
      {false, -10, 0xBF6048},
      {false, 10, 0x404040},
      {true, -10, 0x606012},  // texel (128, 255, 64) x (0.75, 0.375, 0.28)
      {true, 10, 0x204010},
  };
  // Untextured and lit, the sum is (0.5 + 0.25, 0.125 + 0.25, 0.03 + 0.25), or (0.75, 0.375,
  // 0.28), which is 0xBF6048. With the light behind the quad only the ambient 0.25 is left, 0x40
  // in each channel.
  for (const auto& c : cases) {
    light.Position = {0, 0, c.lightZ};
    // The cache holds its own copy of the light, so a new position has to be stored again for each
    // case.
    cache->m_Lights[0].m_Light = light;
    Material material;
    material.SetName("Test");
    material.m_Material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    material.m_Material.Ambient = {1, 1, 1, 1};
    if (c.textured) {
      material.m_Effect.GetMap(MaterialMapID_Diffuse)->AddTexture(diffuse);
      material.SetMapBindingPresent(MaterialMapID_Diffuse, true);
    }
    int passes = material.GetPassCount();
    ASSERT_EQ(passes, 1);
    // The test never names an effect to the material: the choice has to follow from whether the
    // diffuse map is present.
    EXPECT_EQ(material.m_Effect.GetName(), c.textured ? "BasicDiffuse" : "BasicEmpty");
    uint32_t got = DrawPasses(passes, [&](int i) { EXPECT_EQ(material.Apply(device_, i), S_OK); });
    EXPECT_TRUE(Near(got, c.colour)) << material.m_Effect.GetName() << " light at " << c.lightZ << std::hex
                                     << ": 0x" << got << " instead of 0x" << c.colour;
  }

  // Linear vertex fog from 0 to 1 at the quad's depth 0.5: half the lit colour, half the fog's blue.
  auto bits = [](float f) {
    // Direct3D takes the fog distances as the bit pattern of a float in a DWORD: 1.0f must arrive
    // as 0x3F800000, while a plain conversion would pass 1.
    DWORD b;
    std::memcpy(&b, &f, 4);
    return b;
  };
  // The last case of the loop left the light behind the quad.
  light.Position = {0, 0, -10};
  cache->m_Lights[0].m_Light = light;
  cache->SetRenderState(D3DRS_FOGENABLE, TRUE);
  cache->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  // With table fog off, the vertex fog mode is the one that counts.
  cache->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  cache->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  cache->SetRenderState(D3DRS_FOGSTART, bits(0.0f));
  cache->SetRenderState(D3DRS_FOGEND, bits(1.0f));
  {
    Material material;
    material.SetName("Fogged");
    material.m_Material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    material.m_Material.Ambient = {1, 1, 1, 1};
    ASSERT_EQ(material.GetPassCount(), 1);
    uint32_t got = DrawPasses(1, [&](int i) { EXPECT_EQ(material.Apply(device_, i), S_OK); });
    // Half of 0xBF6048 is about 0x603024, and half of the blue fog adds 0x80 to the last channel:
    // 0x6030A4.
    EXPECT_TRUE(Near(got, 0x6030A4)) << std::hex << "fogged: 0x" << got;
  }
  // The cache outlives this test, so fog and light are switched off for whatever draws next.
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->m_Lights[0].m_bEnabled = 0;
  EXPECT_EQ(NewLog(), "");
}

TEST_F(BaseEffectsTest, VertexFogOfEveryMode) {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->SetRenderState(D3DRS_FOGENABLE, TRUE);
  cache->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  cache->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  // The device state stays the same for all cases; the curve under test comes from FogParams.
  cache->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  IDirect3DTexture9* diffuse = SolidTexture(0xFFFFFFFF);
  IDirect3DTexture9* light = SolidTexture(0xFFFFFFFF);
  // The quad's depth is 0.5; the unfogged BasicDiffuseLight colour is white.
  const struct {
    D3DXVECTOR4 fog;  // mode, density, 1 / (end - start), end
    float factor;     // the share of the object's colour
  } cases[] = {
      {D3DXVECTOR4(0, 0, 0, 0), 1.0f},          // no fog
      {D3DXVECTOR4(3, 0, 1, 1), 0.5f},          // linear from 0 to 1
      {D3DXVECTOR4(3, 0, 0.5f, 0.75f), 0.125f},  // linear from -1.25 to 0.75
      {D3DXVECTOR4(1, 2, 0, 0), 0.3679f},       // exp: e^-(2 x 0.5)
      {D3DXVECTOR4(2, 2, 0, 0), 0.3679f},       // exp2: e^-(2 x 0.5)^2
      {D3DXVECTOR4(2, 1, 0, 0), 0.7788f},       // exp2: e^-(0.5)^2
  };
  const Effect* effect = manager->GetEffect("BasicDiffuseLight");
  ASSERT_NE(effect, nullptr);
  // The linear factor is (end - depth) x 1 / (end - start): in the third case (0.75 - 0.5) x 0.5 =
  // 0.125.
  for (const auto& c : cases) {
    Technique technique = effect->m_Techniques.at(0);
    Feed(technique, diffuse, light);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With the identity the depth in view space is the quad's own 0.5.
    technique.GetVariable("WorldViewMatrix").m_pVariable->SetMatrix(identity);
    technique.GetVariable("FogParams").m_pVariable->SetFloat4(c.fog);
    uint32_t got = Draw(technique);
    uint32_t grey = uint32_t(255 * c.factor + 0.5f);
    // White fading into blue keeps the blue channel full, while red and green show the factor. For
    // 0.125 they are 32, so the expected colour is 0x2020FF.
    uint32_t expected = (grey << 16) | (grey << 8) | uint32_t(255 * c.factor + 255 * (1 - c.factor) + 0.5f);
    EXPECT_TRUE(Near(got, expected)) << "mode " << c.fog.x << std::hex << ": 0x" << got << " instead of 0x"
                                     << expected;
  }
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

TEST_F(BaseEffectsTest, MetaEffectMixesByTheMaterialsMode) {
  IDirect3DTexture9* diffuse = SolidTexture(0xFF80FF40);
  const Effect* meta = manager->GetEffect("MatDiffMix_Diffuse");
  ASSERT_NE(meta, nullptr);
  // Texel (128, 255, 64) and colour (255, 128, 64).
  const struct {
    int mode;
    uint32_t colour;
  } cases[] = {
      {1, 0x808010},  // multiply
      {3, 0xFFFF80},  // add
      {5, 0xFFFF70},  // screen: 1 - (1 - a)(1 - b)
      {4, 0xC36231},  // colour: the material colour at the texel's luminance (0.77)
      {2, 0xFFFF20},  // overlay: multiply below a half, screen above
      {0, 0x808010},  // unknown modes multiply
  };
  // Overlay shows both branches: the red texel is just above a half and is screened with 1.0 to
  // 0xFF, while the blue one, 0.25, is multiplied as 2 x 0.25 x 0.25 = 0.125, or 0x20.
  for (const auto& c : cases) {
    Effect effect = *meta;
    // These have to be variables that outlive the Update call, since the map stores their
    // addresses.
    int mode = c.mode, set = 0;
    LuaVariableMap variables{{"MatDiffMixType", &mode}, {"DiffuseTexCoordIndex", &set}};
    EXPECT_TRUE(effect.m_MetaText.Update(&variables).empty());
    effect.UpdateMetaEffect();
    ASSERT_FALSE(effect.m_Techniques.empty());
    Technique technique = effect.m_Techniques[0];
    Feed(technique, diffuse, nullptr);
    uint32_t got = Draw(technique);
    EXPECT_TRUE(Near(got, c.colour)) << "mode " << c.mode << std::hex << ": 0x" << got << " instead of 0x"
                                     << c.colour;
  }
  // With a light map (128) on the second coordinate set: the mix, lit by the light map.
  const Effect* lit = manager->GetEffect("MatDiffMix_DiffuseLight");
  ASSERT_NE(lit, nullptr);
  IDirect3DTexture9* light = SolidTexture(0xFF808080);
  // Half of each mix from above: 0x808010 becomes 0x404008 and 0xFFFF80 becomes 0x808040.
  for (const auto& c : {std::make_pair(1, 0x404008u), std::make_pair(3, 0x808040u)}) {
    Effect effect = *lit;
    // Both coordinate sets of the quad are equal and the map is one colour, so this shows that the
    // variant for the second set builds and draws, not which coordinates it reads.
    int mode = c.first, set = 0, lightSet = 1;
    LuaVariableMap variables{{"MatDiffMixType", &mode}, {"DiffuseTexCoordIndex", &set}, {"LightTexCoordIndex", &lightSet}};
    EXPECT_TRUE(effect.m_MetaText.Update(&variables).empty());
    effect.UpdateMetaEffect();
    ASSERT_FALSE(effect.m_Techniques.empty());
    Technique technique = effect.m_Techniques[0];
    Feed(technique, diffuse, light);
    uint32_t got = Draw(technique);
    EXPECT_TRUE(Near(got, c.second)) << "mode " << c.first << std::hex << ": 0x" << got << " instead of 0x"
                                     << c.second;
  }
  EXPECT_EQ(NewLog(), "");
}

TEST_F(BaseEffectsTest, ShaderProfilesAssembleAndCreate) {
  const struct {
    const char* element;
    const char* code;
  } cases[] = {
      {"VertexShader", "vs_1_1\ndcl_position v0\nmov oPos, v0\n"},
      {"VertexShader", "vs_2_0\ndcl_position v0\nmov oPos, v0\n"},
      {"VertexShader", "vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0\n"},
      {"PixelShader", "ps_1_4\ntexld r0, t0\n"},
      {"PixelShader", "ps_2_0\ndcl v0\nmov oC0, v0\n"},
      {"PixelShader", "ps_3_0\ndcl_color v0\nmov oC0, v0\n"},
  };
  for (const auto& c : cases) {
    // Only the vertex shaders get a declaration, which describes the position they read as v0.
    std::string declaration = std::string(c.element) == "VertexShader"
                                  ? "<Declaration><Stream><Register Number=\"0\" Type=\"Float3\" "
                                    "Semantics=\"Position\"/></Stream></Declaration>"
                                  : "";
    // The CDATA section lets the shader code stand in the XML unescaped, with the line breaks that
    // separate its instructions.
    std::string text = std::string("<Effect><Name>P</Name><Technique><Name>T</Name><Pass><") + c.element + ">" +
                       declaration + "<Code><![CDATA[" + c.code + "]]></Code></" + c.element +
                       "></Pass></Technique></Effect>";
    Effect effect;
    EffectFileLoader loader;
    loader.Load(text.data(), text.size(), &effect);
    EXPECT_TRUE(loader.GetMessages().empty()) << c.code << (loader.GetMessages().empty() ? "" : loader.GetMessages()[0]);
    ASSERT_EQ(effect.m_Techniques.size(), 1u) << c.code;
    const EffectPass& pass = effect.m_Techniques[0].m_Passes.at(0);
    // The text has a single shader element, so the two lists together must hold one shader,
    // whichever kind it is.
    EXPECT_EQ(pass.m_VertexShaders.size() + pass.m_PixelShaders.size(), 1u) << c.code;
  }
}

}  // namespace
