// The values a material writes into its technique's standard and light variables for a known camera,
// world transform, fog and set of lights, in their single and their array forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../effects/test_storage.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/Light.h"
#include "Engine/Material.h"
#include "MaterialDevice.h"
#include "TestDevice.h"

namespace {

// Applies materials on a fake device and compares the variables of their technique with
// independently worked out values. Suite setup puts effect texts into an in-memory storage and
// starts the effect manager on it; a material then picks its effect by name pattern. Lights and
// device states have to be in place before Apply, because Apply fills the variables that are read
// back afterwards. Array forms are checked against rows computed from the fixture's own lights,
// single forms against a table.
typedef std::vector<D3DXVECTOR4> Rows;

// The tolerance grows with the expected value b, so the arguments are not interchangeable: around
// 0 it is 1e-5, around 300 about 0.003. Written as a negated <=, the test also turns NaN down,
// since <= with NaN is false.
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
// The lengths fall on both sides of the light counts in use. With two lights LightMaterialSpecular
// (1) is already cut, LightRange (2) is just full and LightDirection (5) has three rows to spare;
// with four lights LightRangeValues (3) is cut too. Each name also needs its branch in Expected.
const ArrayCase kArrays[] = {
    {"LightPosition", 4},        {"LightRange", 2},          {"LightRangeValues", 3},
    {"LightDirection", 5},       {"LightMaterialAmbient", 2}, {"ShaderLightParameters", 4},
    {"LightMaterialDiffuse", 3}, {"LightMaterialSpecular", 1},
};

// Built on the first call and kept until the program ends, so the pointer handed to the effect
// manager stays valid while the manager exists.
MemoryStorage& Effects() {
  static MemoryStorage storage;
  return storage;
}

// The effects and their manager are shared by the suite, while device, light list and lights are
// new for each test.
class MaterialVariablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string arrays;
    for (const ArrayCase& c : kArrays) arrays += ArrayConstant(c.name, c.capacity);
    Effects().Put("A_LightArrays.xml", "<Effect><Name>Arrays.Lights</Name><Condition/><Technique><Name>A</Name><Pass>" +
                                           arrays + "</Pass></Technique></Effect>");
    // Every standard variable in its single form: matrices and vectors as shader constants, integers as
    // states, the cube map as a texture.
    std::string single;
    // This list, the Float4 list and the five entries after it bind 10 + 18 + 5 = 33 names. The
    // known-scene test requires as many rows in its table, so a name added here needs a row there.
    for (const char* name : {"WorldViewProjectionMatrix", "ViewProjectionMatrix", "WorldViewMatrix", "WorldMatrix",
                             "InverseWorldMatrix", "InverseTransposeWorldMatrix", "InverseTransposeWorldViewMatrix",
                             "InverseTransposeViewMatrix", "ProjectionMatrix", "ViewMatrix"})
      single += std::string("<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:") + name + "\"/>";
    for (const char* name : {"EyePosition", "LightPosition", "LightRangeValues", "LightMaterialAmbient",
                             "LightMaterialDiffuse", "LightMaterialSpecular", "MaterialDiffuse", "FogColor", "FogDensity",
                             "FogLinearParameters", "AmbientColor", "LightRange", "LightDirection",
                             "ShaderLightParameters", "Time", "DepthBias", "ClipPlane", "FogParams"})
      single += std::string("<VertexShaderConstant Type=\"Float4\" Value=\"Variable:") + name + "\"/>";
    // The render states only carry the integers into the pass. The test reads the variables and
    // not the states, so which state carries which variable does not matter.
    single += "<RenderState State=\"TextureFactor\" Value=\"Variable:TextureFactor\"/>"
              "<RenderState State=\"Ambient\" Value=\"Variable:Ambient\"/>"
              "<RenderState State=\"StencilRef\" Value=\"Variable:EnvironmentType\"/>"
              "<RenderState State=\"StencilMask\" Value=\"Variable:SpecularType\"/>"
              "<Stage><Texture Value=\"Variable:NormalizationCubeMap\"/></Stage>";
    Effects().Put("C_StandardVariables.xml", "<Effect><Name>Standard.Variables</Name><Condition/><Technique><Name>S</Name>"
                                             "<Pass>" + single + "</Pass></Technique></Effect>");
    Effects().Put("B_BasicEmpty.xml",
                  "<Effect><Name>BasicEmpty</Name><Condition/><Technique><Name>P</Name><Pass/></Technique></Effect>");
    EffectManager::DestroyInstance();
    EffectManager::GetInstance(&Effects())->SetMaterialSetName("QV");
  }
  static void TearDownTestSuite() { EffectManager::DestroyInstance(); }

  void SetUp() override {
    cache_ = DeviceStateCache::Instance();
    cache_->ResetToDefaults(&device_);
    // As channels this is 0x33, 0x66, 0x99, or 51, 102 and 153 of 255: the scene ambient (0.2,
    // 0.4, 0.6) that Expected and the AmbientColor row use. It has to follow the reset.
    cache_->SetRenderState(D3DRS_AMBIENT, 0x00336699);
  }
  // The cache lives on after device_ and list_ are destroyed with the fixture, so the pointers it
  // holds must not outlast the test.
  void TearDown() override {
    cache_->m_pLightOwner = nullptr;
    cache_->m_pDevice = nullptr;
  }

  // A point light at `position`, turned by `turn` (its direction is the negated world Z row), with its
  // own range, attenuation and colours; added to the list and so to the device's next slot.
  Light* AddLight(const D3DXVECTOR3& position, const D3DXMATRIX& turn, float range, float linear) {
    // Holding each light by unique_ptr keeps its address fixed when the vector grows, which
    // matters because list_ is given the raw pointer.
    lights_.push_back(std::make_unique<Light>("Lamp" + std::to_string(lights_.size())));
    Light* light = lights_.back().get();
    light->m_LocalMatrix = turn;
    light->m_LocalMatrix._41 = position.x, light->m_LocalMatrix._42 = position.y, light->m_LocalMatrix._43 = position.z;
    light->m_bEnabled = true;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With an identity parent the world matrix equals the local one, so the expected position is
    // the one passed in. The local matrix has to be complete before this call.
    light->UpdateTransform(identity);
    light->m_fFileRange = range;
    light->SetAttenuation(1, linear, 0.25f);
    light->SetDiffuse(0.5f, 0.25f, 1);
    light->SetSpecular(1, 0.5f, 0.25f);
    light->m_Light.Ambient = D3DCOLORVALUE{0.2f, 0.4f, 0.6f, 1};
    list_.AddLight(light);
    // Applied after each addition, so the slots follow the order of lights_, in which Expected
    // builds its rows.
    list_.ApplyToDevice();
    return light;
  }

  // The Z row of a rotation about X is (0, -sin, cos), so the light direction becomes (0, sin,
  // -cos): (0, 0, -1) for angle 0 and (0, 1, 0) for a quarter turn. The D3DX call returns the
  // address of m, which is copied before m goes out of scope.
  static D3DXMATRIX Turned(float angle) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationX(&m, angle);
  }
  // The lights every test starts with: one at (1, 2, 3) shining down, one at (-4, 5, -6) turned about x.
  void AddTwoLights() {
    AddLight(D3DXVECTOR3(1, 2, 3), Turned(0), 250, 0.5f);
    AddLight(D3DXVECTOR3(-4, 5, -6), Turned(D3DX_PI / 2), 500, 0.1f);
  }
  // The material colours the expected values are worked out for.
  static void SetKnownColours(Material& material) {
    material.m_Material.Ambient = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
    material.m_Material.Diffuse = D3DCOLORVALUE{1, 0.5f, 0.25f, 0.75f};
    material.m_Material.Specular = D3DCOLORVALUE{0.5f, 1, 1, 1};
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
    // Two filling rules: variables using all have their full capacity written, padded past the
    // last light, while those using lit have one row per light up to the capacity. With two lights
    // LightDirection (5) gives 5 rows, 3 of them zero, but LightRangeValues (3) gives 2. Padding
    // is zero except for LightPosition, whose unused slots lie at FLT_MAX with w 0 instead of 1.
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

  // The size check must be an ASSERT, because the loop indexes both lists by the size of actual.
  // It returns from this helper only; the calling test goes on.
  static void ExpectRows(const Rows& actual, const Rows& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_TRUE(Near(actual[i], expected[i])) << what << " row " << i << ": " << Text(actual[i]) << " is not " << Text(expected[i]);
  }

  MaterialDevice device_;
  DeviceStateCache* cache_ = nullptr;
  LightList list_;
  // Owns the lights that list_ refers to; light i here belongs to row i of the arrays.
  std::vector<std::unique_ptr<Light>> lights_;
};

TEST_F(MaterialVariablesTest, EveryLightArrayKeepsRowsOfItsOwn) {
  AddTwoLights();

  Material material;
  material.SetName("Lamps");
  material.SetEffectNamePattern("Arrays.*");
  SetKnownColours(material);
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
  AddLight(D3DXVECTOR3(7, 8, 9), Turned(D3DX_PI / 2), 125, 0.2f);
  AddLight(D3DXVECTOR3(0, 0, 10), Turned(0), 1000, 0.4f);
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

// Every standard variable of a material, single and array forms, for a known camera, world transform,
// fog, ambient, clip plane and two lights.
TEST_F(MaterialVariablesTest, EveryStandardVariableHoldsItsValueForAKnownScene) {
  AddTwoLights();

  Camera camera("Eye");
  D3DXMatrixRotationZ(&camera.m_WorldMatrix, 0.3f);
  camera.m_WorldMatrix._41 = 4, camera.m_WorldMatrix._42 = 5, camera.m_WorldMatrix._43 = 6;
  camera.Apply();
  D3DXMATRIX W, scale;
  D3DXMatrixRotationY(&W, 0.7f);
  D3DXMatrixScaling(&scale, 2, 3, 4);
  // With row vectors the left factor acts first, so points are scaled and then turned. Because the
  // scale is uneven, the inverse transpose of W differs from W in more than its translation, and a
  // mix-up of those variables shows.
  W = scale * W;
  W._41 = 7, W._42 = -8, W._43 = 9;
  cache_->SetTransform(D3DTS_WORLD, W);
  const D3DXMATRIX V = camera.GetViewMatrix(), P = camera.GetProjectionMatrix();
  // Render states are DWORDs, so a float is passed as its bit pattern: 0.25f becomes 0x3E800000,
  // where a plain cast would give 0.
  auto bits = [](float f) {
    DWORD b;
    memcpy(&b, &f, 4);
    return b;
  };
  cache_->SetRenderState(D3DRS_FOGCOLOR, 0x80402010);
  cache_->SetRenderState(D3DRS_FOGDENSITY, bits(0.25f));
  // Start 100 and end 300 give FogLinearParameters 1 / (300 - 100) = 0.005 and 300; FogParams
  // repeats both after the mode and the density.
  cache_->SetRenderState(D3DRS_FOGSTART, bits(100));
  cache_->SetRenderState(D3DRS_FOGEND, bits(300));
  cache_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  cache_->SetRenderState(D3DRS_DEPTHBIAS, bits(0.125f));
  cache_->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  const float plane[4] = {1, 2, 3, 4};
  memcpy(device_.m_ClipPlane, plane, sizeof plane);

  Material material;
  material.SetName("Known");
  material.SetEffectNamePattern("Standard.*");
  SetKnownColours(material);
  LogMark mark;
  ASSERT_EQ(material.GetPassCount(), 1);
  material.m_Effect.m_Clock.SetTime(2.5f);
  ASSERT_EQ(material.Apply(&device_, 0), S_OK);

  // Matrices are expected transposed, so the plain ones go through T. For the inverse transpose
  // variables the two transpositions cancel, which is why the table has inv(W) for
  // InverseTransposeWorldMatrix but T(inv(W)) for InverseWorldMatrix.
  auto T = [](const D3DXMATRIX& m) {
    D3DXMATRIX t;
    return *D3DXMatrixTranspose(&t, &m);
  };
  // D3DXMatrixInverse returns null for a singular matrix, so the argument must be invertible; W
  // is, with determinant 2 * 3 * 4 = 24.
  auto inv = [](const D3DXMATRIX& m) {
    D3DXMATRIX i;
    return *D3DXMatrixInverse(&i, nullptr, &m);
  };
  // One step of an 8-bit colour channel, despite the name: 0x80 * third is about 0.502.
  const float third = 1.0f / 255;
  // The type decides which of matrix, vector and value is compared; the other two are fillers.
  struct Row {
    const char* name;
    int code;
    EffectVariableType type;
    D3DXMATRIX matrix;
    D3DXVECTOR4 vector;
    int32_t value;
  };
  const D3DXMATRIX none{D3DMATRIX{}};
  const D3DXVECTOR4 zero(0, 0, 0, 0);
  auto matrix = [&](const char* name, int code, const D3DXMATRIX& m) { return Row{name, code, EffectVariableType::Matrix, m, zero, 0}; };
  auto vector = [&](const char* name, int code, const D3DXVECTOR4& v) { return Row{name, code, EffectVariableType::Float4, none, v, 0}; };
  auto integer = [&](const char* name, int code, int32_t i) { return Row{name, code, EffectVariableType::Int, none, zero, i}; };
  // Light values come from the first light alone and differ from the array forms in places:
  // LightPosition has w 0 instead of 1, and LightRange repeats 250 in w instead of 0.
  // LightMaterialSpecular carries a factor of 3.3: (0.5, 1, 1) * (1, 0.5, 0.25) * 3.3 = (1.65,
  // 1.65, 0.825), with 3.3 in w. LightRangeValues ends in 0.04 / 0.5 = 0.08. The codes skip 19, so
  // they are not indexes into this table.
  const Row rows[] = {
      matrix("WorldViewProjectionMatrix", 0, T(W * V * P)),
      matrix("ViewProjectionMatrix", 1, T(V * P)),
      matrix("WorldViewMatrix", 2, T(W * V)),
      matrix("WorldMatrix", 3, T(W)),
      matrix("InverseWorldMatrix", 4, T(inv(W))),
      vector("EyePosition", 5, D3DXVECTOR4(4, 5, 6, 0)),
      integer("TextureFactor", 6, int32_t(0xFF000000)),
      matrix("InverseTransposeWorldMatrix", 7, inv(W)),
      Row{"NormalizationCubeMap", 8, EffectVariableType::Texture, none, zero, 0},
      vector("LightPosition", 9, D3DXVECTOR4(1, 2, 3, 0)),
      vector("LightRangeValues", 10, D3DXVECTOR4(1, 0.5f, 0.25f, 0.08f)),
      vector("LightMaterialAmbient", 11, D3DXVECTOR4(0.2f, 0.4f, 0.6f, 0)),
      vector("LightMaterialDiffuse", 12, D3DXVECTOR4(0.5f, 0.125f, 0.25f, 1)),
      vector("LightMaterialSpecular", 13, D3DXVECTOR4(1.65f, 1.65f, 0.825f, 3.3f)),
      vector("MaterialDiffuse", 14, D3DXVECTOR4(1, 0.5f, 0.25f, 0.75f)),
      integer("EnvironmentType", 15, 2),
      matrix("InverseTransposeWorldViewMatrix", 16, inv(W * V)),
      integer("SpecularType", 17, 2),
      matrix("InverseTransposeViewMatrix", 18, inv(V)),
      vector("FogColor", 20, D3DXVECTOR4(0x40 * third, 0x20 * third, 0x10 * third, 0x80 * third)),
      vector("FogDensity", 21, D3DXVECTOR4(0.25f, 0.25f, 0.25f, 0.25f)),
      vector("FogLinearParameters", 22, D3DXVECTOR4(0.005f, 300, 0, 0)),
      integer("Ambient", 23, 0x00336699),
      vector("AmbientColor", 24, D3DXVECTOR4(0.2f, 0.4f, 0.6f, 0)),
      vector("LightRange", 25, D3DXVECTOR4(250, 250, 250, 250)),
      vector("LightDirection", 26, D3DXVECTOR4(0, 0, -1, 0)),
      vector("ShaderLightParameters", 27, D3DXVECTOR4(-1 / 250.0f, 0, 1, 1)),
      vector("Time", 28, D3DXVECTOR4(2.5f, 2.5f, 2.5f, 2.5f)),
      matrix("ProjectionMatrix", 29, T(P)),
      matrix("ViewMatrix", 30, T(V)),
      vector("DepthBias", 31, D3DXVECTOR4(0.125f, 0, 0, 0)),
      vector("ClipPlane", 32, D3DXVECTOR4(1, 2, 3, 4)),
      vector("FogParams", 33, D3DXVECTOR4(float(D3DFOG_LINEAR), 0.25f, 0.005f, 300)),
  };

  // The table is the material's own: every name it binds, each under its code.
  const std::map<std::string, int>& names = material.m_Effect.m_StandardVariableNames;
  // Equal sizes, together with the lookup of each row below, mean that the material binds no name
  // the table lacks.
  ASSERT_EQ(names.size(), std::size(rows));
  Technique& technique = *material.GetTechnique();
  for (const Row& row : rows) {
    ASSERT_TRUE(names.count(row.name)) << row.name;
    EXPECT_EQ(names.at(row.name), row.code) << row.name;
    const EffectVariable& v = *technique.GetVariable(row.name).m_pVariable;
    EXPECT_EQ(v.m_Type, row.type) << row.name;
    switch (row.type) {
      case EffectVariableType::Matrix:
        for (int i = 0; i < 16; ++i)
          EXPECT_NEAR(v.m_mValue[i], row.matrix[i], 1e-4f * (1 + fabsf(row.matrix[i]))) << row.name << " element " << i;
        break;
      case EffectVariableType::Float4:
        EXPECT_TRUE(Near(v.m_vValue, row.vector)) << row.name << ": " << Text(v.m_vValue) << " is not " << Text(row.vector);
        break;
      case EffectVariableType::Int:
        EXPECT_EQ(v.m_nValue, row.value) << row.name;
        break;
      default:  // the fake device makes no cube texture: the variable holds none, and the failure is told
        EXPECT_EQ(v.m_pTexture, nullptr) << row.name;
        EXPECT_NE(mark.Text().find("Failed to create normalization cube map: "), std::string::npos) << mark.Text();
        break;
    }
  }

  // Without the clip plane switched on the plane is (0, 0, 0, 1).
  cache_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  // Another Apply is needed to carry the changed state into the variable.
  ASSERT_EQ(material.Apply(&device_, 0), S_OK);
  EXPECT_EQ(technique.GetVariable("ClipPlane").m_pVariable->m_vValue, D3DXVECTOR4(0, 0, 0, 1));
  ReleaseNormalizationCubeMap();

  // The array forms for the same lights and material.
  Material arrays;
  arrays.SetEffectNamePattern("Arrays.*");
  arrays.m_Material = material.m_Material;
  ASSERT_EQ(arrays.GetPassCount(), 1);
  ASSERT_EQ(arrays.Apply(&device_, 0), S_OK);
  for (const ArrayCase& c : kArrays)
    ExpectRows(PassRows(*arrays.GetTechnique(), c.name), Expected(c.name, c.capacity), c.name);
}

}  // namespace
