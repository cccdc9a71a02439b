// Texture maps filled from scene file records on a real device under Wine: every image kind, the cache,
// format rules, mip stripping, derived and combined alpha, cube environment maps and the failure lines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Engine/DeviceStateCache.h"
#include "Engine/ResourceManager.h"
#include "Engine/Storage.h"
#include "Engine/TextureCache.h"
#include "Engine/TextureLoading.h"
#include "Engine/TextureMap.h"
#include "Engine/Timer.h"
#include "Scene.pb.h"
#include "TestDevice.h"

namespace {

// A zero width or height leaves the field unset in the record rather than storing a zero.
ScenePack::TextureMap Record(std::initializer_list<const char*> textures, int addressModes = 0, int width = 0,
                             int height = 0) {
  ScenePack::TextureMap record;
  record.set_typename_("Diffuse");
  record.set_texcoordchannel(0);
  record.set_addressmodes(addressModes);
  if (width) record.set_width(width);
  if (height) record.set_height(height);
  for (const char* t : textures) record.add_texture(t);
  return record;
}

// Cube textures share the base interface, so the type is checked before the cast. Null and other
// kinds both give null, which the helpers below turn into a failed comparison instead of a crash.
IDirect3DTexture9* AsTexture(IDirect3DBaseTexture9* texture) {
  return texture && texture->GetType() == D3DRTYPE_TEXTURE ? static_cast<IDirect3DTexture9*>(texture) : nullptr;
}

// The description stays zeroed when there is no 2D texture, so its format is D3DFMT_UNKNOWN and
// its width 0, which match none of the expected values.
D3DSURFACE_DESC LevelDesc(IDirect3DBaseTexture9* texture, int level = 0) {
  D3DSURFACE_DESC desc = {};
  if (IDirect3DTexture9* t = AsTexture(texture)) t->GetLevelDesc(level, &desc);
  return desc;
}

// The 32-bit texel at (x, y) of level 0 as 0xAARRGGBB.
uint32_t Texel(IDirect3DBaseTexture9* texture, int x, int y) {
  IDirect3DTexture9* t = AsTexture(texture);
  D3DLOCKED_RECT locked;
  // The marker value stands for a texture that is absent or cannot be locked; a test comparing
  // whole texels then fails with a number that is easy to recognise.
  if (!t || FAILED(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
  // Pitch is in bytes and may be larger than the row's texels, so it is divided by 4 to step in
  // texels. With a pitch of 64, (12, 3) is element 3 * 16 + 12 = 60.
  uint32_t value = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x];
  t->UnlockRect(0);
  return value;
}

// The first colour end point of the first block of a DXT level.
uint16_t FirstDxtColour(IDirect3DTexture9* texture, int level) {
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return 0xDEAD;
  uint16_t value;
  // In DXT1 a block opens with its first 16-bit R5G6B5 colour. DXT5 blocks open with alpha
  // instead, so this reading suits DXT1 levels only.
  std::memcpy(&value, locked.pBits, 2);
  texture->UnlockRect(level);
  return value;
}

// Reads the texel at (0, 0) of level 0. Faces are numbered as in D3DCUBEMAP_FACES: +X, -X, +Y, -Y,
// +Z, -Z.
uint32_t CubeFaceTexel(IDirect3DCubeTexture9* cube, int face) {
  D3DLOCKED_RECT locked;
  if (!cube || FAILED(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY)))
    return 0xDEADBEEF;
  uint32_t value = *static_cast<const uint32_t*>(locked.pBits);
  cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
  return value;
}

class TextureLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(device_.Get(), nullptr);
    ResetTextureFormatCheck();
    cache_ = std::make_unique<TextureCache>(device_.Get());
  }
  void TearDown() override {
    // A test may have pointed this static at a modifier on its own stack, which is gone by now, so
    // it must not be left for the next test.
    Map::s_pTextureSizeModifier = nullptr;
    TextureMipLevels::s_nDiffuse = TextureMipLevels::s_nAlpha = TextureMipLevels::s_nDiffuseAlpha =
        TextureMipLevels::s_nLight = 1;
    // The cube table is static and would keep its textures beyond this device, so it is emptied
    // while device_ still exists; the cache goes before the device for the same reason.
    EnvironmentMap::ReleaseCubeTextures();
    cache_.reset();
    ResetTextureFormatCheck();
  }

  TestDevice device_;
  std::unique_ptr<TextureCache> cache_;
  // An empty table of embedded images, so that names are looked up in the storage.
  TextureImageTable noImages_;
};

TEST_F(TextureLoading, EachImageKindLoadsWithItsFormatRule) {
  struct Case {
    const char* entry;
    D3DFORMAT format;
    uint32_t texel00;  // level 0 at (0, 0); 0 skips the check (compressed)
  };
  const Case cases[] = {
      {"Checker.png", D3DFMT_A8R8G8B8, 0xFFFF0000},
      {"Checker.PNG", D3DFMT_A8R8G8B8, 0xFFFF0000},  // upper-case extension: the same rule
      {"Green.jpg", D3DFMT_X8R8G8B8, 0},
      {"Sign.tga", D3DFMT_A8R8G8B8, 0xFFFFFF00},
      {"Mips1024.dds", D3DFMT_DXT1, 0},
      {"Small.DDS", D3DFMT_DXT5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    DiffuseMap map;
    map.LoadTexture(Record({c.entry}), noImages_, *cache_, "");
    ASSERT_EQ(map.m_Textures.size(), 1u);
    EXPECT_EQ(LevelDesc(map.GetTexture()).Format, c.format);
    if (c.texel00) {
      EXPECT_EQ(Texel(map.GetTexture(), 0, 0), c.texel00);
    }
    // The cache is shared by all cases, so this also requires that Checker.png and Checker.PNG,
    // which differ only in case, do not share an entry.
    EXPECT_TRUE(map.m_bFreshlyLoaded);
    EXPECT_EQ(map.m_strName, c.entry);
  }
  // The PNG keeps its alpha: the right half is half-transparent blue.
  DiffuseMap png;
  png.LoadTexture(Record({"Checker.png"}), noImages_, *cache_, "");
  EXPECT_EQ(Texel(png.GetTexture(), 12, 3), 0x800000FFu);
}

TEST_F(TextureLoading, CreatedTexturesAreCounted) {
  DeviceStateCache* counters = DeviceStateCache::Instance();
  // Both counters belong to singletons and may already hold amounts from elsewhere, so the test
  // compares the growth and not the totals.
  const int before = counters->m_nLoadedTextureMemory;
  const long long reported = CResourceManager::Instance()->GetTotalBytes();
  DiffuseMap map;
  map.LoadTexture(Record({"Checker.png"}), noImages_, *cache_, "");
  ASSERT_NE(map.GetTexture(), nullptr);
  const int size = DeviceStateCache::GetTextureMemorySize(static_cast<IDirect3DTexture9*>(map.GetTexture()));
  EXPECT_GT(size, 0);
  EXPECT_EQ(counters->m_nLoadedTextureMemory - before, size);
  EXPECT_GT(CResourceManager::Instance()->GetTotalBytes(), reported);
}

TEST_F(TextureLoading, EmbeddedImagesComeBeforeTheStorage) {
  std::string bytes;
  ASSERT_TRUE(Storage::ReadWholeFile(Storage::GetMainStorage(), "Sign.tga", &bytes));
  ScenePack::TextureImage image;
  image.set_name("Checker.png");  // a TGA under a PNG name: the embedded image wins
  image.set_data(bytes);
  // The table holds the address of image, which therefore has to live until loading is done.
  TextureImageTable images{{"Checker.png", &image}};
  DiffuseMap map;
  map.LoadTexture(Record({"Checker.png"}), images, *cache_, "");
  // Yellow is the first texel of Sign.tga, while the stored Checker.png starts with red, so the
  // colour tells which source was used.
  EXPECT_EQ(Texel(map.GetTexture(), 0, 0), 0xFFFFFF00u);
}

TEST_F(TextureLoading, TheCacheSharesTexturesOfOneKind) {
  DiffuseMap first, second;
  LightMap light;
  first.LoadTexture(Record({"Green.jpg"}), noImages_, *cache_, "");
  second.LoadTexture(Record({"Green.jpg"}), noImages_, *cache_, "");
  EXPECT_EQ(cache_->GetCount(), 1u);
  EXPECT_EQ(first.GetTexture(), second.GetTexture());
  EXPECT_FALSE(second.m_bFreshlyLoaded);
  // The map kind is part of the cache key: the same file asked for as a light map gets an entry
  // and a texture of its own.
  light.LoadTexture(Record({"Green.jpg"}), noImages_, *cache_, "");
  EXPECT_EQ(cache_->GetCount(), 2u);
  EXPECT_NE(light.GetTexture(), first.GetTexture());
}

TEST_F(TextureLoading, AnimatedFrameLists) {
  g_TimerMode = 1;
  GetGlobalTimer()->SetTime(50);
  DiffuseMap frames;
  frames.LoadTexture(Record({"Face0.png", "Face1.png", "Face2.png"}), noImages_, *cache_, "");
  ASSERT_EQ(frames.m_Textures.size(), 3u);
  EXPECT_EQ(frames.m_strName, "Face0.png");
  // At 2 frames a second, the step from 50 to 51 seconds moves on from frame 0 to frame 2, whose
  // image is blue. The mask drops the alpha byte from the comparison.
  frames.SetFrameRate(2);
  GetGlobalTimer()->SetTime(51);  // two frames on
  EXPECT_EQ(Texel(frames.GetTexture(), 0, 0) & 0xFFFFFF, 0x0000FFu);
  g_TimerMode = 0;
}

TEST_F(TextureLoading, RecordFieldsAndFailures) {
  DiffuseMap empty;
  // A record without textures still sets the address modes; only the name falls back to a fixed
  // word and the texture stays null.
  empty.LoadTexture(Record({}, 0x1C), noImages_, *cache_, "");
  EXPECT_EQ(empty.m_strName, "Unloaded");
  EXPECT_EQ(empty.GetTexture(), nullptr);
  EXPECT_EQ(empty.m_nAddressU, DWORD(D3DTADDRESS_BORDER));
  EXPECT_EQ(empty.m_nAddressV, DWORD(D3DTADDRESS_MIRROR));

  LogMark mark;
  DiffuseMap missing;
  missing.LoadTexture(Record({"Nowhere.png", "Green.jpg"}), noImages_, *cache_, "");
  EXPECT_NE(mark.Text().find("FAILED to find and load texture: Nowhere.png\n"), std::string::npos);
  // The list holds just what was loaded, so a position in it need not match the position in the
  // record.
  EXPECT_EQ(missing.m_Textures.size(), 1u);  // the missing entry leaves a gap, the next one loads

  LogMark broken;
  DiffuseMap bad;
  bad.LoadTexture(Record({"Broken.png"}, 0, 256, 256), noImages_, *cache_, "");
  EXPECT_TRUE(bad.m_Textures.empty());
  EXPECT_NE(broken.Text().find("Error loading texture Broken.png: D3DXERR_INVALIDDATA\n"), std::string::npos);
  EXPECT_EQ(broken.Text().find("half sized"), std::string::npos);  // no retry below 2048
  // A failed load must leave no entry behind, or a later map would be given a texture that does
  // not exist.
  EXPECT_EQ(cache_->Find("Broken.png", MaterialMapID_Diffuse), nullptr);
}

TEST_F(TextureLoading, LargeRequestsAreRetriedAtHalfSize) {
  LogMark mark;
  DiffuseMap bad;
  // The requested size of 2048 sets off the second attempt, and the file's own size plays no part
  // since it cannot be decoded. The half-size attempt fails on the same data, so the log holds the
  // first error, the retry line and the second error.
  bad.LoadTexture(Record({"Broken.png"}, 0, 2048, 2048), noImages_, *cache_, "");
  std::string log = mark.Text();
  EXPECT_NE(log.find("Error loading texture Broken.png: D3DXERR_INVALIDDATA\n"), std::string::npos);
  EXPECT_NE(log.find("Trying to load half sized texture: FAILED\n"), std::string::npos);
  EXPECT_NE(log.find("Error: D3DXERR_INVALIDDATA\n"), std::string::npos);
}

TEST_F(TextureLoading, HalvedSizeDropsTheTopMipLevelOfCompressedImages) {
  CHalvingTextureSizeModifier lowQuality(false);
  Map::s_pTextureSizeModifier = &lowQuality;
  TextureMipLevels::s_nDiffuse = 0;  // the whole chain
  DiffuseMap map;
  // The record asks for 1024, the modifier makes it 512, and the compressed file is served by
  // leaving out its largest level instead of being rescaled.
  map.LoadTexture(Record({"Mips1024.dds"}, 0, 1024, 1024), noImages_, *cache_, "");
  IDirect3DTexture9* texture = AsTexture(map.GetTexture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(LevelDesc(texture).Width, 512u);
  // A 512 texture has levels 512, 256 and so on down to 1, which is 10; the full chain from 1024
  // would have 11.
  EXPECT_EQ(texture->GetLevelCount(), 10u);
  EXPECT_EQ(FirstDxtColour(texture, 0), 0x07E0);  // the file's second level (green) is now the top
  EXPECT_EQ(FirstDxtColour(texture, 1), 0x001F);  // and its third (blue) follows
}

TEST_F(TextureLoading, SizeModifierKeepsNamedEntriesAndHighQuality) {
  CHalvingTextureSizeModifier lowQuality(false, {"Keep.jpg"});
  int w = 1024, h = 512;
  lowQuality.ModifySize("Other.jpg", w, h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);
  // ModifySize writes its result into its arguments, so the sizes are set again before the next
  // call.
  w = 1024, h = 512;
  lowQuality.ModifySize("Keep.jpg", w, h);
  EXPECT_EQ(w, 1024);
  // In high quality even a name outside the keep list retains its size.
  lowQuality.SetHighQuality(true);
  lowQuality.ModifySize("Other.jpg", w, h);
  EXPECT_EQ(w, 1024);
}

TEST_F(TextureLoading, AlphaIsDerivedFromColourOnlyForImagesWithoutAlpha) {
  AlphaMap alpha;
  alpha.LoadTexture(Record({"Bands.jpg"}), noImages_, *cache_, "");
  ASSERT_EQ(LevelDesc(alpha.GetTexture()).Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(Texel(alpha.GetTexture(), 4, 0) >> 24, 0u);
  // The JPEG's middle band decodes to roughly 120, so a few steps of compression loss are allowed;
  // the black and white bands are expected to be exact.
  EXPECT_NEAR(double(Texel(alpha.GetTexture(), 4, 8) >> 24), 120.0, 3.0);
  EXPECT_EQ(Texel(alpha.GetTexture(), 4, 15) >> 24, 255u);

  DiffuseAlphaMap cutOff;
  cutOff.LoadTexture(Record({"Bands.JPG"}, 1), noImages_, *cache_, "");
  EXPECT_EQ(Texel(cutOff.GetTexture(), 4, 0) >> 24, 0u);
  // The row that gave about 120 in the alpha map above is fully opaque here, while black stays at
  // 0: the alpha is cut to one of the two ends rather than graded.
  EXPECT_EQ(Texel(cutOff.GetTexture(), 4, 8) >> 24, 255u);

  // A PNG with an upper-case extension keeps its own alpha.
  AlphaMap png;
  png.LoadTexture(Record({"Checker.PNG"}), noImages_, *cache_, "");
  // The texel is half-transparent blue, so 0x80 is the image's stored alpha and shows that none
  // was worked out from the colour.
  EXPECT_EQ(Texel(png.GetTexture(), 12, 3) >> 24, 0x80u);
}

TEST_F(TextureLoading, AlphaImageCombinedWithItsDiffuseMap) {
  DiffuseMap diffuse;
  diffuse.LoadTexture(Record({"Green.jpg"}, 2), noImages_, *cache_, "");
  DiffuseAlphaMap combined;
  // The colour is taken from the diffuse map's texture and the alpha from the brightness of
  // Bands.jpg. The result is a new texture, so its name joins both, diffuse first, to keep it
  // apart from its sources in the cache.
  combined.LoadTextureForMaterial(Record({"Bands.jpg"}), noImages_, *cache_, &diffuse);
  EXPECT_EQ(combined.m_strName, "Green.jpgBands.jpg");
  ASSERT_EQ(combined.m_Textures.size(), 1u);
  uint32_t dark = Texel(combined.GetTexture(), 4, 0), light = Texel(combined.GetTexture(), 4, 15);
  EXPECT_EQ(dark >> 24, 0u);
  EXPECT_EQ(light >> 24, 255u);
  // Compared with the diffuse texture's own texel and not with a fixed colour, because a decoded
  // JPEG need not hit the exact green.
  EXPECT_EQ(light & 0xFFFFFF, Texel(diffuse.GetTexture(), 4, 15) & 0xFFFFFF);  // the diffuse colour
  EXPECT_NE(cache_->Find("Green.jpgBands.jpg", MaterialMapID_DiffuseAlpha), nullptr);

  // Different sizes cannot be combined.
  DiffuseMap small;
  // Sign.tga is 8x8 and Bands.jpg 16x16. The message gives the joined name and the alpha image's
  // size first, then the diffuse map's.
  small.LoadTexture(Record({"Sign.tga"}, 2), noImages_, *cache_, "");
  LogMark mark;
  DiffuseAlphaMap mismatched;
  mismatched.LoadTextureForMaterial(Record({"Bands.jpg"}), noImages_, *cache_, &small);
  EXPECT_NE(mark.Text().find("Can't combine two textures: 'Sign.tgaBands.jpg' and 'Sign.tga'. "
                             "There are have different sizes: (16, 16) and (8, 8).\n"),
            std::string::npos)
      << mark.Text();
}

TEST_F(TextureLoading, CubeEnvironmentMapFromDds) {
  EnvironmentMap map;
  map.LoadTexture(Record({"Sky.dds"}), noImages_, *cache_, "");
  ASSERT_NE(map.m_pCubeTexture, nullptr);
  // A cube file fills m_pCubeTexture alone, and GetTexture then returns the cube although the list
  // of 2D textures is empty.
  EXPECT_TRUE(map.m_Textures.empty());
  EXPECT_EQ(map.GetTexture(), map.m_pCubeTexture);
  // A cube is looked up by direction, so the coordinates are reflection vectors and keep three
  // components.
  EXPECT_EQ(map.GetTexCoordIndex(), DWORD(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR));
  EXPECT_EQ(map.GetTextureTransformFlags(), DWORD(D3DTTFF_COUNT3));
  EXPECT_EQ(CubeFaceTexel(map.m_pCubeTexture, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(CubeFaceTexel(map.m_pCubeTexture, 5) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(EnvironmentMap::s_cubeTextures.count("Sky.dds"), 1u);
}

TEST_F(TextureLoading, CubeEnvironmentMapFromFaceImages) {
  const uint32_t kFaces[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  EnvironmentMap six;
  six.LoadTexture(Record({"Face0.png", "Face1.png", "Face2.png", "Face3.png", "Face4.png", "Face5.png"}, 0, 8, 8),
                  noImages_, *cache_, "");
  ASSERT_NE(six.m_pCubeTexture, nullptr);
  EXPECT_TRUE(six.m_bCubeComplete);
  ASSERT_EQ(six.m_Textures.size(), 1u);  // image 1 is both the 2D texture and face 0
  EXPECT_EQ(Texel(six.m_Textures[0], 0, 0) & 0xFFFFFF, 0xFF0000u);
  // The six colours differ, so an image placed on the wrong face would be noticed.
  for (int face = 0; face < 6; ++face) EXPECT_EQ(CubeFaceTexel(six.m_pCubeTexture, face) & 0xFFFFFF, kFaces[face]);

  TextureCache ownCache(device_.Get());  // "Face0.png" is cached as six's 2D texture
  EnvironmentMap seven;
  seven.LoadTexture(Record({"Preview.png", "Face0.png", "Face1.png", "Face2.png", "Face3.png", "Face4.png",
                            "Face5.png"}, 0, 8, 8),
                    noImages_, ownCache, "");
  ASSERT_EQ(seven.m_Textures.size(), 1u);
  // With seven images the first is the 2D texture only, and the faces start at the second entry,
  // one place later than with six.
  EXPECT_EQ(Texel(seven.m_Textures[0], 0, 0) & 0xFFFFFF, 0x0A141Eu);
  for (int face = 0; face < 6; ++face) EXPECT_EQ(CubeFaceTexel(seven.m_pCubeTexture, face) & 0xFFFFFF, kFaces[face]);

  // A map naming a completed cube takes it after its first entry and loads nothing more.
  EnvironmentMap again;
  LogMark mark;
  // The Nowhere files do not exist, so an attempt to load them would be logged; their absence from
  // the log shows that the finished cube was taken instead.
  again.LoadTexture(Record({"Face0.png", "Nowhere1.png", "Nowhere2.png"}, 0, 8, 8), noImages_, *cache_, "");
  EXPECT_EQ(again.m_pCubeTexture, six.m_pCubeTexture);
  EXPECT_TRUE(again.m_bCubeComplete);
  EXPECT_EQ(mark.Text().find("Nowhere"), std::string::npos);
}

TEST_F(TextureLoading, FormatChoosersFollowTheDisplayFormat) {
  // Xvfb runs at 24 bits: the orders for displays other than R5G6B5.
  EXPECT_EQ(ChooseOpaqueTextureFormat(device_.Get()), D3DFMT_X8R8G8B8);
  EXPECT_EQ(ChooseAlphaTextureFormat(device_.Get()), D3DFMT_A8R8G8B8);
  EXPECT_EQ(ChooseDiffuseAlphaTextureFormat(device_.Get()), D3DFMT_A8R8G8B8);
  EXPECT_EQ(ChooseLightMapTextureFormat(device_.Get()), D3DFMT_A8R8G8B8);
  EXPECT_FALSE(IsTextureFormatSupported(device_.Get(), D3DFMT_A8R3G3B2, false) &&
               IsTextureFormatSupported(device_.Get(), D3DFORMAT(0x7FFFFFF0), false));
}

// --- StripTopMipLevels on hand-made headers ---

std::string DxtHeader(const char* fourCc, uint32_t size, uint32_t mips) {
  // A DDS file starts with the 4-byte magic and a 124-byte header. Height is at 12, width at 16,
  // the mip count at 28 and the four-character code at 84; the other fields stay zero.
  std::string header(128, '\0');
  std::memcpy(&header[0], "DDS ", 4);
  std::memcpy(&header[12], &size, 4);
  std::memcpy(&header[16], &size, 4);
  std::memcpy(&header[28], &mips, 4);
  std::memcpy(&header[84], fourCc, 4);
  return header;
}

TEST(StripTopMipLevels, OnlyWholeDxtFilesAreStripped) {
  // DXT1 stores 8 bytes for each 4x4 block, so 8x8 takes 4 blocks or 32 bytes, and each smaller
  // level still takes a whole block.
  std::string dxt1 = DxtHeader("DXT1", 8, 4) + std::string(32 + 8 + 8 + 8, 'x');  // 8x8, 4x4, 2x2, 1x1
  unsigned length = 0;
  const uint8_t* out = StripTopMipLevels(reinterpret_cast<const uint8_t*>(dxt1.data()), unsigned(dxt1.size()), 1, &length);
  // The function returns either its input or a new array. This has to stop the test when it is the
  // input, because the delete[] below would otherwise free the string's memory.
  ASSERT_NE(out, reinterpret_cast<const uint8_t*>(dxt1.data()));
  // The header is kept and only the 32 bytes of the 8x8 level go; width and mip count in the new
  // header drop from 8 to 4 and from 4 to 3.
  EXPECT_EQ(length, dxt1.size() - 32);
  uint32_t width, mips;
  std::memcpy(&width, out + 16, 4);
  std::memcpy(&mips, out + 28, 4);
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(mips, 3u);
  delete[] out;

  struct Case {
    const char* what;
    std::string data;
  };
  // Each entry breaks one condition: the compression code, the 128 header bytes, a level left to
  // keep, or enough data. A 4096 DXT1 top level alone would need 8 MiB, far more than the 64 bytes
  // given.
  const Case unchanged[] = {
      {"not DXT", DxtHeader("ATI2", 8, 4) + std::string(56, 'x')},
      {"header cut short", DxtHeader("DXT1", 8, 4).substr(0, 100)},
      {"only a magic", std::string("DDS ")},
      {"one level", DxtHeader("DXT5", 8, 1) + std::string(64, 'x')},
      {"levels larger than the data", DxtHeader("DXT1", 4096, 13) + std::string(64, 'x')},
      {"not a DDS", std::string(200, 'x')},
  };
  for (const Case& c : unchanged) {
    SCOPED_TRACE(c.what);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(c.data.data());
    // Getting the same pointer back means nothing was allocated, so there is nothing to free here.
    EXPECT_EQ(StripTopMipLevels(in, unsigned(c.data.size()), 2, &length), in);
    EXPECT_EQ(length, c.data.size());
  }
}

TEST(FormatChannelMasks, TableOfFormats) {
  struct Case {
    D3DFORMAT format;
    int bits;
    uint32_t alpha, red;
    int redShift;
  };
  // X8R8G8B8 reports the same alpha mask as A8R8G8B8, while X1R5G5B5 reports none. The shift is
  // the lowest set bit of the red mask, 0xF800 giving 11, and DXT1 has no single texels to mask,
  // so everything is 0.
  const Case cases[] = {{D3DFMT_A8R8G8B8, 32, 0xFF000000, 0xFF0000, 16}, {D3DFMT_X8R8G8B8, 32, 0xFF000000, 0xFF0000, 16},
                        {D3DFMT_R5G6B5, 16, 0, 0xF800, 11},             {D3DFMT_X1R5G5B5, 16, 0, 0x7C00, 10},
                        {D3DFMT_A4R4G4B4, 16, 0xF000, 0xF00, 8},        {D3DFMT_A8, 8, 0xFF, 0, 0},
                        {D3DFMT_A8R3G3B2, 16, 0xFF00, 0xE0, 5},         {D3DFMT_DXT1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    FormatChannelMasks m = GetFormatChannelMasks(c.format);
    EXPECT_EQ(m.bits, c.bits) << c.format;
    EXPECT_EQ(m.alphaMask, c.alpha) << c.format;
    EXPECT_EQ(m.redMask, c.red) << c.format;
    EXPECT_EQ(m.redShift, c.redShift) << c.format;
  }
}

}  // namespace
