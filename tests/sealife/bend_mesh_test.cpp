// The fish bend renderer: the constant block (with its guards against zero lengths, angles, attenuations
// and caustic sizes), the key-mesh vertices at the offsets each vertex format gives, the bend on the
// processor, and on a real device: the programs assemble, a bent body looks different from a straight
// one, and the program puts the bent vertices where the processor's formula does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Storage.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "Scene.pb.h"
#include "BackBufferPixels.h"
#include "SeaLife/BendMeshAnimation.h"
#include "SeaLifeTestUtil.h"
#include "TestDevice.h"

namespace SA = SceneAuthoring;

namespace {

// At (-10, -40, 0) looking along +y, image right along +x, up along +z: the bodies seen from their side.
void AimFromTheSide(Camera& camera) {
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  world(1, 0) = 0, world(1, 1) = 0, world(1, 2) = 1;
  world(2, 0) = 0, world(2, 1) = -1, world(2, 2) = 0;
  world(3, 0) = -10, world(3, 1) = -40, world(3, 2) = 0;
  camera.SetWorldMatrix(world);
  camera.UpdateView();
  camera.SetFov(0.8f);
  camera.SetAspect(1);
}

BendMeshAnimation::TConstantInputs Inputs() {
  BendMeshAnimation::TConstantInputs in;
  D3DXMatrixIdentity(&in.world);
  D3DXMatrixIdentity(&in.view);
  D3DXMatrixIdentity(&in.projection);
  D3DXMatrixIdentity(&in.causticView);
  return in;
}

bool AllFinite(const float c[][4]) {
  for (int r = 0; r < BendMeshAnimation::kConstantCount; ++r)
    for (int i = 0; i < 4; ++i)
      if (!std::isfinite(c[r][i])) return false;
  return true;
}

TEST(BendConstants, TheBlockCarriesTweenBendAndTheSeriesCoefficients) {
  BendMeshAnimation::TConstantInputs in = Inputs();
  in.tween = 0.25f;
  in.bendLength = 10;
  in.bendAngle = 0.5f;
  in.fogDensity = 0.003f;
  in.ambient = 0xFF336699;
  float c[BendMeshAnimation::kConstantCount][4];
  BendMeshAnimation::BuildConstants(in, c);
  EXPECT_FLOAT_EQ(c[15][0], 0.25f);
  EXPECT_FLOAT_EQ(c[15][1], 0.75f);
  EXPECT_FLOAT_EQ(c[16][0], 0.003f);
  EXPECT_FLOAT_EQ(c[21][0], 20);  // the bend parameter: length / angle
  EXPECT_FLOAT_EQ(c[21][1], 0.05f);
  EXPECT_FLOAT_EQ(c[21][2], 0.0017f);
  EXPECT_FLOAT_EQ(c[23][0], -0.5f);
  EXPECT_FLOAT_EQ(c[24][0], -1.0f / 6);
  EXPECT_FLOAT_EQ(c[25][0], 3.14159265f);
  EXPECT_FLOAT_EQ(c[27][1], -1.0f / 210);
  EXPECT_NEAR(c[12][0], 0.2f, 1e-6f);
  EXPECT_NEAR(c[12][2], 0.6f, 1e-6f);
  EXPECT_TRUE(AllFinite(c));
}

TEST(BendConstants, ZeroLengthsAnglesAttenuationsAndCausticSizesStayFinite) {
  struct Case {
    float length, angle, width, height;
  } cases[] = {{0, 0.5f, 70, 70}, {10, 0, 70, 70}, {10, 0.5f, 0, 0}, {-3, 1e-9f, 0, 70}};
  for (const Case& k : cases) {
    BendMeshAnimation::TConstantInputs in = Inputs();
    in.bendLength = k.length;
    in.bendAngle = k.angle;
    in.causticWidth = k.width;
    in.causticHeight = k.height;
    D3DLIGHT9 light = {};
    light.Range = 100;  // every attenuation 0
    in.light = &light;
    float c[BendMeshAnimation::kConstantCount][4];
    BendMeshAnimation::BuildConstants(in, c);
    EXPECT_TRUE(AllFinite(c));
    EXPECT_FLOAT_EQ(c[10][0], 1);
    if (!(k.length > 0) || k.angle == 0) {
      EXPECT_EQ(c[21][1], 0);  // read as "no bend"
    }
  }
}

TEST(BendGeometry, TheTailBendsOnACircleAndTheHeadStays) {
  const float length = 10, angle = 0.8f, p = length / angle;
  for (float x : {-1.0f, -5.0f, -12.5f}) {
    const D3DXVECTOR3 bent = BendMeshAnimation::BendPosition(D3DXVECTOR3(x, 2, 0), length, angle);
    EXPECT_NEAR(sqrtf(bent.x * bent.x + (bent.z - p) * (bent.z - p)), p, 1e-3f) << x;  // on the circle
    EXPECT_FLOAT_EQ(bent.y, 2);
  }
  EXPECT_EQ(BendMeshAnimation::BendPosition(D3DXVECTOR3(3, 1, 1), length, angle), D3DXVECTOR3(3, 1, 1));
  EXPECT_EQ(BendMeshAnimation::BendPosition(D3DXVECTOR3(-0.001f, 0, 0), length, angle),
            D3DXVECTOR3(-0.001f, 0, 0));  // below the smallest bent angle
  EXPECT_EQ(BendMeshAnimation::BendPosition(D3DXVECTOR3(-5, 0, 1), 0, angle), D3DXVECTOR3(-5, 0, 1));
}

// A fish body named `name` of two equal key meshes, as the scene file holds it.
std::unique_ptr<GeomObject> TwoKeyBody(const char* name, const SA::MeshBuilder& mesh) {
  SA::MeshBuilder second = mesh;
  SA::GeomObjectBuilder builder(name);
  builder.AddMesh(mesh).AddMeshFrame(1000, {second});
  ScenePack::GeomObject record;
  builder.WriteTo(&record);
  return std::unique_ptr<GeomObject>(new GeomObject(record, nullptr));
}

// A two-key strip along -x in the vertex format given, its texture coordinates running along it.
std::unique_ptr<GeomObject> Strip(uint32_t fvf, bool upright) {
  SA::MeshBuilder strip = SA::MeshBuilder::Grid(-20, -1, 0, 1, 20, 1, fvf, 1, 1);
  if (upright) strip.Transform(SA::Matrix4::RotationX(1.5707964f));
  return TwoKeyBody("Fish_test_01_body", strip);
}

TEST(BendVertices, TextureCoordinatesComeFromWhereTheFormatKeepsThem) {
  for (uint32_t fvf : {SA::Fvf::kPositionNormalTex1, SA::Fvf::kPositionNormalDiffuseTex3, SA::Fvf::kPositionNormalTex2}) {
    std::unique_ptr<GeomObject> body = Strip(fvf, false);
    ASSERT_EQ(body->m_MeshFrames.size(), 2u);
    const Mesh& mesh = *body->m_Parts[0];
    const std::vector<BendMeshAnimation::TVertex> vertices =
        BendMeshAnimation::MakeVertices(*body->m_MeshFrames[0].m_Meshes[0], mesh);
    ASSERT_EQ(vertices.size(), size_t(mesh.m_nVertices));
    float uMin = 2, uMax = -1;
    for (const BendMeshAnimation::TVertex& v : vertices) {
      EXPECT_NEAR(v.u, (v.position.x + 20) / 20, 1e-5f) << std::hex << fvf;  // the grid's u runs along x
      uMin = std::min(uMin, v.u), uMax = std::max(uMax, v.u);
      EXPECT_NEAR(v.normal.z, 1, 1e-5f);
    }
    EXPECT_FLOAT_EQ(uMin, 0);
    EXPECT_FLOAT_EQ(uMax, 1);
  }
}

class BendDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(device_.Get(), nullptr);
    DeviceStateCache::Instance()->ResetToDefaults(device_.Get());
  }
  void TearDown() override {
    BendMeshAnimation::ReleaseShaders();
    DeviceStateCache::Instance()->m_pDevice = nullptr;
  }
  // Draws the strip bent by `angle`, seen from the side; the number of pixels the strip covers.
  int DrawStrip(GeomObject& body, BendMeshAnimation& bend, Camera& camera, float angle) {
    IDirect3DDevice9* d = device_.Get();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1, 0);
    d->BeginScene();
    bend.m_fBendAngle = angle;
    bend.Render(&camera, nullptr);
    d->EndScene();
    int covered = 0;
    for (int y = 0; y < 64; y += 2)
      for (int x = 0; x < 64; x += 2) covered += device_.BackBufferPixel(x, y) != 0x0000FF ? 1 : 0;
    (void)body;
    return covered;
  }
  TestDevice device_;
};

TEST_F(BendDevice, TheProgramsAssembleAndABentBodyLeavesItsStraightOutline) {
  SeaLifeTest::LogMark mark;
  std::unique_ptr<GeomObject> body = Strip(SA::Fvf::kPositionNormalTex1, true);
  BendMeshAnimation bend;
  ASSERT_TRUE(bend.Init(body.get()));
  ASSERT_TRUE(bend.CreateBuffers());
  ASSERT_TRUE(bend.CreateShader(device_.Get())) << mark.Text();
  bend.m_fBendLength = 10;
  bend.m_Player.StartSeconds(0, 1, 0, 1, -1, false);

  Camera camera("Camera");
  AimFromTheSide(camera);

  const int straight = DrawStrip(*body, bend, camera, 0);
  const int bent = DrawStrip(*body, bend, camera, 1.2f);
  EXPECT_GT(straight, 10);
  EXPECT_GT(bent, 0);
  EXPECT_NE(straight, bent);
  EXPECT_EQ(mark.Text().find("FAILED"), std::string::npos) << mark.Text();
}

// One small square facing -y around `centre` (half size `half`), as a body of two equal key meshes.
std::unique_ptr<GeomObject> Marker(const D3DXVECTOR3& centre, float half) {
  SA::MeshBuilder square(SA::Fvf::kPositionNormalTex1);
  for (int corner = 0; corner < 4; ++corner) {
    SA::Vertex v;
    v.position = {centre.x + (corner & 1 ? half : -half), centre.y, centre.z + (corner & 2 ? half : -half)};
    v.normal = {0, -1, 0};
    square.AddVertex(v);
  }
  square.AddTriangle(0, 1, 3);
  square.AddTriangle(0, 3, 2);
  return TwoKeyBody("Fish_marker_01_body", square);
}

// Squares at known places along the body, drawn bent by the program at several angles, signs included:
// the middle of the pixels each one covers is where the processor's bend puts its centre. A bend with the
// wrong sign, about the wrong axis or by the wrong amount puts them elsewhere.
TEST(BendProgram, BendsTheVerticesAsTheFormulaDoes) {
  const int size = 128;
  TestDevice device(size, size);
  ASSERT_NE(device.Get(), nullptr);
  DeviceStateCache::Instance()->ResetToDefaults(device.Get());
  struct Cleanup {
    ~Cleanup() {
      BendMeshAnimation::ReleaseShaders();
      DeviceStateCache::Instance()->m_pDevice = nullptr;
    }
  } cleanup;
  const float length = 10;
  Camera camera("Camera");
  AimFromTheSide(camera);
  const D3DXMATRIX viewProjection = camera.GetViewMatrix() * camera.GetProjectionMatrix();
  int compared = 0;
  for (const D3DXVECTOR3 centre : {D3DXVECTOR3(-3, 0, 0), D3DXVECTOR3(-8, 0, 1.5f), D3DXVECTOR3(-14, 0, -1)}) {
    std::unique_ptr<GeomObject> body = Marker(centre, 0.4f);
    BendMeshAnimation bend;
    ASSERT_TRUE(bend.Init(body.get()));
    ASSERT_TRUE(bend.CreateBuffers());
    ASSERT_TRUE(bend.CreateShader(device.Get()));
    bend.m_fBendLength = length;
    bend.m_Player.StartSeconds(0, 1, 0, 1, -1, false);
    for (float angle : {0.0f, 0.4f, 0.9f, 1.3f, -0.7f}) {
      IDirect3DDevice9* d = device.Get();
      d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1, 0);
      d->BeginScene();
      bend.m_fBendAngle = angle;
      bend.Render(&camera, nullptr);
      d->EndScene();
      const std::vector<uint32_t> pixels = ReadBackBuffer(d, size, size);
      ASSERT_EQ(pixels.size(), size_t(size * size));
      double sumX = 0, sumY = 0;
      int covered = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if (pixels[size_t(y * size + x)] != 0x0000FF) sumX += x + 0.5, sumY += y + 0.5, ++covered;
      const D3DXVECTOR3 bent = BendMeshAnimation::BendPosition(centre, length, angle);
      D3DXVECTOR3 clip;
      D3DXVec3TransformCoord(&clip, &bent, &viewProjection);
      const double expectedX = (clip.x + 1) / 2 * size, expectedY = (1 - clip.y) / 2 * size;
      ASSERT_GT(covered, 3) << "the square at x " << centre.x << " bent by " << angle << " is on the screen";
      EXPECT_NEAR(sumX / covered, expectedX, 1.0) << "x " << centre.x << ", angle " << angle;
      EXPECT_NEAR(sumY / covered, expectedY, 1.0) << "x " << centre.x << ", angle " << angle;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 15);
}

}  // namespace
