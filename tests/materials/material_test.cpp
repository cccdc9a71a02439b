// Materials against a small set of effect files and a recording device: effect selection, mix modes,
// meta instances, "OmniPass" numbering, and the values that reach a pass.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../effects/test_storage.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/Light.h"
#include "Engine/Material.h"
#include "Engine/TextureCache.h"
#include "Engine/TuningControl.h"
#include "MaterialDevice.h"
#include "SceneAuthoring/Images.h"
#include "Scene.pb.h"
#include "TestDevice.h"

namespace {

// The body goes in unchanged after the condition. With no maps the condition is empty, which is
// what a material without maps matches.
std::string EffectFile(const std::string& name, std::initializer_list<const char*> maps, const std::string& body) {
  std::string text = "<Effect>\n<Name>" + name + "</Name>\n<Condition>\n";
  for (const char* m : maps) text += std::string("<Texture>") + m + "</Texture>\n";
  return text + "</Condition>\n" + body + "</Effect>\n";
}

// A pass that samples the Diffuse map with its address mode and passes the scene values on as states.
const char kDiffusePass[] =
    "<Pass><Stage><Texture Value=\"Variable:Diffuse\"/>"
    "<SamplerState State=\"AddressU\" Value=\"Variable:DiffuseAddressU\"/>"
    "<TextureStageState State=\"TexCoordIndex\" Value=\"Variable:DiffuseTexCoordIndex\"/></Stage>"
    "<RenderState State=\"TextureFactor\" Value=\"Variable:TextureFactor\"/>"
    "<RenderState State=\"PointSizeMin\" Value=\"Variable:FogLinearParameters\"/></Pass>";

// There is no object behind these addresses, so nothing may call through them; MaterialDevice only
// prints them. They lie 16 bytes apart, slot 0 at 0x5000 and slot 1 at 0x5010, so a test can tell
// which slot's texture arrived.
IDirect3DBaseTexture9* FakeTexture(int i) { return reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t(0x5000 + 16 * i)); }

// The effect manager is given a pointer to this storage and lives across tests, hence a static
// rather than a fixture member.
MemoryStorage& Effects() {
  static MemoryStorage storage;
  return storage;
}

// The effect files and the manager are set up once for the suite, the device anew for each test. A
// test that changes the manager has to put it back, or later tests select other effects.
class MaterialTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MemoryStorage& s = Effects();
    s.Put("A_Leaves.xml", EffectFile("Leaves", {"Diffuse", "Light"}, "<Technique><Name>L</Name><Pass/></Technique>"));
    s.Put("B_BasicEmpty.xml", EffectFile("BasicEmpty", {}, "<Technique><Name>Plain</Name><Pass/></Technique>"));
    s.Put("C_BasicDiffuse.xml", EffectFile("BasicDiffuse", {"Diffuse"},
                                           std::string("<Technique><Name>Single</Name>") + kDiffusePass + "</Technique>"));
    // Names its maps in the opposite order to the next effect. Both get chosen for a material with
    // these two maps, so the order in a condition does not matter.
    s.Put("D_BasicDiffuseLight.xml",
          EffectFile("BasicDiffuseLight", {"Light", "Diffuse"}, "<Technique><Name>DL</Name><Pass/></Technique>"));
    // Two passes against one in BasicDiffuseLight, so the pass count alone shows which of the two
    // was chosen.
    s.Put("E_QVBasicDL.xml",
          EffectFile("QV.Basic.DL", {"Diffuse", "Light"}, "<Technique><Name>QVDL</Name><Pass/><Pass/></Technique>"));
    s.Put("F_OmniDiffuse.xml",
          EffectFile("OmniDiffuse", {"Diffuse"},
                     std::string("<Technique><Name>OmniPass</Name>") + kDiffusePass +
                         "<Pass><RenderState State=\"PointScaleA\" Value=\"Variable:LightPosition\"/></Pass></Technique>"));
    // The lua part is run when an instance is generated and its output becomes part of the name:
    // type 5 gives a technique called "Mix5".
    s.Put("G_MatDiffMix.xml",
          "<Effect>\n<Name>MatDiffMix_DiffuseLight</Name>\n<Condition><Texture>Diffuse</Texture><Texture>Light</Texture>"
          "</Condition>\n<Technique><Name>Mix<lua>print(Variable.MatDiffMixType)</lua></Name><Pass/></Technique>\n"
          "</Effect>\n");
    s.Put("H_NoTechnique.xml", EffectFile("Empty.NoTechnique", {}, ""));
    // Only the x and z components get a name, Tint.r and Tint.b. The tuning test relies on y
    // having none.
    s.Put("I_Tint.xml", EffectFile("Tint.Effect", {},
                                   "<Technique><Name>T</Name><Pass><VertexShaderConstant Type=\"Float4\" Register=\"0\" "
                                   "Value=\"Variable:Tint\" ParamX=\"Tint.r\" ParamZ=\"Tint.b\"/></Pass></Technique>"));
    // Drops a manager that may be left from before, so that the next call makes one over this
    // storage.
    EffectManager::DestroyInstance();
    EffectManager::GetInstance(&s)->SetMaterialSetName("QV");
  }
  static void TearDownTestSuite() { EffectManager::DestroyInstance(); }

  void SetUp() override {
    cache_ = DeviceStateCache::Instance();
    cache_->ResetToDefaults(&device_);
  }
  void TearDown() override { cache_->m_pDevice = nullptr; }

  // Gives a slot a texture, as loading a scene record would.
  static void GiveMap(Material& material, int slot) {
    // Both steps are needed: the texture is what a pass sets, the present flag is what effect
    // selection goes by. Static, so that a lambda without captures can call it.
    material.m_Effect.GetMap(slot)->AddTexture(FakeTexture(slot));
    material.SetMapBindingPresent(slot, true);
  }

  MaterialDevice device_;
  DeviceStateCache* cache_ = nullptr;
};

TEST_F(MaterialTest, EffectChosenByPresentMapsAndPattern) {
  Material empty;
  // GetPassCount makes the material select its effect, so in these tests it comes before the
  // effect's name or technique is looked at.
  EXPECT_EQ(empty.GetPassCount(), 1);
  EXPECT_EQ(empty.m_Effect.GetName(), "BasicEmpty");

  Material diffuseLight;
  diffuseLight.SetName("Ground");
  GiveMap(diffuseLight, MaterialMapID_Diffuse);
  GiveMap(diffuseLight, MaterialMapID_Light);
  EXPECT_EQ(diffuseLight.GetPassCount(), 2);
  EXPECT_EQ(diffuseLight.m_Effect.GetName(), "QV.Basic.DL");  // the product's own effects come first

  // No effect file has a name with this prefix, so the selection falls back to the general
  // effects.
  EffectManager::GetInstance()->SetMaterialSetName("XX");
  Material general;
  GiveMap(general, MaterialMapID_Diffuse);
  GiveMap(general, MaterialMapID_Light);
  EXPECT_EQ(general.GetPassCount(), 1);
  EXPECT_EQ(general.m_Effect.GetName(), "BasicDiffuseLight");  // not "Leaves": the pattern is "Basic.*"
  // The manager is shared by the suite, so later tests need the old name back.
  EffectManager::GetInstance()->SetMaterialSetName("QV");

  LogMark mark;
  Material unmatched;
  unmatched.SetName("Odd");
  // No effect's condition asks for an environment map. Selection then ends with zero passes, and
  // Apply has to fail before it touches the device.
  GiveMap(unmatched, MaterialMapID_Environment);
  EXPECT_EQ(unmatched.GetPassCount(), 0);
  EXPECT_EQ(unmatched.Apply(&device_, 0), E_FAIL);
  EXPECT_EQ(device_.CountCalls("SetMaterial"), 0);
  EXPECT_NE(mark.Text().find("Odd: FAILED to find suitable effect \"Basic.*\" with maps: Environment\n"),
            std::string::npos);

  LogMark noTechnique;
  Material bare;
  // Here an effect does match by name and maps, but it contains no technique, which gives zero
  // passes with a different message.
  bare.SetEffectNamePattern("Empty.*");
  EXPECT_EQ(bare.GetPassCount(), 0);
  EXPECT_NE(noTechnique.Text().find("Can't find valid technique in selected effect Empty.NoTechnique\n"),
            std::string::npos);
}

TEST_F(MaterialTest, ValuesReachThePass) {
  Material material;
  material.SetName("Stone");
  GiveMap(material, MaterialMapID_Diffuse);
  material.m_Effect.m_DiffuseMaps[0].m_nAddressU = D3DTADDRESS_CLAMP;
  material.m_Effect.m_DiffuseMaps[0].m_nTexCoordChannel = 1;
  // Opacity 128 is 0x80 and arrives in the alpha byte of the texture factor, with the colour bytes
  // zero: 0x80000000.
  material.m_Effect.m_DiffuseMaps[0].SetOpacity(128);
  // Fog distances are render states that carry the bits of a float in a DWORD.
  cache_->SetRenderState(D3DRS_FOGSTART, 0x42C80000);  // 100.0f
  cache_->SetRenderState(D3DRS_FOGEND, 0x43960000);    // 300.0f
  ASSERT_EQ(material.GetPassCount(), 1);
  // Drops what was recorded so far, so the counts below are those of a single Apply.
  device_.ClearCalls();
  ASSERT_EQ(material.Apply(&device_, 0), S_OK);

  char texture[64];
  // Formatted with the same %p as the device's record, as the text of a pointer depends on the C
  // library.
  std::snprintf(texture, sizeof texture, "SetTexture 0 %p", static_cast<void*>(FakeTexture(0)));
  EXPECT_EQ(device_.CountCalls(texture), 1);
  EXPECT_EQ(device_.m_SamplerStates[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_CLAMP));
  EXPECT_EQ(device_.m_StageStates[0][D3DTSS_TEXCOORDINDEX], 1u);
  EXPECT_EQ(device_.m_RenderStates[D3DRS_TEXTUREFACTOR], 0x80000000u);
  EXPECT_EQ(device_.m_RenderStates[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));  // the default material is two-sided
  EXPECT_EQ(device_.CountCalls("SetMaterial"), 1);

  Technique* technique = material.GetTechnique();
  ASSERT_NE(technique, nullptr);
  const D3DXVECTOR4& fog = technique->GetVariable("FogLinearParameters").m_pVariable->m_vValue;
  // x is 1 / (end - start) = 1 / (300 - 100) = 0.005, and y is the fog end.
  EXPECT_FLOAT_EQ(fog.x, 0.005f);
  EXPECT_FLOAT_EQ(fog.y, 300.0f);

  // Equal fog start and end give a finite value.
  cache_->SetRenderState(D3DRS_FOGEND, 0x42C80000);
  material.Apply(&device_, 0);
  EXPECT_EQ(technique->GetVariable("FogLinearParameters").m_pVariable->m_vValue.x, 0.0f);
}

// Each case gives metadata and the type and index it must turn into. A mix mode also moves the
// material from the default "Basic.*" pattern to "MatDiffMix.*".
TEST_F(MaterialTest, MixModeMetadata) {
  struct Case {
    const char* metadata;
    int type, index;
    bool error;
  };
  // A missing index is 0, a fraction is cut off (2.7 gives 2) and true counts as 1. Mode names are
  // case-sensitive: "screen" is logged as unknown and falls back to type 1, the same as MULTIPLY.
  const Case cases[] = {
      {R"({"diffuseMixMode": "SCREEN"})", 5, 0, false},
      {R"({"diffuseMixMode": "ADD", "diffuseMixIndex": 2.7})", 3, 2, false},
      {R"({"diffuseMixMode": "MULTIPLY", "diffuseMixIndex": true})", 1, 1, false},
      {R"({"diffuseMixMode": "screen"})", 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metadata);
    Material material;
    material.SetName("Mixed");
    material.m_Metadata = nlohmann::json::parse(c.metadata);
    GiveMap(material, MaterialMapID_Diffuse);
    GiveMap(material, MaterialMapID_Light);
    LogMark mark;
    ASSERT_EQ(material.GetPassCount(), 1);
    EXPECT_EQ(material.m_Effect.m_strEffectNamePattern, "MatDiffMix.*");
    EXPECT_EQ(material.m_Parameters["MatDiffMixType"].m_nValue, c.type);
    EXPECT_EQ(material.m_Parameters["MatDiffMixIndex"].m_nValue, c.index);
    EXPECT_EQ(mark.Text().find("Unknown color mix mode") != std::string::npos, c.error);
    // The meta text generated the technique name from the type.
    EXPECT_EQ(material.GetTechnique()->GetName(), "Mix" + std::to_string(c.type));
  }
}

TEST_F(MaterialTest, MetadataOfTheWrongKindIsReportedAtLoad) {
  ScenePack::Material record;
  record.set_name("Wrong");
  record.set_metadata(R"({"diffuseMixMode": 3, "diffuseMixIndex": "two"})");
  // The record names no texture, so the cache can do without a device here.
  TextureCache textures(nullptr);
  LogMark mark;
  Material material(record, TextureImageTable(), textures);
  EXPECT_NE(mark.Text().find("\"diffuseMixMode\" must be a string"), std::string::npos);
  EXPECT_NE(mark.Text().find("\"diffuseMixIndex\" must be a number"), std::string::npos);
  // Values of the wrong kind are reported once by the constructor and must be harmless later:
  // nlohmann throws when a string is read as a number, so selection may not read them blindly. It
  // goes on as if no mix mode were given and finds BasicEmpty.
  EXPECT_NO_THROW(material.GetPassCount());
  EXPECT_EQ(material.m_Effect.GetName(), "BasicEmpty");
  EXPECT_EQ(material.m_bTwoSided, FALSE);  // no twoSided in the record: culling on

  // Text that does not parse at all is treated more strictly than a wrong value: the exception
  // leaves the constructor and no material is made.
  record.set_metadata("{not json");
  EXPECT_THROW(Material(record, TextureImageTable(), textures), nlohmann::json::parse_error);
}

TEST_F(MaterialTest, EqualMetaValuesShareOneInstance) {
  auto make = [](const char* metadata) {
    auto material = std::make_unique<Material>();
    material->m_Metadata = nlohmann::json::parse(metadata);
    GiveMap(*material, MaterialMapID_Diffuse);
    GiveMap(*material, MaterialMapID_Light);
    material->GetPassCount();
    return material;
  };
  // Only looks the instance up by file and meta values and makes none, as the null result before
  // the first material shows. That check also needs type 4 to be unused by other tests in the
  // suite; MixModeMetadata uses types 5, 3 and 1.
  auto before = [] { return EffectManager::GetInstance()->FindEffectInstance("G_MatDiffMix.xml", {{"MatDiffMixType", 4}}); };
  EXPECT_EQ(before(), nullptr);
  auto a = make(R"({"diffuseMixMode": "COLOR"})");
  const Effect* instance = before();
  ASSERT_NE(instance, nullptr);
  auto b = make(R"({"diffuseMixMode": "COLOR"})");
  // The same address after the second material shows that its equal values found the first one's
  // instance.
  EXPECT_EQ(before(), instance);
  EXPECT_EQ(b->GetTechnique()->GetName(), "Mix4");
}

TEST_F(MaterialTest, OmniPassNumbering) {
  // Declared before the lights so that it outlives them, since a dying light removes itself from
  // its list.
  LightList lights;
  std::vector<std::unique_ptr<Light>> owned;
  for (int i = 0; i < 4; ++i) {
    owned.push_back(std::make_unique<Light>("Lamp" + std::to_string(i)));
    owned.back()->m_bEnabled = true;
    lights.AddLight(owned.back().get());
  }
  lights.ApplyToDevice();
  // Lights in slots 0 and 3 only.
  for (int slot : {1, 2}) {
    // Makes a gap in the slots behind the list's back. The device, the cached flag and the count
    // have to change together, the count going from 4 to 2.
    device_.LightEnable(DWORD(slot), FALSE);
    cache_->m_Lights[slot].m_bEnabled = FALSE;
    --cache_->m_nEnabledLights;
  }
  // Written to the cache and not to the Light object: the light passes take their values from the
  // cached slot.
  cache_->m_Lights[3].m_Light.Position = D3DVECTOR{7, 8, 9};

  Material material;
  material.SetName("Lit");
  material.SetEffectNamePattern("Omni.*");
  GiveMap(material, MaterialMapID_Diffuse);
  // One ambient pass ("BasicDiffuse"), then the technique's two passes for each of the two lights.
  ASSERT_EQ(material.GetPassCount(), 5);
  MaterialEffect& effect = material.m_Effect;
  // -1 marks the ambient pass, which belongs to no light.
  EXPECT_EQ(effect.LightIndexForPass(0), -1);
  EXPECT_EQ(effect.LightIndexForPass(1), 0);
  EXPECT_EQ(effect.LightIndexForPass(2), 0);
  // After the ambient pass, (3 - 1) / 2 = 1 picks the second enabled light, which sits in slot 3.
  // The result is a device slot, not a running number, so the gap at 1 and 2 shows. For pass 4 the
  // remainder of (4 - 1) / 2 is 1, the technique's second pass.
  EXPECT_EQ(effect.LightIndexForPass(3), 3);
  EXPECT_EQ(effect.LightPassIndex(4), 1);
  EXPECT_EQ(effect.LightPassIndex(0), 0);

  for (int pass = 0; pass < 5; ++pass) {
    ASSERT_EQ(material.Apply(&device_, pass), S_OK) << pass;
    // Only the ambient pass writes depth; the light passes draw the same surface again and leave
    // the depth as it is.
    EXPECT_EQ(device_.m_RenderStates[D3DRS_ZWRITEENABLE], DWORD(pass == 0)) << pass;
  }
  EXPECT_EQ(device_.m_RenderStates[D3DRS_LIGHTING], DWORD(FALSE));  // set by the ambient pass
  // Pass 4 is the second technique pass for the light in slot 3: its position is in the light variable.
  EXPECT_EQ(material.GetTechnique()->GetVariable("LightPosition").m_pVariable->m_vValue, D3DXVECTOR4(7, 8, 9, 0));

  // A light pass beyond the enabled lights has nothing to draw.
  LogMark mark;
  // (5 - 1) / 2 = 2 asks for a third enabled light where there are two, so Apply fails and names
  // the material in the log.
  EXPECT_EQ(material.Apply(&device_, 5), E_FAIL);
  EXPECT_NE(mark.Text().find("can't find any light source for material Lit"), std::string::npos);
}

TEST_F(MaterialTest, ClonesSelectTheirOwnEffect) {
  Material source;
  source.SetName("Source");
  GiveMap(source, MaterialMapID_Diffuse);
  source.m_Material.Diffuse = D3DCOLORVALUE{0.25f, 0.5f, 0.75f, 1};
  ASSERT_EQ(source.GetPassCount(), 1);
  // Cloned after the source has selected its effect, so the test covers a source that already has
  // a technique.
  Material clone(source, "Clone");
  EXPECT_EQ(clone.GetName(), "Clone");
  EXPECT_EQ(clone.m_Material.Diffuse.g, 0.5f);
  // The clone keeps the same texture pointer but has its own pattern and selection. Changing the
  // pattern here must leave the source on "Basic.*" with its technique "Single".
  clone.SetEffectNamePattern("Omni.*");
  EXPECT_EQ(clone.m_Effect.GetMap(0)->GetTexture(), FakeTexture(0));
  EXPECT_EQ(source.m_Effect.m_strEffectNamePattern, "Basic.*");
  EXPECT_EQ(source.GetTechnique()->GetName(), "Single");
  EXPECT_NE(clone.GetTechnique(), source.GetTechnique());
}

TEST_F(MaterialTest, TuningValuesWriteVariableComponents) {
  Material material;
  material.SetEffectNamePattern("Tint.*");
  Technique* technique = material.GetTechnique();
  ASSERT_NE(technique, nullptr);
  TuningControl tuning;
  // A parameter's key is the prefix followed by the component name from the effect file: "Sun."
  // and "Tint.r" give "Sun.Tint.r", which writes x of the variable.
  BindTuningParameters(*technique, &material, &tuning, "Sun.");
  tuning.NotifyChange("Sun.Tint.r", 0.5f);
  tuning.NotifyChange("Sun.Tint.b", 0.25f);
  tuning.NotifyChange("Sun.Tint.g", 9.0f);  // no component of that name
  const D3DXVECTOR4& tint = material.GetTechnique()->GetVariable("Tint").m_pVariable->m_vValue;
  // y stays 0: the 9.0 sent for "Sun.Tint.g" reached no component.
  EXPECT_EQ(tint, D3DXVECTOR4(0.5f, 0, 0.25f, 0));

  // An effect update of another effect changes nothing; of its own, it makes the material select again.
  auto other = std::make_shared<Effect>();
  // Updates are matched by effect name, so an otherwise empty Effect is enough to stand for an
  // updated one.
  other->m_strName = "Unrelated";
  material.OnEffectsUpdated(other);
  EXPECT_FALSE(material.IsDirty());
  auto own = std::make_shared<Effect>();
  own->m_strName = "Tint.Effect";
  material.OnEffectsUpdated(own);
  EXPECT_TRUE(material.IsDirty());
}

TEST_F(MaterialTest, IntParametersMakeDirtyOnlyWhenMetaAndChanged) {
  Material material;
  // The first selection leaves the material not dirty; without it the checks below would have no
  // known start.
  material.GetPassCount();
  EXPECT_FALSE(material.IsDirty());
  material.SetIntParameter("Plain", 4);
  EXPECT_FALSE(material.IsDirty());
  // Creates the parameter with value 0, so setting 0 next is no change. Only a meta parameter that
  // really changes calls for a new selection, since its value decides which effect instance is
  // generated; "Plain" above may change freely.
  material.m_Parameters["Meta"].m_bMeta = true;
  material.SetIntParameter("Meta", 0);
  EXPECT_FALSE(material.IsDirty());
  material.SetIntParameter("Meta", 2);
  EXPECT_TRUE(material.IsDirty());
}

TEST(NormalizationCubeMap, FaceTexels) {
  TestDevice device;
  ASSERT_NE(device.Get(), nullptr);
  IDirect3DCubeTexture9* cube = GetNormalizationCubeMap(device.Get());
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(GetNormalizationCubeMap(device.Get()), cube);  // made once
  D3DLOCKED_RECT locked;
  ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pitch counts bytes, so the row is found through a byte pointer and only then is the column
  // counted in 32-bit texels. Row and column 128 are the middle of the face.
  uint32_t texel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 128 * locked.Pitch)[128];
  cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0);
  // The middle of the +X face points along (1, 0, 0). Components from -1 to 1 are stored as 0 to
  // 255, so 1 becomes FF and 0 becomes 80. The mask leaves the top byte out.
  EXPECT_EQ(texel & 0xFFFFFF, 0xFF8080u);
  ReleaseNormalizationCubeMap();
}

// The cube map holds its device: once released it holds it no more, and the next device gets its own.
TEST(NormalizationCubeMap, ReleaseLetsGoOfTheDevice) {
  // COM offers no way to read a reference count, but Release returns the count that is left, so a
  // matched AddRef and Release reports it unchanged.
  auto references = [](IUnknown* object) {
    object->AddRef();
    return object->Release();
  };
  TestDevice first;
  ASSERT_NE(first.Get(), nullptr);
  const ULONG alone = references(first.Get());
  ASSERT_NE(GetNormalizationCubeMap(first.Get()), nullptr);
  // Only "more than before" is asked, as the number of references a texture takes on its device is
  // up to the runtime.
  EXPECT_GT(references(first.Get()), alone);
  ReleaseNormalizationCubeMap();
  EXPECT_EQ(references(first.Get()), alone);

  // The first device is still alive, so the second cannot get the same address and the owner check
  // below really tells them apart.
  TestDevice second;
  ASSERT_NE(second.Get(), nullptr);
  IDirect3DCubeTexture9* cube = GetNormalizationCubeMap(second.Get());
  ASSERT_NE(cube, nullptr);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(cube->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, second.Get());
  // GetDevice adds a reference, which must be given back or TestDevice reports the device as still
  // held.
  owner->Release();
  ReleaseNormalizationCubeMap();
}

}  // namespace

namespace {

TEST(MaterialRecord, MapsFromTheRecordAndTheCombinedAlphaSlot) {
  TestDevice device;
  ASSERT_NE(device.Get(), nullptr);
  DeviceStateCache::Instance()->ResetToDefaults(device.Get());
  TextureCache cache(device.Get());
  ScenePack::TextureImage green, grey;
  green.set_name("Green.tga");
  green.set_data(SceneAuthoring::MakeSolidTgaImage(4, 4, 0xFF00C000));
  grey.set_name("Grey.tga");
  grey.set_data(SceneAuthoring::MakeSolidTgaImage(4, 4, 0x80808080));
  // The table points at the two images, so they have to outlive every material made from it.
  TextureImageTable images{{"Green.tga", &green}, {"Grey.tga", &grey}};

  auto record = [](std::initializer_list<std::pair<const char*, const char*>> maps, int diffuseFlags) {
    ScenePack::Material m;
    m.set_name("Leafy");
    for (const auto& map : maps) {
      ScenePack::TextureMap* t = m.add_texturemap();
      t->set_typename_(map.first);
      t->set_texcoordchannel(0);
      // The flags reach the Diffuse map only; for records without one the argument has no effect.
      if (std::string(map.first) == "Diffuse") t->set_addressmodes(diffuseFlags);
      t->add_texture(map.second);
    }
    return m;
  };

  // Diffuse with flags 2, directly followed by Alpha, becomes one combined map. It fills the
  // DiffuseAlpha slot under the binding name "Diffuse", leaves both single slots empty, and its
  // texture name is the two file names joined.
  Material combined(record({{"Diffuse", "Green.tga"}, {"Alpha", "Grey.tga"}}, 2), images, cache);
  EXPECT_FALSE(combined.m_Effect.m_MapBindings[MaterialMapID_Diffuse].m_bPresent);
  EXPECT_FALSE(combined.m_Effect.m_MapBindings[MaterialMapID_Alpha].m_bPresent);
  EXPECT_TRUE(combined.m_Effect.m_MapBindings[MaterialMapID_DiffuseAlpha].m_bPresent);
  EXPECT_EQ(combined.m_Effect.m_MapBindings[MaterialMapID_DiffuseAlpha].m_strName, "Diffuse");
  EXPECT_EQ(combined.m_Effect.m_DiffuseAlphaMap.m_strName, "Green.tgaGrey.tga");

  // The same two maps and flags with Alpha first stay separate: the order in the record decides
  // whether they are combined.
  Material separate(record({{"Alpha", "Grey.tga"}, {"Diffuse", "Green.tga"}}, 2), images, cache);
  EXPECT_TRUE(separate.m_Effect.m_MapBindings[MaterialMapID_Diffuse].m_bPresent);
  EXPECT_TRUE(separate.m_Effect.m_MapBindings[MaterialMapID_Alpha].m_bPresent);
  EXPECT_FALSE(separate.m_Effect.m_MapBindings[MaterialMapID_DiffuseAlpha].m_bPresent);

  LogMark mark;
  // "Projection" and "Specular" are refused from a record just like the made-up "Missing". Each is
  // logged and skipped, and the material is still built, with no map present.
  Material odd(record({{"Projection", "Green.tga"}, {"Specular", "Green.tga"}, {"Missing", "Grey.tga"}}, 0), images,
               cache);
  EXPECT_NE(mark.Text().find("ERROR: material Leafy, unknown map id Projection\n"), std::string::npos);
  EXPECT_NE(mark.Text().find("ERROR: material Leafy, unknown map id Specular\n"), std::string::npos);
  EXPECT_NE(mark.Text().find("ERROR: material Leafy, unknown map id Missing\n"), std::string::npos);
  for (const MapBinding& binding : odd.m_Effect.m_MapBindings) EXPECT_FALSE(binding.m_bPresent);
  // The cache instance outlives this test's device, so it must not keep the pointer.
  DeviceStateCache::Instance()->m_pDevice = nullptr;
}

}  // namespace
