// The distance-sorted object list: far to near from the viewer, objects without meshes, objects at the
// same distance, an empty list.
#include <gtest/gtest.h>

#include <vector>

#include "../device/FakeDeviceTest.h"
#include "Engine/Camera.h"
#include "Vegetation/SortedObjectList.h"
#include "VegetationTest.h"

using namespace VegetationTest;

namespace {

// Records the world position (x) of the object of every draw.
class DrawOrderDevice : public FakeDevice {
 public:
  STDMETHOD(SetFVF)(DWORD) override { return D3D_OK; }
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9*) override { return D3D_OK; }
  STDMETHOD(SetStreamSource)(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return D3D_OK; }
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9*) override { return D3D_OK; }
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override {
    const D3DXMATRIX& world = *DeviceStateCache::Instance()->GetTransformSlot(D3DTS_WORLD);
    drawn.push_back(world._41);
    places.push_back(D3DXVECTOR3(world._41, world._42, world._43));
    return D3D_OK;
  }
  std::vector<float> drawn;
  std::vector<D3DXVECTOR3> places;
};

class SortedObjectListTest : public FakeDeviceTest<DrawOrderDevice> {
 protected:
  GeomObject* Add(float x, int meshes = 1, float y = 0, float z = 0) {
    SA::GeomObjectBuilder builder("Object" + std::to_string(objects.size()));
    builder.SetMatrix(SA::Matrix4::Translation(x, y, z));
    for (int i = 0; i < meshes; ++i) builder.AddMesh(SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}));
    objects.push_back(MakeObject(builder));
    for (RefPtr<Mesh>& mesh : objects.back()->m_Parts) {
      mesh->m_bUseMaterial = false;
      mesh->m_bCullTest = false;
    }
    list.Add(objects.back().get());
    return objects.back().get();
  }
  void TearDown() override {
    objects.clear();
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    FakeDeviceTest::TearDown();
  }

  CSortedObjectList list;
  std::vector<std::unique_ptr<GeomObject>> objects;
  Camera viewer{"Viewer"};
};

TEST_F(SortedObjectListTest, TheFarthestIsDrawnFirstEveryPartOfIt) {
  Add(3);
  Add(10, 2);
  Add(7);
  Add(5, 0);  // no meshes: draws nothing, keeps its place
  list.Render(&viewer);
  EXPECT_EQ(device.drawn, (std::vector<float>{10, 10, 7, 3}));
  ASSERT_EQ(list.m_Entries.size(), 4u);
  EXPECT_FLOAT_EQ(list.m_Entries[0].first, 10);
  EXPECT_FLOAT_EQ(list.m_Entries[2].first, 5);
  EXPECT_EQ(list.m_pDevice, &device);
  // The viewer moves past them: the order follows.
  viewer.m_WorldMatrix._41 = 12;
  device.drawn.clear();
  list.Render(&viewer);
  EXPECT_EQ(device.drawn, (std::vector<float>{3, 7, 10, 10}));
}

// Many objects whose pivots lie at the same distance (in the scene, all those whose pivot is its
// origin): they keep the order they were added in, frame after frame, so that a blended object that
// writes no depth is not covered by an opaque one at its place in one frame and drawn over it in another.
TEST_F(SortedObjectListTest, ObjectsAtTheSameDistanceKeepTheirOrder) {
  std::vector<D3DXVECTOR3> tied;
  const float a[][2] = {{3, 4}, {4, 3}, {5, 0}};
  for (const auto& pair : a)
    for (float su : {1.0f, -1.0f})
      for (float sv : {1.0f, -1.0f}) {
        tied.push_back(D3DXVECTOR3(su * pair[0], sv * pair[1], 0));
        tied.push_back(D3DXVECTOR3(su * pair[0], 0, sv * pair[1]));
        tied.push_back(D3DXVECTOR3(0, su * pair[0], sv * pair[1]));
      }
  Add(20);  // farthest: drawn first
  for (const D3DXVECTOR3& p : tied) Add(p.x, 1, p.y, p.z);  // every one exactly 5 away
  Add(1);  // nearest: drawn last
  for (int frame = 0; frame < 3; ++frame) {
    device.places.clear();
    list.Render(&viewer);
    ASSERT_EQ(device.places.size(), tied.size() + 2);
    EXPECT_EQ(device.places.front().x, 20);
    EXPECT_EQ(device.places.back().x, 1);
    const std::vector<D3DXVECTOR3> middle(device.places.begin() + 1, device.places.end() - 1);
    EXPECT_EQ(middle, tied) << "frame " << frame;
  }
}

TEST_F(SortedObjectListTest, AnEmptyListDrawsNothing) {
  list.Render(&viewer);
  EXPECT_TRUE(device.drawn.empty());
}

}  // namespace
