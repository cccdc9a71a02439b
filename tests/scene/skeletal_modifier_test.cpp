// The skeletal animation modifier without a device: a two-bone strip bent by known angles, bones bound
// per mesh, unbound slots and empty influences, the weights of the records, the clock and the vertex
// formats it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"
#include "Engine/SkeletalAnimationModifier.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "SceneTestUtil.h"

namespace {

using namespace SceneTest;
namespace SA = SceneAuthoring;

const float kPi = 3.14159265f;

// A scene without a device whose bones are plain objects (dummies); the scene owns what it holds.
class BoneScene : public Scene {
 public:
  BoneScene() : Scene(nullptr) {}
  Object* AddBone(const std::string& name, const D3DXMATRIX& world) {
    Object* bone = new Object(name);
    bone->m_WorldMatrix = world;
    AddObject(bone);
    return bone;
  }
};

SA::Vertex SkinnedVertex(float x, float y, float z, std::initializer_list<float> weights,
                         std::initializer_list<int> slots, SA::Vec3 normal = {0, 0, 1}) {
  SA::Vertex v;
  v.position = {x, y, z};
  v.normal = normal;
  v.tex[0] = {x, y};
  v.tex[1] = {y, x};
  int j = 0;
  for (float w : weights) v.weights[j++] = w;
  j = 0;
  for (int s : slots) v.bones[j++] = uint8_t(s);
  return v;
}

std::unique_ptr<GeomObject> MakeObject(const std::string& name, const std::vector<SA::MeshBuilder>& meshes,
                                       const D3DXMATRIX& world = Identity()) {
  SA::GeomObjectBuilder builder(name);
  for (const SA::MeshBuilder& m : meshes) builder.AddMesh(m);
  ScenePack::GeomObject record;
  builder.WriteTo(&record);
  std::unique_ptr<GeomObject> object(new GeomObject(record, nullptr));
  object->m_WorldMatrix = world;
  return object;
}

D3DXVECTOR3 Read3(const Mesh& mesh, size_t vertex, int offset) {
  D3DXVECTOR3 v;
  memcpy(&v, static_cast<const uint8_t*>(mesh.m_pVertexBuffer->GetData(false)) + vertex * mesh.GetStride() + offset,
         12);
  return v;
}
D3DXVECTOR3 Position(const Mesh& mesh, size_t vertex) { return Read3(mesh, vertex, 0); }
D3DXVECTOR3 Normal(const Mesh& mesh, size_t vertex) { return Read3(mesh, vertex, 12); }

D3DXMATRIX RotationZ(float angle) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationZ(&m, angle);
}

std::string LogSince(size_t start) { return g_Log.GetText().substr(start); }

class SkeletalTest : public FixedClockTest {};

TEST_F(SkeletalTest, IsNamedAndLeavesOtherObjectsAlone) {
  BoneScene scene;
  SkeletalAnimationModifierSSE modifier(&scene);
  EXPECT_EQ(modifier.GetName(), "SkeletalAnimationModifierSSE");
  Object plain("Dummy");
  plain.m_WorldMatrix = Translation(1, 2, 3);
  modifier.Modify(&plain);
  modifier.Modify(nullptr);
  EXPECT_FALSE(modifier.IsBound());
  ExpectMatrixNear(plain.m_WorldMatrix, Translation(1, 2, 3));
}

// A strip from x = 0 to x = 2 (y from -0.5 to 0.5) in an object placed at z = 5: the left column
// follows bone "Root" at x = 0, the middle column both bones equally, the right column bone "Tip" at
// x = 1. Turning the tip by 90 degrees about z bends the strip at its middle.
TEST_F(SkeletalTest, TwoBoneStripBendsAsComputedByHand) {
  BoneScene scene;
  scene.AddBone("Root", Translation(0, 0, 5));
  Object* tip = scene.AddBone("Tip", Translation(1, 0, 5));
  SA::MeshBuilder strip(SA::Fvf::kSkinnedTex1);
  for (float y : {-0.5f, 0.5f}) {
    strip.AddVertex(SkinnedVertex(0, y, 0, {1, 0, 0}, {0, 255, 255, 255}));
    strip.AddVertex(SkinnedVertex(1, y, 0, {0.5f, 0.5f, 0}, {0, 1, 255, 255}, {0, 1, 0}));
    strip.AddVertex(SkinnedVertex(2, y, 0, {0, 1, 0}, {0, 1, 255, 255}, {0, 1, 0}));
  }
  strip.AddTriangle(0, 1, 4).AddTriangle(0, 4, 3).AddTriangle(1, 2, 5).AddTriangle(1, 5, 4);
  strip.AddBone("Root", 0).AddBone("Tip", 1);
  std::unique_ptr<GeomObject> object = MakeObject("Strip", {strip}, Translation(0, 0, 5));
  SkeletalAnimationModifierSSE modifier(&scene);

  // Bound in the rest pose: the vertices are in world space and the object's matrix is the identity.
  modifier.Modify(object.get());
  ASSERT_TRUE(modifier.IsBound());
  const Mesh& mesh = *object->m_Parts[0];
  ExpectMatrixNear(object->m_WorldMatrix, Identity());
  ExpectVectorNear(Position(mesh, 2), D3DXVECTOR3(2, -0.5f, 5));
  ExpectVectorNear(Position(mesh, 3), D3DXVECTOR3(0, 0.5f, 5));

  tip->m_WorldMatrix = RotationZ(kPi / 2) * Translation(1, 0, 5);
  Advance();
  modifier.Modify(object.get());
  struct Expected {
    size_t vertex;
    D3DXVECTOR3 position, normal;
  };
  // Tip-bound (2, y): (1 - y, 1, 5); shared (1, y): the mean of (1, y, 5) and (1 - y, 0, 5); normal
  // (0, 1, 0) turns to (-1, 0, 0) on the tip and to the unit mean (-1, 1, 0) / sqrt 2 in the middle.
  const float h = 0.70710678f;
  const Expected expected[] = {
      {0, {0, -0.5f, 5}, {0, 0, 1}},      {1, {1.25f, -0.25f, 5}, {-h, h, 0}}, {2, {1.5f, 1, 5}, {-1, 0, 0}},
      {3, {0, 0.5f, 5}, {0, 0, 1}},       {4, {0.75f, 0.25f, 5}, {-h, h, 0}},  {5, {0.5f, 1, 5}, {-1, 0, 0}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.vertex);
    ExpectVectorNear(Position(mesh, e.vertex), e.position);
    ExpectVectorNear(Normal(mesh, e.vertex), e.normal);
  }
  ExpectMatrixNear(object->m_WorldMatrix, Identity());
}

// Bones that the scene lacks, or that name a slot twice, are reported; their slots stay unbound and
// the bone count covers only bound slots. Bone geometry is hidden, not its children.
TEST_F(SkeletalTest, MissingAndRepeatedBonesAreReportedAndLeftUnbound) {
  BoneScene scene;
  scene.AddBone("Hip", Translation(0, 0, 0));
  scene.AddBone("Knee", Translation(1, 0, 0));
  GeomObject* boneBox = MakeObject("BoneBox", {SA::MeshBuilder::Box({0, 0, 0}, {1, 1, 1})}).release();
  GeomObject* boneChild = MakeObject("BoneChild", {SA::MeshBuilder::Box({0, 0, 0}, {1, 1, 1})}).release();
  scene.AddObject(boneBox);
  boneBox->AddChild(boneChild);
  scene.AddObject(boneChild);
  SA::MeshBuilder mesh(SA::Fvf::kSkinnedTex1);
  mesh.AddVertex(SkinnedVertex(0, 0, 0, {1, 0, 0}, {0, 255, 255, 255}));
  mesh.AddBone("Hip", 0).AddBone("Knee", 0).AddBone("Ankle", 6).AddBone("BoneBox", 2);
  std::unique_ptr<GeomObject> object = MakeObject("Leg", {mesh});
  SkeletalAnimationModifierSSE modifier(&scene);
  const size_t start = g_Log.GetText().size();
  modifier.Modify(object.get());
  const std::string log = LogSince(start);
  EXPECT_NE(log.find("Error: bone Knee with index 0 is already present!\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Error: can't find bone object Ankle\n"), std::string::npos) << log;
  ASSERT_EQ(modifier.GetSkinnedMeshes().size(), 1u);
  const SkinnedMeshData& data = modifier.GetSkinnedMeshes()[0];
  EXPECT_EQ(data.m_Bones[0].m_pObject, scene.GetObject("Hip"));
  EXPECT_EQ(data.m_Bones[6].m_pObject, nullptr);
  EXPECT_EQ(data.m_Bones[2].m_pObject, boneBox);
  EXPECT_EQ(data.m_nBoneCount, 3);
  EXPECT_FALSE(boneBox->m_bVisible);
  EXPECT_TRUE(boneChild->m_bVisible);
}

}  // namespace
