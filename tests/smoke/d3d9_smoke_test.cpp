// Direct3D 9 under Wine and Xvfb: a device, assembled shaders of each model, a triangle, its pixels.
#include <gtest/gtest.h>

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <string>

#include "RealDevice.h"

namespace {

// Creates a real window and hardware device for each fixture test, checks the reported shader
// versions, then draws one triangle with assembled shaders of three models and reads two pixels
// back. The shader test runs once for each vertex and pixel shader pair: assemble, create, clear,
// draw, compare, unbind, release. A separate test needs no device and checks that the assembler
// reports an error in its source.
const int kSize = 64;

// The layout has to agree with kVertexElements below: four floats take 16 bytes, so the colour
// lies at offset 16, and the stride is 20.
struct Vertex {
  float x, y, z, w;
  D3DCOLOR color;
};

// As D3DCOLOR the packed colour reaches the shader as four floats from 0 to 1 in red, green, blue,
// alpha order: 0xFFFFFF00 arrives as (1, 1, 0, 1).
const D3DVERTEXELEMENT9 kVertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END()};

class D3D9Smoke : public ::testing::Test {
 protected:
  // When an assertion fails here the test body is skipped but TearDown still runs, which is why
  // the members start as null.
  void SetUp() override {
    window_ = RealDevice::CreateWindowFor(kSize, kSize, WS_OVERLAPPEDWINDOW);
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS pp = RealDevice::WindowedParameters(window_, kSize, kSize, false);
    HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_);
    ASSERT_EQ(hr, D3D_OK) << std::hex << hr;
  }

  // The device goes before the Direct3D object that made it, and the window last, since the device
  // was created for it.
  void TearDown() override {
    SafeRelease(device_);
    SafeRelease(d3d_);
    if (window_) DestroyWindow(window_);
  }

  // Assembles one shader; fails the test with the assembler's message (not zero-terminated under Wine).
  ID3DXBuffer* Assemble(const std::string& source) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(source.c_str(), UINT(source.size()), nullptr, nullptr, 0, &code, &errors);
    std::string message;
    if (errors) message.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    SafeRelease(errors);
    // A function that returns a value cannot use ASSERT, so a failure is only recorded here. The
    // caller has to check the result for null, and it owns the buffer.
    EXPECT_EQ(hr, D3D_OK) << source << "\n" << message;
    return code;
  }

  // The back buffer's pixel at (x, y) as 0xRRGGBB.
  uint32_t BackBufferPixel(int x, int y) { return RealDevice::ReadBackBufferColor(device_, x, y); }

  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

// The version macros put the major number above the minor one, so a plain comparison orders
// versions correctly and later models pass too.
TEST_F(D3D9Smoke, CapsReportShaderModel3) {
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
  EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
}

struct ShaderPair {
  const char* name;
  const char* vertex;
  const char* pixel;
};

// Each pair passes the vertex colour through and multiplies it by pixel constant c0 in the pixel shader.
const ShaderPair kShaderPairs[] = {
    {"vs_1_1+ps_1_4", "vs_1_1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n",
     "ps_1_4\nmul r0, v0, c0\n"},
    {"vs_2_0+ps_2_0", "vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n",
     "ps_2_0\ndcl v0\nmul r0, v0, c0\nmov oC0, r0\n"},
    {"vs_3_0+ps_3_0",
     "vs_3_0\ndcl_position v0\ndcl_color v1\ndcl_position o0\ndcl_color o1\nmov o0, v0\nmov o1, v1\n",
     "ps_3_0\ndcl_color v0\nmul r0, v0, c0\nmov oC0, r0\n"},
};

// The test framework finds this overload through the type's namespace and prints the name instead
// of the raw bytes of the struct.
void PrintTo(const ShaderPair& pair, std::ostream* os) { *os << pair.name; }

// SetUp and TearDown of the base run for each parameter, so no pair inherits device state from the
// one before.
class D3D9SmokeShaders : public D3D9Smoke, public ::testing::WithParamInterface<ShaderPair> {};

TEST_P(D3D9SmokeShaders, DrawsATriangleWithAssembledShaders) {
  const ShaderPair& pair = GetParam();
  ID3DXBuffer* vsCode = Assemble(pair.vertex);
  ID3DXBuffer* psCode = Assemble(pair.pixel);
  ASSERT_TRUE(vsCode && psCode);
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  IDirect3DVertexDeclaration9* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()), &vs), D3D_OK);
  ASSERT_EQ(device_->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), &ps), D3D_OK);
  ASSERT_EQ(device_->CreateVertexDeclaration(kVertexElements, &decl), D3D_OK);

  // Yellow vertices times c0 = (1, 0, 1, 1) must come out red, in the lower-left half of the target.
  const Vertex triangle[] = {{-1, -1, 0.5f, 1, 0xFFFFFF00}, {-1, 1, 0.5f, 1, 0xFFFFFF00}, {1, -1, 0.5f, 1, 0xFFFFFF00}};
  const float tint[4] = {1, 0, 1, 1};
  // Blue is neither the vertex colour nor the expected result, so a triangle that was not drawn
  // looks different from one drawn without the tint.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // Without culling, the order of the three corners cannot make the triangle vanish.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetVertexDeclaration(decl);
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  device_->SetPixelShaderConstantF(0, tint, 1);
  // The vertices are read straight from the array, with no vertex buffer; one primitive of a
  // triangle list takes three of them.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
  device_->EndScene();

  // Pixel rows count downwards, and the slanted edge runs from the upper left to the lower right
  // corner. A pixel is inside where y is greater than x: (4, 60) is, (60, 4) is not, and both lie
  // well away from the edge.
  EXPECT_EQ(BackBufferPixel(4, kSize - 4), 0xFF0000u) << pair.name << ": inside the triangle";
  EXPECT_EQ(BackBufferPixel(kSize - 4, 4), 0x0000FFu) << pair.name << ": outside the triangle";

  // The device holds a reference to whatever is bound, so without unbinding, the objects would
  // outlive the releases below.
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  device_->SetVertexDeclaration(nullptr);
  SafeRelease(decl);
  SafeRelease(ps);
  SafeRelease(vs);
  SafeRelease(psCode);
  SafeRelease(vsCode);
}

INSTANTIATE_TEST_SUITE_P(Models, D3D9SmokeShaders, ::testing::ValuesIn(kShaderPairs),
                         [](const ::testing::TestParamInfo<ShaderPair>& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores:
                           // "vs_1_1+ps_1_4" becomes "vs_1_1_ps_1_4". The names must also remain
                           // distinct after this.
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(D3DXAssembler, ReportsErrorsWithALineNumber) {
  // The register number is out of range for this model and stands on the second line, hence the
  // "2" looked for in the message.
  const std::string bad = "ps_2_0\nmov oC0, r99\n";
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXAssembleShader(bad.c_str(), UINT(bad.size()), nullptr, nullptr, 0, &code, &errors);
  EXPECT_TRUE(FAILED(hr));
  ASSERT_NE(errors, nullptr);
  std::string message(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
  EXPECT_NE(message.find("2"), std::string::npos) << message;
  errors->Release();
  if (code) code->Release();
}

}  // namespace
