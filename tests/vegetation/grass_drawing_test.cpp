// Drawing grass on the recording fake device: the wind programs and their failures, the fixed-function
// form, culling of the patch and its areas, the draw arithmetic, the shader constants and stage states,
// and the far-to-near order of patches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Camera.h"
#include "GrassFixture.h"
#include "Vegetation/SurfaceGrid.h"

using namespace VegetationTest;

namespace {

// What the device held when each draw was made.
class StateKeepingDevice : public GrassDevice {
 public:
  // The row lengths must match those of the fake device's state arrays, because each table is
  // filled by one flat memcpy of its own size; a different width would shift the values of the
  // later stages.
  struct Snapshot {
    DWORD stages[8][33];
    DWORD samplers[8][14];
    DWORD renderStates[256];
  };
  // The copy is taken before the call is passed on. The states set for a patch are put back when
  // it is done, so a test that looked after Render would find just the restored values.
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE type, INT base, UINT minIndex, UINT vertices, UINT start,
                                  UINT primitives) override {
    Snapshot s;
    memcpy(s.stages, m_StageStates, sizeof s.stages);
    memcpy(s.samplers, m_SamplerStates, sizeof s.samplers);
    memcpy(s.renderStates, m_RenderStates, sizeof s.renderStates);
    snapshots.push_back(s);
    return GrassDevice::DrawIndexedPrimitive(type, base, minIndex, vertices, start, primitives);
  }
  // One entry per indexed draw, in draw order. No test empties it, so a test that renders several
  // times reads the last entry for the latest draw.
  std::vector<Snapshot> snapshots;
};

// Adds a camera and a second device to the base fixture. The inherited Renderer and Generate take
// their caps from the base's own device, so these tests build their patch through Make, which uses
// the device they draw on.
class GrassDrawingTest : public GrassFixture {
 public:
  // The base SetUp points the state cache at its own device, so the switch to stateDevice has to
  // come after it.
  void SetUp() override {
    GrassFixture::SetUp();
    cache->ResetToDefaults(&stateDevice);  // the tests draw on the device that keeps what each draw saw
    camera.reset(new Camera("Camera"));
    LookDownFrom(50, 50, 200);
  }
  // The patch was given a pointer to the renderer, so it goes before the base TearDown destroys
  // the renderer, the ground and the buffer managers.
  void TearDown() override {
    generator.reset();
    camera.reset();
    GrassFixture::TearDown();
  }
  // The camera above (x, y) at height z looking straight down, or straight up.
  void LookDownFrom(float x, float y, float z, bool up = false) {
    D3DXMatrixIdentity(&camera->m_WorldMatrix);
    // Negating both axes is a half turn about x, not a mirroring: the matrix stays a proper
    // rotation while the view flips from down to up.
    if (up) {
      camera->m_WorldMatrix._22 = -1;
      camera->m_WorldMatrix._33 = -1;
    }
    camera->m_WorldMatrix._41 = x;
    camera->m_WorldMatrix._42 = y;
    camera->m_WorldMatrix._43 = z;
    camera->Apply();
  }
  // The caps go to both the renderer and the patch, so a case can pass an altered copy. The
  // fixture's parameters are used here, so a test that changes them must do so first. The returned
  // reference lasts until the next Make or TearDown.
  GrassGenerator& Make(const D3DCAPS9& caps) {
    renderer.reset(new GrassRenderer(nullptr, caps));
    generator.reset(new GrassGenerator(renderer.get(), nullptr, caps));
    EXPECT_TRUE(generator->Create(parameters));
    return *generator;
  }
  GrassGenerator& Make() { return Make(stateDevice.m_Caps); }

  StateKeepingDevice stateDevice;
  std::unique_ptr<Camera> camera;
  std::unique_ptr<GrassGenerator> generator;
};

// Of the 2 x 2 sub areas, the two over x < 50 have red values 0 and 90, below the threshold of
// 100, and are dropped. The remaining two make up the whole patch, hence two draws.
TEST_F(GrassDrawingTest, TheWindProgramsAssembleAndDrawTheVisibleAreas) {
  LogWatch log;
  GrassGenerator& grass = Make();
  ASSERT_NE(renderer->GetGrassProgram(), nullptr) << log.Text();
  EXPECT_NE(renderer->GetShadowProgram(), nullptr) << log.Text();
  EXPECT_EQ(log.Text().find("shader"), std::string::npos) << log.Text();
  // Forgets the calls made while building, so the counts below cover a single Render.
  stateDevice.ClearCalls();
  grass.Render();
  ASSERT_EQ(stateDevice.m_Draws.size(), 2u) << "both areas are in view";
  for (const GrassDevice::Draw& draw : stateDevice.m_Draws) {
    EXPECT_EQ(draw.shader, renderer->GetGrassProgram());
    // The indices count from the start of the patch (copy k adds 4 * k), so a draw states all 800
    // vertices rather than its area's share.
    EXPECT_EQ(draw.vertices, UINT(grass.GetTotalVertices()));
  }
  ASSERT_NE(stateDevice.m_pDeclaration, nullptr);
  const std::vector<D3DVERTEXELEMENT9>& e = static_cast<FakeVertexDeclaration*>(stateDevice.m_pDeclaration)->m_Elements;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_TRUE(e[0].Offset == 0 && e[0].Type == D3DDECLTYPE_FLOAT3 && e[0].Usage == D3DDECLUSAGE_POSITION);
  EXPECT_TRUE(e[1].Offset == 12 && e[1].Type == D3DDECLTYPE_FLOAT3 && e[1].Usage == D3DDECLUSAGE_NORMAL);
  // Three floats, not two: u and v, then the copy's scale at byte 32. That makes the stride 12 +
  // 12 + 12 = 36.
  EXPECT_TRUE(e[2].Offset == 24 && e[2].Type == D3DDECLTYPE_FLOAT3 && e[2].Usage == D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(stateDevice.m_nStreamStride, 36u);
  EXPECT_EQ(stateDevice.CountCalls("SetStreamSource"), 1) << "buffers are bound once, before the first draw";
  EXPECT_EQ(stateDevice.CountCalls("SetPixelShader none"), 1);
  EXPECT_EQ(cache->GetLevel(), 0);
}

// The program can be missing in two ways: the caps rule it out before the device is asked, or the
// device refuses to create it. The patch has to be drawn in both.
TEST_F(GrassDrawingTest, WithoutTheProgramThePatchIsDrawnByTheFixedFunctionPipeline) {
  struct Case {
    const char* what;
    std::function<void(D3DCAPS9&, GrassDevice&)> change;
    const char* logged;
  };
  const Case cases[] = {
      {"a device below vertex shader 1.1", [](D3DCAPS9& caps, GrassDevice&) { caps.VertexShaderVersion = 0; }, ""},
      {"a device that refuses the shader", [](D3DCAPS9&, GrassDevice& d) { d.m_hrCreateShader = D3DERR_INVALIDCALL; },
       "Error while generating grass. Failed to create vertex shader \"Grass.vsh\".\n"},
  };
  for (const Case& c : cases) {
    D3DCAPS9 caps = stateDevice.m_Caps;
    // The result code lives on the device and would carry over from one case to the next, unlike
    // the caps, which are copied afresh.
    stateDevice.m_hrCreateShader = D3D_OK;
    c.change(caps, stateDevice);
    stateDevice.ClearCalls();
    stateDevice.m_Draws.clear();
    LogWatch log;
    GrassGenerator& grass = Make(caps);
    EXPECT_EQ(renderer->GetGrassProgram(), nullptr) << c.what;
    EXPECT_EQ(log.Text().find(c.logged), 0u) << c.what << "\n" << log.Text();
    if (!*c.logged) {
      EXPECT_EQ(stateDevice.CountCalls("CreateVertexShader"), 0) << c.what;
    }
    // Soft grass is what turns alpha blending on, so with it off the blend state checked below
    // must be FALSE.
    grass.m_bSoftGrass = false;
    grass.Render();
    ASSERT_EQ(stateDevice.m_Draws.size(), 2u) << c.what;
    for (const GrassDevice::Draw& draw : stateDevice.m_Draws) {
      EXPECT_EQ(draw.shader, nullptr) << c.what;
      // This format describes the first 32 bytes of a baked vertex. The scale in the last 4 has no
      // place in it and is passed over by the stride.
      EXPECT_EQ(draw.fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1)) << c.what;
    }
    // The snapshots pile up over the cases, so the last one is the one that belongs to this case.
    EXPECT_EQ(stateDevice.snapshots.back().renderStates[D3DRS_ALPHABLENDENABLE], DWORD(FALSE)) << c.what;
    EXPECT_EQ(stateDevice.snapshots.back().renderStates[D3DRS_LIGHTING], DWORD(TRUE)) << c.what;
    // The copies are baked relative to the ground, with their roots at z 0, so its world matrix
    // has to lift them by 2.
    EXPECT_EQ(cache->GetTransformSlot(D3DTS_WORLD)->_43, 2) << c.what << ": drawn with the ground's world matrix";
  }
}

// The files are asked for by name on a finished renderer, so Make is needed here just to build
// one. The broken program names a register far beyond what vs_1_1 offers, which makes the
// assembler reject it.
TEST_F(GrassDrawingTest, ProgramFilesThatCannotBeUsedAreLogged) {
  MountedMemoryStorage storage;
  storage.Put("Broken.vsh", "vs_1_1\nmov oPos, r99\n");
  storage.Put("Empty.vsh", "");
  GrassGenerator& grass = Make();
  (void)grass;
  struct Case {
    const char* file;
    const char* logged;
  };
  const Case cases[] = {
      {"NoSuch.vsh", "Error while generating grass. Failed to open file with shader \"NoSuch.vsh\". \n"},
      {"Broken.vsh", "Error while generating grass. Failed to assemble shader from file \"Broken.vsh\": "},
      {"Empty.vsh", "Error while generating grass. Failed to assemble shader from file \"Empty.vsh\": "},
  };
  for (const Case& c : cases) {
    LogWatch log;
    EXPECT_EQ(renderer->AssembleVertexShader(c.file), nullptr) << c.file;
    // The message must come first in the log. Its end is the assembler's own text, so there only
    // the closing line break is checked.
    EXPECT_EQ(log.Text().find(c.logged), 0u) << log.Text();
    EXPECT_EQ(log.Text().back(), '\n');
  }
  EXPECT_EQ(storage.m_nOpen, 0) << "every file is closed again";
}

// The declaration is made during Render, not while the patch is built: the error is set after Make
// and still strikes. A failure costs one frame of wind and must not be remembered as final.
TEST_F(GrassDrawingTest, AFailedDeclarationIsLoggedAndTriedAgain) {
  GrassGenerator& grass = Make();
  stateDevice.m_hrCreateDeclaration = D3DERR_OUTOFVIDEOMEMORY;
  LogWatch log;
  grass.Render();
  EXPECT_EQ(log.Text().find("FAILED to create grass vertex declaration: D3DERR_OUTOFVIDEOMEMORY\n"), 0u) << log.Text();
  ASSERT_EQ(stateDevice.m_Draws.size(), 2u) << "that frame the patch stands unbent";
  EXPECT_EQ(stateDevice.m_Draws[0].shader, nullptr);
  stateDevice.m_hrCreateDeclaration = D3D_OK;
  stateDevice.m_Draws.clear();
  grass.Render();
  ASSERT_EQ(stateDevice.m_Draws.size(), 2u);
  EXPECT_EQ(stateDevice.m_Draws[0].shader, renderer->GetGrassProgram()) << "the next frame tried again";
  // The count is taken after the successful attempt, so the earlier failure cannot disturb the
  // comparison with the next frame.
  const int made = stateDevice.CountCalls("CreateVertexDeclaration");
  grass.Render();
  EXPECT_EQ(stateDevice.CountCalls("CreateVertexDeclaration"), made) << "made once it could be";
}

TEST_F(GrassDrawingTest, APatchOutOfViewCostsNothing) {
  GrassGenerator& grass = Make();
  grass.m_bUseFrustumCulling = true;
  LookDownFrom(50, 50, 200, true);  // looking up, away from the patch
  // Cleared after the camera has moved, so that whatever is recorded below comes from Render.
  stateDevice.ClearCalls();
  grass.Render();
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(stateDevice.m_Calls.empty()) << stateDevice.m_Calls.front();
  EXPECT_FALSE(grass.IsPatchVisible());
  LookDownFrom(50, 50, 200);
  grass.Render();
  EXPECT_TRUE(grass.IsPatchVisible());
  EXPECT_EQ(stateDevice.m_Draws.size(), 2u);
}

TEST_F(GrassDrawingTest, AnAreaOutOfViewIsSkippedButCountsTowardsTheNextOnesStart) {
  GrassGenerator& grass = Make();
  std::vector<GrassArea>& areas = grass.GetAreas();
  ASSERT_EQ(areas.size(), 2u);
  // Small counts replace the real ones to give easy numbers. Together they are 30 tufts, well
  // inside the 200 that were baked, so the index ranges stay within the patch.
  areas[0].m_nCount = 10;
  areas[1].m_nCount = 20;
  // A narrow view on the second area only (x 50..100, y 50..100).
  camera->SetFov(0.2f);
  // The camera is 28 above the ground and half the angle is 0.1, so the view reaches about 2.8
  // from its centre at y 75. The first area's box ends at y 51, far outside. This call also
  // applies the field of view set before it.
  LookDownFrom(75, 75, 30);
  grass.m_bUseFrustumCulling = true;
  grass.Render();
  ASSERT_EQ(stateDevice.m_Draws.size(), 1u);
  // The patch's offset in the index buffer is in bytes; with 16-bit indices, halving it gives the
  // index number that a draw call expects.
  const UINT base = grass.GetIndexBuffer()->m_nOffset / 2;
  // The skipped area's 10 tufts of 2 triangles take 60 indices. Without adding them, the second
  // area would draw the first one's tufts.
  EXPECT_EQ(stateDevice.m_Draws[0].startIndex, base + 10 * 6);
  EXPECT_EQ(stateDevice.m_Draws[0].primitives, 20u * 2);
  EXPECT_FALSE(areas[0].m_bVisible);
  EXPECT_TRUE(areas[1].m_bVisible);
  // Without culling every area is drawn and the flags keep their last values.
  grass.m_bUseFrustumCulling = false;
  stateDevice.m_Draws.clear();
  grass.Render();
  ASSERT_EQ(stateDevice.m_Draws.size(), 2u);
  EXPECT_EQ(stateDevice.m_Draws[0].startIndex, base);
  EXPECT_EQ(stateDevice.m_Draws[0].primitives, 10u * 2);
  EXPECT_FALSE(areas[0].m_bVisible);
}

// Render takes up the request: it enables the patch and clears the flag. The other tests never set
// it and still draw, so a new patch starts with the request pending.
TEST_F(GrassDrawingTest, DrawingStartsOnlyOnceEnabled) {
  GrassGenerator& grass = Make();
  grass.m_bEnableRequest = false;
  grass.Render();
  EXPECT_TRUE(stateDevice.m_Draws.empty());
  EXPECT_FALSE(grass.IsEnabled());
  grass.m_bEnableRequest = true;
  grass.Render();
  EXPECT_TRUE(grass.IsEnabled());
  EXPECT_FALSE(grass.m_bEnableRequest);
  EXPECT_EQ(stateDevice.m_Draws.size(), 2u);
  // It shares the working renderer, so the missing Create is what keeps it from drawing, and the
  // count stays at the 2 draws made above.
  GrassGenerator notReady(renderer.get(), nullptr, stateDevice.m_Caps);
  notReady.Render();
  EXPECT_EQ(stateDevice.m_Draws.size(), 2u) << "a patch that was never created draws nothing";
}

TEST_F(GrassDrawingTest, TheWindProgramGetsItsConstants) {
  GrassGenerator& grass = Make();
  // The wave vectors differ from one another, so a value sent to the wrong register would show.
  grass.m_Wave.m_DistortX = D3DXVECTOR4(1, 2, 3, 4);
  grass.m_Wave.m_DirectionY = D3DXVECTOR4(0.044f, -0.119f, 0.015f, -0.052f);
  grass.m_Wave.m_Speed = D3DXVECTOR4(0.3f, 0.3f, 0.3f, 0.3f);
  grass.m_Wave.m_LightingScaleBias = D3DXVECTOR4(0.2f, 0.7f, 0.2f, 1);
  grass.m_vSurfacePosition = *ground->GetPosition();
  grass.Render();
  const GrassDevice& d = stateDevice;
  EXPECT_EQ(d.Constant(0), D3DXVECTOR4(0, 0.5f, 1, 2));
  // The time is read after Render and must equal what was sent, so Render may not advance it once
  // the constants are out.
  EXPECT_EQ(d.Constant(1), D3DXVECTOR4(grass.GetTime(), 0, 0, 0));
  EXPECT_EQ(d.Constant(8), D3DXVECTOR4(-0.16161616f, 0.0083333002f, -0.00019841f, 0.0000027557310f));
  EXPECT_EQ(d.Constant(10), D3DXVECTOR4(1.07f, 0, 0, 0));
  EXPECT_EQ(d.Constant(11), grass.m_Wave.m_DistortX);
  EXPECT_EQ(d.Constant(15), grass.m_Wave.m_DirectionY);
  EXPECT_EQ(d.Constant(16), grass.m_Wave.m_Speed);
  EXPECT_EQ(d.Constant(17), D3DXVECTOR4(4, 1.5707964f, 3.1415927f, 6.2831855f));
  EXPECT_EQ(d.Constant(19), grass.m_Wave.m_LightingScaleBias);
  // The grid spans 0..100 at height 2 and the ground stands at (0, 0, 2).
  EXPECT_EQ(d.Constant(20), D3DXVECTOR4(0.01f, 0.01f, 1, 0));
  EXPECT_EQ(d.Constant(21), D3DXVECTOR4(100, 100, 0, 0));
  // The fog block is zero: 1 / (end - start) is infinite, the density 0 makes the fog factor 1.
  const D3DXVECTOR4 fog = d.Constant(22);
  EXPECT_EQ(fog.x, 0);
  EXPECT_EQ(fog.y, 0);
  EXPECT_EQ(fog.z, std::numeric_limits<float>::infinity());
  EXPECT_EQ(fog.w, 0);
  // D3DX matrices act on row vectors, so the product runs world, view, projection from left to
  // right. The expected values are rebuilt from the cache's slots and compared with a small
  // tolerance for rounding.
  const D3DXMATRIX worldView = ground->GetWorldMatrix() * *cache->GetTransformSlot(D3DTS_VIEW);
  const D3DXMATRIX all = worldView * *cache->GetTransformSlot(D3DTS_PROJECTION);
  const D3DXMATRIX sentWvp = d.ConstantMatrix(4), sentWv = d.ConstantMatrix(23);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(sentWvp[i], all[i]) << i;
    EXPECT_FLOAT_EQ(sentWv[i], worldView[i]) << i;
  }
}

TEST_F(GrassDrawingTest, TheStagesMixTheTuftTheGroundsLightMapTheWaveShadeAndTheSpecular) {
  GrassGenerator& grass = Make();
  grass.m_bSoftGrass = true;
  // Noted before Render, because the check is that the patch leaves these two filters alone,
  // whatever their values are.
  const DWORD minFilter = stateDevice.m_SamplerStates[1][D3DSAMP_MINFILTER];
  const DWORD magFilter = stateDevice.m_SamplerStates[1][D3DSAMP_MAGFILTER];
  grass.Render();
  ASSERT_FALSE(stateDevice.snapshots.empty());
  const StateKeepingDevice::Snapshot& s = stateDevice.snapshots[0];
  struct Stage {
    int stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
  };
  // The colour runs through the stages in order: tuft texture, times twice the light map, times
  // diffuse, plus specular; stage 4 ends the chain. The doubling makes a light map value of 0.5
  // neutral: 0.6 x 0.5 x 2 = 0.6.
  const Stage stages[] = {
      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},  {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
      {1, D3DTSS_COLORARG1, D3DTA_CURRENT},  {1, D3DTSS_COLORARG2, D3DTA_TEXTURE},
      {1, D3DTSS_COLOROP, D3DTOP_MODULATE2X}, {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {1, D3DTSS_TEXTURETRANSFORMFLAGS, 0},  {2, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
      {2, D3DTSS_COLOROP, D3DTOP_MODULATE},  {3, D3DTSS_COLORARG2, D3DTA_SPECULAR},
      {3, D3DTSS_COLOROP, D3DTOP_ADD},       {3, D3DTSS_ALPHAARG1, D3DTA_CURRENT},
      {4, D3DTSS_COLOROP, D3DTOP_DISABLE},   {4, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
      {0, D3DTSS_TEXCOORDINDEX, 0},          {1, D3DTSS_TEXCOORDINDEX, 1},
      {3, D3DTSS_TEXCOORDINDEX, 3},
  };
  for (const Stage& st : stages) EXPECT_EQ(s.stages[st.stage][st.type], st.value) << st.stage << " " << st.type;
  EXPECT_EQ(s.samplers[1][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_MIRROR));
  EXPECT_EQ(s.samplers[1][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_MIRROR));
  // The light map is sampled with the filters the device already has.
  EXPECT_EQ(s.samplers[1][D3DSAMP_MINFILTER], minFilter);
  EXPECT_EQ(s.samplers[1][D3DSAMP_MAGFILTER], magFilter);
  // Blending follows from the soft grass flag set above; alpha test and depth writing are on
  // beside it.
  EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
  EXPECT_EQ(s.renderStates[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
  EXPECT_EQ(s.renderStates[D3DRS_ZWRITEENABLE], DWORD(TRUE));
  EXPECT_EQ(s.renderStates[D3DRS_LIGHTING], DWORD(TRUE));
  // All of it is put back after the patch.
  EXPECT_EQ(stateDevice.m_StageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
  // Read from the device itself rather than a snapshot, since a snapshot shows the state during a
  // draw and this is about the state after it.
  EXPECT_EQ(stateDevice.m_SamplerStates[1][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_WRAP));
  EXPECT_EQ(stateDevice.m_RenderStates[D3DRS_ALPHATESTENABLE], DWORD(FALSE));
}

// Blended grass mixes with what is already in the frame, so farther patches have to be there
// first.
TEST(GrassOrderTest, TheFarthestPatchIsDrawnFirst) {
  D3DCAPS9 caps = {};
  // No renderer and no Create are needed: the comparison is tested on the distance alone.
  GrassGenerator close(nullptr, nullptr, caps), distant(nullptr, nullptr, caps), middle(nullptr, nullptr, caps);
  close.m_fDistance = 5;
  distant.m_fDistance = 50;
  middle.m_fDistance = 20;
  std::vector<GrassGenerator*> order = {&close, &distant, &middle};
  // std::sort needs a strict ordering, so the comparison must answer false for two patches at the
  // same distance.
  std::sort(order.begin(), order.end(), GrassGenerator::IsFartherThan);
  EXPECT_EQ(order, (std::vector<GrassGenerator*>{&distant, &middle, &close}));
}

}  // namespace
