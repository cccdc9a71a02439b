// Skinning against hand-computed vertices: two bones, blended, unbound and empty influences, a second
// mesh with its own bone list, and a paused clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"
#include "Engine/SkeletalAnimationModifier.h"
#include "Engine/Storage.h"
#include "Engine/Timer.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "TestDevice.h"

using namespace SceneAuthoring;

namespace {

// Neither loop checks its index, so a list must not be longer than the array it fills; the calls
// here pass three weights and four bone slots. The fourth weight is left to the skinning, which
// takes it as one minus the other three.
Vertex Skinned(float x, float y, float z, std::initializer_list<float> weights, std::initializer_list<int> bones) {
  Vertex v;
  v.position = {x, y, z};
  v.normal = {0, -1, 0};
  int i = 0;
  for (float w : weights) v.weights[i++] = w;
  i = 0;
  for (int b : bones) v.bones[i++] = uint8_t(b);
  return v;
}

// Copies the first twelve bytes of the vertex, so the position must come first in the layout.
// Stepping by the mesh's own stride lets it read vertices of different sizes.
D3DXVECTOR3 SkinnedPosition(Mesh* mesh, int vertex) {
  const uint8_t* data = static_cast<const uint8_t*>(mesh->m_pVertexBuffer->GetData(false));
  D3DXVECTOR3 p;
  std::memcpy(&p, data + size_t(vertex) * mesh->m_nStride, sizeof p);
  return p;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

class SkeletalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TimerMode = 1;
    GetGlobalTimer()->SetTime(10);
    ASSERT_NE(device_.Get(), nullptr);
    DeviceStateCache::Instance()->ResetToDefaults(device_.Get());
    // The main storage is given a pointer to this object, so it must outlive the fixture; the flag
    // keeps a second test in the same process from adding it again.
    static Storage::CDiskStorage work;
    static bool mounted = false;
    if (!mounted) {
      work.SetRoot(".");
      Storage::GetMainStorage()->AddStorage(&work, false);
      mounted = true;
    }
    SceneBuilder b;
    b.AddGeomObject("Bone01");
    b.AddGeomObject("Bone02").SetParent("Bone01").SetMatrix(Matrix4::Translation(0, 0, 2));
    MeshBuilder first(Fvf::kSkinnedTex1);
    first.AddVertex(Skinned(0, 0, 0, {1, 0, 0}, {0, 1, 255, 255}));
    first.AddVertex(Skinned(0, 0, 4, {0, 1, 0}, {0, 1, 255, 255}));
    first.AddVertex(Skinned(0, 0, 3, {0.5f, 0.5f, 0}, {0, 1, 255, 255}));
    first.AddVertex(Skinned(0, 0, 1, {0.2f, 0.3f, 0.1f}, {0, 1, 2, 3}));  // slots 2 and 3 have no bone
    first.AddVertex(Skinned(2, 0, 0, {1, 0, 0}, {255, 255, 255, 255}));  // no influence at all
    first.AddTriangle(0, 1, 2).AddTriangle(2, 3, 4);
    // The repeated Bone02 and the unknown name must each give a log line and no further binding,
    // so these four calls end as two bones.
    first.AddBone("Bone01", 0).AddBone("Bone02", 1).AddBone("Bone02", 1).AddBone("NoSuchBone", 2);
    // The second mesh numbers the bones the other way round.
    MeshBuilder second(Fvf::kSkinnedTex1);
    second.AddVertex(Skinned(0, 0, 4, {1, 0, 0}, {0, 255, 255, 255}));
    second.AddVertex(Skinned(0, 0, 0, {1, 0, 0}, {1, 255, 255, 255}));
    second.AddVertex(Skinned(1, 0, 0, {1, 0, 0}, {1, 255, 255, 255}));
    second.AddTriangle(0, 1, 2);
    second.AddBone("Bone02", 0).AddBone("Bone01", 1);
    b.AddGeomObject("Strip").AddMesh(first).AddMesh(second);
    MeshBuilder twoSets(Fvf::kSkinnedTex1 + Fvf::Tex(1));
    for (int i = 0; i < 3; ++i) {
      Vertex v = Skinned(float(i), 0, 1, {1, 0, 0}, {0, 255, 255, 255});
      v.tex[0] = {0.25f * float(i), 0.5f};
      v.tex[1] = {0.75f, 0.125f * float(i)};
      twoSets.AddVertex(v);
    }
    twoSets.AddTriangle(0, 1, 2).AddBone("Bone01", 0);
    b.AddGeomObject("TwoSets").AddMesh(twoSets);
    // ctest runs the tests of this program side by side in one folder: each writes a file of its own.
    const std::string path = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".SSS";
    ASSERT_TRUE(b.WriteFile(path));
    scene_ = std::make_unique<Scene>(device_.Get());
    LogMark mark;
    scene_->LoadSceneFile(path, nullptr);
    strip_ = scene_->GetGeomObject("Strip");
    ASSERT_NE(strip_, nullptr);
    modifier_ = std::make_unique<SkeletalAnimationModifierSSE>(scene_.get());
    // Modify keeps its last result while the clock stands still, so the time has to move before a
    // call that should skin.
    Advance();
    modifier_->Modify(strip_);  // binds in the rest pose
    bindLog_ = mark.Text();
  }
  void TearDown() override {
    modifier_.reset();
    scene_.reset();
    // The state cache is a singleton that outlives device_, so its pointer is cleared before the
    // fixture's members are destroyed.
    DeviceStateCache::Instance()->m_pDevice = nullptr;
    g_TimerMode = 0;
  }
  void Advance() { GetGlobalTimer()->SetTime(float(GetGlobalTimer()->GetTime()) + 0.1f); }
  // Turns the upper bone a quarter turn about X at its pivot.
  void BendUpperBone() {
    GeomObject* bone = scene_->GetGeomObject("Bone02");
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationX(&rotation, float(D3DX_PI / 2));
    D3DXMatrixTranslation(&translation, 0, 0, 2);
    // With row vectors the left factor acts first. A point 2 above the pivot turns from (0, 0, 2)
    // to (0, -2, 0) and is then moved to (0, -2, 2). Bone01 stays at the origin, so one matrix
    // serves as both world and local.
    bone->SetWorldMatrix(rotation * translation);
    bone->GetLocalMatrix() = rotation * translation;
  }

  TestDevice device_;
  std::unique_ptr<Scene> scene_;
  GeomObject* strip_ = nullptr;
  std::unique_ptr<SkeletalAnimationModifierSSE> modifier_;
  std::string bindLog_;
};

TEST_F(SkeletalTest, BindingReportsAndHidesBones) {
  EXPECT_NE(bindLog_.find("Error: bone Bone02 with index 1 is already present!\n"), std::string::npos);
  EXPECT_NE(bindLog_.find("Error: can't find bone object NoSuchBone\n"), std::string::npos);
  EXPECT_FALSE(scene_->GetGeomObject("Bone01")->m_bVisible);
  ASSERT_EQ(modifier_->GetSkinnedMeshes().size(), 2u);
  const SkinnedMeshData& first = modifier_->GetSkinnedMeshes()[0];
  EXPECT_EQ(first.m_nBoneCount, 2);
  const SkinVertexRecord* records = reinterpret_cast<const SkinVertexRecord*>(first.m_Records.data());
  EXPECT_NEAR(records[3].m_Weights[3], 0.4f, 1e-6);
  // The count covers slots 2 and 3 although no bone is bound to them; their weights are 0.1 and
  // the remainder, 1 - 0.6 = 0.4. Slots holding 255 are not counted, which gives vertex 4 none.
  EXPECT_EQ(records[3].m_nInfluences, 4);
  EXPECT_EQ(records[4].m_nInfluences, 0);
  EXPECT_EQ(modifier_->GetName(), "SkeletalAnimationModifierSSE");
}

TEST_F(SkeletalTest, VerticesFollowTheirBones) {
  BendUpperBone();
  Advance();
  modifier_->Modify(strip_);
  // Vertex 3 starts at (0, 0, 1). The lower bone leaves it there and the upper one takes it to (0,
  // 1, 2), so the result is (0.2 * (0, 0, 1) + 0.3 * (0, 1, 2)) / 0.5 = (0, 0.6, 1.6).
  Mesh* mesh = strip_->m_Parts[0].get();
  ExpectNear(SkinnedPosition(mesh, 0), D3DXVECTOR3(0, 0, 0));       // the lower bone did not move
  ExpectNear(SkinnedPosition(mesh, 1), D3DXVECTOR3(0, -2, 2));      // turned about the pivot (0, 0, 2)
  ExpectNear(SkinnedPosition(mesh, 2), D3DXVECTOR3(0, -0.5f, 2.5f));  // the mean of both bones
  // Only the bound influences count, weighted 0.2 and 0.3 of 0.5.
  ExpectNear(SkinnedPosition(mesh, 3), D3DXVECTOR3(0, 0.6f, 1.6f));
  ExpectNear(SkinnedPosition(mesh, 4), D3DXVECTOR3(2, 0, 0));  // no influence: the bind pose
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The positions above are compared as world positions, so the object's own matrix must be
  // identity or drawing would move the vertices a second time.
  EXPECT_TRUE(strip_->GetWorldMatrix() == identity);

  // The second mesh's slot 0 is the upper bone.
  Mesh* second = strip_->m_Parts[1].get();
  // Read through the first mesh's bone list, slot 0 would be the unmoved Bone01 and this vertex
  // would stay at (0, 0, 4).
  ExpectNear(SkinnedPosition(second, 0), D3DXVECTOR3(0, -2, 2));
  ExpectNear(SkinnedPosition(second, 1), D3DXVECTOR3(0, 0, 0));
}

TEST_F(SkeletalTest, APausedClockKeepsTheLastSkinning) {
  BendUpperBone();
  modifier_->Modify(strip_);  // the clock has not moved since binding
  ExpectNear(SkinnedPosition(strip_->m_Parts[0].get(), 1), D3DXVECTOR3(0, 0, 4));
  Advance();
  modifier_->Modify(strip_);
  ExpectNear(SkinnedPosition(strip_->m_Parts[0].get(), 1), D3DXVECTOR3(0, -2, 2));
}

TEST_F(SkeletalTest, AMeshWithTwoTextureSetsGetsThreeSetVertices) {
  GeomObject* object = scene_->GetGeomObject("TwoSets");
  ASSERT_NE(object, nullptr);
  SkeletalAnimationModifierSSE skin(scene_.get());
  Advance();
  skin.Modify(object);
  Mesh* mesh = object->m_Parts[0].get();
  // 0x312 is D3DFVF_XYZ, D3DFVF_NORMAL and D3DFVF_TEX3 together: 12 + 12 + 3 * 8 = 48 bytes,
  // although the source mesh has two sets.
  EXPECT_EQ(mesh->m_FVF, 0x312u);
  EXPECT_EQ(mesh->m_nStride, 48u);
  // A vertex is 12 floats: position at 0, normal at 3, then the sets at 6, 8 and 10.
  const float* v = static_cast<const float*>(mesh->m_pVertexBuffer->GetData(false)) + 12 * 2;  // vertex 2
  EXPECT_FLOAT_EQ(v[0], 2.0f);
  EXPECT_FLOAT_EQ(v[6], 0.5f);    // set 0
  EXPECT_FLOAT_EQ(v[9], 0.25f);   // set 1
  EXPECT_FLOAT_EQ(v[10], 0.0f);   // set 2 is empty
  EXPECT_FLOAT_EQ(v[11], 0.0f);
}

}  // namespace
