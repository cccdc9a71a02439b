// State names and values of effect files: the four name tables, each value kind and its expected-text.
#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Engine/EffectStateTables.h"

namespace {

// Float states travel as the raw bits of the float in a 32-bit value, so 0.5f is expected as
// 0x3F000000 and not as a converted integer. memcpy copies the bits without breaking the aliasing
// rules, and comparing bits makes the check exact.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

enum Kind { TSS, SAMP, RS };

struct ValueCase {
  Kind kind;
  const char* state;
  const char* value;
  // Rejected rows expect 0 here, but so do accepted ones such as "disable" or "FALSE". The value
  // alone can't tell the two apart; the text below does.
  uint32_t expectedValue;
  // A null pointer asks for some non-empty message without fixing its wording. Other non-empty
  // texts must match exactly.
  const char* expectedText;  // empty: accepted
};

// The code must come from Find with the same kind, because the three Direct3D enumerations
// overlap: 7 is D3DTSS_BUMPENVMAT00, D3DSAMP_MIPFILTER and D3DRS_ZENABLE. An empty expected string
// means success, so callers pass in an empty one.
uint32_t Parse(Kind kind, int code, const std::string& text, std::string& expected) {
  switch (kind) {
    case TSS: return ParseTextureStageStateValue(code, text, expected);
    case SAMP: return ParseSamplerStateValue(code, text, expected);
    default: return ParseRenderStateValue(code, text, expected);
  }
}

// Matching ignores case. An unknown name is reported by filling expected with the list of accepted
// names, so an empty string afterwards means the code can be used.
int Find(Kind kind, const std::string& name, std::string& expected) {
  switch (kind) {
    case TSS: return FindTextureStageStateType(name, expected);
    case SAMP: return FindSamplerStateType(name, expected);
    default: return FindRenderStateType(name, expected);
  }
}

// No modifiers appear in this list, which is why "Texture|Complement" is refused as a whole
// instead of being read as Texture.
const char kTexArgs[] = "CURRENT, DIFFUSE, SELECTMASK, SPECULAR, TEMP, TEXTURE, TFACTOR";
// The combinations are complete names of their own, not flags joined by a parser.
// "Count3|Projected" therefore matches and gives 3 + 256 = 259, while "Projected|Count3" matches
// nothing.
const char kTtff[] =
    "COUNT1, COUNT1|PROJECTED, COUNT2, COUNT2|PROJECTED, COUNT3, COUNT3|PROJECTED, COUNT4, COUNT4|PROJECTED, "
    "DISABLE, PROJECTED";
// The number is tried before the names: "1|CameraSpacePosition" gives 1 because reading stops at
// the bar, and "Sphere" reaches this text only after both attempts fail.
const char kTci[] =
    "Dec or Hex number or CAMERASPACENORMAL, CAMERASPACEPOSITION, CAMERASPACEREFLECTIONVECTOR";

TEST(EffectStateTables, ValuesOfEveryKind) {
  // Numbers and names follow different rules. A number needs just a readable start, with blanks
  // skipped before it and the rest ignored, so "100abc" gives 100 and "2ex" gives 2.0. A name must
  // match in full apart from case, so " TRUE" and "TRUE " are both refused. Negative integers wrap
  // to 32 bits, and a float beyond the range becomes infinity.
  const ValueCase cases[] = {
      // texture-coordinate index: integer first, then the names
      {TSS, "TexCoordIndex", "2", 2, ""},
      {TSS, "TEXCOORDINDEX", "0x10", 16, ""},
      {TSS, "texcoordindex", "010", 8, ""},
      {TSS, "TexCoordIndex", "08", 0, ""},  // octal: the 8 is not read
      {TSS, "TexCoordIndex", "CameraSpacePosition", 0x20000, ""},
      {TSS, "TexCoordIndex", "cameraspacereflectionvector", 0x30000, ""},
      {TSS, "TexCoordIndex", "1|CameraSpacePosition", 1, ""},
      {TSS, "TexCoordIndex", "Sphere", 0, kTci},
      {TSS, "TexCoordIndex", "PassThru", 0, kTci},
      // texture operations and arguments
      {TSS, "ColorOp", "Modulate2x", 5, ""},
      {TSS, "COLOROP", "MODULATE2X", 5, ""},
      {TSS, "AlphaOp", "lerp", 26, ""},
      {TSS, "ColorArg1", "Texture", 2, ""},
      {TSS, "ColorArg1", "Texture|Complement", 0, kTexArgs},
      {TSS, "ResultArg", "Temp", 5, ""},
      {TSS, "ColorArg0", "Constant", 0, kTexArgs},
      {TSS, "ColorOp", " Modulate", 0, nullptr},
      {TSS, "TextureTransformFlags", "Count3|Projected", 259, ""},
      {TSS, "TextureTransformFlags", "Projected|Count3", 0, kTtff},
      {TSS, "TextureTransformFlags", "disable", 0, ""},
      {TSS, "BumpEnvMat00", "0.5", Bits(0.5f), ""},
      {TSS, "BumpEnvLScale", "x", 0, "float number"},
      // sampler states
      {SAMP, "BorderColor", "0", 0, ""},
      {SAMP, "BorderColor", "0xFF808080", 0xFF808080u, ""},
      {SAMP, "MaxAnisotropy", "0x8", 8, ""},
      {SAMP, "MaxMipLevel", "two", 0, "dec or hex number"},
      {SAMP, "AddressU", "MirrorOnce", 5, ""},
      {SAMP, "AddressU", "Repeat", 0, "BORDER, CLAMP, MIRROR, MIRRORONCE, WRAP"},
      {SAMP, "MinFilter", "Anisotropic", 3, ""},
      {SAMP, "MagFilter", "GaussianQuad", 0, "ANISOTROPIC, LINEAR, NONE, POINT"},
      {SAMP, "MipMapLodBias", "-1.5e0", Bits(-1.5f), ""},
      // render states
      {RS, "TextureFactor", "0x80FFFFFF", 0x80FFFFFFu, ""},
      {RS, "TextureFactor", "-1", 0xFFFFFFFFu, ""},
      {RS, "TextureFactor", "0x1FFFFFFFF", 0xFFFFFFFFu, ""},  // the low 32 bits
      {RS, "AlphaRef", "100abc", 100, ""},
      {RS, "AlphaRef", "  +42", 42, ""},
      {RS, "AlphaRef", "", 0, "dec or hex number"},
      {RS, "AlphaRef", "-", 0, "dec or hex number"},
      {RS, "AlphaBlendEnable", "True", 1, ""},
      {RS, "AlphaBlendEnable", "true", 1, ""},
      {RS, "AlphaBlendEnable", "FALSE", 0, ""},
      {RS, "AlphaBlendEnable", "1", 0, "TRUE or FALSE"},
      {RS, "AlphaBlendEnable", " TRUE", 0, "TRUE or FALSE"},
      {RS, "AlphaBlendEnable", "TRUE ", 0, "TRUE or FALSE"},
      {RS, "ZEnable", "TRUE", 1, ""},
      {RS, "ZEnable", "UseW", 2, ""},
      {RS, "ZEnable", "1", 0, "FALSE, TRUE, USEW"},
      {RS, "DepthBias", "-0.0001", Bits(-0.0001f), ""},
      {RS, "DepthBias", "abc", 0, "float number"},
      {RS, "DepthBias", ".5", Bits(0.5f), ""},
      {RS, "DepthBias", "5.", Bits(5.0f), ""},
      {RS, "DepthBias", "2e3x", Bits(2000.0f), ""},
      {RS, "DepthBias", "2ex", Bits(2.0f), ""},
      {RS, "DepthBias", ".", 0, "float number"},
      {RS, "FogStart", "1e60", Bits(HUGE_VALF), ""},
      {RS, "FogDensity", "1,5", Bits(1.0f), ""},  // a comma is no decimal point, whatever the locale
      {RS, "CullMode", "ccw", 3, ""},
      {RS, "SrcBlend", "InvSrcAlpha", 6, ""},
      {RS, "SrcBlend", "BlendFactor", 0, nullptr},
      {RS, "BlendOp", "RevSubtract", 3, ""},
      {RS, "VertexBlend", "0Weights", 256, ""},
      {RS, "VertexBlend", "Tweening", 255, ""},
      {RS, "FogTableMode", "Exp2", 2, ""},
      {RS, "StencilPass", "IncrSat", 4, ""},
      {RS, "DiffuseMaterialSource", "Color1", 1, ""},
      {RS, "DebugMonitorToken", "Disable", 1, ""},
      {RS, "PatchEdgeStyle", "Continuous", 1, ""},
      {RS, "PointSizeMin", "1", Bits(1.0f), ""},
      {RS, "Wrap7", "15", 15, ""},
  };
  for (const ValueCase& c : cases) {
    std::string nameExpected;
    // A failed lookup ends the test at the assertion below, since parsing a value with a code that
    // belongs to no state would make the later checks meaningless.
    int code = Find(c.kind, c.state, nameExpected);
    ASSERT_EQ(nameExpected, "") << c.state;
    // Fresh for each row, so that a message left by an earlier rejection can't be taken for this
    // row's result.
    std::string expected;
    uint32_t value = Parse(c.kind, code, c.value, expected);
    if (c.expectedText == nullptr) {
      EXPECT_NE(expected, "") << c.state << " " << c.value;
    } else {
      EXPECT_EQ(expected, c.expectedText) << c.state << " = '" << c.value << "'";
    }
    // Checked for rejected rows too: a refused value must come back as 0, not as a half-read
    // number.
    EXPECT_EQ(value, c.expectedValue) << c.state << " = '" << c.value << "'";
  }
}

// The names are the Direct3D enumerators without prefix and without inner underscores:
// "PointScaleA" stands for D3DRS_POINTSCALE_A. The spelling with the underscore, as in
// "POINTSIZE_MIN", is refused in the next test.
TEST(EffectStateTables, StateNamesAndCodes) {
  struct NameCase {
    Kind kind;
    const char* name;
    int code;
  } cases[] = {
      {TSS, "colorop", D3DTSS_COLOROP},          {TSS, "ResultArg", D3DTSS_RESULTARG},
      {TSS, "BumpEnvLOffset", D3DTSS_BUMPENVLOFFSET}, {SAMP, "AddressW", D3DSAMP_ADDRESSW},
      {SAMP, "MaxAnisotropy", D3DSAMP_MAXANISOTROPY}, {RS, "ZEnable", D3DRS_ZENABLE},
      {RS, "BlendOp", D3DRS_BLENDOP},            {RS, "DepthBias", D3DRS_DEPTHBIAS},
      {RS, "PointScaleA", D3DRS_POINTSCALE_A},   {RS, "PointSizeMax", D3DRS_POINTSIZE_MAX},
      {RS, "IndexedVertexBlendEnable", D3DRS_INDEXEDVERTEXBLENDENABLE},
  };
  for (const NameCase& c : cases) {
    std::string expected;
    EXPECT_EQ(Find(c.kind, c.name, expected), c.code) << c.name;
    EXPECT_EQ(expected, "") << c.name;
  }
}

TEST(EffectStateTables, RejectedNamesListTheWholeTable) {
  std::string expected;
  // A name that isn't in the table returns 0 and lists the names that are.
  EXPECT_EQ(FindRenderStateType("SlopeScaleDepthBias", expected), 0);
  // 69 names in ascending byte order.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), ','), 68);
  // The 62 characters end inside a name on purpose of length only; together with the count and the
  // two runs of neighbours below they pin the order at the start, middle and end of the list.
  EXPECT_EQ(expected.substr(0, 62), "ALPHABLENDENABLE, ALPHAFUNC, ALPHAREF, ALPHATESTENABLE, AMBIEN");
  EXPECT_NE(expected.find("DEPTHBIAS, DESTBLEND, DIFFUSEMATERIALSOURCE"), std::string::npos);
  EXPECT_NE(expected.find("WRAP6, WRAP7, ZENABLE, ZFUNC, ZWRITEENABLE"), std::string::npos);
  std::string again;
  FindRenderStateType("SeparateAlphaBlendEnable", again);
  // The list depends on the table alone, not on the name that was asked for.
  EXPECT_EQ(again, expected);
  // Being a real Direct3D 9 render state isn't enough: SCISSORTESTENABLE, SRGBWRITEENABLE, WRAP8
  // and BLENDFACTOR exist there, yet the table leaves them out. Adding one of them to the table
  // means changing this list and the comma count above.
  for (const char* rejected : {"SCISSORTESTENABLE", "SRGBWRITEENABLE", "WRAP8", "BLENDFACTOR", "POINTSIZE_MIN"}) {
    std::string e;
    FindRenderStateType(rejected, e);
    EXPECT_NE(e, "") << rejected;
  }
  // These are also Direct3D 9 sampler states outside the table. Here the whole list is compared,
  // so a new sampler name has to be added to the text as well.
  for (const char* rejected : {"SRGBTEXTURE", "ELEMENTINDEX", "DMAPOFFSET"}) {
    std::string e;
    FindSamplerStateType(rejected, e);
    EXPECT_EQ(e, "ADDRESSU, ADDRESSV, ADDRESSW, BORDERCOLOR, MAGFILTER, MAXANISOTROPY, MAXMIPLEVEL, MINFILTER, "
                 "MIPFILTER, MIPMAPLODBIAS")
        << rejected;
  }
  std::string tss;
  // "Constant" is refused as a state name here and as an argument value in the ColorArg0 row
  // above.
  FindTextureStageStateType("Constant", tss);
  EXPECT_EQ(tss,
            "ALPHAARG0, ALPHAARG1, ALPHAARG2, ALPHAOP, BUMPENVLOFFSET, BUMPENVLSCALE, BUMPENVMAT00, BUMPENVMAT01, "
            "BUMPENVMAT10, BUMPENVMAT11, COLORARG0, COLORARG1, COLORARG2, COLOROP, RESULTARG, TEXCOORDINDEX, "
            "TEXTURETRANSFORMFLAGS");
  std::string transform;
  // World matrices can't be named in an effect file's transform; the list holds the projection,
  // the view and the eight texture matrices.
  EXPECT_EQ(FindTransformType("World", transform), 0);
  EXPECT_EQ(transform,
            "PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, TEXTURE5, TEXTURE6, TEXTURE7, VIEW");
  std::string ok;
  EXPECT_EQ(FindTransformType("texture3", ok), D3DTS_TEXTURE3);
  EXPECT_EQ(ok, "");
}

TEST(EffectStateTables, NumberReaders) {
  uint32_t u = 0;
  // The return value tells whether at least one digit was read; the trailing x doesn't matter.
  // With the x in front there is nothing to read and the result is false.
  EXPECT_TRUE(ReadCUnsigned(" 12x", u));
  EXPECT_EQ(u, 12u);
  EXPECT_FALSE(ReadCUnsigned("x12", u));
  EXPECT_TRUE(ReadCInteger("0x", u));  // the 0 is read, the x is not a hexadecimal prefix then
  EXPECT_EQ(u, 0u);
  // The sign comes before the base prefix, and the result wraps: -16 is stored as 0xFFFFFFF0.
  EXPECT_TRUE(ReadCInteger("\t-0x10", u));
  EXPECT_EQ(u, uint32_t(-16));
  float f = 0;
  size_t used = 0;
  // The used count includes the skipped blank: " -2.5" is five characters, so a caller can go on
  // reading at the comma.
  EXPECT_TRUE(ReadCFloat(" -2.5, 3", f, &used));
  EXPECT_EQ(f, -2.5f);
  EXPECT_EQ(used, 5u);
}

}  // namespace
