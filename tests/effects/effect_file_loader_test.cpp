// The effect file loader: document structure, states, stage numbering, Disabled, shader constants and
// their registers, Match and Link, vertex declarations, the generated HLSL declarations, compiler
// messages, and shaders assembled or compiled by D3DX and created on a recording device.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EffectFakeDevice.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectFileLoader.h"
#include "test_storage.h"

namespace {

// Gives each test a recording device behind the global state cache and one effect that the Load
// helpers refill. A test loads XML text, compares the returned messages as a whole list, then
// inspects the effect and, for shaders, the device's recorded calls. Tests that need the loader's
// own members create a loader themselves.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceStateCache::Instance()->ResetToDefaults(&device);
    // Drops whatever the reset itself sent to the device, so that call counts begin with the
    // test's own work.
    device.ClearCalls();
  }
  // The cache is a singleton and outlives the fixture, so it must let go of the device before that
  // member is destroyed.
  void TearDown() override { DeviceStateCache::Instance()->ResetToDefaults(nullptr); }

  // Loads a text into a fresh effect; returns the loader's messages.
  std::vector<std::string> Load(const std::string& text) {
    // Loading adds to the effect it is given, as the test with two Effect elements shows, so
    // results of an earlier load must be cleared first.
    effect = Effect();
    EffectFileLoader loader;
    loader.Load(text.data(), text.size(), &effect);
    return loader.GetMessages();
  }
  // An effect with one technique of one pass whose body is `pass`.
  std::vector<std::string> LoadPass(const std::string& pass) {
    return Load("<Effect><Name>E</Name><Technique><Name>T</Name><Pass>" + pass + "</Pass></Technique></Effect>");
  }
  // The indexes count the techniques and passes that were kept, not those in the text. A missing
  // one makes at() throw, which fails the test in place of reading past the end.
  const EffectPass& Pass(size_t technique = 0, size_t pass = 0) {
    return effect.m_Techniques.at(technique).m_Passes.at(pass);
  }

  EffectFakeDevice device;
  // Declared after the device and so destroyed before it: shaders and declarations held by the
  // effect are released while the device that created them still exists.
  Effect effect;
};

typedef std::vector<std::string> Messages;

TEST_F(LoaderTest, NamesAndValuesInAnyLetterCase) {
  EXPECT_EQ(LoadPass("<stage><texturestagestate State=\"ColorOp\" Value=\"modulate2X\"/></stage>"
                     "<STAGE><TextureStageState State=\"COLOROP\" Value=\"MODULATE2X\"/></STAGE>"),
            Messages{});
  ASSERT_EQ(Pass().m_TextureStageStates.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // Each Stage element takes the next number, whatever the letter case of its tag: stage becomes
    // 0 and STAGE becomes 1.
    EXPECT_EQ(Pass().m_TextureStageStates[i].m_nStage, i);
    EXPECT_EQ(Pass().m_TextureStageStates[i].m_State, D3DTSS_COLOROP);
    EXPECT_EQ(Pass().m_TextureStageStates[i].m_pVariable->m_nValue, D3DTOP_MODULATE2X);
  }
  // Attribute names are exact: "state" is no State.
  EXPECT_EQ(LoadPass("<RenderState state=\"ZEnable\" Value=\"TRUE\"/>").size(), 1u);
}

TEST_F(LoaderTest, VariableReferences) {
  // The prefix counts in any letter case, and what follows the colon is the name, even when it is
  // empty. Var: is not the prefix, so the whole text is looked up among the ColorOp values and
  // refused.
  EXPECT_EQ(LoadPass("<Stage><TextureStageState State=\"ColorOp\" Value=\"variable:Diffuse\"/>"
                     "<SamplerState State=\"AddressU\" Value=\"Variable:\"/>"
                     "<TextureStageState State=\"ColorOp\" Value=\"Var:Diffuse\"/></Stage>"),
            Messages{"Error: Find: Var:Diffuse; expected: ADD, ADDSIGNED, ADDSIGNED2X, ADDSMOOTH, BLENDCURRENTALPHA, "
                     "BLENDDIFFUSEALPHA, BLENDFACTORALPHA, BLENDTEXTUREALPHA, BLENDTEXTUREALPHAPM, BUMPENVMAP, "
                     "BUMPENVMAPLUMINANCE, DISABLE, DOTPRODUCT3, LERP, MODULATE, MODULATE2X, MODULATE4X, "
                     "MODULATEALPHAADDCOLOR, MODULATECOLORADDALPHA, MODULATEINVALPHAADDCOLOR, "
                     "MODULATEINVCOLORADDALPHA, MULTIPLYADD, PREMODULATE, SELECTARG1, SELECTARG2, SUBTRACT."});
  Technique& t = effect.m_Techniques.at(0);
  EXPECT_TRUE(t.HasVariable("Diffuse"));
  EXPECT_TRUE(t.HasVariable(""));
  // State and technique share one variable object. A value set through the technique by name
  // therefore reaches the state without any copying.
  EXPECT_EQ(Pass().m_TextureStageStates.at(0).m_pVariable, t.GetVariable("Diffuse").m_pVariable);
  EXPECT_EQ(Pass().m_SamplerStates.at(0).m_pVariable, t.GetVariable("").m_pVariable);
  EXPECT_EQ(t.GetVariable("Diffuse").m_pVariable->m_strEffectName, "E");
}

TEST_F(LoaderTest, MessagesOfStatesTransformsAndTextures) {
  // An empty message list has two meanings here: the SlopeScaleDepthBias case is compared by its
  // start, and the element without State only by the number of messages. The loop tells them apart
  // by searching the pass text.
  struct Case {
    const char* pass;
    Messages messages;
  } cases[] = {
      {"<RenderState State=\"AlphaBlendEnable\" Value=\"1\"/>", {"Error: Find: 1; expected: TRUE or FALSE."}},
      {"<RenderState State=\"SlopeScaleDepthBias\" Value=\"0\"/>", {}},  // message checked by its start below
      {"<Transform State=\"World\" Value=\"Variable:W\"/>",
       {"Error: Find World; Expected: PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, TEXTURE5, "
        "TEXTURE6, TEXTURE7, VIEW\n"}},
      {"<Transform State=\"View\" Value=\"ViewMatrix\"/>", {"Transformation value must be variable\n"}},
      {"<Stage><Texture Value=\"0\"/></Stage>", {"Warning: Texture value is not a variable(\"0\")."}},
      {"<RenderState Value=\"TRUE\"/>", {}},
  };
  for (const Case& c : cases) {
    Messages got = LoadPass(c.pass);
    if (std::string(c.pass).find("SlopeScale") != std::string::npos) {
      ASSERT_EQ(got.size(), 1u);
      // rfind with position 0 can match only at the start, which makes it a test for a prefix.
      EXPECT_EQ(got[0].rfind("Error: Find: SlopeScaleDepthBias; expected: ALPHABLENDENABLE, ALPHAFUNC, ", 0), 0u);
      // The names are separated by commas and the text before them has none, so 68 commas mean 69
      // names. Adding a render state name to the loader changes this number.
      EXPECT_EQ(std::count(got[0].begin(), got[0].end(), ','), 68);  // 69 names
    } else if (std::string(c.pass).find("State=") == std::string::npos && c.messages.empty()) {
      ASSERT_EQ(got.size(), 1u) << "an element without State is reported";
    } else {
      EXPECT_EQ(got, c.messages) << c.pass;
    }
    // A refused element must leave no half-filled entry behind in any of the lists.
    const EffectPass& p = Pass();
    EXPECT_TRUE(p.m_RenderStates.empty() && p.m_Transforms.empty() && p.m_Textures.empty()) << c.pass;
  }
  // The stage texture that is no variable declares no sampler; the stage's other entries stay.
  EXPECT_EQ(LoadPass("<Stage><Texture Value=\"0\"/><SamplerState State=\"MinFilter\" Value=\"Linear\"/></Stage>"
                     "<RenderState State=\"ZEnable\" Value=\"TRUE\"/><RenderState State=\"ZEnable\" Value=\"FALSE\"/>")
                .size(),
            1u);
  EXPECT_EQ(Pass().m_SamplerStates.size(), 1u);
  ASSERT_EQ(Pass().m_RenderStates.size(), 2u);  // twice named, twice recorded, in file order
  EXPECT_EQ(Pass().m_RenderStates[0].m_pVariable->m_nValue, 1);
  EXPECT_EQ(Pass().m_RenderStates[1].m_pVariable->m_nValue, 0);
}

TEST_F(LoaderTest, StagesPassesTechniquesAndDisabled) {
  // Covers in one text an empty stage, Disabled at pass, stage and technique level, and two Effect
  // elements read into the same effect.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!-- a comment -->\n"
      "<Effect xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Name>First</Name>"
      "<Description>free text</Description>"
      "<Condition><Texture Type=\"Diffuse\">Diffuse</Texture><Texture/><Other>x</Other></Condition>"
      "<Technique><Name>A</Name>"
      "  <Pass><RenderState State=\"ZEnable\" Value=\"Variable:Lost\"/><Disabled/></Pass>"
      "  <Pass><Name>ignored</Name><Stage/><Stage><TextureStageState State=\"ColorOp\" Value=\"Add\"/>"
      "    <Disabled/><TextureStageState State=\"AlphaOp\" Value=\"Add\"/></Stage>"
      "    <Stage><Texture Value=\"Variable:Light\"/></Stage></Pass>"
      "  <Pass><RenderState State=\"ZEnable\" Value=\"Variable:Z\"/></Pass>"
      "</Technique>"
      "<Technique><Name>B</Name><Pass/><Disabled/></Technique>"
      "<Technique><Name>C</Name></Technique>"
      "</Effect>"
      "<Effect><Name>Second</Name><Condition><Texture>Light</Texture></Condition>"
      "<Technique><Name>D</Name></Technique></Effect>";
  EXPECT_EQ(Load(text), Messages{});
  // The second Effect element replaces the name, while its conditions and techniques are added to
  // those of the first.
  EXPECT_EQ(effect.GetName(), "Second");
  // The empty Texture and the Other element in the first Condition add nothing, which leaves
  // Diffuse and Light.
  ASSERT_EQ(effect.m_Condition.size(), 2u);
  EXPECT_EQ(effect.m_Condition[0].m_strName, "Diffuse");
  EXPECT_EQ(effect.m_Condition[0].m_strType, "Diffuse");
  EXPECT_EQ(effect.m_Condition[1].m_strName, "Light");
  EXPECT_EQ(effect.m_Condition[1].m_strType, "");
  // B is dropped although its Disabled follows a pass. C and D have no passes and are kept all the
  // same.
  ASSERT_EQ(effect.m_Techniques.size(), 3u);
  EXPECT_EQ(effect.m_Techniques[0].GetName(), "A");
  EXPECT_EQ(effect.m_Techniques[1].GetName(), "C");
  EXPECT_EQ(effect.m_Techniques[2].GetName(), "D");
  // Techniques take the effect's name at the moment they are added.
  EXPECT_EQ(effect.m_Techniques[0].m_strEffectName, "First");
  EXPECT_EQ(effect.m_Techniques[2].m_strEffectName, "Second");

  const Technique& a = effect.m_Techniques[0];
  // The disabled first pass is gone, so index 0 below is the second Pass element of the text.
  ASSERT_EQ(a.m_Passes.size(), 2u);
  const EffectPass& p0 = a.m_Passes[0];
  ASSERT_EQ(p0.m_TextureStageStates.size(), 1u);
  // The empty Stage in front used up number 0. Of the two states around Disabled one is kept, and
  // it carries stage 1.
  EXPECT_EQ(p0.m_TextureStageStates[0].m_nStage, 1);
  ASSERT_EQ(p0.m_Textures.size(), 1u);
  // A Stage containing Disabled still counts: 0 is the empty one, 1 the disabled one, and the
  // texture lands on 2. Skipping it in the count would move the texture to another sampler.
  EXPECT_EQ(p0.m_Textures[0].m_nStage, 2);
  // The disabled pass kept its binding with index 0, which the next pass then took.
  EXPECT_EQ(a.m_VariableUsage.at("Lost"), (std::set<int>{0}));
  EXPECT_EQ(a.m_VariableUsage.at("Light"), (std::set<int>{0}));
  // Z belongs to the third Pass element, but usage is recorded by the index among the kept passes,
  // which is 1.
  EXPECT_EQ(a.m_VariableUsage.at("Z"), (std::set<int>{1}));
}

TEST_F(LoaderTest, TextThatIsNotWellFormedIsReportedAndNotRead) {
  // The Pass element is never closed.
  Messages m = Load("<Effect><Name>Broken</Name><Technique><Name>T</Name><Pass></Technique>");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("Error: the effect text is not well-formed XML: ", 0), 0u) << m[0];
  EXPECT_TRUE(effect.m_Techniques.empty());
  // Not even the name is taken, although it stands before the error: the text is parsed completely
  // before anything is read from it.
  EXPECT_EQ(effect.GetName(), "");
  // Not even terminated: the length counts.
  const char text[] = "<Effect><Name>N</Name></Effect>GARBAGE";
  effect = Effect();
  EffectFileLoader loader;
  // sizeof counts the terminating zero, hence the 1; the 7 is the length of GARBAGE. The loader is
  // given the text up to the end of </Effect> and must not look beyond it.
  loader.Load(text, sizeof text - 1 - 7, &effect);
  EXPECT_TRUE(loader.GetMessages().empty());
  EXPECT_EQ(effect.GetName(), "N");
}

TEST_F(LoaderTest, TextWithoutAnEffectIsReported) {
  // A file cut inside its XML declaration parses without an error, and without any element; the XML
  // reader itself refuses some of the others.
  for (const char* text : {"", "<?xml version=\"1.0\" encoding=\"ut", "<?xml version=\"1.0\"?>\n", "<Other><Name>N</Name></Other>",
                           "<!-- nothing but a comment -->"}) {
    effect = Effect();
    Messages m = Load(text);
    ASSERT_EQ(m.size(), 1u) << text;
    // Either message will do, because it depends on the XML reader which of these texts it refuses
    // by itself. The two lines after the loop fix the message for the texts that do parse.
    EXPECT_TRUE(m[0] == "Error: the effect text holds no Effect element" ||
                m[0].rfind("Error: the effect text is not well-formed XML: ", 0) == 0)
        << text << ": " << m[0];
    EXPECT_EQ(effect.GetName(), "") << text;
  }
  EXPECT_EQ(Load("<?xml version=\"1.0\" encoding=\"ut"), Messages{"Error: the effect text holds no Effect element"});
  EXPECT_EQ(Load("<Other><Name>N</Name></Other>"), Messages{"Error: the effect text holds no Effect element"});
}

TEST_F(LoaderTest, ConstantRegistersAndTypes) {
  // Without a Register attribute constants are numbered in file order, a Matrix taking four
  // registers and a Float4 one. Vertex and pixel constants have separate counters, so mixing them
  // in the text does not matter.
  EXPECT_EQ(LoadPass("<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
                     "<VertexShaderConstant Type=\"matrix\" Value=\"Variable:WorldMatrix\"/>"
                     "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:MaterialDiffuse\"/>"
                     "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:EyePosition\"/>"
                     "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:CausticViewMatrix\"/>"
                     "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:FogParams\"/>"),
            Messages{});
  std::vector<int> vs, ps;
  for (const auto& c : Pass().m_VertexShaderConstants) vs.push_back(c.m_nRegister);
  for (const auto& c : Pass().m_PixelShaderConstants) ps.push_back(c.m_nRegister);
  // Two matrices fill 0 to 3 and 4 to 7, the Float4 takes 8, and the last matrix starts at 9.
  EXPECT_EQ(vs, (std::vector<int>{0, 4, 8, 9}));
  // The pixel constants start again at 0, although vertex constants stand before them in the text.
  EXPECT_EQ(ps, (std::vector<int>{0, 1}));

  // Register takes C notation, so 0x10 is 16 and 010 is octal 8, and automatic numbering goes on
  // from there. ArraySize loses its fraction (2.9 gives 2), and 0 or a negative size gives a count
  // of 0 that uses no registers. Matrices advance by four registers each, so three of them end at
  // 12. MatrixArray4x3 is counted in rows: 5 matrices are 15 rows and 15 registers.
  struct Case {
    const char* attributes;
    int reg, type, count, capacity, next;  // next: the register of a following automatic Float4
  } cases[] = {
      {"Type=\"Float4\" Register=\"0x10\"", 16, 0, 1, 1, 17},
      {"Type=\"Float4\" Register=\"010\"", 8, 0, 1, 1, 9},
      {"Type=\"Float4\" ArraySize=\"0\"", 0, 0, 0, 0, 0},
      {"Type=\"Matrix\" ArraySize=\"-3\"", 0, 1, 0, 0, 0},
      {"Type=\"Float4Array\" ArraySize=\"2.9\"", 0, 4, 2, 2, 2},
      {"Type=\"Matrix\" ArraySize=\"2\"", 0, 1, 2, 2, 8},
      {"Type=\"MatrixArray\" ArraySize=\"3\"", 0, 2, 3, 3, 12},
      {"Type=\"MatrixArray4x3\" ArraySize=\"5\"", 0, 3, 15, 15, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadPass(std::string("<VertexShaderConstant ") + c.attributes + " Value=\"Variable:V\"/>" +
                       "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:Next\"/>"),
              Messages{})
        << c.attributes;
    const auto& list = Pass().m_VertexShaderConstants;
    // Both entries must exist before they are indexed. A constant with a count of 0 is still
    // recorded.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_nRegister, c.reg) << c.attributes;
    EXPECT_EQ(list[0].m_nType, c.type) << c.attributes;
    EXPECT_EQ(list[0].m_nCount, c.count) << c.attributes;
    // The capacity equals the count, in the constant's own unit: matrices for the matrix types,
    // rows for Float4Array and MatrixArray4x3.
    EXPECT_EQ(list[0].m_pVariable->m_nRowCapacity, uint32_t(c.capacity)) << c.attributes;
    EXPECT_EQ(list[1].m_nRegister, c.next) << c.attributes;
  }
  // Array constants give their variable its type, without data.
  LoadPass("<VertexShaderConstant Type=\"MatrixArray\" ArraySize=\"4\" Value=\"Variable:Bones\"/>"
           "<VertexShaderConstant Type=\"MatrixArray4x3\" ArraySize=\"4\" Value=\"Variable:Bones43\"/>");
  EXPECT_EQ(Pass().m_VertexShaderConstants[0].m_pVariable->m_Type, EffectVariableType::MatrixArray);
  // A 4x3 array becomes a Float4Array variable, which agrees with its count being kept in rows.
  EXPECT_EQ(Pass().m_VertexShaderConstants[1].m_pVariable->m_Type, EffectVariableType::Float4Array);
}

TEST_F(LoaderTest, ConstantErrorsLiteralsAndComponentNames) {
  // A bad register skips the constant without moving the automatic registers of the ones after it.
  EXPECT_EQ(LoadPass("<VertexShaderConstant Type=\"Float4\" Value=\"Variable:A\"/>"
                     "<VertexShaderConstant Type=\"Matrix\" Register=\"c5\" Value=\"Variable:B\"/>"
                     "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:C\"/>"
                     "<PixelShaderConstant Type=\"Vector\" Value=\"Variable:D\"/>"
                     "<PixelShaderConstant Type=\"Float4\" Value=\"1,2,3,4\"/>"),
            (Messages{"Error in VertexShaderConstant->Register: Find c5; Expected Integer\n",
                      "Error in PixelShaderConstant->Type: Find Vector; Expected \"Matrix\", \"Float4\", "
                      "\"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"\n",
                      "Error in PixelShaderConstant->Value: Find 1,2,3,4; Expected variable or vector\n"}));
  ASSERT_EQ(Pass().m_VertexShaderConstants.size(), 2u);
  // A has register 0, so C gets 1. Had the refused matrix been counted, C would have moved to 5
  // and no longer matched its shader.
  EXPECT_EQ(Pass().m_VertexShaderConstants[1].m_nRegister, 1);
  // The register is checked before the variable is declared, so a refused constant leaves no
  // variable behind.
  EXPECT_FALSE(effect.m_Techniques[0].HasVariable("B"));

  // The parenthesis must be the very first character and a comma must directly follow its number.
  // Spaces after a comma and text after the closing parenthesis do no harm, and all four numbers
  // are required.
  const struct {
    const char* literal;
    bool accepted;
  } literals[] = {{"(0,0,1,1)", true},      {"(0.5, -0.5, 0, 0)", true}, {"(1,  2,3,4) tail", true},
                  {" (0,0,0,0)", false},    {"(0 ,0,0,0)", false},       {"(1,2,3)", false},
                  {"(a,b,c,d)", false}};
  for (const auto& l : literals) {
    // A new variable for each literal, so that the type shows whether this literal set it: a
    // refused one must leave it Undefined.
    EffectVariable v("L", "");
    EXPECT_EQ(ParseVectorValue(l.literal, v), l.accepted) << l.literal;
    EXPECT_EQ(v.m_Type, l.accepted ? EffectVariableType::Float4 : EffectVariableType::Undefined) << l.literal;
  }
  EffectVariable matrix("M", "");
  matrix.SetMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  EXPECT_TRUE(ParseVectorValue("(1,2,3,4)", matrix));
  // The return value tells only that the text is a vector. A variable that already holds a matrix
  // keeps its type, so callers cannot infer the type from success.
  EXPECT_EQ(matrix.m_Type, EffectVariableType::Matrix);

  // A literal on a Matrix constant: an entry of type Matrix holding a private Float4 variable.
  EXPECT_EQ(LoadPass("<PixelShaderConstant Type=\"Matrix\" Value=\"(0.5, -0.5, 0, 0)\"/>"
                     "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Color\" Params=\"Color.all\" "
                     "ParamW=\"Color.a\"/>"
                     "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Color\" Params=\"Other\"/>"),
            Messages{});
  const auto& ps = Pass().m_PixelShaderConstants;
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ps[0].m_nType, kConstantMatrix);
  // The literal entry has type Matrix but a count of 0, unlike a Matrix bound to a variable
  // without ArraySize, which counts 1.
  EXPECT_EQ(ps[0].m_nCount, 0);
  EXPECT_EQ(ps[0].m_pVariable->m_strName, "LocalPixelShaderConstant");
  EXPECT_EQ(ps[0].m_pVariable->m_vValue, D3DXVECTOR4(0.5f, -0.5f, 0, 0));
  // Register numbering follows the declared type and not the count: the literal above still takes
  // 0 to 3, and the next constant starts at 4.
  EXPECT_EQ(ps[1].m_nRegister, 4);
  const VariableBinding& color = effect.m_Techniques[0].GetVariable("Color");
  // Params names all four components and ParamW then replaces the last one. The third constant
  // binds Color again with Params="Other", and the names of the first binding stay.
  EXPECT_EQ(color.m_ComponentNames[0], "Color.all");
  EXPECT_EQ(color.m_ComponentNames[2], "Color.all");
  EXPECT_EQ(color.m_ComponentNames[3], "Color.a");
}

TEST_F(LoaderTest, VertexDeclarations) {
  EffectFileLoader loader;
  TiXmlDocument doc;
  doc.Parse(
      "<Declaration><Stream>"
      "<Register Number=\"0\" Type=\"Float3\" Semantics=\"Position\"/>"
      "<Register Number=\"1\" Type=\"Float3\" Semantics=\"Normal\"/>"
      "<Register Number=\"2\" Type=\"COLOR\" Semantics=\"Color\"/>"
      "<Register Number=\"3\" Type=\"Float2\" Semantics=\"Texcoord\"/>"
      "<Register Number=\"4\" Type=\"Float2\" Semantics=\"TEXCOORD\"/>"
      "<Register Number=\"5\" Type=\"Float2\" Semantics=\"TexCoord\"/>"
      "</Stream><Stream>"
      "<Register Number=\"6\" Type=\"Float4\" Semantics=\"Tangent\"/>"
      "<Register Number=\"7\" Type=\"Float4\" Semantics=\"Binormal\"/>"
      "</Stream></Declaration>");
  loader.ReadDeclaration(doc.FirstChildElement());
  EXPECT_TRUE(loader.GetMessages().empty());
  const auto& e = loader.m_VertexElements;
  // Eight registers and the end marker.
  ASSERT_EQ(e.size(), 9u);
  // Offsets add up the sizes within a stream: Float3 is 12 bytes, COLOR 4, Float2 8 and Float4 16.
  // Thus 12 + 12 = 24 for the colour and 24 + 4 = 28 for the first texture coordinate. The second
  // stream starts again at 0.
  const int offsets[] = {0, 12, 24, 28, 36, 44, 0, 16};
  // The usage index counts repeated semantics regardless of letter case, so the three spellings of
  // Texcoord become 0, 1 and 2.
  const int indexes[] = {0, 0, 0, 0, 1, 2, 0, 0};
  const int streams[] = {0, 0, 0, 0, 0, 0, 1, 1};
  // Stops before the ninth element, the end marker, which is checked separately below.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(e[i].Offset, offsets[i]) << i;
    EXPECT_EQ(e[i].UsageIndex, indexes[i]) << i;
    EXPECT_EQ(e[i].Stream, streams[i]) << i;
  }
  EXPECT_EQ(e[2].Type, D3DDECLTYPE_D3DCOLOR);
  EXPECT_EQ(e[2].Usage, D3DDECLUSAGE_COLOR);
  // Stream 0xFF with type UNUSED is Direct3D's D3DDECL_END. The device finds the end of the list
  // by it, as it is given no length.
  EXPECT_EQ(e[8].Stream, 0xFF);
  EXPECT_EQ(e[8].Type, D3DDECLTYPE_UNUSED);
  // Kept as spelled in the file, not in the upper case of the lookup names.
  EXPECT_EQ(loader.m_InputSemantics[3], "Texcoord");

  TiXmlDocument bad;
  bad.Parse(
      "<Declaration><Stream>"
      "<Register Number=\"0\" Type=\"Float3\" Semantics=\"TexCoord2\"/>"
      "<Register Number=\"-1\" Type=\"Float3\" Semantics=\"Normal\"/>"
      "<Register Type=\"Float3\" Semantics=\"Normal\"/>"
      "<Register Number=\"1\" Type=\"Float3\"/>"
      "<Register Number=\"2\" Type=\"Half2\" Semantics=\"Normal\"/>"
      "<Register Number=\"3\" Type=\"Float3\" Semantics=\"Position\"/>"
      "<Register Number=\"4\" Type=\"Float3\" Semantics=\"Normal\"/>"
      "</Stream></Declaration>");
  // Messages pile up over several calls on one loader, so those of the first declaration are
  // removed. The element list needs no clearing, since ReadDeclaration starts a new one.
  loader.m_Messages.clear();
  loader.ReadDeclaration(bad.FirstChildElement());
  EXPECT_EQ(loader.GetMessages(),
            (Messages{"Error in Declaration->Stream->Register->Semantic: Find TexCoord2; Expected one of: BINORMAL, "
                      "BLENDINDICES, BLENDWEIGHT, COLOR, NORMAL, POSITION, TANGENT, TEXCOORD\n",
                      "Error in Declaration->Stream->Register->Number: Find -1; Expected Integer\n",
                      "Error in Declaration->Stream->Register->Number: Find (null); Expected Integer\n",
                      "Error in Declaration->Stream->Register->Semantics: empty value\n",
                      "Error in Declaration->Stream->Register->Type: Find Half2; Expected one of: COLOR, FLOAT1, "
                      "FLOAT2, FLOAT3, FLOAT4, SHORT2, SHORT4, UBYTE4\n"}));
  // Only the last two registers are usable; the third element is the end marker.
  ASSERT_EQ(loader.m_VertexElements.size(), 3u);
  // The refused semantics advanced the POSITION counter, the refused type the NORMAL counter.
  EXPECT_EQ(loader.m_VertexElements[0].Usage, D3DDECLUSAGE_POSITION);
  // TexCoord2 was refused but still counted as a POSITION, so the real Position gets index 1 and
  // not 0.
  EXPECT_EQ(loader.m_VertexElements[0].UsageIndex, 1);
  // Refused registers take up no bytes: the Float3 of TexCoord2 did not move the offset.
  EXPECT_EQ(loader.m_VertexElements[0].Offset, 0);
  // Only the Normal with the unknown type Half2 was counted before this one. The two refused for
  // their Number did not reach the counter.
  EXPECT_EQ(loader.m_VertexElements[1].UsageIndex, 1);
  EXPECT_EQ(loader.m_VertexElements[1].Offset, 12);
  // Semantics are noted before the semantic and the type are checked, so TexCoord2 and the Normal
  // of Half2 are listed. Registers with a bad Number or without Semantics are not.
  EXPECT_EQ(loader.m_InputSemantics, (Messages{"TexCoord2", "Normal", "Position", "Normal"}));
}

TEST_F(LoaderTest, GeneratedHlslDeclarations) {
  EffectFileLoader loader;
  // The lists are filled by hand, which tests the text building apart from XML reading and the
  // compiler.
  loader.m_Samplers = {{0, "Diffuse"}, {1, "Light"}};
  // Type names arrive as the file spells them. Both spellings must come out as float4, because
  // HLSL keywords are case-sensitive.
  loader.m_PixelConstantDeclarations = {{0, "Float4", "MaterialDiffuse", 1}, {1, "float4", "FogParams", 1}};
  EXPECT_EQ(loader.BuildPixelShaderSource("CODE"),
            "sampler Diffuse : register(s0);\nsampler Light : register(s1);\n\n"
            "float4 MaterialDiffuse : register(c0);\nfloat4 FogParams : register(c1);\nCODE");
  loader.m_Samplers.clear();
  loader.m_PixelConstantDeclarations.clear();
  EXPECT_EQ(loader.BuildPixelShaderSource("CODE"), "\nCODE");
  // Brackets depend on both type and count. Matrix and Float4 get none even with a count of 2, and
  // an array of 1 is written as a plain float4x4. The 15 of MatrixArray4x3 are rows, so 15 / 3
  // gives B43[5].
  loader.m_VertexConstantDeclarations = {{0, "Matrix", "M", 2},          {8, "MatrixArray", "Bones", 4},
                                         {24, "MatrixArray", "One", 1},  {28, "MatrixArray4x3", "B43", 15},
                                         {43, "Float4Array", "Rows", 3}, {46, "Float4", "V", 2}};
  EXPECT_EQ(loader.BuildVertexShaderSource("CODE"),
            "float4x4 M : register(c0);\nfloat4x4 Bones[4] : register(c8);\nfloat4x4 One : register(c24);\n"
            "float4x3 B43[5] : register(c28);\nfloat4 Rows[3] : register(c43);\nfloat4 V : register(c46);\nCODE");
}

TEST_F(LoaderTest, CompilerMessagesAnnotated) {
  // The third line holds only a carriage return, which must not reach the annotated output: the
  // first message below shows an empty line for it.
  const std::string source = "sampler Diffuse : register(s0);\nsampler Light : register(s1);\n\r\nfloat4 main()\n";
  // The form of the compiler on Windows.
  EXPECT_EQ(AnnotateCompilerMessages(source, "memory(3,10): error X3000: syntax error\r\nwarning without place\n"
                                             "memory(4,1): error X3004: undeclared identifier\n\n"),
            "memory(3,10): error X3000: syntax error\n\n          ^\n"
            "memory(4,1): error X3004: undeclared identifier\nfloat4 main()\n ^\n");
  // Wine's compiler and assembler.
  EXPECT_EQ(AnnotateCompilerMessages(source, "<anonymous>:4:2: E5000: syntax error\n"),
            "<anonymous>:4:2: E5000: syntax error\nfloat4 main()\n  ^\n");
  // This form names a line but no column, so the source line follows without a caret.
  EXPECT_EQ(AnnotateCompilerMessages(source, "Line 2: Unknown instruction\n"),
            "Line 2: Unknown instruction\nsampler Light : register(s1);\n");
  // No position, or one outside the source.
  EXPECT_EQ(AnnotateCompilerMessages(source, "something failed\n"), "");
  EXPECT_EQ(AnnotateCompilerMessages(source, "memory(40,2): error\n"), "memory(40,2): error\n");
}

// Shaders, assembled by the real D3DX and created on the recording device.
const char kDeclaration[] =
    "<Declaration><Stream><Register Number=\"0\" Type=\"Float3\" Semantics=\"Position\"/>"
    "<Register Number=\"1\" Type=\"Float2\" Semantics=\"TexCoord\"/></Stream></Declaration>";
// Registers v0 and v1 are the Position and TexCoord of kDeclaration, so the two must be changed
// together. The m4x4 instruction reads the constants c0 to c3.
const char kVertexAsm[] = "<Code><![CDATA[vs_1_1\ndcl_position v0\ndcl_texcoord v1\nm4x4 oPos, v0, c0\nmov oT0, v1\n]]></Code>";
const char kPixelAsm[] = "<Code><![CDATA[ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n]]></Code>";

TEST_F(LoaderTest, AssembledShadersWithMatchAndLink) {
  // The first pass defines the shaders and the second links to them by name. Links that find
  // nothing are reported and add no shader, while the rest of the technique is still read.
  std::string text = std::string("<Effect><Name>Fx</Name><Technique><Name>T</Name><Pass>") +
                     "<VertexShader Name=\"BumpVS\">" + kDeclaration + kVertexAsm + "</VertexShader>" +
                     "<PixelShader Name=\"PS\"><Match Value=\"Variable:SpecularPow\" Equal=\"3\" Default=\"3\"/>" +
                     kPixelAsm + "</PixelShader>" +
                     "<PixelShader><Match Value=\"Variable:SpecularPow\" Equal=\"x\"/>" + kPixelAsm + "</PixelShader>" +
                     "<PixelShader><Match Value=\"SpecularPow\"/></PixelShader>" +
                     "</Pass><Pass><VertexShader Link=\"BumpVS\"/>" +
                     "<PixelShader Link=\"PS\"><Match Value=\"Variable:Q\" Equal=\"4\" Default=\"-1\"/></PixelShader>" +
                     "<VertexShader Link=\"Later\"/><PixelShader Link=\"ps\"/></Pass></Technique></Effect>";
  EXPECT_EQ(Load(text), (Messages{"Expected integer in 'Equal' attribute\n", "Expected variable in 'Value' attribute\n",
                                  "Can't find link to vertex shader Later\n",
                                  "Can't find link to pixel shader ps\n"}));  // names compare exactly
  ASSERT_EQ(effect.m_Techniques.size(), 1u);
  const Technique& t = effect.m_Techniques[0];
  const EffectPass& p0 = t.m_Passes.at(0);
  ASSERT_EQ(p0.m_VertexShaders.size(), 1u);
  // Of three PixelShader elements the last has no Code, so it yields a message but no shader.
  ASSERT_EQ(p0.m_PixelShaders.size(), 2u);
  EXPECT_EQ(p0.m_PixelShaders[0].m_nMatchValue, 3u);
  EXPECT_EQ(p0.m_PixelShaders[1].m_nMatchValue, 0u);  // the bad Equal leaves the value it had
  // Both Match elements name SpecularPow and so share one variable. That is what lets a single
  // value choose between the two shaders.
  EXPECT_EQ(p0.m_PixelShaders[1].m_pMatchVariable, p0.m_PixelShaders[0].m_pMatchVariable);
  // Comes from the Default attribute of the first Match. The second Match has no Default and
  // leaves the value alone.
  EXPECT_EQ(p0.m_PixelShaders[0].m_pMatchVariable->m_nValue, 3);
  EXPECT_TRUE(p0.HasVertexSemantic(kSemanticTexCoord));
  // Only the shader with code creates a declaration; the link in the second pass creates none.
  EXPECT_EQ(device.m_Declarations.size(), 1u);
  const EffectPass& p1 = t.m_Passes.at(1);
  ASSERT_EQ(p1.m_VertexShaders.size(), 1u);
  // A link refers to the same device objects and does not create them again.
  EXPECT_EQ(p1.m_VertexShaders[0].m_Shader.Get(), p0.m_VertexShaders[0].m_Shader.Get());
  EXPECT_EQ(p1.m_VertexShaders[0].m_Declaration.Get(), p0.m_VertexShaders[0].m_Declaration.Get());
  // The semantics are recorded per pass, so linking has to carry them over along with the shader.
  EXPECT_TRUE(p1.HasVertexSemantic(kSemanticTexCoord));
  ASSERT_EQ(p1.m_PixelShaders.size(), 1u);
  // A link shares the shader but has its own Match: 4 here, while the linked shader's entry keeps
  // 3.
  EXPECT_EQ(p1.m_PixelShaders[0].m_nMatchValue, 4u);
  // A Default of -1 sets no value, so Q stays Undefined until somebody sets it.
  EXPECT_EQ(p1.m_PixelShaders[0].m_pMatchVariable->m_Type, EffectVariableType::Undefined);
  // The second pass uses PS but matches on Q, so the variable of the original Match is not
  // recorded for it.
  EXPECT_EQ(t.m_VariableUsage.at("SpecularPow"), (std::set<int>{0}));
}

TEST_F(LoaderTest, ShaderFailures) {
  // The broken shader goes between these two pieces. The second technique is there to show that a
  // failure ends only the technique it occurs in.
  const std::string head = "<Effect><Name>Fx</Name><Technique><Name>Broken</Name><Pass>";
  const std::string next = "</Pass></Technique><Technique><Name>Next</Name><Pass/></Technique></Effect>";
  // An assembly error: the message with the line it names; the technique is dropped, the next one read.
  Messages m = Load(head + "<PixelShader><Code><![CDATA[ps_2_0\nmov oC0, r99x\n]]></Code></PixelShader>" + next);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("Error in pixel shader: \n", 0), 0u) << m[0];
  // Only a fragment is compared, because the assembler's own wording and position format are not
  // the loader's.
  EXPECT_NE(m[0].find("mov oC0, r99x\n"), std::string::npos) << m[0];
  ASSERT_EQ(effect.m_Techniques.size(), 1u);
  EXPECT_EQ(effect.m_Techniques[0].GetName(), "Next");
  m = Load(head + "<VertexShader>" + kDeclaration + "<Code><![CDATA[vs_1_1\nbogus r0\n]]></Code></VertexShader>" +
           next);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("Error in vertex shader: ", 0), 0u) << m[0];
  EXPECT_EQ(effect.m_Techniques.size(), 1u);

  // The device refuses: the technique is dropped, the next one read.
  device.m_hrCreatePixelShader = D3DERR_INVALIDCALL;
  EXPECT_EQ(Load(head + "<PixelShader>" + kPixelAsm + "</PixelShader>" + next),
            Messages{"Effect Fx: Failed to create pixel shader: D3DERR_INVALIDCALL\n"});
  ASSERT_EQ(effect.m_Techniques.size(), 1u);
  EXPECT_EQ(effect.m_Techniques[0].GetName(), "Next");
  device.m_hrCreateVertexShader = E_OUTOFMEMORY;
  EXPECT_EQ(Load(head + "<VertexShader>" + kDeclaration + kVertexAsm + "</VertexShader>" + next),
            Messages{"Effect Fx: Failed to create vertex shader: E_OUTOFMEMORY\n"});
  EXPECT_EQ(effect.m_Techniques.size(), 1u);
  // Creating the vertex shader would still fail too, yet the message names the declaration: it is
  // created first, and its failure ends the attempt.
  device.m_hrCreateDeclaration = D3DERR_INVALIDCALL;
  EXPECT_EQ(Load(head + "<VertexShader>" + kDeclaration + kVertexAsm + "</VertexShader>" + next),
            Messages{"Effect Fx: Failed to create vertex declaration: D3DERR_INVALIDCALL\n"});

  // A vertex shader before any Declaration never hands an unterminated list to the device.
  device.m_hrCreateDeclaration = D3D_OK;
  device.ClearCalls();
  EXPECT_EQ(Load(head + "<VertexShader>" + kVertexAsm + "</VertexShader>" + next),
            Messages{"Effect Fx: Failed to create vertex declaration: no Declaration before the vertex shader\n"});
  // The loader must refuse before it calls the device. Without an end marker the device would read
  // past the end of the list.
  EXPECT_EQ(device.CountCalls("CreateVertexDeclaration"), 0);
  EXPECT_EQ(effect.m_Techniques.size(), 1u);

  // A Code element without text is skipped silently.
  EXPECT_EQ(Load(head + "<PixelShader><Code/></PixelShader>" + next), Messages{});
}

TEST_F(LoaderTest, HlslThroughTheCompilerWithGeneratedDeclarations) {
  // Arithmetic only: Wine's compiler has few intrinsics.
  std::string text = std::string("<Effect><Name>Fx</Name><Technique><Name>T</Name><Pass>") +
                     "<Stage><Texture Value=\"Variable:Diffuse\"/></Stage>" +
                     "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:Scale\"/>" +
                     "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:MaterialDiffuse\"/>" +
                     "<VertexShader>" + kDeclaration +
                     "<Code Type=\"HLSL\"><![CDATA[float4 main(float4 p : POSITION) : POSITION { return p * Scale; }]]>"
                     "</Code></VertexShader>" +
                     "<PixelShader><Code Type=\"hlsl\" Entry=\"ps\" Profile=\"ps_2_0\"><![CDATA["
                     "float4 ps() : COLOR { return MaterialDiffuse; }]]></Code></PixelShader>" +
                     "</Pass></Technique></Effect>";
  EXPECT_EQ(Load(text), Messages{});
  ASSERT_EQ(effect.m_Techniques.size(), 1u);
  EXPECT_EQ(Pass().m_VertexShaders.size(), 1u);
  EXPECT_EQ(Pass().m_PixelShaders.size(), 1u);
  // The recorded number is the version token of the bytecode: fffe marks a vertex shader and 0200
  // is version 2.0. With no Entry or Profile given, the loader takes main and a 2.0 profile.
  EXPECT_EQ(device.CountCalls("CreateVertexShader fffe0200"), 1);
  // The token ffff marks a pixel shader; 0200 agrees with the ps_2_0 profile that the element asks
  // for.
  EXPECT_EQ(device.CountCalls("CreatePixelShader ffff0200"), 1);

  // A compile error names the line of the generated text.
  Messages m = Load(std::string("<Effect><Name>Fx</Name><Technique><Name>T</Name><Pass>") +
                    "<Stage><Texture Value=\"Variable:Diffuse\"/></Stage><Stage><Texture Value=\"Variable:L\"/></Stage>" +
                    "<PixelShader><Code Type=\"hlsl\"><![CDATA[float4 main() : COLOR\n{ return Missing; }]]>"
                    "</Code></PixelShader></Pass></Technique></Effect>");
  // Wine's compiler: "<anonymous>:line:column: code: text"; line 5 counts the two sampler lines and the
  // empty line in front of the code.
  ASSERT_EQ(m.size(), 1u);
  // Missing is on the second line of the code, and three generated lines stand before it: 3 + 2 =
  // 5. It begins at column 10 of that line.
  EXPECT_EQ(m[0].rfind("Error in pixel shader: \n<anonymous>:5:10: ", 0), 0u) << m[0];
  EXPECT_NE(m[0].find("\n{ return Missing; }\n          ^\n"), std::string::npos) << m[0];
  // No second technique follows, so dropping the failed one leaves the effect empty.
  EXPECT_TRUE(effect.m_Techniques.empty());
}

}  // namespace
