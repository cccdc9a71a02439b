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

const SkinVertexRecord& Record(const SkinnedMeshData& data, size_t vertex) {
  return *reinterpret_cast<const SkinVertexRecord*>(data.m_Records.data() + vertex * data.m_nRecordSize);
}

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Influences on slots without a bone add nothing: the bound ones share the vertex by their own
// weights, and a vertex that no bound bone drives (all slots empty, only unbound slots, or only zero
// weights) stays where it was bound, never reading an unset matrix or dividing by nothing.
TEST_F(SkeletalTest, UnboundSlotsAndEmptyInfluencesKeepVerticesFinite) {
  BoneScene scene;
  Object* hip = scene.AddBone("Hip", Identity());
  SA::MeshBuilder mesh(SA::Fvf::kSkinnedTex1);
  mesh.AddVertex(SkinnedVertex(1, 0, 0, {0.5f, 0.5f, 0}, {0, 1, 255, 255}));      // half on the missing bone
  mesh.AddVertex(SkinnedVertex(2, 0, 0, {1, 0, 0}, {1, 255, 255, 255}));          // only the missing bone
  mesh.AddVertex(SkinnedVertex(3, 0, 0, {1, 0, 0}, {255, 255, 255, 255}));        // no influence
  mesh.AddVertex(SkinnedVertex(4, 0, 0, {0, 0, 0}, {0, 255, 255, 255}));          // weight 0 on its bone
  mesh.AddVertex(SkinnedVertex(5, 0, 0, {0.25f, 0.25f, 0.25f}, {0, 9, 200, 17}));  // three unbound slots
  mesh.AddBone("Hip", 0).AddBone("Gone", 1);
  std::unique_ptr<GeomObject> object = MakeObject("Tail", {mesh});
  SkeletalAnimationModifierSSE modifier(&scene);
  modifier.Modify(object.get());
  ASSERT_EQ(modifier.GetSkinnedMeshes().size(), 1u);
  const SkinnedMeshData& data = modifier.GetSkinnedMeshes()[0];
  EXPECT_EQ(data.m_nBoneCount, 1);
  EXPECT_EQ(Record(data, 0).m_nInfluences, 2);
  EXPECT_EQ(Record(data, 2).m_nInfluences, 0);
  EXPECT_EQ(Record(data, 4).m_nInfluences, 4);

  hip->m_WorldMatrix = RotationZ(kPi / 2) * Translation(0, 10, 0);
  Advance();
  modifier.Modify(object.get());
  const Mesh& skinned = *object->m_Parts[0];
  const D3DXVECTOR3 expected[] = {{0, 11, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 15, 0}};
  for (size_t v = 0; v < 5; ++v) {
    SCOPED_TRACE(v);
    ExpectVectorNear(Position(skinned, v), expected[v]);
    const D3DXVECTOR3 normal = Normal(skinned, v);
    ASSERT_TRUE(Finite(normal));
    EXPECT_NEAR(D3DXVec3Length(&normal), 1, 1e-5f);
  }
  // No slot reads an unset matrix: every entry is the bone's or zero.
  for (const D3DXMATRIX& m : data.m_Palette)
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(m[i]));
}

// The fourth weight is what the other three leave, and each influence moves the vertex by its share.
TEST_F(SkeletalTest, FourWeightsBlendFourBones) {
  BoneScene scene;
  const D3DXVECTOR3 moves[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  std::vector<Object*> bones;
  SA::MeshBuilder mesh(SA::Fvf::kSkinnedTex1);
  mesh.AddVertex(SkinnedVertex(0, 0, 0, {0.2f, 0.3f, 0.1f}, {0, 1, 2, 3}));
  for (int i = 0; i < 4; ++i) {
    bones.push_back(scene.AddBone("Bone" + std::to_string(i), Identity()));
    mesh.AddBone("Bone" + std::to_string(i), i);
  }
  std::unique_ptr<GeomObject> object = MakeObject("Blob", {mesh});
  SkeletalAnimationModifierSSE modifier(&scene);
  modifier.Modify(object.get());
  const SkinVertexRecord& record = Record(modifier.GetSkinnedMeshes()[0], 0);
  const float weights[4] = {0.2f, 0.3f, 0.1f, 0.4f};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(record.m_Weights[j], weights[j], 1e-6f);
  EXPECT_EQ(record.m_nInfluences, 4);

  for (int i = 0; i < 4; ++i) bones[i]->m_WorldMatrix = Translation(moves[i].x, moves[i].y, moves[i].z);
  Advance();
  modifier.Modify(object.get());
  ExpectVectorNear(Position(*object->m_Parts[0], 0), D3DXVECTOR3(0.6f, 0.7f, 0.5f));
}

// Every mesh binds the bones of its own list, so the same slot number can mean another bone in each
// mesh. Meshes without bones or weights are reported and stay as loaded.
TEST_F(SkeletalTest, EachMeshFollowsTheBonesOfItsOwnList) {
  BoneScene scene;
  scene.AddBone("Left", Identity());
  Object* right = scene.AddBone("Right", Identity());
  SA::MeshBuilder first(SA::Fvf::kSkinnedTex1);
  first.AddVertex(SkinnedVertex(1, 0, 0, {1, 0, 0}, {0, 255, 255, 255}));
  first.AddBone("Left", 0);
  SA::MeshBuilder second(SA::Fvf::kSkinnedTex1);
  second.AddVertex(SkinnedVertex(2, 0, 0, {1, 0, 0}, {0, 255, 255, 255}));
  second.AddVertex(SkinnedVertex(3, 0, 0, {1, 0, 0}, {1, 255, 255, 255}));
  second.AddBone("Right", 0).AddBone("Left", 1);
  SA::MeshBuilder rigid = SA::MeshBuilder::Box({0, 0, 0}, {1, 1, 1});
  SA::MeshBuilder weightless(SA::Fvf::kSkinnedTex1);
  weightless.AddVertex(SkinnedVertex(7, 0, 0, {1, 0, 0}, {0, 255, 255, 255}));
  weightless.AddBone("Left", 0);
  std::unique_ptr<GeomObject> object = MakeObject("Pair", {first, second, rigid, weightless});
  object->m_Parts[3]->m_BoneStream.clear();

  SkeletalAnimationModifierSSE modifier(&scene);
  const size_t start = g_Log.GetText().size();
  modifier.Modify(object.get());
  const std::string log = LogSince(start);
  EXPECT_NE(log.find("Error: mesh 2 of object Pair doesn't contain bones!\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Error: mesh 3 of object Pair doesn't contain bone weights!\n"), std::string::npos) << log;
  ASSERT_EQ(modifier.GetSkinnedMeshes().size(), 2u);
  EXPECT_EQ(modifier.GetSkinnedMeshes()[1].m_nMeshIndex, 1u);
  EXPECT_EQ(modifier.GetSkinnedMeshes()[1].m_Bones[0].m_pObject, right);

  right->m_WorldMatrix = Translation(0, 0, 3);
  Advance();
  modifier.Modify(object.get());
  ExpectVectorNear(Position(*object->m_Parts[0], 0), D3DXVECTOR3(1, 0, 0));
  ExpectVectorNear(Position(*object->m_Parts[1], 0), D3DXVECTOR3(2, 0, 3));
  ExpectVectorNear(Position(*object->m_Parts[1], 1), D3DXVECTOR3(3, 0, 0));
  ExpectVectorNear(Position(*object->m_Parts[3], 0), D3DXVECTOR3(7, 0, 0));
  // The box of the moved mesh follows its vertices.
  ExpectVectorNear(object->m_Parts[1]->m_vMax, D3DXVECTOR3(3, 0, 3));
  ExpectVectorNear(object->m_Parts[1]->m_vMin, D3DXVECTOR3(2, 0, 0));
}

// A bone whose recorded animation turns it by 45 degrees at 0.5 s and 90 degrees at 1 s, played on the
// fixed-step clock through the scene's per-frame pass: the strip's tip follows the keys, and a frame in
// which the clock does not move leaves the vertices as they are.
TEST_F(SkeletalTest, AnimatedBonesBendTheStripOverTime) {
  BoneScene scene;
  scene.AddBone("Root", Identity());
  Object* tip = new Object(SceneTest::Record("Tip", {{0, Translation(1, 0, 0)},
                                                     {500, RotationZ(kPi / 4) * Translation(1, 0, 0)},
                                                     {1000, RotationZ(kPi / 2) * Translation(1, 0, 0)}},
                                             1000));
  scene.AddObject(tip);
  SA::MeshBuilder strip(SA::Fvf::kSkinnedTex1);
  strip.AddVertex(SkinnedVertex(0, 0, 0, {1, 0, 0}, {0, 255, 255, 255}));
  strip.AddVertex(SkinnedVertex(2, 0, 0, {1, 0, 0}, {1, 255, 255, 255}));
  strip.AddBone("Root", 0).AddBone("Tip", 1);
  GeomObject* object = MakeObject("Strip", {strip}).release();
  scene.AddObject(object);
  SkeletalAnimationModifierSSE modifier(&scene);
  object->AddModifier(&modifier);

  scene.GetRoot()->Update();  // binds in the rest pose
  ASSERT_TRUE(modifier.IsBound());
  tip->StartAnimation(0, 0, 1000, 1, 1, false, false);
  const Mesh& mesh = *object->m_Parts[0];
  const float h = 0.70710678f;
  struct Key {
    int steps;  // of 25 ms
    D3DXVECTOR3 tip;
  };
  const Key keys[] = {{20, {1 + h, h, 0}}, {0, {1 + h, h, 0}}, {20, {1, 1, 0}}, {8, {1, 1, 0}}};
  for (const Key& key : keys) {
    SCOPED_TRACE(key.steps);
    Advance(key.steps);
    scene.GetRoot()->Update();
    ExpectVectorNear(Position(mesh, 1), key.tip, 1e-4f);
    ExpectVectorNear(Position(mesh, 0), D3DXVECTOR3(0, 0, 0));
    ExpectMatrixNear(object->m_WorldMatrix, Identity());
  }
  object->RemoveModifier(&modifier);
}

// With one texture set the records are 64 bytes and the position, normal and texture coordinates are
// written where the vertex format has them; a diffuse colour in between stays untouched.
TEST_F(SkeletalTest, OneTextureSetWritesAroundTheVertexColour) {
  BoneScene scene;
  Object* bone = scene.AddBone("Bone", Identity());
  SA::MeshBuilder mesh(SA::Fvf::kSkinnedTex1 | SA::Fvf::kDiffuse);
  SA::Vertex v = SkinnedVertex(1, 2, 3, {1, 0, 0}, {0, 255, 255, 255});
  v.diffuse = 0x80402010u;
  v.tex[0] = {0.25f, 0.75f};
  mesh.AddVertex(v);
  mesh.AddBone("Bone", 0);
  std::unique_ptr<GeomObject> object = MakeObject("Coloured", {mesh});
  SkeletalAnimationModifierSSE modifier(&scene);
  modifier.Modify(object.get());
  ASSERT_EQ(modifier.GetSkinnedMeshes().size(), 1u);
  EXPECT_EQ(modifier.GetSkinnedMeshes()[0].m_nRecordSize, 64u);
  bone->m_WorldMatrix = Translation(0, 0, 1);
  Advance();
  modifier.Modify(object.get());
  const Mesh& skinned = *object->m_Parts[0];
  ASSERT_EQ(skinned.GetStride(), 36u);
  const uint8_t* bytes = static_cast<const uint8_t*>(skinned.m_pVertexBuffer->GetData(false));
  ExpectVectorNear(Position(skinned, 0), D3DXVECTOR3(1, 2, 4));
  uint32_t colour;
  float uv[2];
  memcpy(&colour, bytes + 24, 4);
  memcpy(uv, bytes + 28, 8);
  EXPECT_EQ(colour, 0x80402010u);
  EXPECT_EQ(uv[0], 0.25f);
  EXPECT_EQ(uv[1], 0.75f);
}

// A mesh with exactly two texture sets is rebuilt with three-set vertices in a buffer of its own.
TEST_F(SkeletalTest, TwoTextureSetsBecomeThreeSetVerticesInABufferOfTheirOwn) {
  BoneScene scene;
  scene.AddBone("Bone", Translation(0, 0, 1));
  SA::MeshBuilder mesh(SA::Fvf::kSkinnedTex1 + SA::Fvf::Tex(1));
  mesh.AddVertex(SkinnedVertex(1, 2, 3, {1, 0, 0}, {0, 255, 255, 255}));
  mesh.AddBone("Bone", 0);
  std::unique_ptr<GeomObject> object = MakeObject("Wide", {mesh}, Translation(10, 0, 0));
  SkeletalAnimationModifierSSE modifier(&scene);
  modifier.Modify(object.get());
  const Mesh& skinned = *object->m_Parts[0];
  EXPECT_EQ(skinned.GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3));
  EXPECT_EQ(skinned.GetStride(), 48u);
  EXPECT_EQ(skinned.m_pVertexBuffer->m_Name, "Widemesh00_skeletal");
  EXPECT_EQ(skinned.m_pVertexBuffer->m_nUsage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
  EXPECT_EQ(modifier.GetSkinnedMeshes()[0].m_nRecordSize, 80u);
  const float* v = static_cast<const float*>(skinned.m_pVertexBuffer->GetData(false));
  const float expected[12] = {11, 2, 3, 0, 0, 1, 1, 2, 2, 1, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(v[i], expected[i]) << i;
}

// The tangent frame turns with the bones (its fourth components kept). A tangent stream built after
// binding (as drawing does for a bump-mapped material) binds the mesh again.
TEST_F(SkeletalTest, TangentFramesTurnWithTheBones) {
  BoneScene scene;
  Object* bone = scene.AddBone("Bone", Identity());
  SA::MeshBuilder grid(SA::Fvf::kSkinnedTex1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) grid.AddVertex(SkinnedVertex(float(x), float(y), 0, {1, 0, 0}, {0, 255, 255, 255}));
  grid.AddTriangle(0, 1, 3).AddTriangle(0, 3, 2).AddBone("Bone", 0);
  std::unique_ptr<GeomObject> object = MakeObject("Panel", {grid});
  SkeletalAnimationModifierSSE modifier(&scene);
  modifier.Modify(object.get());
  EXPECT_TRUE(modifier.GetSkinnedMeshes()[0].m_TangentFrames.empty());

  Mesh& mesh = *object->m_Parts[0];
  mesh.BuildTangentFrame();
  ASSERT_TRUE(mesh.m_pTangentBuffer);
  const uint32_t count = mesh.GetVertexCount();
  const D3DXVECTOR4* stream = static_cast<const D3DXVECTOR4*>(mesh.m_pTangentBuffer->GetData(false));
  const std::vector<D3DXVECTOR4> local(stream, stream + count * 2);
  bone->m_WorldMatrix = RotationZ(kPi / 2);
  Advance();
  modifier.Modify(object.get());
  ASSERT_EQ(modifier.GetSkinnedMeshes()[0].m_TangentFrames.size(), size_t(count) * 2);
  stream = static_cast<const D3DXVECTOR4*>(mesh.m_pTangentBuffer->GetData(false));
  for (size_t i = 0; i < local.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(stream[i].x, -local[i].y, 1e-5f);
    EXPECT_NEAR(stream[i].y, local[i].x, 1e-5f);
    EXPECT_NEAR(stream[i].z, local[i].z, 1e-5f);
    EXPECT_EQ(stream[i].w, local[i].w);
  }
  // The vertices were bound again from the mesh's own (untouched) vertices.
  for (uint32_t v = 0; v < count; ++v) {
    D3DXVECTOR3 p;
    memcpy(&p, mesh.m_pVertexData->data() + size_t(v) * mesh.GetStride(), 12);
    ExpectVectorNear(Position(mesh, v), D3DXVECTOR3(-p.y, p.x, p.z));
  }
}

// The vector loop against the same sums written out plainly, over records with every influence count.
TEST(SkinningLoop, MatchesAPlainReference) {
  AlignedVector<D3DXMATRIX> palette(256);
  for (int i = 0; i < 256; ++i) {
    D3DXMATRIX r, t;
    D3DXMatrixRotationYawPitchRoll(&r, 0.1f * float(i), 0.05f * float(i % 7), 0.3f);
    D3DXMatrixTranslation(&t, float(i % 5), -float(i % 3), 0.5f * float(i));
    palette[i] = r * t;
  }
  const uint32_t count = 40;
  AlignedVector<SkinVertexRecord> records(count);
  for (uint32_t v = 0; v < count; ++v) {
    SkinVertexRecord& r = records[v];
    const float p[4] = {float(v) * 0.3f, 1 - float(v) * 0.1f, float(v % 4), 1};
    const float n[4] = {0, 0.6f, 0.8f, 0};
    memcpy(r.m_Position, p, sizeof p);
    memcpy(r.m_Normal, n, sizeof n);
    r.m_nInfluences = int32_t(1 + v % 4);
    const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    float sum = 0;
    for (int j = 0; j < r.m_nInfluences; ++j) sum += w[j];
    for (int j = 0; j < 4; ++j) {
      r.m_Weights[j] = j < r.m_nInfluences ? w[j] / sum : 0;
      r.m_Slots[j] = uint8_t((v * 7 + uint32_t(j) * 31) % 255);
    }
    r.m_TexCoord0[0] = float(v);
    r.m_TexCoord0[1] = -float(v);
  }
  SkinTarget target;
  target.m_nStride = 32;
  target.m_nNormal = 12;
  target.m_nTexCoords[0] = 24;
  std::vector<uint8_t> out(count * 32);
  SkeletalAnimationModifierSSE::SkinVertices(count, reinterpret_cast<const uint8_t*>(records.data()),
                                             sizeof(SkinVertexRecord), out.data(), target, palette.data());
  for (uint32_t v = 0; v < count; ++v) {
    SCOPED_TRACE(v);
    const SkinVertexRecord& r = records[v];
    D3DXMATRIX m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int j = 0; j < r.m_nInfluences; ++j) m += palette[r.m_Slots[j]] * r.m_Weights[j];
    D3DXVECTOR3 p(r.m_Position[0], r.m_Position[1], r.m_Position[2]), n(r.m_Normal[0], r.m_Normal[1], r.m_Normal[2]);
    D3DXVECTOR3 ep, en;
    D3DXVec3TransformCoord(&ep, &p, &m);
    D3DXVec3TransformNormal(&en, &n, &m);
    D3DXVec3Normalize(&en, &en);
    D3DXVECTOR3 gp, gn;
    float uv[2];
    memcpy(&gp, out.data() + v * 32, 12);
    memcpy(&gn, out.data() + v * 32 + 12, 12);
    memcpy(uv, out.data() + v * 32 + 24, 8);
    ExpectVectorNear(gp, ep, 1e-4f);
    ExpectVectorNear(gn, en, 1e-5f);
    EXPECT_EQ(uv[0], float(v));
    EXPECT_EQ(uv[1], -float(v));
  }
}

}  // namespace
