// The state name tables, value kinds, value tables and the number syntax of effect files.
#include "Engine/EffectStateTables.h"

#include <d3d9.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>

namespace {

// Translates the state names, value names and numbers of effect files into the codes and 32-bit
// values Direct3D 9 takes. A state name gives a code, and ParseValue uses that code to find the
// state's kind, which decides how its value text is read. Lookups and value parsing report failure
// through the expected string and return 0, while the number readers return a bool. The tables are
// built on first use and only read afterwards. The number readers also serve the shader constant
// and Match code.
enum class ValueKind { Enumeration, Boolean, Integer, Float, TexCoordIndex };

// ParseValue follows values without a null test for the Enumeration kind, so such a state must be
// added with a table. For the other kinds it stays null.
struct StateInfo {
  int code;
  ValueKind kind;
  const NamedValueTable* values;  // for Enumeration
};

// ---- value tables ----

const NamedValueTable& TextureOps() {
  // Keys are in upper case because FindNamedValue folds the text before looking it up; a key with
  // lower-case letters would never be found. The numbers are those of D3DTEXTUREOP.
  static const NamedValueTable t = {
      {"DISABLE", 1}, {"SELECTARG1", 2}, {"SELECTARG2", 3}, {"MODULATE", 4}, {"MODULATE2X", 5},
      {"MODULATE4X", 6}, {"ADD", 7}, {"ADDSIGNED", 8}, {"ADDSIGNED2X", 9}, {"SUBTRACT", 10},
      {"ADDSMOOTH", 11}, {"BLENDDIFFUSEALPHA", 12}, {"BLENDTEXTUREALPHA", 13}, {"BLENDFACTORALPHA", 14},
      {"BLENDTEXTUREALPHAPM", 15}, {"BLENDCURRENTALPHA", 16}, {"PREMODULATE", 17},
      {"MODULATEALPHAADDCOLOR", 18}, {"MODULATECOLORADDALPHA", 19}, {"MODULATEINVALPHAADDCOLOR", 20},
      {"MODULATEINVCOLORADDALPHA", 21}, {"BUMPENVMAP", 22}, {"BUMPENVMAPLUMINANCE", 23},
      {"DOTPRODUCT3", 24}, {"MULTIPLYADD", 25}, {"LERP", 26}};
  return t;
}

const NamedValueTable& TextureArgs() {
  // SELECTMASK is Direct3D's mask over the argument numbers rather than an argument. The modifier
  // flags COMPLEMENT and ALPHAREPLICATE have no names here, so a text with one of them is reported
  // as unknown.
  static const NamedValueTable t = {{"DIFFUSE", 0}, {"CURRENT", 1}, {"TEXTURE", 2}, {"TFACTOR", 3},
                                    {"SPECULAR", 4}, {"TEMP", 5},    {"SELECTMASK", 15}};
  return t;
}

const NamedValueTable& TextureTransformFlags() {
  // The lookup does not split a text at the bar, so each combination is a key of its own:
  // "COUNT2|PROJECTED" is 2 + 256 = 258. The reverse order, or blanks around the bar, is not
  // found.
  static const NamedValueTable t = {
      {"DISABLE", 0},   {"COUNT1", 1},           {"COUNT2", 2},           {"COUNT3", 3},
      {"COUNT4", 4},    {"PROJECTED", 256},      {"COUNT1|PROJECTED", 257}, {"COUNT2|PROJECTED", 258},
      {"COUNT3|PROJECTED", 259}, {"COUNT4|PROJECTED", 260}};
  return t;
}

const NamedValueTable& TexCoordIndexNames() {
  // These flags sit in the upper 16 bits and the number of the coordinate set in the lower 16, so
  // a name by itself goes with set 0.
  static const NamedValueTable t = {{"CAMERASPACENORMAL", 0x10000},
                                    {"CAMERASPACEPOSITION", 0x20000},
                                    {"CAMERASPACEREFLECTIONVECTOR", 0x30000}};
  return t;
}

const NamedValueTable& TextureAddress() {
  static const NamedValueTable t = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}};
  return t;
}

const NamedValueTable& TextureFilter() {
  // Only these four filters can be named; Direct3D's pyramidal and gaussian filters are reported
  // as unknown.
  static const NamedValueTable t = {{"NONE", 0}, {"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}};
  return t;
}

const NamedValueTable& ZBufferType() {
  // Depth buffering has a third value besides off and on, so FALSE and TRUE are names in a table
  // here instead of the Boolean kind.
  static const NamedValueTable t = {{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}};
  return t;
}
const NamedValueTable& FillMode() {
  static const NamedValueTable t = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}};
  return t;
}
const NamedValueTable& ShadeMode() {
  static const NamedValueTable t = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}};
  return t;
}
const NamedValueTable& BlendFactor() {
  // D3DBLEND starts at 1, so the 0 returned for an unknown name is not a blend factor at all.
  static const NamedValueTable t = {{"ZERO", 1},          {"ONE", 2},          {"SRCCOLOR", 3},
                                    {"INVSRCCOLOR", 4},   {"SRCALPHA", 5},     {"INVSRCALPHA", 6},
                                    {"DESTALPHA", 7},     {"INVDESTALPHA", 8}, {"DESTCOLOR", 9},
                                    {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12},
                                    {"BOTHINVSRCALPHA", 13}};
  return t;
}
const NamedValueTable& CullMode() {
  // CW and CCW name the winding that is dropped, not the one that is drawn.
  static const NamedValueTable t = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}};
  return t;
}
const NamedValueTable& Comparison() {
  // Shared by the depth, alpha and stencil tests, which take the same D3DCMPFUNC numbers.
  static const NamedValueTable t = {{"NEVER", 1},   {"LESS", 2},     {"EQUAL", 3},        {"LESSEQUAL", 4},
                                    {"GREATER", 5}, {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}};
  return t;
}
const NamedValueTable& FogMode() {
  static const NamedValueTable t = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}};
  return t;
}
const NamedValueTable& StencilOp() {
  // INCRSAT and DECRSAT stop at the ends of the stencil range, while INCR and DECR wrap around.
  static const NamedValueTable t = {{"KEEP", 1},    {"ZERO", 2},   {"REPLACE", 3}, {"INCRSAT", 4},
                                    {"DECRSAT", 5}, {"INVERT", 6}, {"INCR", 7},    {"DECR", 8}};
  return t;
}
const NamedValueTable& MaterialSource() {
  // COLOR1 and COLOR2 are the vertex's diffuse and specular colours.
  static const NamedValueTable t = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}};
  return t;
}
const NamedValueTable& VertexBlend() {
  // The numbers do not run with the weights: "0WEIGHTS" is 256, since 0 already means DISABLE.
  static const NamedValueTable t = {{"DISABLE", 0}, {"1WEIGHTS", 1},   {"2WEIGHTS", 2},
                                    {"3WEIGHTS", 3}, {"TWEENING", 255}, {"0WEIGHTS", 256}};
  return t;
}
const NamedValueTable& PatchEdgeStyle() {
  static const NamedValueTable t = {{"DISCRETE", 0}, {"CONTINUOUS", 1}};
  return t;
}
const NamedValueTable& DebugMonitorToken() {
  // ENABLE is 0 and DISABLE is 1, the reverse of a boolean, so this state must not be moved to the
  // Boolean kind.
  static const NamedValueTable t = {{"ENABLE", 0}, {"DISABLE", 1}};
  return t;
}
const NamedValueTable& BlendOp() {
  static const NamedValueTable t = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}};
  return t;
}

// ---- state tables ----

struct StateTable {
  // The same states by name and by code: the Find functions use the first map and ParseValue the
  // second, so states go in through Add, which fills both.
  NamedValueTable names;
  std::map<int, StateInfo> byCode;
  // One code added under two names keeps both names, but has the kind and values of the last call.
  void Add(const char* name, int code, ValueKind kind, const NamedValueTable* values = nullptr) {
    names[name] = code;
    byCode[code] = StateInfo{code, kind, values};
  }
};

const StateTable& TextureStageStates() {
  // The lambda lets the table be filled by statements and still be const. C++ runs the initialiser
  // of a local static once, even when several threads arrive here first.
  static const StateTable t = [] {
    StateTable s;
    const ValueKind E = ValueKind::Enumeration, F = ValueKind::Float;
    // The address can be kept because the value tables are local statics that live on after their
    // function returns.
    s.Add("COLOROP", D3DTSS_COLOROP, E, &TextureOps());
    s.Add("COLORARG1", D3DTSS_COLORARG1, E, &TextureArgs());
    s.Add("COLORARG2", D3DTSS_COLORARG2, E, &TextureArgs());
    s.Add("ALPHAOP", D3DTSS_ALPHAOP, E, &TextureOps());
    s.Add("ALPHAARG1", D3DTSS_ALPHAARG1, E, &TextureArgs());
    s.Add("ALPHAARG2", D3DTSS_ALPHAARG2, E, &TextureArgs());
    s.Add("BUMPENVMAT00", D3DTSS_BUMPENVMAT00, F);
    s.Add("BUMPENVMAT01", D3DTSS_BUMPENVMAT01, F);
    s.Add("BUMPENVMAT10", D3DTSS_BUMPENVMAT10, F);
    s.Add("BUMPENVMAT11", D3DTSS_BUMPENVMAT11, F);
    // Takes a number or a name, hence a kind of its own.
    s.Add("TEXCOORDINDEX", D3DTSS_TEXCOORDINDEX, ValueKind::TexCoordIndex);
    s.Add("BUMPENVLSCALE", D3DTSS_BUMPENVLSCALE, F);
    s.Add("BUMPENVLOFFSET", D3DTSS_BUMPENVLOFFSET, F);
    s.Add("TEXTURETRANSFORMFLAGS", D3DTSS_TEXTURETRANSFORMFLAGS, E, &TextureTransformFlags());
    s.Add("COLORARG0", D3DTSS_COLORARG0, E, &TextureArgs());
    s.Add("ALPHAARG0", D3DTSS_ALPHAARG0, E, &TextureArgs());
    s.Add("RESULTARG", D3DTSS_RESULTARG, E, &TextureArgs());
    return s;
  }();
  return t;
}

const StateTable& SamplerStates() {
  static const StateTable t = [] {
    StateTable s;
    const ValueKind E = ValueKind::Enumeration, I = ValueKind::Integer;
    s.Add("ADDRESSU", D3DSAMP_ADDRESSU, E, &TextureAddress());
    s.Add("ADDRESSV", D3DSAMP_ADDRESSV, E, &TextureAddress());
    s.Add("ADDRESSW", D3DSAMP_ADDRESSW, E, &TextureAddress());
    // The border colour is read as a number such as 0xFF808080; colour names are not understood.
    s.Add("BORDERCOLOR", D3DSAMP_BORDERCOLOR, I);
    s.Add("MAGFILTER", D3DSAMP_MAGFILTER, E, &TextureFilter());
    s.Add("MINFILTER", D3DSAMP_MINFILTER, E, &TextureFilter());
    s.Add("MIPFILTER", D3DSAMP_MIPFILTER, E, &TextureFilter());
    // The bias goes to the device as the bits of a float, unlike the plain integers of the two
    // states below.
    s.Add("MIPMAPLODBIAS", D3DSAMP_MIPMAPLODBIAS, ValueKind::Float);
    s.Add("MAXMIPLEVEL", D3DSAMP_MAXMIPLEVEL, I);
    s.Add("MAXANISOTROPY", D3DSAMP_MAXANISOTROPY, I);
    return s;
  }();
  return t;
}

const StateTable& RenderStates() {
  static const StateTable t = [] {
    StateTable s;
    const ValueKind E = ValueKind::Enumeration, B = ValueKind::Boolean, I = ValueKind::Integer,
                    F = ValueKind::Float;
    s.Add("ZENABLE", D3DRS_ZENABLE, E, &ZBufferType());
    s.Add("FILLMODE", D3DRS_FILLMODE, E, &FillMode());
    s.Add("SHADEMODE", D3DRS_SHADEMODE, E, &ShadeMode());
    // These take only the words TRUE and FALSE; a number such as 1 is refused.
    const std::pair<const char*, int> booleans[] = {
        {"ZWRITEENABLE", D3DRS_ZWRITEENABLE}, {"ALPHATESTENABLE", D3DRS_ALPHATESTENABLE},
        {"LASTPIXEL", D3DRS_LASTPIXEL}, {"DITHERENABLE", D3DRS_DITHERENABLE},
        {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE}, {"FOGENABLE", D3DRS_FOGENABLE},
        {"SPECULARENABLE", D3DRS_SPECULARENABLE}, {"RANGEFOGENABLE", D3DRS_RANGEFOGENABLE},
        {"STENCILENABLE", D3DRS_STENCILENABLE}, {"CLIPPING", D3DRS_CLIPPING}, {"LIGHTING", D3DRS_LIGHTING},
        {"COLORVERTEX", D3DRS_COLORVERTEX}, {"LOCALVIEWER", D3DRS_LOCALVIEWER},
        {"NORMALIZENORMALS", D3DRS_NORMALIZENORMALS}, {"POINTSPRITEENABLE", D3DRS_POINTSPRITEENABLE},
        {"POINTSCALEENABLE", D3DRS_POINTSCALEENABLE}, {"MULTISAMPLEANTIALIAS", D3DRS_MULTISAMPLEANTIALIAS},
        {"INDEXEDVERTEXBLENDENABLE", D3DRS_INDEXEDVERTEXBLENDENABLE}};
    for (const auto& b : booleans) s.Add(b.first, b.second, B);
    s.Add("SRCBLEND", D3DRS_SRCBLEND, E, &BlendFactor());
    s.Add("DESTBLEND", D3DRS_DESTBLEND, E, &BlendFactor());
    s.Add("CULLMODE", D3DRS_CULLMODE, E, &CullMode());
    s.Add("ZFUNC", D3DRS_ZFUNC, E, &Comparison());
    s.Add("ALPHAFUNC", D3DRS_ALPHAFUNC, E, &Comparison());
    s.Add("STENCILFUNC", D3DRS_STENCILFUNC, E, &Comparison());
    // Colours, masks and reference values share one number syntax, so 0x0F and 15 mean the same.
    // Flags such as those of COLORWRITEENABLE have to be written as a number.
    const std::pair<const char*, int> integers[] = {
        {"ALPHAREF", D3DRS_ALPHAREF}, {"FOGCOLOR", D3DRS_FOGCOLOR}, {"STENCILREF", D3DRS_STENCILREF},
        {"STENCILMASK", D3DRS_STENCILMASK}, {"STENCILWRITEMASK", D3DRS_STENCILWRITEMASK},
        {"TEXTUREFACTOR", D3DRS_TEXTUREFACTOR}, {"WRAP0", D3DRS_WRAP0}, {"WRAP1", D3DRS_WRAP1},
        {"WRAP2", D3DRS_WRAP2}, {"WRAP3", D3DRS_WRAP3}, {"WRAP4", D3DRS_WRAP4}, {"WRAP5", D3DRS_WRAP5},
        {"WRAP6", D3DRS_WRAP6}, {"WRAP7", D3DRS_WRAP7}, {"AMBIENT", D3DRS_AMBIENT},
        {"CLIPPLANEENABLE", D3DRS_CLIPPLANEENABLE}, {"MULTISAMPLEMASK", D3DRS_MULTISAMPLEMASK},
        {"COLORWRITEENABLE", D3DRS_COLORWRITEENABLE}};
    for (const auto& i : integers) s.Add(i.first, i.second, I);
    s.Add("FOGTABLEMODE", D3DRS_FOGTABLEMODE, E, &FogMode());
    s.Add("FOGVERTEXMODE", D3DRS_FOGVERTEXMODE, E, &FogMode());
    // File names drop the underscores of the Direct3D constants: POINTSIZEMIN stands for
    // D3DRS_POINTSIZE_MIN. DEPTHBIAS being a float here is what lets EffectPass::IsHiddenBy copy
    // its bits back into one.
    const std::pair<const char*, int> floats[] = {
        {"FOGSTART", D3DRS_FOGSTART}, {"FOGEND", D3DRS_FOGEND}, {"FOGDENSITY", D3DRS_FOGDENSITY},
        {"POINTSIZE", D3DRS_POINTSIZE}, {"POINTSIZEMIN", D3DRS_POINTSIZE_MIN}, {"POINTSCALEA", D3DRS_POINTSCALE_A},
        {"POINTSCALEB", D3DRS_POINTSCALE_B}, {"POINTSCALEC", D3DRS_POINTSCALE_C},
        {"POINTSIZEMAX", D3DRS_POINTSIZE_MAX}, {"TWEENFACTOR", D3DRS_TWEENFACTOR}, {"DEPTHBIAS", D3DRS_DEPTHBIAS}};
    for (const auto& f : floats) s.Add(f.first, f.second, F);
    s.Add("STENCILFAIL", D3DRS_STENCILFAIL, E, &StencilOp());
    s.Add("STENCILZFAIL", D3DRS_STENCILZFAIL, E, &StencilOp());
    s.Add("STENCILPASS", D3DRS_STENCILPASS, E, &StencilOp());
    s.Add("DIFFUSEMATERIALSOURCE", D3DRS_DIFFUSEMATERIALSOURCE, E, &MaterialSource());
    s.Add("SPECULARMATERIALSOURCE", D3DRS_SPECULARMATERIALSOURCE, E, &MaterialSource());
    s.Add("AMBIENTMATERIALSOURCE", D3DRS_AMBIENTMATERIALSOURCE, E, &MaterialSource());
    s.Add("EMISSIVEMATERIALSOURCE", D3DRS_EMISSIVEMATERIALSOURCE, E, &MaterialSource());
    s.Add("VERTEXBLEND", D3DRS_VERTEXBLEND, E, &VertexBlend());
    s.Add("PATCHEDGESTYLE", D3DRS_PATCHEDGESTYLE, E, &PatchEdgeStyle());
    s.Add("DEBUGMONITORTOKEN", D3DRS_DEBUGMONITORTOKEN, E, &DebugMonitorToken());
    s.Add("BLENDOP", D3DRS_BLENDOP, E, &BlendOp());
    return s;
  }();
  return t;
}

const NamedValueTable& Transforms() {
  // World matrices have no name here, so a pass cannot set one through this table.
  static const NamedValueTable t = {{"VIEW", D3DTS_VIEW},         {"PROJECTION", D3DTS_PROJECTION},
                                    {"TEXTURE0", D3DTS_TEXTURE0}, {"TEXTURE1", D3DTS_TEXTURE1},
                                    {"TEXTURE2", D3DTS_TEXTURE2}, {"TEXTURE3", D3DTS_TEXTURE3},
                                    {"TEXTURE4", D3DTS_TEXTURE4}, {"TEXTURE5", D3DTS_TEXTURE5},
                                    {"TEXTURE6", D3DTS_TEXTURE6}, {"TEXTURE7", D3DTS_TEXTURE7}};
  return t;
}

// Space and the characters from tab to carriage return, the blanks of the C locale. Unlike
// isspace, the test neither follows the current locale nor has trouble with a negative char.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Direct3D takes float states as a DWORD with the same bits: 1.0f becomes 0x3F800000. memcpy does
// this without breaking the aliasing rules.
uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The result 0 is a good value for many states, so a caller can tell failure only by expected,
// which it must pass in empty. The result is a bit pattern: an integer for most kinds, a float's
// bits for Float.
uint32_t ParseValue(const StateTable& table, int code, const std::string& text, std::string& expected) {
  auto it = table.byCode.find(code);
  // Code 0, as a failed name lookup returns it, ends here, because none of the three tables has a
  // state with that code.
  if (it == table.byCode.end()) {
    expected = "a known state";
    return 0;
  }
  const StateInfo& info = it->second;
  switch (info.kind) {
    case ValueKind::Enumeration: {
      // FindNamedValue appends to its string; a separate one makes the list replace what expected
      // holds.
      std::string out;
      int value = FindNamedValue(*info.values, text, out);
      if (!out.empty()) expected = out;
      return uint32_t(value);
    }
    case ValueKind::Boolean:
      if (EqualsNoCase(text, "FALSE")) return 0;
      if (EqualsNoCase(text, "TRUE")) return 1;
      expected = "TRUE or FALSE";
      return 0;
    case ValueKind::Integer: {
      uint32_t value = 0;
      if (ReadCInteger(text, value)) return value;
      expected = "dec or hex number";
      return 0;
    }
    case ValueKind::Float: {
      float value = 0;
      if (ReadCFloat(text, value)) return FloatBits(value);
      expected = "float number";
      return 0;
    }
    case ValueKind::TexCoordIndex: {
      uint32_t value = 0;
      // The number is tried first: "2" gives coordinate set 2, and only a text that does not start
      // as a number goes on to the names.
      if (ReadCInteger(text, value)) return value;
      std::string out;
      int named = FindNamedValue(TexCoordIndexNames(), text, out);
      if (out.empty()) return uint32_t(named);
      expected = "Dec or Hex number or " + out;
      return 0;
    }
  }
  return 0;
}

}  // namespace

// Only a to z change, whatever the locale; other bytes, such as those of UTF-8 sequences, pass
// through as they are.
std::string ToUpperAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

bool EqualsNoCase(const std::string& a, const std::string& b) { return ToUpperAscii(a) == ToUpperAscii(b); }

// Makes the list shown in "Expected" messages. The separator goes before every name but the first,
// so an empty table gives an empty text.
std::string JoinNames(const NamedValueTable& table) {
  std::string out;
  for (const auto& entry : table) {
    if (!out.empty()) out += ", ";
    out += entry.first;
  }
  return out;
}

// A found value may itself be 0, such as NONE of the fog modes, so an unchanged expected is the
// sign of success. Case does not matter, but blanks around the name make it unknown.
int FindNamedValue(const NamedValueTable& table, const std::string& name, std::string& expected) {
  auto it = table.find(ToUpperAscii(name));
  if (it != table.end()) return it->second;
  expected += JoinNames(table);
  return 0;
}

// The code returned belongs with ParseTextureStageStateValue only. Codes repeat between the
// tables: COLOROP here and ADDRESSU among the sampler states are both 1.
int FindTextureStageStateType(const std::string& name, std::string& expected) {
  return FindNamedValue(TextureStageStates().names, name, expected);
}
int FindSamplerStateType(const std::string& name, std::string& expected) {
  return FindNamedValue(SamplerStates().names, name, expected);
}
int FindRenderStateType(const std::string& name, std::string& expected) {
  return FindNamedValue(RenderStates().names, name, expected);
}
// A transform takes a matrix variable and no value text, so a plain name table without kinds is
// enough.
int FindTransformType(const std::string& name, std::string& expected) {
  return FindNamedValue(Transforms(), name, expected);
}

uint32_t ParseTextureStageStateValue(int code, const std::string& text, std::string& expected) {
  return ParseValue(TextureStageStates(), code, text, expected);
}
uint32_t ParseSamplerStateValue(int code, const std::string& text, std::string& expected) {
  return ParseValue(SamplerStates(), code, text, expected);
}
uint32_t ParseRenderStateValue(int code, const std::string& text, std::string& expected) {
  return ParseValue(RenderStates(), code, text, expected);
}

namespace {

// 99 lies above every base in use, so a character that is no digit ends the loop in ReadDigits. A
// letter gives 10 to 15 and so ends a decimal or octal number too.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Reads digits of `base` from `p`; wraps to the low 32 bits. Returns the count of digits read.
size_t ReadDigits(const char*& p, int base, uint32_t& value) {
  // p is left on the first character that was not taken. value goes on from what it holds, so
  // callers start it at 0.
  size_t n = 0;
  // Unsigned arithmetic drops the upper bits: 0xFF808080 arrives whole, and decimal 4294967297
  // becomes 1.
  for (; *p && DigitValue(*p) < base; ++p, ++n) value = value * uint32_t(base) + uint32_t(DigitValue(*p));
  return n;
}

}  // namespace

// MinGW's own sscanf("%i") saturates numbers above INT_MAX (0xFF808080 would become 0x7FFFFFFF), while
// colours written as 0xAARRGGBB need all 32 bits; so the conversion is done here.
bool ReadCInteger(const std::string& text, uint32_t& value) {
  // Follows the prefixes of "%i": 0x for hexadecimal, a leading 0 for octal, otherwise decimal, so
  // "010" gives 8. Text after the number is ignored, and value stays untouched on failure.
  const char* p = text.c_str();
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t v = 0;
  // A hexadecimal digit must follow the x; "0x" by itself goes to the octal branch and gives 0.
  // The tests run in this order so that p[2] is not read past the end of a short text.
  if (*p == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
    ReadDigits(p, 16, v);
  } else if (*p == '0') {
    // The leading 0 counts as a digit, so this branch cannot fail; "08" stops at the 8 and gives
    // 0.
    ReadDigits(p, 8, v);
  } else if (ReadDigits(p, 10, v) == 0) {
    return false;
  }
  // Negation wraps as well: "-1" becomes 0xFFFFFFFF, which a cast to int32_t, as in
  // ReadShaderConstant, turns back into -1.
  value = negative ? uint32_t(0u - v) : v;
  return true;
}

// Knows no prefixes, unlike ReadCInteger: "010" gives 10, and "0x10" gives 0 because reading stops
// at the x.
bool ReadCUnsigned(const std::string& text, uint32_t& value) {
  const char* p = text.c_str();
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t v = 0;
  if (ReadDigits(p, 10, v) == 0) return false;
  value = negative ? uint32_t(0u - v) : v;
  return true;
}

// Walks over the number by hand to find its end, then lets from_chars convert exactly that
// stretch. Words such as "inf" and "nan" have no digits and are refused. On failure value and
// consumed keep what they held.
bool ReadCFloat(const std::string& text, float& value, size_t* consumed) {
  const char* begin = text.c_str();
  const char* p = begin;
  while (IsCSpace(*p)) ++p;
  const char* number = p;
  if (*p == '+' || *p == '-') ++p;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "-" do not.
  size_t digits = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
  }
  if (digits == 0) return false;
  bool negativeExponent = false;
  if (*p == 'e' || *p == 'E') {
    // A second pointer looks ahead, and p moves only when the exponent has a digit: "2em" is read
    // as 2 with p left on the e.
    const char* e = p + 1;
    if (*e == '+' || *e == '-') negativeExponent = *e++ == '-';
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') ++e;
      p = e;
    }
  }
  // from_chars neither takes a '+' nor depends on the C locale's decimal point.
  const char* first = (*number == '+') ? number + 1 : number;
  float f = 0;
  auto result = std::from_chars(first, p, f);
  if (result.ec == std::errc::result_out_of_range) {
    // As the C conversion does: too large gives infinity, too small zero, with the sign kept.
    double d = 0;
    // A double reaches much further, so 1e-50 can be read here and becomes 0 as a float. Beyond
    // even that range, only the sign of the exponent tells tiny from huge.
    if (std::from_chars(first, p, d).ec == std::errc())
      f = float(d);
    else
      f = negativeExponent ? 0.0f : std::numeric_limits<float>::infinity();
    // A value from the double already has its sign and the two constants do not; fabs first makes
    // the minus right for both.
    if (*number == '-') f = -std::fabs(f);
  } else if (result.ec != std::errc()) {
    return false;
  }
  value = f;
  // Counted from the start of the text, blanks and sign included, so that ParseVectorValue can
  // step on to the comma.
  if (consumed) *consumed = size_t(p - begin);
  return true;
}
