// The distance-sorted object list: far to near from the viewer, objects without meshes, an empty list.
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
    drawn.push_back(DeviceStateCache::Instance()->GetTransformSlot(D3DTS_WORLD)->_41);
    return D3D_OK;
  }
  std::vector<float> drawn;
};

class SortedObjectListTest : public FakeDeviceTest<DrawOrderDevice> {
 protected:
  GeomObject* Add(float x, int meshes = 1) {
    SA::GeomObjectBuilder builder("Object" + std::to_string(objects.size()));
    builder.SetMatrix(SA::Matrix4::Translation(x, 0, 0));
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

TEST_F(SortedObjectListTest, AnEmptyListDrawsNothing) {
  list.Render(&viewer);
  EXPECT_TRUE(device.drawn.empty());
}

}  // namespace
