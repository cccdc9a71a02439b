// Effects, techniques, passes and variables: the type rule, bindings, technique copies, whether a pass hides
// the one before it, applying a pass to a recording device and the search for a technique the device can run.
#include <gtest/gtest.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../device/FakeDeviceTest.h"
#include "EffectFakeDevice.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Effect.h"
#include "test_storage.h"

namespace {

// Four empty component names, for bindings that name none.
const std::string kNoNames[4];

// Once a variable has a type, the setters of other types do nothing, without an error. The
// row-array setter is the exception and replaces the type.
TEST(EffectVariable, FirstWriteFixesTheType) {
  EffectVariable v("V", "E");
  EXPECT_EQ(v.m_Type, EffectVariableType::Undefined);
  D3DXMATRIX m;
  // Scaling by 2, 3, 4 puts 3 into _22, the value checked after the refused writes.
  D3DXMatrixScaling(&m, 2, 3, 4);
  v.SetMatrix(m);
  v.SetFloat4(D3DXVECTOR4(1, 2, 3, 4));
  v.SetInt(7);
  // A made-up address is enough here, since the refused write must leave the texture pointer null.
  v.SetTexture(reinterpret_cast<IDirect3DBaseTexture9*>(0x10));
  EXPECT_EQ(v.m_Type, EffectVariableType::Matrix);
  EXPECT_EQ(v.m_mValue._22, 3.0f);
  EXPECT_EQ(v.m_vValue, D3DXVECTOR4(0, 0, 0, 0));
  EXPECT_EQ(v.m_nValue, 0);
  EXPECT_EQ(v.m_pTexture, nullptr);

  // The row-array setter is not under the rule.
  D3DXVECTOR4 rows[2];
  // The capacity has to be set first: rows beyond it are cut, and a new variable has room for
  // none.
  v.m_nRowCapacity = 2;
  v.SetFloat4Array(rows, 2);
  EXPECT_EQ(v.m_Type, EffectVariableType::Float4Array);
  EXPECT_EQ(v.m_nRowCount, 2u);
}

TEST(EffectVariable, RowArrayBeyondCapacityIsReportedAndCut) {
  EffectVariable v("LightPositions", "BasicDiffuseLight");
  v.m_nRowCapacity = 4;
  D3DXVECTOR4 rows[6];
  LogWatch log;
  // Six rows against a capacity of 4: the first four count, and the message gives both numbers
  // with the effect and variable names.
  v.SetFloat4Array(rows, 6);
  EXPECT_EQ(v.m_nRowCount, 4u);
  EXPECT_EQ(log.Text(), "Error: constant float4 vector array too big (6 > 4) [BasicDiffuseLight: LightPositions]\n");
  // Without a capacity even a single row is dropped, so the count stays 0.
  EffectVariable unbound("X", "E");
  unbound.SetFloat4Array(rows, 1);
  EXPECT_EQ(unbound.m_nRowCount, 0u);
}

TEST(Technique, BindingsKeepTheFirstComponentNamesAndCollectUsage) {
  Technique t;
  // Set before binding, because a new variable takes over the technique's current effect name.
  t.SetEffectName("E");
  const std::string first[4] = {"a", "b", "c", "d"};
  const std::string second[4] = {"w", "x", "y", "z"};
  t.BindVariable("Color", 0, first);
  // Binding the name again adds 2 to its usage but keeps the earlier component names, so the
  // fourth is still "d" and not "z".
  t.BindVariable("Color", 2, second);
  EXPECT_EQ(t.m_VariableUsage["Color"], (std::set<int>{0, 2}));
  EXPECT_EQ(t.GetVariable("Color").m_ComponentNames[3], "d");
  EXPECT_EQ(t.GetVariable("Color").m_pVariable->m_strEffectName, "E");

  // A name only looked up gets a variable no pass reads and does not count as bound.
  EffectVariablePtr loose = t.GetVariable("Loose").m_pVariable;
  ASSERT_TRUE(loose);
  EXPECT_FALSE(t.HasVariable("Loose"));
  EXPECT_TRUE(t.HasVariable("Color"));

  LogWatch log;
  // Unlike GetVariable, which creates what it does not find, SetVariable reports an unknown name
  // and adds nothing.
  t.SetVariable("Missing", D3DXVECTOR4(1, 1, 1, 1));
  EXPECT_EQ(log.Text(), "Error: Can't find variable \"Missing\" in effect \"E\"\n");
  EXPECT_EQ(t.m_Variables.count("Missing"), 0u);
  t.SetVariable("Color", D3DXVECTOR4(1, 2, 3, 4));
  EXPECT_EQ(t.GetVariable("Color").m_pVariable->m_vValue, D3DXVECTOR4(1, 2, 3, 4));

  // Renaming also reaches variables that already exist, including one that was only looked up.
  t.SetEffectName("Renamed");
  EXPECT_EQ(loose->m_strEffectName, "Renamed");
}

// A copied technique must be writable without touching its source. Its named variables are made
// anew and the states in its passes are pointed at them, while variables private to a state stay
// shared.
TEST(Technique, CopiesHaveVariablesOfTheirOwnAndShareConstants) {
  Technique source;
  source.BindVariable("Factor", 0, kNoNames);
  EffectPass pass;
  pass.AddRenderState(D3DRS_TEXTUREFACTOR, 0, source.GetVariable("Factor").m_pVariable);
  // With a null variable the pass wraps the constant 100 in a private variable. No name leads to
  // it, so copies can share it.
  pass.AddRenderState(D3DRS_ALPHAREF, 100, nullptr);
  source.m_Passes.push_back(pass);
  // Written before copying, so the source has a known value that the later write to the copy must
  // leave at 1.
  source.GetVariable("Factor").m_pVariable->SetInt(1);

  Technique copy(source);
  Technique assigned;
  assigned = source;
  // Copying and assigning both give a new serial number, so two techniques with equal content can
  // still be told apart.
  EXPECT_NE(copy.m_nSerial, source.m_nSerial);
  EXPECT_NE(assigned.m_nSerial, copy.m_nSerial);
  int serial = assigned.m_nSerial;
  // Assignment to itself must change nothing. A new serial or rebuilt variables would make it look
  // like a different technique.
  assigned = assigned;
  EXPECT_EQ(assigned.m_nSerial, serial);

  copy.GetVariable("Factor").m_pVariable->SetInt(2);
  EXPECT_EQ(source.GetVariable("Factor").m_pVariable->m_nValue, 1);
  // If the copied state still held the source's pointer, the copy's pass would ignore values
  // written to the copy.
  EXPECT_EQ(copy.m_Passes[0].m_RenderStates[0].m_pVariable, copy.GetVariable("Factor").m_pVariable);
  EXPECT_EQ(source.m_Passes[0].m_RenderStates[0].m_pVariable, source.GetVariable("Factor").m_pVariable);
  EXPECT_EQ(copy.m_Passes[0].m_RenderStates[1].m_pVariable, source.m_Passes[0].m_RenderStates[1].m_pVariable);
  EXPECT_EQ(copy.m_VariableUsage, source.m_VariableUsage);

  int before = copy.m_nSerial;
  // Emptying the technique counts as a change of content, hence the new serial.
  copy.Clear();
  EXPECT_NE(copy.m_nSerial, before);
  EXPECT_TRUE(copy.m_Passes.empty());
  EXPECT_TRUE(copy.m_Variables.empty());
}

// The write goes to every technique of the effect that knows the name, and the type rule then
// decides separately in each one.
TEST(Effect, SetVariableWritesEveryTechniqueThatHasTheName) {
  Effect effect;
  effect.m_strName = "Water";
  Technique a, b;
  a.BindVariable("Fresnel", 0);
  // Fixes the type in the first technique as Matrix, so the later vector write is ignored there
  // but accepted in the second.
  a.GetVariable("Fresnel").m_pVariable->SetMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  b.BindVariable("Fresnel", 0);
  int calls = 0;
  b.m_Callback = [&calls](Technique&) { ++calls; };
  effect.AddTechnique(a);
  effect.AddTechnique(b);
  LogWatch log;
  effect.SetVariable("Fresnel", D3DXVECTOR4(1, 2, 3, 4));
  // A write refused for its type is silent, because the name itself was found.
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(effect.m_Techniques[0].GetVariable("Fresnel").m_pVariable->m_Type, EffectVariableType::Matrix);
  EXPECT_EQ(effect.m_Techniques[1].GetVariable("Fresnel").m_pVariable->m_vValue, D3DXVECTOR4(1, 2, 3, 4));
  effect.SetVariable("Missing", nullptr);
  // The whole log is compared, so there is one message for the effect and not one for each
  // technique lacking the name.
  EXPECT_EQ(log.Text(), "Error: Can't find variable \"Missing\" in effect \"Water\"\n");
  // Copies keep the owner's callback.
  Technique copy = effect.m_Techniques[1];
  ASSERT_TRUE(copy.m_Callback);
  copy.m_Callback(copy);
  // The count is exactly 1: neither adding the technique, nor writing its variables, nor copying
  // it calls the callback.
  EXPECT_EQ(calls, 1);
}

// An entry added without a variable gets one private to the pass, named after the kind of entry,
// so Apply can read constants and variables the same way.
TEST(EffectPass, PrivateVariablesAndSemantics) {
  EffectPass pass;
  pass.AddTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE, nullptr);
  pass.AddSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR, nullptr);
  pass.AddRenderState(D3DRS_ZENABLE, 1, nullptr);
  pass.AddTexture(0, nullptr);
  // There is no constant form of a transform, so its private variable stays without a type.
  pass.AddTransform(D3DTS_VIEW, nullptr);
  EXPECT_EQ(pass.m_TextureStageStates[0].m_pVariable->m_strName, "LocalTextureStageState");
  EXPECT_EQ(pass.m_TextureStageStates[0].m_pVariable->m_nValue, D3DTOP_MODULATE);
  EXPECT_EQ(pass.m_SamplerStates[0].m_pVariable->m_strName, "LocalSamplerState");
  EXPECT_EQ(pass.m_RenderStates[0].m_pVariable->m_strName, "LocalRenderState");
  EXPECT_EQ(pass.m_Textures[0].m_pVariable->m_Type, EffectVariableType::Texture);
  EXPECT_EQ(pass.m_Transforms[0].m_pVariable->m_strName, "LocalTransformationVariable");
  EXPECT_EQ(pass.m_Transforms[0].m_pVariable->m_Type, EffectVariableType::Undefined);

  // The lower-case name sets no bit and raises no error.
  pass.AddVertexSemantics({"Position", "Normal", "tangent"});
  EXPECT_TRUE(pass.HasVertexSemantic(kSemanticPosition));
  EXPECT_TRUE(pass.HasVertexSemantic(kSemanticNormal));
  EXPECT_FALSE(pass.HasVertexSemantic(kSemanticTangent));  // names are compared exactly
  // Names given in a later call add their bits to those already there.
  pass.AddVertexSemantics({"Tangent"});
  EXPECT_EQ(pass.m_nVertexSemantics, kSemanticPosition | kSemanticNormal | kSemanticTangent);
  pass.Clear();
  EXPECT_EQ(pass.m_nVertexSemantics, 0);
  EXPECT_TRUE(pass.m_RenderStates.empty());
}

// The assembled tokens of a shader's text.
std::vector<DWORD> Assemble(const char* text) {
  // Both buffers belong to the caller and are released below, each only if the assembler returned
  // it.
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  const HRESULT hr = D3DXAssembleShader(text, UINT(strlen(text)), nullptr, nullptr, 0, &code, &errors);
  // The fatal form of this check needs a function returning void. This one only records the
  // failure and goes on, and without a code buffer the result is empty.
  EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : text);
  std::vector<DWORD> tokens;
  if (code) {
    const DWORD* begin = static_cast<const DWORD*>(code->GetBufferPointer());
    // The buffer size is in bytes and the shader is a row of DWORD tokens, so 40 bytes give 10
    // tokens.
    tokens.assign(begin, begin + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
  }
  if (errors) errors->Release();
  return tokens;
}

// The base pass of a water-like technique and the pass drawn next over the same triangles: hidden when the
// next one draws nearer, unblended, untested by alpha, writing colour and depth at every pixel it covers.
TEST(EffectPass, IsHiddenByANearerPassThatWritesEveryPixelOfTheSameTriangles) {
  // A depth bias is passed as the bit pattern of a float. An ordinary conversion would turn
  // -0.0000001 into 0.
  auto bits = [](float value) {
    DWORD d;
    memcpy(&d, &value, sizeof d);
    return d;
  };
  // Writes colour only, with no pixel kill and no depth output. The def puts raw float values
  // among the tokens, which a walk over the instructions has to step over.
  const char* kCleanShader = "ps_2_0\ndef c1, -1, 0.5, 0, 1\ndcl t0\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n";
  const struct {
    const char* name;
    // Laid over the common states, so a row shows only what it changes. In the row "farther" the
    // first pass gets -0.000001, which is nearer than the next one's -0.0000001.
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> first, next;  // changes to the two passes' states
    const char* shader;                                            // the next pass's pixel shader
    bool hidden;
  } cases[] = {
      {"nearer, unblended, writing depth", {}, {}, kCleanShader, true},
      {"nearer in ps_1_4 with two phases", {}, {},
       "ps_1_4\ntexld r0, t0\ntexcrd r1.rgb, t1\nphase\ntexld r3, r1\nmov r0, r3\n", true},
      {"without a pixel shader", {}, {}, nullptr, true},
      {"the next one blends", {}, {{D3DRS_ALPHABLENDENABLE, TRUE}}, kCleanShader, false},
      {"the next one is alpha-tested", {}, {{D3DRS_ALPHATESTENABLE, TRUE}}, kCleanShader, false},
      {"the next one writes no depth", {}, {{D3DRS_ZWRITEENABLE, FALSE}}, kCleanShader, false},
      {"the next one masks a colour", {}, {{D3DRS_COLORWRITEENABLE, 7}}, kCleanShader, false},
      {"the next one at the same depth", {}, {{D3DRS_DEPTHBIAS, 0}}, kCleanShader, false},
      {"the next one farther", {{D3DRS_DEPTHBIAS, bits(-0.000001f)}}, {}, kCleanShader, false},
      {"the other side of the triangles", {}, {{D3DRS_CULLMODE, D3DCULL_CCW}}, kCleanShader, false},
      {"the first one not depth-tested", {{D3DRS_ZENABLE, D3DZB_FALSE}}, {}, kCleanShader, false},
      {"the first one with a depth test of its own", {{D3DRS_ZFUNC, D3DCMP_ALWAYS}}, {}, kCleanShader, false},
      {"the first one writes stencil", {{D3DRS_STENCILENABLE, TRUE}}, {}, kCleanShader, false},
      {"the next one kills pixels", {}, {}, "ps_2_0\ndcl t0\ntexkill t0\nmov oC0, c0\n", false},
      {"the next one sets the depth", {}, {}, "ps_2_0\nmov oDepth, c0.x\nmov oC0, c0\n", false},
      {"the next one sets the depth in ps_1_4", {}, {}, "ps_1_4\ntexcrd r5.rgb, t0\ntexdepth r5\nmov r0, c0\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> base = {
        {D3DRS_CULLMODE, D3DCULL_CW},       {D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ALPHATESTENABLE, FALSE},     {D3DRS_ALPHABLENDENABLE, FALSE},     {D3DRS_DEPTHBIAS, bits(0)}};
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> next = base;
    // Relies on the depth bias being the last entry of the list above. The smaller bias brings the
    // next pass nearer than the first one's 0.
    next.back().second = bits(-0.0000001f);
    // Replaces a state the list already has and appends others, such as the stencil or the depth
    // function, so no state appears twice.
    auto change = [](std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>>& states,
                     const std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>>& changes) {
      for (const auto& ch : changes) {
        auto it = std::find_if(states.begin(), states.end(), [&](const auto& s) { return s.first == ch.first; });
        if (it != states.end())
          it->second = ch.second;
        else
          states.push_back(ch);
      }
    };
    change(base, c.first);
    change(next, c.next);
    EffectPass first, second;
    for (const auto& s : base) first.AddRenderState(s.first, s.second, nullptr);
    for (const auto& s : next) second.AddRenderState(s.first, s.second, nullptr);
    // The pass takes over the reference of the new shader, so nothing is released here.
    first.AddPixelShader(new FakePixelShader(), 0, nullptr);
    // A row without shader text leaves the second pass without a pixel shader, so no shader can
    // kill pixels or set the depth.
    if (c.shader) {
      FakePixelShader* shader = new FakePixelShader();
      shader->m_Code = Assemble(c.shader);
      second.AddPixelShader(shader, 0, nullptr);
    }
    EXPECT_EQ(first.IsHiddenBy(second), c.hidden);
  }
  // A state the next pass takes from a variable may change: the pass is drawn.
  EffectPass first, second;
  // These passes have the values of the hidden case above, so the source of the blend state is the
  // one thing that can alter the answer.
  for (EffectPass* pass : {&first, &second}) {
    pass->AddRenderState(D3DRS_CULLMODE, D3DCULL_CW, nullptr);
    pass->AddRenderState(D3DRS_ZENABLE, D3DZB_TRUE, nullptr);
    pass->AddRenderState(D3DRS_ZWRITEENABLE, TRUE, nullptr);
    pass->AddRenderState(D3DRS_ALPHATESTENABLE, FALSE, nullptr);
  }
  first.AddRenderState(D3DRS_ALPHABLENDENABLE, FALSE, nullptr);
  first.AddRenderState(D3DRS_DEPTHBIAS, bits(0), nullptr);
  second.AddRenderState(D3DRS_DEPTHBIAS, bits(-0.0000001f), nullptr);
  auto blending = std::make_shared<EffectVariable>("Blending", "E");
  // The value is FALSE now, just as in the hidden case. It must still not be relied on, because
  // the variable can be written later.
  blending->SetInt(FALSE);
  second.AddRenderState(D3DRS_ALPHABLENDENABLE, 0, blending);
  EXPECT_FALSE(first.IsHiddenBy(second));
}

// Applies passes to a recording device, so the tests compare the calls that get through the state
// cache and not just the stored records.
class PassApplyTest : public FakeDeviceTest<EffectFakeDevice> {
 protected:
  std::vector<std::string> Calls(const std::vector<std::string>& prefixes) { return device.CallsStarting(prefixes); }
};

TEST_F(PassApplyTest, TheStageAfterTheLastUsedIsSwitchedOff) {
  struct Case {
    const char* name;
    std::vector<int> stateStages, samplerStages, textureStages;
    // One more than the highest stage in any of the three lists: stages 0 and 2 give 3, although
    // stage 1 is unused. Stage 7 is the last one, so nothing follows it.
    int disabled;  // -1: none
  } cases[] = {
      {"no stage entries", {}, {}, {}, 0},
      {"stages 0 and 2", {0, 2}, {}, {}, 3},
      {"sampler of stage 4", {0}, {4}, {}, 5},
      {"texture of stage 1", {}, {}, {1}, 2},
      {"stage 7", {7}, {}, {}, -1},
  };
  for (const Case& c : cases) {
    EffectPass pass;
    // The colour argument marks the stage as used without looking like a DISABLE to the filter
    // below.
    for (int s : c.stateStages) pass.AddTextureStageState(s, D3DTSS_COLORARG1, D3DTA_DIFFUSE, nullptr);
    for (int s : c.samplerStages) pass.AddSamplerState(s, D3DSAMP_MAXANISOTROPY, 4, nullptr);
    for (int s : c.textureStages) pass.AddTexture(s, nullptr);
    // The reset sends calls as well, so the record is cleared after it and before Apply.
    cache->ResetToDefaults(&device);
    device.ClearCalls();
    pass.Apply();
    std::vector<std::string> expected;
    if (c.disabled >= 0) {
      std::string stage = std::to_string(c.disabled);
      // Stage 0 starts with MODULATE / SELECTARG1, the others are already off (the cache drops those).
      if (c.disabled == 0) {
        expected.push_back("SetTextureStageState 0 1 1");
        expected.push_back("SetTextureStageState 0 4 1");
      }
      // Expected in every row that switches a stage off, because textures are not filtered by the
      // cache as states are.
      expected.push_back("SetTexture " + stage + " null");
    }
    std::vector<std::string> got;
    // The switching off: DISABLE (1) into COLOROP (1) or ALPHAOP (4), and clearing a texture the pass
    // does not set itself.
    for (const std::string& call : Calls({"SetTextureStageState", "SetTexture "})) {
      unsigned stage = 0, type = 0, value = 0;
      // Three numbers are read only from a stage state call. A texture call fails this format and
      // is tried with the next one.
      if (sscanf(call.c_str(), "SetTextureStageState %u %u %u", &stage, &type, &value) == 3) {
        if ((type == 1 || type == 4) && value == 1) got.push_back(call);
      } else if (sscanf(call.c_str(), "SetTexture %u", &stage) == 1) {
        // A pass that sets a null texture itself produces the same call as the switching off, so
        // the stages it lists are left out.
        bool own = std::find(c.textureStages.begin(), c.textureStages.end(), int(stage)) != c.textureStages.end();
        if (!own) got.push_back(call);
      }
    }
    EXPECT_EQ(got, expected) << c.name;
  }
}

// The entries are added in another order than they are sent: render states, stage states, sampler
// states, textures, transforms and then the pixel shader, whatever the order of the Add calls.
TEST_F(PassApplyTest, OrderOfSettingsAndTextures) {
  EffectPass pass;
  auto texture = std::make_shared<EffectVariable>("Diffuse", "E");
  // An invented address that the device knows only by the name given to it, so the calls can be
  // compared as text.
  auto* fakeTexture = reinterpret_cast<IDirect3DBaseTexture9*>(0x1234);
  device.SetName(fakeTexture, "diffuse");
  texture->SetTexture(fakeTexture);
  pass.AddTexture(0, texture);
  pass.AddSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR, nullptr);
  pass.AddTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD, nullptr);
  pass.AddRenderState(D3DRS_ALPHAREF, 99, nullptr);
  // Never given a matrix, yet the transform is still sent.
  auto view = std::make_shared<EffectVariable>("View", "E");
  pass.AddTransform(D3DTS_VIEW, view);
  pass.Apply();
  // The exact sequence: stage 1's operations are already DISABLE in the cache, so only its texture goes out.
  EXPECT_EQ(Calls({"Set"}), (std::vector<std::string>{"SetRenderState 24 99", "SetTextureStageState 0 1 7",
                                                        "SetSamplerState 0 6 2", "SetTexture 0 diffuse",
                                                        "SetTexture 1 null", "SetTransform 2",
                                                        "SetPixelShader null"}));
  // The second application sends textures and shaders again, states only when they changed.
  device.ClearCalls();
  pass.Apply();
  EXPECT_EQ(Calls({"Set"}), (std::vector<std::string>{"SetTexture 0 diffuse", "SetTexture 1 null",
                                                        "SetTransform 2", "SetPixelShader null"}));
}

// Shader entries are tried against the current value of their variable at each Apply. If none
// fits, a null shader is sent, so the previous pass's shader does not stay in force.
TEST_F(PassApplyTest, ShaderVariantsFollowTheirMatchVariable) {
  auto select = std::make_shared<EffectVariable>("SpecularPow", "E");
  select->SetInt(0);
  FakePixelShader* ps0 = new FakePixelShader();
  FakePixelShader* ps1 = new FakePixelShader();
  device.SetName(ps0, "ps0");
  device.SetName(ps1, "ps1");
  EffectPass pass;
  pass.AddPixelShader(ps0, 0, select);
  pass.AddPixelShader(ps1, 1, select);
  const struct {
    int value;
    const char* expected;
  } cases[] = {{0, "SetPixelShader ps0"}, {1, "SetPixelShader ps1"}, {2, "SetPixelShader null"}};
  for (const auto& c : cases) {
    // Written straight into the field, since the pass reads the value when it is applied.
    select->m_nValue = c.value;
    device.ClearCalls();
    pass.Apply();
    EXPECT_EQ(Calls({"SetPixelShader"}), std::vector<std::string>{c.expected}) << c.value;
  }
  // An entry without a match variable is taken when no earlier entry was.
  ps0->AddRef();
  // The extra reference is for this second entry, as the pass gives up one per entry. The variable
  // is still 2 from the loop, so both earlier entries fail; the 5 plays no part without a
  // variable.
  pass.AddPixelShader(ps0, 5, nullptr);
  device.ClearCalls();
  pass.Apply();
  EXPECT_EQ(Calls({"SetPixelShader"}), std::vector<std::string>{"SetPixelShader ps0"});
  // The pass holds the only reference of a shader it was given.
  EXPECT_EQ(ps1->m_nRefs, 1);
}

TEST_F(PassApplyTest, VertexShaderConstantsStagesAndDeclaration) {
  EffectPass without;
  without.Apply();
  EXPECT_TRUE(Calls({"SetVertexShader", "SetVertexDeclaration", "SetVertexShaderConstantF"}).empty())
      << "a pass without a vertex shader leaves the previous one in place";

  // Vertex shader and declaration are handed over as a pair and sent together.
  auto* vs = new FakeVertexShader();
  vs->m_bDeleteAtZero = true;
  auto* decl = new FakeVertexDeclaration({});
  device.SetName(vs, "vs");
  device.SetName(decl, "decl");
  EffectPass pass;
  pass.AddVertexShader(vs, decl, 0, nullptr);
  auto matrix = std::make_shared<EffectVariable>("M", "E");
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  matrix->SetMatrix(m);
  auto vector = std::make_shared<EffectVariable>("V", "E");
  vector->SetFloat4(D3DXVECTOR4(5, 6, 7, 8));
  auto rows = std::make_shared<EffectVariable>("Rows", "E");
  rows->m_nRowCapacity = 3;
  // No rows is a valid content, and then the pointer may be null.
  rows->SetFloat4Array(nullptr, 0);
  auto matrices = std::make_shared<EffectVariable>("Bones", "E");
  matrices->SetEmptyMatrixArray();
  // The first field is the register where the constant starts. The matrix fills registers 0 to 3,
  // so the next entry begins at 4.
  pass.m_VertexShaderConstants.push_back({0, kConstantMatrix, matrix, 1});
  pass.m_VertexShaderConstants.push_back({4, kConstantFloat4, vector, 1});
  // Three rows are declared, but the variable holds none yet, so nothing is sent for this entry.
  // The same goes for the empty matrix array after it.
  pass.m_VertexShaderConstants.push_back({5, kConstantFloat4Array, rows, 3});
  pass.m_VertexShaderConstants.push_back({8, kConstantMatrixArray, matrices, 2});
  pass.m_VertexShaderConstants.push_back({9, kConstantFloat4, matrix, 1});  // reads the vector slot: zeros
  device.ClearCalls();
  pass.Apply();
  // The matrix goes out row by row and not transposed, which puts the translation 1 2 3 into the
  // fourth register.
  EXPECT_EQ(Calls({"SetVertexShaderConstantF"}),
            (std::vector<std::string>{"SetVertexShaderConstantF 0 4: 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1",
                                      "SetVertexShaderConstantF 4 1: 5 6 7 8",
                                      "SetVertexShaderConstantF 9 1: 0 0 0 0"}));
  EXPECT_EQ(Calls({"SetVertexShader ", "SetVertexDeclaration"}),
            (std::vector<std::string>{"SetVertexShader vs", "SetVertexDeclaration decl"}));
  // Every stage takes its own coordinates, untransformed.
  EXPECT_EQ(device.m_StageStates[5][D3DTSS_TEXCOORDINDEX], 5u);
  EXPECT_EQ(cache->GetTextureStageState(3, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_DISABLE));

  D3DXVECTOR4 data[2] = {D3DXVECTOR4(1, 1, 1, 1), D3DXVECTOR4(2, 2, 2, 2)};
  // The number of rows sent follows the variable: two are written, so two go out although there is
  // room for three.
  rows->SetFloat4Array(data, 2);
  device.ClearCalls();
  pass.Apply();
  EXPECT_EQ(Calls({"SetVertexShaderConstantF 5"}),
            std::vector<std::string>{"SetVertexShaderConstantF 5 2: 1 1 1 1 2 2 2 2"});
}

// Techniques are tried in their order and the first one whose passes are all accepted by the
// device is taken.
TEST_F(PassApplyTest, ValidTechniqueSearch) {
  Effect effect;
  effect.m_strName = "Fx";
  {
    LogWatch log;
    Technique& t = effect.FindValidTechnique();
    // The result is a reference, so a failed search returns the shared empty technique. Comparing
    // addresses shows that it is that very object.
    EXPECT_EQ(&t, &Technique::GetEmptyTechnique());
    EXPECT_EQ(log.Text(), "Error: Can't find valid technique in effect Fx\n");
  }
  Technique bad, good;
  bad.m_strName = "Bad";
  good.m_strName = "Good";
  EffectPass first, second;
  first.AddRenderState(D3DRS_ALPHAREF, 1, nullptr);
  second.AddRenderState(D3DRS_ALPHAREF, 2, nullptr);
  // The first pass alone would be accepted, so this technique fails only if the search goes on to
  // the second.
  bad.m_Passes = {first, second};
  good.m_Passes = {first};
  effect.AddTechnique(bad);
  effect.AddTechnique(good);
  // The device refuses a pass that sets the reference 2; each pass is validated at a restore level.
  device.m_Validate = [this] {
    // Reads the state the device holds at that moment, so a pass must have been applied before it
    // is validated.
    return device.m_RenderStates[D3DRS_ALPHAREF] == 2 ? D3DERR_UNSUPPORTEDALPHAOPERATION : D3D_OK;
  };
  device.ClearCalls();
  EXPECT_EQ(effect.FindValidTechnique().GetName(), "Good");
  // Two validations for "Bad", accepted and then refused, and one for "Good" make three.
  EXPECT_EQ(device.CountCalls("ValidateDevice"), 3);
  // The states set while trying passes are taken back, so the search leaves the reference at 0.
  EXPECT_EQ(cache->GetRenderState(D3DRS_ALPHAREF), 0u);

  // A technique without passes is taken without validation.
  Effect empty;
  // With no pass there is nothing the device could refuse.
  empty.AddTechnique(Technique());
  device.ClearCalls();
  empty.FindValidTechnique();
  EXPECT_EQ(device.CountCalls("ValidateDevice"), 0);
}

}  // namespace
