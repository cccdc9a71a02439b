// The values a material writes into its technique's standard and light variables for a known camera,
// fog and set of lights, in their single and their array forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../effects/test_storage.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/Light.h"
#include "Engine/Material.h"
#include "MaterialDevice.h"
#include "TestDevice.h"

namespace {

typedef std::vector<D3DXVECTOR4> Rows;

bool Near(const D3DXVECTOR4& a, const D3DXVECTOR4& b) {
  for (int c = 0; c < 4; ++c)
    if (!(fabsf(a[c] - b[c]) <= 1e-5f * (1 + fabsf(b[c])))) return false;
  return true;
}

std::string Text(const D3DXVECTOR4& v) {
  char text[96];
  snprintf(text, sizeof text, "(%g, %g, %g, %g)", v.x, v.y, v.z, v.w);
  return text;
}

// A row array constant of the vertex shader bound to `name`, `size` rows long.
std::string ArrayConstant(const char* name, int size) {
  return std::string("<VertexShaderConstant Type=\"Float4Array\" ArraySize=\"") + std::to_string(size) +
         "\" Value=\"Variable:" + name + "\"/>";
}

// The light arrays, each of another length than the one it is most easily confused with.
struct ArrayCase {
  const char* name;
  int capacity;
};
const ArrayCase kArrays[] = {
    {"LightPosition", 4},        {"LightRange", 2},          {"LightRangeValues", 3},
    {"LightDirection", 5},       {"LightMaterialAmbient", 2}, {"ShaderLightParameters", 4},
    {"LightMaterialDiffuse", 3}, {"LightMaterialSpecular", 1},
};

MemoryStorage& Effects() {
  static MemoryStorage storage;
  return storage;
}

class MaterialVariablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string arrays;
    for (const ArrayCase& c : kArrays) arrays += ArrayConstant(c.name, c.capacity);
    Effects().Put("A_LightArrays.xml", "<Effect><Name>Arrays.Lights</Name><Condition/><Technique><Name>A</Name><Pass>" +
                                           arrays + "</Pass></Technique></Effect>");
    Effects().Put("B_BasicEmpty.xml",
                  "<Effect><Name>BasicEmpty</Name><Condition/><Technique><Name>P</Name><Pass/></Technique></Effect>");
    EffectManager::DestroyInstance();
    EffectManager::GetInstance(&Effects())->SetMaterialSetName("QV");
  }
  static void TearDownTestSuite() { EffectManager::DestroyInstance(); }

  void SetUp() override {
    cache_ = DeviceStateCache::Instance();
    cache_->ResetToDefaults(&device_);
    cache_->SetRenderState(D3DRS_AMBIENT, 0x00336699);
  }
  void TearDown() override {
    cache_->m_pLightOwner = nullptr;
    cache_->m_pDevice = nullptr;
  }

  // A point light at `position`, turned by `turn` (its direction is the negated world Z row), with its
  // own range, attenuation and colours; added to the list and so to the device's next slot.
  Light* AddLight(const D3DXVECTOR3& position, const D3DXMATRIX& turn, float range, float linear) {
    lights_.push_back(std::make_unique<Light>("Lamp" + std::to_string(lights_.size())));
    Light* light = lights_.back().get();
    light->m_LocalMatrix = turn;
    light->m_LocalMatrix._41 = position.x, light->m_LocalMatrix._42 = position.y, light->m_LocalMatrix._43 = position.z;
    light->m_bEnabled = true;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    light->UpdateTransform(identity);
    light->m_fFileRange = range;
    light->SetAttenuation(1, linear, 0.25f);
    light->SetDiffuse(0.5f, 0.25f, 1);
    light->SetSpecular(1, 0.5f, 0.25f);
    light->m_Light.Ambient = D3DCOLORVALUE{0.2f, 0.4f, 0.6f, 1};
    list_.AddLight(light);
    list_.ApplyToDevice();
    return light;
  }

  // The rows a pass applying `name` reads.
  static Rows PassRows(Technique& technique, const char* name) {
    const EffectVariable& v = *technique.GetVariable(name).m_pVariable;
    return v.m_pRows ? Rows(v.m_pRows, v.m_pRows + v.m_nRowCount) : Rows();
  }

  // The rows each light array must hold for the lights added so far, as the effects read them.
  Rows Expected(const std::string& name, int capacity) const {
    const size_t n = lights_.size();
    Rows rows;
    auto perLight = [&](size_t count, D3DXVECTOR4 (*value)(const Light&), const D3DXVECTOR4& pad) {
      for (size_t i = 0; i < count; ++i) rows.push_back(i < n ? value(*lights_[i]) : pad);
    };
    const size_t all = size_t(capacity), lit = std::min(all, n);
    const D3DXVECTOR4 zero(0, 0, 0, 0);
    if (name == "LightPosition")
      perLight(all, [](const Light& l) { return D3DXVECTOR4(l.m_Light.Position.x, l.m_Light.Position.y, l.m_Light.Position.z, 1); },
               D3DXVECTOR4(FLT_MAX, FLT_MAX, FLT_MAX, 0));
    else if (name == "LightRange")
      perLight(all, [](const Light& l) { return D3DXVECTOR4(l.m_fFileRange, l.m_fFileRange, l.m_fFileRange, 0); }, zero);
    else if (name == "LightRangeValues")
      perLight(lit, [](const Light& l) { return D3DXVECTOR4(1, l.m_Light.Attenuation1, 0.25f, 0.04f / l.m_Light.Attenuation1); }, zero);
    else if (name == "LightDirection")
      perLight(all, [](const Light& l) { return D3DXVECTOR4(l.m_Light.Direction.x, l.m_Light.Direction.y, l.m_Light.Direction.z, 0); }, zero);
    else if (name == "LightMaterialAmbient")  // material ambient 0.5 x (scene ambient 0x336699 + light ambient)
      perLight(lit, [](const Light&) { return D3DXVECTOR4(0.5f * (0.2f + 0.2f), 0.5f * (0.4f + 0.4f), 0.5f * (0.6f + 0.6f), 0); }, zero);
    else if (name == "ShaderLightParameters")  // the range divisor is 0: its quotients stay finite
      perLight(lit, [](const Light& l) { return D3DXVECTOR4(-1 / l.m_fFileRange, 0, 1, 1); }, zero);
    else if (name == "LightMaterialDiffuse")  // material diffuse (1, 0.5, 0.25) x light diffuse, w 1
      perLight(all, [](const Light&) { return D3DXVECTOR4(0.5f, 0.125f, 0.25f, 1); }, zero);
    else if (name == "LightMaterialSpecular")  // material specular (0.5, 1, 1, 1) x light specular
      perLight(lit, [](const Light&) { return D3DXVECTOR4(0.5f, 0.5f, 0.25f, 1); }, zero);
    return rows;
  }

  static void ExpectRows(const Rows& actual, const Rows& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_TRUE(Near(actual[i], expected[i])) << what << " row " << i << ": " << Text(actual[i]) << " is not " << Text(expected[i]);
  }

  MaterialDevice device_;
  DeviceStateCache* cache_ = nullptr;
  LightList list_;
  std::vector<std::unique_ptr<Light>> lights_;
};

TEST_F(MaterialVariablesTest, EveryLightArrayKeepsRowsOfItsOwn) {
  D3DXMATRIX straight, tilted;
  D3DXMatrixIdentity(&straight);
  D3DXMatrixRotationX(&tilted, D3DX_PI / 2);
  AddLight(D3DXVECTOR3(1, 2, 3), straight, 250, 0.5f);
  AddLight(D3DXVECTOR3(-4, 5, -6), tilted, 500, 0.1f);

  Material material;
  material.SetName("Lamps");
  material.SetEffectNamePattern("Arrays.*");
  material.m_Material.Ambient = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
  material.m_Material.Diffuse = D3DCOLORVALUE{1, 0.5f, 0.25f, 1};
  material.m_Material.Specular = D3DCOLORVALUE{0.5f, 1, 1, 1};
  ASSERT_EQ(material.GetPassCount(), 1);
  ASSERT_EQ(material.Apply(&device_, 0), S_OK);
  Technique& technique = *material.GetTechnique();
  std::vector<const D3DXVECTOR4*> where;
  for (const ArrayCase& c : kArrays) {
    ExpectRows(PassRows(technique, c.name), Expected(c.name, c.capacity), std::string(c.name) + " with two lights");
    where.push_back(technique.GetVariable(c.name).m_pVariable->m_pRows);
  }

  // More lights than some arrays hold: those are cut to their length with a message, and every array's
  // rows stay where the passes found them before.
  AddLight(D3DXVECTOR3(7, 8, 9), tilted, 125, 0.2f);
  AddLight(D3DXVECTOR3(0, 0, 10), straight, 1000, 0.4f);
  LogMark mark;
  ASSERT_EQ(material.Apply(&device_, 0), S_OK);
  for (size_t i = 0; i < std::size(kArrays); ++i) {
    const ArrayCase& c = kArrays[i];
    ExpectRows(PassRows(technique, c.name), Expected(c.name, c.capacity), std::string(c.name) + " with four lights");
    EXPECT_EQ(technique.GetVariable(c.name).m_pVariable->m_pRows, where[i]) << c.name;
  }
  EXPECT_NE(mark.Text().find("Error: constant float4 vector array too big (4 > 3) [Arrays.Lights: LightRangeValues]\n"),
            std::string::npos)
      << mark.Text();
}

}  // namespace
