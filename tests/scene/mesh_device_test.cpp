// Drawing on Wine's real device: the test quad scene, written by the scene tool at build time, is read
// back, its camera applied and its quad drawn through the default material that stands in for the one
// the file does not define, with the program's own effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "../device/WineDevice.h"
#include "Engine/Camera.h"
#include "Engine/EffectManager.h"
#include "Engine/GeomObject.h"
#include "Engine/ScenePackFile.h"
#include "MemoryFile.h"

namespace {

std::string ReadFileBytes(const char* path) {
  std::string bytes;
  FILE* f = fopen(path, "rb");
  if (!f) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

class MeshDeviceTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    WineDeviceTest::SetUp();
    EffectManager::DestroyInstance();
    EffectManager::GetInstance()->SetMaterialSetName("QV");  // the program's effects, embedded
  }
  void TearDown() override {
    EffectManager::DestroyInstance();
    WineDeviceTest::TearDown();
  }
};

TEST_F(MeshDeviceTest, TheTestQuadSceneDrawsItsQuadInTheMiddleOfThePicture) {
  const std::string bytes = ReadFileBytes("TestQuad.SSS");
  ASSERT_FALSE(bytes.empty()) << "the build writes TestQuad.SSS into the test's folder";
  SceneTest::MemoryFile file(bytes);
  ScenePack::Scene scene;
  ASSERT_TRUE(ParseScenePackFile(&file, &scene));
  ASSERT_EQ(scene.camera_size(), 1);
  ASSERT_EQ(scene.geomobject_size(), 1);

  const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  Camera camera(scene.camera(0));
  camera.UpdateTransform(identity);
  std::unique_ptr<GeomObject> quad(new GeomObject(scene.geomobject(0), nullptr));
  quad->UpdateTransform(identity);
  ASSERT_EQ(quad->GetPartCount(), 1u);

  DeviceStateCache* cache = DeviceStateCache::Instance();
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
  camera.Apply();
  // No light: the quad shows the default material's white under the ambient light.
  cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(128, 128, 128));
  quad->RenderMesh(device_, 0);
  device_->EndScene();

  // The quad spans the middle half of the picture; the corners keep the clear colour.
  for (const auto& at : {std::make_pair(kWidth / 2, kHeight / 2), std::make_pair(kWidth / 2 - 8, kHeight / 2 + 6)}) {
    const uint32_t pixel = BackBufferPixel(at.first, at.second);
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    EXPECT_NEAR(r, 128, 3) << std::hex << pixel;
    EXPECT_EQ(g, r);
    EXPECT_EQ(b, r);
  }
  EXPECT_EQ(BackBufferPixel(2, 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(BackBufferPixel(kWidth - 3, kHeight - 3) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(cache->GetLevel(), 0);  // every pushed state level was popped

  // Picking through the pixels: the middle hits the quad 10 units below the camera, a corner misses.
  float distance = 0;
  EXPECT_TRUE(quad->Pick(kWidth / 2, kHeight / 2, &distance));
  EXPECT_NEAR(distance, 10, 0.5f);  // in front: positive
  EXPECT_FALSE(quad->Pick(1, 1, &distance));

  // Moved out of view, the quad is culled and nothing is drawn.
  quad->m_WorldMatrix._41 = 1000;
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
  quad->RenderMesh(device_, 0);
  device_->EndScene();
  EXPECT_EQ(BackBufferPixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_FALSE(quad->m_Parts[0]->m_bInFrustum);
}

}  // namespace
