// The effect control: values by name, computed transform and fog variables, technique selection with
// device validation, meta effects and pass application on a recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../device/FakeDeviceTest.h"
#include "EffectFakeDevice.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectControl.h"
#include "Engine/EffectFileLoader.h"
#include "Engine/EffectManager.h"
#include "test_storage.h"

namespace {

// Each value here is a Variable reference, so that a test can look the result up by name after an
// application. Tint, Ref and Diffuse have to be set by name; the transforms, eye position and fog
// values can be computed from device state.
const char kPass[] =
    "<Pass>"
    "<RenderState State=\"FogColor\" Value=\"Variable:FogColor\"/>"
    "<RenderState State=\"AlphaRef\" Value=\"Variable:Ref\"/>"
    "<Stage><Texture Value=\"Variable:Diffuse\"/></Stage>"
    "<Transform State=\"Texture0\" Value=\"Variable:CausticViewMatrix\"/>"
    "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
    "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:InverseTransposeWorldMatrix\"/>"
    "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:EyePosition\"/>"
    "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:FogDensity\"/>"
    "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Tint\"/>"
    "</Pass>";

// Expects the loader to stay silent, so a mistake in a test's XML fails here and not later as a
// missing variable. It uses EXPECT because gtest's ASSERT macros need a function that returns
// void. The name Caustic comes back in the log line of the failed selection.
Effect MakeEffect(const std::string& techniques) {
  Effect effect;
  std::string text = "<Effect><Name>Caustic</Name>" + techniques + "</Effect>";
  EffectFileLoader loader;
  loader.Load(text.data(), text.size(), &effect);
  EXPECT_TRUE(loader.GetMessages().empty());
  return effect;
}

class EffectControlTest : public FakeDeviceTest<EffectFakeDevice> {
 protected:
  // Looks in the currently selected technique, so call it only after Apply or GetPassCount has
  // made the selection. The reference is to the variable the bindings share, which lets a test see
  // what the last application wrote.
  EffectVariable& Variable(const std::string& name) {
    return *const_cast<Technique&>(control.GetTechnique()).GetVariable(name).m_pVariable;
  }

  CEffectControl control;
};

TEST_F(EffectControlTest, ComputedVariablesFollowTheDeviceState) {
  // Setting no effect must be accepted, and must not prevent a real effect from being set
  // afterwards.
  control.SetEffect(nullptr);
  Effect effect = MakeEffect(std::string("<Technique><Name>T</Name>") + kPass + "</Technique>");
  control.SetEffect(&effect);
  D3DXMATRIX world, view, projection;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  D3DXMatrixTranslation(&view, 0, 0, 10);  // the eye at (0, 0, -10)
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 1.0f, 100.0f);
  cache->SetTransform(D3DTS_WORLD, world);
  cache->SetTransform(D3DTS_VIEW, view);
  cache->SetTransform(D3DTS_PROJECTION, projection);
  cache->SetRenderState(D3DRS_FOGCOLOR, 0xFF808080);
  float density = 0.25f;
  DWORD bits;
  // D3DRS_FOGDENSITY is a float passed as its bit pattern in a DWORD. A numeric conversion would
  // turn 0.25 into 0; copying the bytes gives 0x3E800000.
  std::memcpy(&bits, &density, 4);
  cache->SetRenderState(D3DRS_FOGDENSITY, bits);

  EXPECT_EQ(control.GetPassCount(), 1);
  control.Apply(0);
  // D3DX multiplies row vectors, so world comes first. The variable holds the transposed product,
  // the layout for shaders that take one dot product per constant register.
  D3DXMATRIX wvp = world * view * projection, expected;
  D3DXMatrixTranspose(&expected, &wvp);
  EXPECT_EQ(Variable("WorldViewProjectionMatrix").m_mValue, expected);
  D3DXMATRIX inverse;
  D3DXMatrixInverse(&inverse, nullptr, &world);
  // The plain inverse is expected: the inverse transpose is transposed once more for the
  // registers, and the two transpositions cancel out.
  EXPECT_EQ(Variable("InverseTransposeWorldMatrix").m_mValue, inverse);
  // The eye is the translation row of the inverted view matrix. A view that moves the world by +10
  // in z puts it at z = -10, with w = 1.
  EXPECT_EQ(Variable("EyePosition").m_vValue, D3DXVECTOR4(0, 0, -10, 1));
  // A scalar state is repeated in all four components.
  EXPECT_EQ(Variable("FogDensity").m_vValue, D3DXVECTOR4(0.25f, 0.25f, 0.25f, 0.25f));
  // Compared as unsigned bits, because the alpha byte 0xFF sets the top bit and would make a
  // signed value negative.
  EXPECT_EQ(uint32_t(Variable("FogColor").m_nValue), 0xFF808080u);
  EXPECT_EQ(device.m_RenderStates[D3DRS_FOGCOLOR], 0xFF808080u);

  // A value set by name wins over the computed one, at every application.
  control.SetVector("FogDensity", D3DXVECTOR4(9, 9, 9, 9));
  control.Apply(0);
  EXPECT_EQ(Variable("FogDensity").m_vValue, D3DXVECTOR4(9, 9, 9, 9));
  // A second value replaces the first, so setting by name does not freeze the variable at its
  // first value.
  control.SetVector("FogDensity", D3DXVECTOR4(8, 8, 8, 8));
  control.Apply(0);
  EXPECT_EQ(Variable("FogDensity").m_vValue, D3DXVECTOR4(8, 8, 8, 8));
}

TEST_F(EffectControlTest, ValuesSetBeforeTheEffectAndTextures) {
  // Set before there is an effect: the value has to be kept and handed to the technique once one
  // is selected.
  control.SetVector("Tint", D3DXVECTOR4(1, 2, 3, 4));
  control.SetVector("Unused", D3DXVECTOR4(1, 1, 1, 1));
  Effect effect = MakeEffect(std::string("<Technique><Name>T</Name>") + kPass + "</Technique>");
  control.SetEffect(&effect);
  // No texture object exists behind this address. The device lists it in its calls under the name
  // given on the next line.
  auto* texture = reinterpret_cast<IDirect3DBaseTexture9*>(0x40);
  device.SetName(texture, "caustic");
  control.SetTexture("Diffuse", texture);  // no technique yet: stored
  control.Apply(0);
  EXPECT_EQ(Variable("Tint").m_vValue, D3DXVECTOR4(1, 2, 3, 4));
  EXPECT_EQ(device.CountCalls("SetTexture 0 caustic"), 2);  // the selection tried the pass once
  control.SetTexture("Diffuse", nullptr);
  EXPECT_EQ(Variable("Diffuse").m_pTexture, nullptr);
  device.ClearCalls();
  control.Apply(0);
  EXPECT_EQ(device.CountCalls("SetTexture 0 null"), 1);
  // A stored value whose name the technique does not use must not add a variable to it.
  EXPECT_FALSE(control.GetTechnique().HasVariable("Unused"));

  // Out of range: the variables are updated, no pass is applied.
  for (int index : {-1, 1}) {
    control.SetVector("Tint", D3DXVECTOR4(float(index), 0, 0, 0));
    device.ClearCalls();
    control.Apply(index);
    EXPECT_EQ(device.CountCalls("SetTexture"), 0);
    EXPECT_EQ(Variable("Tint").m_vValue.x, float(index));
  }
}

TEST_F(EffectControlTest, SelectionValidatesAndSetMatrixSelectsAgain) {
  // Two passes here and one in the next technique make the validation count show which passes were
  // tried.
  const std::string refused = std::string("<Technique><Name>Refused</Name>") + kPass + kPass + "</Technique>";
  const std::string taken = std::string("<Technique><Name>Taken</Name>") + kPass + "</Technique>";
  Effect effect = MakeEffect(refused + taken);
  control.SetEffect(&effect);
  control.SetVector("Ref", D3DXVECTOR4(0, 0, 0, 0));
  int validations = 0;
  device.m_Validate = [&] {
    ++validations;
    // The answer depends on GetTechnique, so the selection must make a technique current before it
    // validates that technique's passes.
    return control.GetTechnique().GetName() == "Refused" ? D3DERR_CONFLICTINGRENDERSTATE : D3D_OK;
  };
  EXPECT_EQ(control.GetPassCount(), 1);
  EXPECT_EQ(control.GetTechnique().GetName(), "Taken");
  EXPECT_EQ(validations, 3) << "the refused technique's later passes are still tried";
  EXPECT_EQ(control.GetPassCount(), 1);
  // The count is still 3, two refused passes and one taken: a finished selection is reused and not
  // validated again.
  EXPECT_EQ(validations, 3);
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  control.SetMatrix("CausticViewMatrix", m);
  // SetMatrix makes the next query select again, which tries the same three passes: 3 + 3 = 6.
  control.GetPassCount();
  EXPECT_EQ(validations, 6);

  // Nothing validates: one line, and no pass is drawn with refused settings.
  device.m_Validate = [] { return D3DERR_UNSUPPORTEDCOLOROPERATION; };
  Effect bad = MakeEffect(refused);
  control.SetEffect(&bad);
  // Created after SetEffect and just before the query, so that the text compared below comes from
  // the selection alone.
  LogWatch log;
  EXPECT_EQ(control.GetPassCount(), 0);
  EXPECT_EQ(log.Text(), "FAILED to find valid technique: Caustic effect!\n");
}

TEST_F(EffectControlTest, MetaEffectsAreGeneratedWithZeroVariables) {
  MemoryStorage storage;
  // Lua's for loop includes its upper bound. With ExtraPasses at zero it runs from 0 to 0 and
  // prints exactly one pass; a missing value would make the script fail instead.
  storage.Put("META.XML",
              "<Effect><Name>MetaCaustic</Name><Technique><Name>T</Name>"
              "<lua>for i = 0, Variable.ExtraPasses do print('<Pass/>') end</lua></Technique></Effect>");
  EffectManager manager(&storage);
  const Effect* meta = manager.GetEffect("MetaCaustic");
  ASSERT_NE(meta, nullptr);
  control.SetEffect(meta);
  EXPECT_EQ(control.GetPassCount(), 1);
  EXPECT_TRUE(control.GetEffect().m_bMetaGenerated);
}

}  // namespace
