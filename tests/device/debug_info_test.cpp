// The debug overlay: its lists, markers and arrows, its font search, and what it draws on Wine's device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "Engine/DebugInfo.h"
#include "WineDevice.h"

namespace {

const float kRed[4] = {1, 0, 0, 1};

// Writes the program's font resource to a disk file, as a user's folder might hold it.
[[maybe_unused]] void WriteFontFile(const char* path) {
  HRSRC info = FindResourceA(nullptr, "NEWFONT.FNT", MAKEINTRESOURCEA(10));
  ASSERT_NE(info, nullptr);
  const void* bytes = LockResource(LoadResource(nullptr, info));
  FILE* f = fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes, 1, SizeofResource(nullptr, info), f);
  fclose(f);
}

// The font-search build of these tests writes "NewFont.fnt" into its own working folder first.
void WriteFontFileIfAsked() {
#ifdef QV_WRITE_NEWFONT
  remove("SmallFont.fnt");
  WriteFontFile("NewFont.fnt");
#endif
}

class DebugInfoTest : public WineDeviceTest {
 protected:
  void SetUp() override {
    WineDeviceTest::SetUp();
    WriteFontFileIfAsked();
    info_ = CDebugInfo::Instance();  // created here, in this test process
    info_->Clear();
  }
  void ReleaseDeviceUsers() override { CDebugInfo::DestroyInstance(); }
  CDebugInfo* info_ = nullptr;
};

#ifdef QV_WRITE_NEWFONT
TEST_F(DebugInfoTest, FindsNewFontWhenSmallFontIsMissingAndLogsNothing) {
  EXPECT_EQ(NewLog().find("CDebugInfo: FAILED to find any fonts"), std::string::npos);
  EXPECT_NE(info_->m_Font.m_pTexture, nullptr);
  EXPECT_GT(info_->GetTextWidth("Debug"), 40);
}
#else
// Without font files in the folder the program's own font stands in.
TEST_F(DebugInfoTest, TheOverlayAlwaysHasAFont) {
  EXPECT_NE(info_->m_Font.m_pTexture, nullptr);
  EXPECT_GT(info_->GetTextWidth("Debug"), 40);
}

TEST_F(DebugInfoTest, MarkersAndArrowsFillTheLists) {
  info_->AddShape3D(D3DXVECTOR3(0, 0, 0), kRed);
  EXPECT_EQ(info_->m_LineVertices.size(), 24u);
  EXPECT_EQ(info_->m_LineIndices.size(), 24u);
  EXPECT_EQ(info_->m_LineIndices[23], 23u);
  EXPECT_EQ(info_->m_LineVertices[0].color, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(info_->m_LineVertices[8].z, 3.75f) << "the upper apex";

  for (const D3DXVECTOR3& to : {D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(5, 0, 0)}) {
    info_->Clear();
    info_->AddSegment3D(D3DXVECTOR3(0, 0, 0), to, kRed);
    ASSERT_EQ(info_->m_TriangleVertices.size(), 18u);
    for (const CDebugInfo::Vertex& v : info_->m_TriangleVertices)
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << to.z;
  }
  // Along z the side vector comes from the y axis: the first head triangle spreads along x.
  info_->Clear();
  info_->AddSegment3D(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 10), kRed);
  EXPECT_FLOAT_EQ(std::fabs(info_->m_TriangleVertices[0].x), 0.5f);
  EXPECT_FLOAT_EQ(info_->m_TriangleVertices[2].z, 11.0f) << "the tip one unit beyond the end";
}

TEST_F(DebugInfoTest, DeferredTextLastsOneFrameAndDrawNowTextAppearsAtOnce) {
  info_->AddText(10, 10, "later", kRed, 1.0f, false);
  EXPECT_EQ(info_->m_DeferredText.m_Entries.size(), 1u);
  info_->Clear();
  EXPECT_TRUE(info_->m_DeferredText.m_Entries.empty());

  info_->SetConsole(5, 7, 12);
  EXPECT_EQ(info_->m_nConsoleLine, 7);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const float white[4] = {1, 1, 1, 1};
  info_->AddText(2, 0, "I", white, 1.0f, true);
  info_->AddText(40, 0, "I", white, 1.0f, true);  // replaces the first for later, but both are drawn
  device_->EndScene();
  int leftLit = 0, rightLit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((BackBufferPixel(x, y) & 0xFF) > 0x80) ++(x < 30 ? leftLit : rightLit);
  EXPECT_GT(leftLit, 10);
  EXPECT_GT(rightLit, 10);
  EXPECT_EQ(info_->m_DrawNowText.m_Entries.size(), 1u);
}

TEST_F(DebugInfoTest, CollectedLinesAndTrianglesAreDrawn) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) device_->SetTransform(t, &identity);
  const float green[4] = {0, 1, 0, 1};
  info_->AddTriangle(D3DXVECTOR3(-1, -1, 0.5f), D3DXVECTOR3(-1, 1, 0.5f), D3DXVECTOR3(1, -1, 0.5f), green);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  info_->Draw();
  device_->EndScene();
  EXPECT_EQ(BackBufferPixel(4, kHeight - 4) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(BackBufferPixel(kWidth - 4, 4) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(DeviceStateCache::Instance()->GetLevel(), 0);
}

#endif

}  // namespace
