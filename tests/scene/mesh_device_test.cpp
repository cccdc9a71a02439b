// Drawing on Wine's real device: the test quad scene, written by the scene tool at build time, is read
// back, its camera applied and its quad drawn with the material the file does not define.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../device/WineDevice.h"
#include "Engine/Camera.h"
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

class MeshDeviceTest : public WineDeviceTest {};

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
  // The default material draws with the program's effect for no maps, lit by the first light; without
  // lights, a white ambient colour makes it white.
  cache->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  quad->RenderMesh(device_, 0);
  device_->EndScene();

  // The quad spans the middle half of the picture; the corners keep the clear colour.
  EXPECT_EQ(BackBufferPixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(BackBufferPixel(kWidth / 2 - 8, kHeight / 2 + 6) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(BackBufferPixel(2, 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(BackBufferPixel(kWidth - 3, kHeight - 3) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(cache->GetLevel(), 0);  // every pushed state level was popped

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
