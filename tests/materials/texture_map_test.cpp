// Texture map behaviour without a device: frames over time, texture matrices, address modes, copies.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Camera.h"
#include "Engine/TextureMap.h"
#include "Engine/Timer.h"

namespace {

// Stand-ins for textures: the maps only hand the pointers on.
IDirect3DBaseTexture9* FakeTexture(int i) { return reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t(0x1000 + 16 * i)); }

class TextureMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TimerMode = 1;
    GetGlobalTimer()->SetTime(100);
  }
  void TearDown() override { g_TimerMode = 0; }
  void AdvanceClock(float seconds) { GetGlobalTimer()->SetTime(float(GetGlobalTimer()->GetTime()) + seconds); }
  // The pointers lead to no real object, so these tests may only call what passes them on and
  // nothing that uses the texture itself.
  void Fill(Map& map, int count) {
    for (int i = 0; i < count; ++i) map.AddTexture(FakeTexture(i));
  }
};

TEST_F(TextureMapTest, FramesWithoutRateShowTheFirstTexture) {
  DiffuseMap map;
  EXPECT_EQ(map.GetTexture(), nullptr);
  EXPECT_EQ(map.GetTextureTransformFlags(), 0u);
  Fill(map, 3);
  AdvanceClock(5);
  EXPECT_EQ(map.GetTexture(), FakeTexture(0));
  // A fixed frame picks the entry directly, whatever the clock and the frame rate say.
  map.m_nFixedFrame = 2;
  EXPECT_EQ(map.GetTexture(), FakeTexture(2));
  map.m_nFixedFrame = 7;  // beyond the list: no texture rather than a stray pointer
  EXPECT_EQ(map.GetTexture(), nullptr);
}

TEST_F(TextureMapTest, FrameAnimationWrapsAndPhaseShifts) {
  DiffuseMap map;
  Fill(map, 32);
  // At 8 frames a second, one second gives frame 8. Three more give 32, which wraps to 0 in a list
  // of 32.
  map.SetFrameRate(8);
  AdvanceClock(1);
  EXPECT_EQ(map.GetCurrentFrame(), 8);
  AdvanceClock(3);
  EXPECT_EQ(map.GetCurrentFrame(), 0);

  DiffuseMap phased;
  Fill(phased, 4);
  phased.SetFrameRate(1);
  phased.SetFramePhase(2);  // position -2: as unsigned, its remainder modulo 4 is 2
  // 2^32 - 2 leaves 2 when divided by 4; a signed remainder would be -2 and no valid index.
  EXPECT_EQ(phased.GetCurrentFrame(), 2);
}

TEST_F(TextureMapTest, AnimatedTransformationMatrix) {
  DiffuseMap map;
  TextureTransformationParameters rates;
  rates.offsetU = 0.1f;
  map.SetTransformationAnimation(rates, 0);
  map.Update(0, 0);  // no texture: nothing happens
  EXPECT_EQ(map.m_TextureMatrix._41, 0.0f);
  Fill(map, 1);
  EXPECT_EQ(map.GetTextureTransformFlags(), DWORD(D3DTTFF_COUNT2));
  AdvanceClock(5);
  // Cleared here so that the check below can only be met by the Update that follows.
  map.m_bChanged = false;
  map.Update(0, 0);
  // 0.1 a second over 5 seconds is 0.5. Direct3D takes the shift of two-component coordinates from
  // the third matrix row, and the map writes the same value into the fourth.
  EXPECT_NEAR(map.m_TextureMatrix._31, 0.5f, 1e-5);
  EXPECT_NEAR(map.m_TextureMatrix._41, 0.5f, 1e-5);
  EXPECT_TRUE(map.m_bChanged);
  TextureTransformationParameters current;
  map.GetCurrentTransformation(current);
  EXPECT_NEAR(current.offsetU, 0.5f, 1e-5);

  // A quarter turn about the texture's centre keeps the centre in place.
  DiffuseMap turning;
  Fill(turning, 1);
  TextureTransformationParameters spin;
  spin.rotation = float(D3DX_PI / 2);
  spin.centerU = spin.centerV = 0.5f;
  turning.SetTransformationAnimation(spin, 1);
  turning.Update(0, 0);
  D3DXVECTOR2 centre(0.5f, 0.5f);
  // Multiplies the row vector (u, v, 1) by hand, with the third row as the shift.
  float u = centre.x * turning.m_TextureMatrix._11 + centre.y * turning.m_TextureMatrix._21 + turning.m_TextureMatrix._31;
  float v = centre.x * turning.m_TextureMatrix._12 + centre.y * turning.m_TextureMatrix._22 + turning.m_TextureMatrix._32;
  EXPECT_NEAR(u, 0.5f, 1e-5);
  EXPECT_NEAR(v, 0.5f, 1e-5);
}

TEST_F(TextureMapTest, EnvironmentMapWithoutCubeUsesTheSphereMatrix) {
  EnvironmentMap map;
  Fill(map, 1);
  TextureTransformationParameters rates;
  // A shift of 3 a second would reach 6 after two seconds; the expected matrix has no trace of it,
  // so the sphere mapping ignores the animation.
  rates.offsetU = 3;
  map.SetTransformationAnimation(rates, 0);
  AdvanceClock(2);
  map.Update(0, 0);
  // Maps a normal's x from -1..1 to 0..1 and flips y: x = -1 gives 0, x = 1 gives 1, and y = 1
  // gives 0.
  const D3DXMATRIX expected(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
  EXPECT_TRUE(map.m_TextureMatrix == expected);
  EXPECT_EQ(map.GetTexCoordIndex(), DWORD(D3DTSS_TCI_CAMERASPACENORMAL));
  EXPECT_EQ(map.GetTextureTransformFlags(), DWORD(D3DTTFF_COUNT2));
  EXPECT_EQ(map.GetTexture(), FakeTexture(0));
}

TEST_F(TextureMapTest, CubeEnvironmentMapFollowsTheReferenceCamera) {
  EnvironmentMap map;
  map.m_pCubeTexture = reinterpret_cast<IDirect3DCubeTexture9*>(FakeTexture(1));
  // An unusual value that any rewrite of the matrix would replace.
  map.m_TextureMatrix._11 = 7;
  map.Update(0, 0);  // no reference camera: the matrix stays
  EXPECT_EQ(map.m_TextureMatrix._11, 7.0f);

  Camera camera("Reference");
  D3DXMATRIX turned;
  D3DXMatrixRotationZ(&turned, 0.5f);
  turned._41 = 30;  // the camera's position does not count
  camera.GetWorldMatrix() = turned;
  // The static points at a local camera, so it is cleared right after the one Update that needs
  // it.
  EnvironmentMap::s_pReferenceCamera = &camera;
  map.Update(0, 0);
  EnvironmentMap::s_pReferenceCamera = nullptr;
  D3DXMATRIX inverseView, rotation, scaling;
  D3DXMatrixInverse(&inverseView, nullptr, &camera.GetViewMatrix());
  // Only the camera's direction may turn the reflections, so the position is removed before the
  // quarter turn and the mirrored z axis are applied, in that order.
  inverseView._41 = inverseView._42 = inverseView._43 = 0;
  D3DXMatrixRotationX(&rotation, -D3DX_PI / 2);
  D3DXMatrixScaling(&scaling, 1, 1, -1);
  D3DXMATRIX expected = inverseView * rotation * scaling;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(map.m_TextureMatrix[i], expected[i], 1e-5) << i;
  EXPECT_EQ(map.m_TextureMatrix._41, 0.0f);
  map.m_pCubeTexture = nullptr;  // not a real texture: nothing to release
}

TEST_F(TextureMapTest, KindsAndDefaults) {
  DiffuseMap diffuse;
  DiffuseAlphaMap diffuseAlpha;
  AlphaMap alpha;
  LightMap light;
  EnvironmentMap environment;
  ProjectionMap projection;
  EXPECT_EQ(diffuse.GetKind(), 0);
  EXPECT_EQ(diffuseAlpha.GetKind(), 7);
  EXPECT_EQ(alpha.GetKind(), 5);
  EXPECT_EQ(light.GetKind(), 6);
  EXPECT_EQ(environment.GetKind(), 4);
  EXPECT_EQ(projection.GetKind(), 9);
  EXPECT_EQ(diffuse.GetOpacity(), 255);
  EXPECT_EQ(diffuse.m_nAddressU, DWORD(D3DTADDRESS_WRAP));
  EXPECT_EQ(diffuse.m_nFixedFrame, -1);
  for (int i = 0; i < 11; ++i) {
    // Slots 4 to 9 start with random values, so only their range can be checked; 0 to 3 and 10
    // must be exactly 0.
    bool random = i >= 4 && i < 10;
    float value = diffuse.m_Auxiliary.values[i];
    EXPECT_TRUE(random ? (value >= 0 && value <= 1000) : value == 0) << i;
  }
  EXPECT_EQ(MapIdFromTypeName("EnvAlpha"), MaterialMapID_EnvironmentAlpha);
  // Type names are matched with their case, so a lower-case spelling is unknown.
  EXPECT_EQ(MapIdFromTypeName("diffuse"), MaterialMapID_Unknown);
}

TEST_F(TextureMapTest, CopiesKeepTheirOwnState) {
  DiffuseMap source;
  Fill(source, 2);
  source.SetFrameRate(4);
  DiffuseMap copy = source;
  // The copy must have a list of its own: adding a third texture to it leaves the source with two.
  copy.AddTexture(FakeTexture(9));
  EXPECT_EQ(source.m_Textures.size(), 2u);
  EXPECT_EQ(copy.m_fFrameRate, 4.0f);

  EnvironmentMap environment;
  environment.m_bCubeComplete = true;
  EnvironmentMap environmentCopy(environment);
  // The copy constructor does not carry over the mark of a finished cube, so a copy starts as
  // incomplete.
  EXPECT_FALSE(environmentCopy.m_bCubeComplete);
}

}  // namespace
