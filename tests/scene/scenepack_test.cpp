// The scene container format: the input stream over storage files, round trips of every message and
// vertex format through the authoring library and the reader, corrupt files that must fail cleanly, and
// scene files decoded ahead on a thread of their own.
#include <gtest/gtest.h>

#include <direct.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <google/protobuf/unknown_field_set.h>

#include "Engine/Log.h"
#include "Engine/ScenePackDecode.h"
#include "Engine/ScenePackFile.h"
#include "Engine/ScenePackMesh.h"
#include "MemoryFile.h"
#include "SceneAuthoring/Images.h"
#include "SceneAuthoring/Recipes.h"
#include "SceneAuthoring/SceneBuilder.h"

namespace {

using namespace SceneAuthoring;
using SceneTest::LogSince;
using SceneTest::MemoryFile;

// Runs the real parser over bytes in memory. The result is false for damaged input, and the scene
// may then hold the part that was read before the damage.
bool Parse(const std::string& bytes, ScenePack::Scene* scene) {
  MemoryFile file(bytes);
  return ParseScenePackFile(&file, scene);
}

// Vertices that use every component, so that each format keeps a different subset of them.
std::vector<Vertex> SampleVertices(int count) {
  std::vector<Vertex> vertices{size_t(count)};
  for (int i = 0; i < count; ++i) {
    Vertex& v = vertices[size_t(i)];
    // The components change with the vertex number, so swapped or shifted vertices show up in a
    // comparison.
    const float f = float(i);
    v.position = {f, f + 0.5f, -f};
    v.normal = Normalize({1, f, 2});
    v.diffuse = 0xFF102030u + uint32_t(i);
    // Each set is moved by its own number, so that reading set 1 in place of set 0 is noticed.
    // Quarters and eighths are exact in a float, which suits the byte comparisons below.
    for (int t = 0; t < 3; ++t) v.tex[t] = {f * 0.25f + float(t), 1 - f * 0.125f};
    v.weights[0] = 0.5f;
    v.weights[1] = 0.25f;
    v.weights[2] = 0.125f;
    v.bones[0] = uint8_t(i);
    v.bones[1] = 3;
    v.bones[2] = 255;
    v.bones[3] = 255;
  }
  return vertices;
}

// A quad of four vertices and two triangles, so a record has six indices in 12 bytes. The tests of
// damaged mesh records count on these numbers.
MeshBuilder SampleMesh(uint32_t fvf, const std::string& material) {
  MeshBuilder mesh(fvf);
  for (const Vertex& v : SampleVertices(4)) mesh.AddVertex(v);
  mesh.AddTriangle(0, 1, 2).AddTriangle(0, 2, 3).SetMaterial(material);
  return mesh;
}

// The position in this list is also the mesh number within Child, so the vertex format test can
// use one index for both. A format added here moves the mesh with bones, which other tests address
// as number 5.
const uint32_t kFormats[] = {Fvf::kPositionNormal, Fvf::kPositionNormalTex1, Fvf::kPositionNormalTex2,
                             Fvf::kPositionNormalDiffuseTex3, Fvf::kSkinnedTex1};

// A scene with every message and field of the format and a mesh in every vertex format.
SceneBuilder FullScene() {
  // Tests below address the parts by position: geometry 0, 1 and 2 are Parent, Child and Morph,
  // lights 0, 1 and 2 are Sun, Lamp and Spot, cameras 0 and 1 the perspective and the orthographic
  // one. New parts belong at the end of their kind, otherwise those tests edit or check the wrong
  // record.
  SceneBuilder scene;
  scene.AddTextureImage("Sand.tga", MakeSolidTgaImage(4, 4, 0xFFC0A060));
  scene.AddMaterial("Sand")
      .SetDiffuse({0.8f, 0.7f, 0.5f, 1})
      .SetAmbient({0.2f, 0.2f, 0.2f, 1})
      .SetSpecular({5, 4, 3, 1})
      .SetEmissive({0, 0, 0.1f, 1})
      .SetPower(12)
      .SetTwoSided(true)
      .SetAlphaRef(128)
      .SetMetadata("{\"diffuseMixMode\": \"MULTIPLY\", \"diffuseMixIndex\": 0}")
      .AddTextureMap(TextureMapBuilder("Diffuse").AddTexture("Sand.tga").SetAddressing(3, 2).SetFlags(2).SetSize(4, 4))
      .AddTextureMap(TextureMapBuilder("Light", 1).AddTexture("Light.dds").SetMetadata("{}"));
  scene.AddGeomObject("Parent").SetMatrix(Matrix4::Translation(1, 2, 3)).SetMetadata("{\"k\": [1, 2]}");
  GeomObjectBuilder& child = scene.AddGeomObject("Child");
  child.SetParent("Parent").AddMatrixFrame(0, Matrix4()).AddMatrixFrame(33, Matrix4::RotationZ(0.5f)).SetAnimTime(0, 33);
  for (uint32_t fvf : kFormats) child.AddMesh(SampleMesh(fvf, "Sand"));
  child.AddMesh(SampleMesh(Fvf::kSkinnedTex1, "Sand").AddBone("Parent", 0).AddBone("Child", 3).SetMetadata("{}"));
  // AddMesh fills the first mesh frame and AddMeshFrame adds the one at 40 ms, so the record holds
  // two.
  scene.AddGeomObject("Morph")
      .AddMesh(SampleMesh(Fvf::kPositionNormalTex1, ""))
      .AddMeshFrame(40, {SampleMesh(Fvf::kPositionNormalTex1, "")});
  scene.AddLight("Sun", LightType::Directional).SetDiffuse({1, 0.9f, 0.8f, 1}).ExcludeObject("Morph");
  scene.AddLight("Lamp", LightType::Point).SetRange(50).SetAttenuation(1, 0.1f, 0.01f).SetParent("Parent");
  scene.AddLight("Spot", LightType::Spot).SetCone(0.3f, 0.6f, 1).SetSpecular({1, 1, 1, 1}).SetAmbient({0.1f, 0, 0, 1});
  scene.AddCamera("Camera01").SetPerspective(1.0f, 1.5f, 2, 2000).SetMatrix(Matrix4::Translation(0, -10, 5));
  scene.AddCamera("Map").SetOrthographic(100, 50, 1, 500);
  scene.SetAmbient({0.3f, 0.3f, 0.4f, 0.5f}).ExcludeFromAmbient("Child").SetMetadata("{\"generator\": \"test\"}");
  return scene;
}

TEST(StorageFileInputStream, HandsOutTheFileInBlocksAndCountsBytes) {
  MemoryFile file(std::string(100, 'a'));
  StorageFileInputStream stream(&file);
  const void* data = nullptr;
  int size = 0;
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(size, 100);
  EXPECT_EQ(static_cast<const char*>(data)[99], 'a');
  EXPECT_EQ(stream.ByteCount(), 100);
  // False has two meanings, the end of the data and a failed read; HadReadError tells them apart.
  EXPECT_FALSE(stream.Next(&data, &size));
  EXPECT_FALSE(stream.HadReadError());
}

// Byte i has the value i, so the first byte handed out again shows its own offset. BackUp(10)
// after 64 bytes returns to 54 and takes the file position back too.
TEST(StorageFileInputStream, BackUpThenNextHandsOutTheSameBytesAgain) {
  std::string bytes;
  for (int i = 0; i < 64; ++i) bytes.push_back(char(i));
  MemoryFile file(bytes);
  StorageFileInputStream stream(&file);
  const void* data;
  int size;
  ASSERT_TRUE(stream.Next(&data, &size));
  stream.BackUp(10);
  EXPECT_EQ(stream.ByteCount(), 54);
  EXPECT_EQ(file.Tell(), 54);
  ASSERT_TRUE(stream.Next(&data, &size));
  ASSERT_EQ(size, 10);
  EXPECT_EQ(static_cast<const char*>(data)[0], char(54));
  EXPECT_EQ(stream.ByteCount(), 64);
}

// The comparison is strict: with 20 bytes left Skip(20) is refused and moves neither the file nor
// the count, while Skip(19) succeeds and leaves one byte.
TEST(StorageFileInputStream, SkipMovesOnlyWhenFewerThanTheBytesLeftAreSkipped) {
  MemoryFile file(std::string(30, 'x'));
  StorageFileInputStream stream(&file);
  EXPECT_TRUE(stream.Skip(10));
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_FALSE(stream.Skip(20));  // exactly the bytes left
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_EQ(stream.ByteCount(), 10);
  EXPECT_TRUE(stream.Skip(19));
  EXPECT_EQ(stream.GetBytesLeft(), 1);
}

// The 40 bytes that did arrive are not handed out, and the stream stays ended on the next call, so
// a parser cannot take a cut file for a short one.
TEST(StorageFileInputStream, AShortReadEndsTheStreamAsAnError) {
  MemoryFile file(std::string(40, 'x'), 100);  // claims 100 bytes, holds 40
  StorageFileInputStream stream(&file);
  const void* data;
  int size;
  EXPECT_FALSE(stream.Next(&data, &size));
  EXPECT_TRUE(stream.HadReadError());
  EXPECT_FALSE(stream.Next(&data, &size));
}

TEST(StorageFileInputStream, ReadsLargeFilesInTenMebibyteBlocks) {
  // The file repeats a ten-character pattern up to the given size, after a head that is empty
  // here.
  SceneTest::PatternFile file("", "0123456789", 25 * 1024 * 1024);
  StorageFileInputStream stream(&file);
  const void* data;
  int size;
  std::vector<int> sizes;
  while (stream.Next(&data, &size)) sizes.push_back(size);
  // 25 MiB come as two full blocks of 10 MiB and a last one of 5 MiB.
  EXPECT_EQ(sizes, (std::vector<int>{10485760, 10485760, 5242880}));
  EXPECT_FALSE(stream.HadReadError());
}

TEST(ScenePackRoundTrip, EveryMessageComesBackAsWritten) {
  const SceneBuilder builder = FullScene();
  ScenePack::Scene written;
  builder.WriteTo(&written);
  // Checked before anything is read, so that a required field forgotten in FullScene is reported
  // by name instead of appearing as a parse failure.
  ASSERT_TRUE(written.IsInitialized()) << written.InitializationErrorString();
  const std::string bytes = builder.Serialize();

  ScenePack::Scene read;
  ASSERT_TRUE(Parse(bytes, &read));
  // The comparison of bytes covers every field. The checks further down compare with the values
  // given to the builder, and so catch a mistake that writer and reader share.
  EXPECT_EQ(read.SerializeAsString(), written.SerializeAsString());
  EXPECT_EQ(read.DebugString(), written.DebugString());

  ASSERT_EQ(read.material_size(), 1);
  const ScenePack::Material& m = read.material(0);
  EXPECT_EQ(m.name(), "Sand");
  EXPECT_FLOAT_EQ(m.specular().r(), 5);
  EXPECT_TRUE(m.twosided());
  EXPECT_EQ(m.alpharef(), 128);
  ASSERT_EQ(m.texturemap_size(), 2);
  // The two modes are stored less one, above the flags: 3 becomes 2 at bit 2, 2 becomes 1 at bit
  // 4, and the flags of 2 fill the low bits, 8 + 16 + 2 = 26 in all.
  EXPECT_EQ(m.texturemap(0).addressmodes(), (2 << 2) | (1 << 4) | 2);
  EXPECT_EQ(m.texturemap(1).texcoordchannel(), 1);
  EXPECT_EQ(read.textureimage(0).data(), MakeSolidTgaImage(4, 4, 0xFFC0A060));
  EXPECT_EQ(read.geomobject(1).object().parentname(), "Parent");
  EXPECT_EQ(read.geomobject(1).object().animtimeend(), 33);
  EXPECT_EQ(read.geomobject(2).meshframe_size(), 2);
  EXPECT_EQ(read.light(0).type(), ScenePack::Light::DIRECTIONAL);
  EXPECT_EQ(read.light(0).excludedobject(0), "Morph");
  EXPECT_FLOAT_EQ(read.light(2).phi(), 0.6f);
  EXPECT_FLOAT_EQ(read.environment().ambient().a(), 0.5f);
  EXPECT_EQ(read.environment().ambientexcludedobject(0), "Child");
  EXPECT_EQ(read.metadata(), "{\"generator\": \"test\"}");

  D3DXMATRIX projection;
  MatrixFromScenePack(read.camera(0).projectionmatrix(), &projection);
  D3DXMATRIX expected;
  D3DXMatrixPerspectiveFovLH(&expected, 1.0f, 1.5f, 2, 2000);
  // The allowed error grows with entries larger than 1, because a float's precision is relative to
  // its size.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection[i], expected[i], 1e-4f * std::max(1.0f, fabsf(expected[i])));
  D3DXMatrixOrthoLH(&expected, 100, 50, 1, 500);
  MatrixFromScenePack(read.camera(1).projectionmatrix(), &projection);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection[i], expected[i], 1e-6f);
}

// The lit test scene that the end-to-end drawing tests load: every part is there as the recipe says.
TEST(ScenePackRoundTrip, TheLitTestSceneReadsBackWithAllItsParts) {
  SceneBuilder builder;
  BuildTestLitScene(builder);
  ScenePack::Scene read;
  ASSERT_TRUE(Parse(builder.Serialize(), &read));

  ASSERT_EQ(read.textureimage_size(), 1);
  EXPECT_EQ(read.textureimage(0).name(), "Checker.tga");
  // 64 x 64 pixels of four bytes are 16384 bytes; the image has to be larger because a TGA file
  // also carries a header.
  EXPECT_GT(read.textureimage(0).data().size(), 64u * 64u * 4u);
  ASSERT_EQ(read.material_size(), 3);
  EXPECT_EQ(read.material(0).name(), "Ground");
  ASSERT_EQ(read.material(0).texturemap_size(), 1);
  EXPECT_EQ(read.material(0).texturemap(0).typename_(), "Diffuse");
  EXPECT_EQ(read.material(0).texturemap(0).texture(0), "Checker.tga");
  EXPECT_FLOAT_EQ(read.material(1).power(), 20);

  // Looking objects up by name makes the checks independent of the order in which the recipe adds
  // them. The pointers lead into read, which is not changed while they are in use.
  std::map<std::string, const ScenePack::GeomObject*> objects;
  for (const ScenePack::GeomObject& o : read.geomobject()) objects[o.object().name()] = &o;
  ASSERT_EQ(objects.size(), 5u);
  for (const char* name : {"Ground", "Box", "Bone01", "Bone02", "Strip"}) ASSERT_TRUE(objects.count(name)) << name;
  EXPECT_EQ(objects["Bone02"]->object().parentname(), "Bone01");
  EXPECT_EQ(objects["Bone01"]->meshframe_size(), 0);
  const ScenePack::Mesh& ground = objects["Ground"]->meshframe(0).mesh(0);
  EXPECT_EQ(ground.vertexformat(), int(Fvf::kPositionNormalTex1));
  EXPECT_TRUE(CheckMeshRecord(ground, "Ground", 0));
  const ScenePack::Mesh& box = objects["Box"]->meshframe(0).mesh(0);
  EXPECT_EQ(box.materialname(), "BoxPaint");
  // Each of the six faces has four vertices of its own, for its own normal, and two triangles: 6 x
  // 4 = 24 vertices and 6 x 6 = 36 indices.
  EXPECT_EQ(box.numvertices(), 24);
  EXPECT_EQ(box.numindices(), 36);

  const ScenePack::Mesh& strip = objects["Strip"]->meshframe(0).mesh(0);
  ASSERT_TRUE(CheckMeshRecord(strip, "Strip", 0));
  EXPECT_TRUE(IsSkinnedVertexFormat(uint32_t(strip.vertexformat())));
  ASSERT_EQ(strip.bone_size(), 2);
  EXPECT_EQ(strip.bone(0).name(), "Bone01");
  EXPECT_EQ(strip.bone(1).index(), 1);
  // Lower vertices follow the first bone only, upper ones the second only, and every weight set sums to 1.
  const std::vector<Vertex> vertices = DecodeVertices(uint32_t(strip.vertexformat()), strip.vertices());
  ASSERT_EQ(vertices.size(), 10u);
  for (const Vertex& v : vertices) {
    EXPECT_NEAR(v.position.y, 0, 1e-6f);
    EXPECT_NEAR(v.weights[0] + v.weights[1], 1, 1e-6f);
    // The weight has to be exactly 1 here, not merely close. As the two sum to 1, the other bone
    // then has no pull on these vertices.
    if (v.position.z < 0.5f) {
      EXPECT_EQ(v.weights[0], 1);
    }
    if (v.position.z > 3.5f) {
      EXPECT_EQ(v.weights[1], 1);
    }
    EXPECT_EQ(v.bones[0], 0);
    EXPECT_EQ(v.bones[1], 1);
    EXPECT_EQ(v.bones[2], 255);
    EXPECT_NEAR(v.normal.y, -1, 1e-6f);
  }

  ASSERT_EQ(read.light_size(), 1);
  EXPECT_EQ(read.light(0).object().name(), "Light01");
  EXPECT_EQ(read.light(0).type(), ScenePack::Light::POINT);
  ASSERT_EQ(read.camera_size(), 1);
  D3DXMATRIX world;
  MatrixFromScenePack(read.camera(0).object().matrixframe(0).matrix(), &world);
  // The camera looks at the box from the front and above: its look direction is the negated third row.
  D3DXVECTOR3 look(-world._31, -world._32, -world._33), toBox(0 - world._41, 0 - world._42, 1 - world._43);
  D3DXVec3Normalize(&toBox, &toBox);
  // Only toBox is normalised, so a result of 1 relies on a camera matrix without scale, whose
  // third row has length 1. The target is the point (0, 0, 1).
  EXPECT_NEAR(D3DXVec3Dot(&look, &toBox), 1, 1e-5f);
  EXPECT_TRUE(read.has_environment());
}

TEST(ScenePackRoundTrip, EveryVertexFormatKeepsItsComponentsAndLayout) {
  ScenePack::Scene read;
  ASSERT_TRUE(Parse(FullScene().Serialize(), &read));
  const ScenePack::MeshFrame& frame = read.geomobject(1).meshframe(0);
  const std::vector<Vertex> source = SampleVertices(4);
  for (size_t f = 0; f < std::size(kFormats); ++f) {
    const ScenePack::Mesh& mesh = frame.mesh(int(f));
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << kFormats[f]);
    EXPECT_EQ(uint32_t(mesh.vertexformat()), kFormats[f]);
    // The byte count has to be the vertex count times the stride, with no padding between vertices
    // or at the end.
    EXPECT_EQ(uint32_t(mesh.vertices().size()), 4 * VertexFormatStride(kFormats[f]));
    EXPECT_TRUE(CheckMeshRecord(mesh, "Child", unsigned(f)));
    const std::vector<Vertex> back = DecodeVertices(kFormats[f], mesh.vertices());
    ASSERT_EQ(back.size(), 4u);
    VertexLayout layout;
    ASSERT_TRUE(GetVertexLayout(kFormats[f], &layout));
    EXPECT_EQ(layout.stride, VertexFormatStride(kFormats[f]));
    for (size_t i = 0; i < 4; ++i) {
      // Compared as raw bytes, three floats in 12, because the formats store floats unchanged and
      // no rounding is allowed.
      EXPECT_EQ(memcmp(&back[i].position, &source[i].position, 12), 0);
      EXPECT_EQ(memcmp(&back[i].normal, &source[i].normal, 12), 0);
      // A negative offset marks a component that the format does not have; such components are not
      // compared, as the source vertices fill them regardless.
      if (layout.diffuse >= 0) {
        EXPECT_EQ(back[i].diffuse, source[i].diffuse);
      }
      for (int t = 0; t < layout.texSets; ++t) EXPECT_EQ(memcmp(&back[i].tex[t], &source[i].tex[t], 8), 0);
      if (layout.boneIndices >= 0) {
        EXPECT_EQ(memcmp(back[i].weights, source[i].weights, 12), 0);
        EXPECT_EQ(memcmp(back[i].bones, source[i].bones, 4), 0);
      }
    }
    EXPECT_EQ(DecodeIndices(mesh.indices()), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  }
  // The layouts of the shipped formats, byte by byte.
  VertexLayout l;
  ASSERT_TRUE(GetVertexLayout(Fvf::kPositionNormalDiffuseTex3, &l));
  // Position 12, normal 12, colour 4 and three texture sets of 8 bytes add up to 52. The colour
  // therefore starts at 24 and the texture coordinates at 28.
  EXPECT_EQ(l.stride, 52u);
  EXPECT_EQ(l.diffuse, 24);
  EXPECT_EQ(l.texCoords, 28);
  ASSERT_TRUE(GetVertexLayout(Fvf::kSkinnedTex1, &l));
  // The blend data stand between position and normal: three weights at 12, four index bytes at 24,
  // the normal at 28 and one texture set at 40, which ends at 48.
  EXPECT_EQ(l.stride, 48u);
  EXPECT_EQ(l.weights, 12);
  EXPECT_EQ(l.boneIndices, 24);
  EXPECT_EQ(l.normal, 28);
  EXPECT_EQ(l.texCoords, 40);
  const ScenePack::Mesh& bones = frame.mesh(5);
  ASSERT_EQ(bones.bone_size(), 2);
  EXPECT_EQ(bones.bone(1).name(), "Child");
  EXPECT_EQ(bones.bone(1).index(), 3);
}

TEST(ScenePackRoundTrip, AFileWrittenToDiskIsReadThroughTheMainStorage) {
  // The result is ignored, since the folder may already be there from an earlier run; if it cannot
  // be made, the write below fails.
  _mkdir("scenes");
  ASSERT_TRUE(FullScene().WriteFile("scenes\\Full.SSS"));
  Storage::CDiskStorage disk;
  disk.SetRoot("scenes");
  Storage::GetMainStorage()->AddStorage(&disk, false);
  ScenePack::Scene read;
  bool found = false;
  EXPECT_TRUE(ReadScenePackFile("Full.SSS", &read, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(read.geomobject_size(), 3);
  // found still holds true from the call before, so the reader has to write it on failure as well.
  EXPECT_FALSE(ReadScenePackFile("Missing.SSS", &read, &found));
  EXPECT_FALSE(found);
  // A broken file is reported with its path.
  ASSERT_TRUE(WriteBytesToFile("scenes\\Broken.SSS", FullScene().Serialize().substr(0, 100)));
  const size_t mark = g_Log.GetText().size();
  EXPECT_FALSE(ReadScenePackFile("Broken.SSS", &read, &found));
  // A false result with found set means a damaged file, and with found clear a missing one.
  // Callers need both values to tell the two apart.
  EXPECT_TRUE(found);
  EXPECT_NE(LogSince(mark).find("FAILED to parse scene file: Broken.SSS\n"), std::string::npos) << LogSince(mark);
  // The main storage keeps a plain pointer: take the folder out again before it goes.
  struct Unmount : Storage::CMainStorage {
    // Deriving from CMainStorage lets this function reach the storage list. std::remove moves the
    // other storages forward in their order, and erase then cuts off the tail.
    static void Remove(Storage::IStorage* s) {
      auto& list = static_cast<Unmount*>(Storage::GetMainStorage())->m_Storages;
      list.erase(std::remove(list.begin(), list.end(), s), list.end());
    }
  };
  Unmount::Remove(&disk);
}

// No bytes at all are a valid message with no fields set, so an empty file succeeds. A reader that
// needs content has to check for it.
TEST(ScenePackFormat, AnEmptyFileIsAnEmptyScene) {
  ScenePack::Scene scene;
  scene.add_camera();  // whatever was there goes
  ASSERT_TRUE(Parse("", &scene));
  EXPECT_EQ(scene.ByteSizeLong(), 0u);
  EXPECT_FALSE(scene.has_environment());
}

TEST(ScenePackFormat, PackedMatrixValuesReadAsSeparateOnes) {
  // Matrix { values: 1, 2, 3 } written unpacked (tag 0x0D per value) and packed (tag 0x0A, length 12).
  const std::string unpacked("\x0D\x00\x00\x80\x3F\x0D\x00\x00\x00\x40\x0D\x00\x00\x40\x40", 15);
  // Packed, the three floats share one tag and one length, 2 + 12 = 14 bytes; unpacked, each has
  // its own tag, 3 x 5 = 15. The lengths are passed explicitly because the text contains zero
  // bytes, at which a plain C string would end.
  const std::string packed("\x0A\x0C\x00\x00\x80\x3F\x00\x00\x00\x40\x00\x00\x40\x40", 14);
  ScenePack::Matrix a, b;
  ASSERT_TRUE(a.ParseFromString(unpacked));
  ASSERT_TRUE(b.ParseFromString(packed));
  EXPECT_EQ(a.SerializeAsString(), b.SerializeAsString());
  ASSERT_EQ(b.values_size(), 3);
  EXPECT_EQ(b.values(2), 3.0f);
  // What the library writes is the unpacked form.
  ScenePack::Scene scene;
  FullScene().WriteTo(&scene);
  const std::string matrix = scene.camera(0).projectionmatrix().SerializeAsString();
  // Sixteen values of one tag byte and four float bytes each, 80 in all; the packed form would
  // take 66.
  EXPECT_EQ(matrix.size(), 16u * 5);
  EXPECT_EQ(matrix[0], '\x0D');
}

// Adds an unknown varint field and an unknown length-delimited field to every message of the tree.
void AddUnknownFields(google::protobuf::Message* message) {
  const google::protobuf::Reflection* r = message->GetReflection();
  r->MutableUnknownFields(message)->AddVarint(1000, 42);
  r->MutableUnknownFields(message)->AddLengthDelimited(1001, "unknown");
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  // Lists just the fields that are set, so the walk does not create sub-messages that the scene
  // lacked.
  r->ListFields(*message, &fields);
  for (const google::protobuf::FieldDescriptor* f : fields) {
    if (f->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (f->is_repeated()) {
      for (int i = 0; i < r->FieldSize(*message, f); ++i) AddUnknownFields(r->MutableRepeatedMessage(message, f, i));
    } else {
      AddUnknownFields(r->MutableMessage(message, f));
    }
  }
}

TEST(ScenePackFormat, UnknownFieldsInEveryMessageAreSkipped) {
  ScenePack::Scene written;
  FullScene().WriteTo(&written);
  ScenePack::Scene withUnknown = written;
  AddUnknownFields(&withUnknown);
  const std::string bytes = withUnknown.SerializeAsString();
  // Guards the test itself: at 13 bytes a message the growth passes 100 once eight messages are
  // reached, which proves that the recursion went below the top level.
  ASSERT_GT(bytes.size(), written.SerializeAsString().size() + 100);
  ScenePack::Scene read;
  ASSERT_TRUE(Parse(bytes, &read));
  // The parser keeps unknown fields and would write them out again, so they are dropped throughout
  // the tree before the comparison.
  read.DiscardUnknownFields();
  EXPECT_EQ(read.SerializeAsString(), written.SerializeAsString());
}

// A valid scene's bytes with one change made by `edit`.
std::string Edited(const std::function<void(ScenePack::Scene&)>& edit) {
  ScenePack::Scene scene;
  FullScene().WriteTo(&scene);
  edit(scene);
  // The partial form leaves out the check for required fields. The edits remove just such fields,
  // and the ordinary call is not meant for incomplete messages.
  return scene.SerializePartialAsString();
}

std::string Repeat(char c, int n) { return std::string(size_t(n), c); }

struct CorruptCase {
  const char* name;
  // A function and not a string, so that the bytes are made when the case runs. Some cases hold a
  // reference to the valid scene's bytes, which therefore have to outlive the table.
  std::function<std::string()> bytes;
  // The size that the file reports. The short read case sets it to the full length while handing
  // over half of the bytes; the others leave it at -1.
  int claimedSize = -1;
};

TEST(ScenePackFormat, CorruptFilesFailCleanly) {
  using S = ScenePack::Scene;
  const std::string valid = FullScene().Serialize();
  // The cases come in three kinds: a required field taken out of a good scene, bytes that break
  // the wire format, and a file shorter than it claims. The byte 0x7B opens a group and 0x7C
  // closes it, so Repeat builds nesting of any depth; 101 levels are one beyond the limit of 100.
  // Lengths that are negative or exceed the file must fail without an attempt to allocate or read
  // that much.
  const std::vector<CorruptCase> cases = {
      {"material without name", [] { return Edited([](S& s) { s.mutable_material(0)->clear_name(); }); }},
      {"colour without alpha", [] { return Edited([](S& s) { s.mutable_material(0)->mutable_diffuse()->clear_a(); }); }},
      {"material without power", [] { return Edited([](S& s) { s.mutable_material(0)->clear_power(); }); }},
      {"texture map without slot",
       [] { return Edited([](S& s) { s.mutable_material(0)->mutable_texturemap(0)->clear_typename_(); }); }},
      {"texture map without channel",
       [] { return Edited([](S& s) { s.mutable_material(0)->mutable_texturemap(1)->clear_texcoordchannel(); }); }},
      {"image without data", [] { return Edited([](S& s) { s.mutable_textureimage(0)->clear_data(); }); }},
      {"geometry without properties", [] { return Edited([](S& s) { s.mutable_geomobject(0)->clear_object(); }); }},
      {"object without name",
       [] { return Edited([](S& s) { s.mutable_geomobject(1)->mutable_object()->clear_name(); }); }},
      {"matrix frame without matrix", [] {
         return Edited([](S& s) { s.mutable_geomobject(1)->mutable_object()->mutable_matrixframe(1)->clear_matrix(); });
       }},
      {"matrix frame without time", [] {
         return Edited([](S& s) { s.mutable_geomobject(1)->mutable_object()->mutable_matrixframe(0)->clear_time(); });
       }},
      {"mesh frame without time", [] { return Edited([](S& s) { s.mutable_geomobject(2)->mutable_meshframe(1)->clear_time(); }); }},
      {"mesh without vertex count",
       [] { return Edited([](S& s) { s.mutable_geomobject(1)->mutable_meshframe(0)->mutable_mesh(2)->clear_numvertices(); }); }},
      {"mesh without vertices",
       [] { return Edited([](S& s) { s.mutable_geomobject(1)->mutable_meshframe(0)->mutable_mesh(0)->clear_vertices(); }); }},
      {"bone without slot", [] {
         return Edited(
             [](S& s) { s.mutable_geomobject(1)->mutable_meshframe(0)->mutable_mesh(5)->mutable_bone(1)->clear_index(); });
       }},
      {"light without type", [] { return Edited([](S& s) { s.mutable_light(1)->clear_type(); }); }},
      {"light without colour", [] { return Edited([](S& s) { s.mutable_light(0)->clear_specular(); }); }},
      {"light with an unknown type", [] {
         // Light { object {name "L"} type 9 diffuse/specular/ambient {r g b a} } inside Scene field 4.
         ScenePack::Light light;
         light.mutable_object()->set_name("L");
         for (ScenePack::Color* c : {light.mutable_diffuse(), light.mutable_specular(), light.mutable_ambient()}) {
           c->set_r(1);
           c->set_g(1);
           c->set_b(1);
           c->set_a(1);
         }
         // The type is appended by hand because the generated setter is meant for known values.
         // The parser files an unknown enum value among the unknown fields, so the light ends up
         // without its required type and is refused like the one whose type was cleared.
         std::string body = light.SerializeAsString() + std::string("\x10\x09", 2);
         // One byte can carry a length up to 127. The one-letter name, three colours and the type
         // stay below that; a longer body would need a length of two bytes.
         return std::string("\x22", 1) + char(body.size()) + body;
       }},
      {"camera without projection", [] { return Edited([](S& s) { s.mutable_camera(1)->clear_projectionmatrix(); }); }},
      {"length beyond the file", [] { return std::string("\x0A\xFF\xFF\xFF\xFF\x07", 6) + "abc"; }},
      {"negative length", [] { return std::string("\x3A\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 11) + "abc"; }},
      {"eleven-byte varint", [] { return std::string("\x08") + Repeat('\xFF', 10) + std::string("\x01"); }},
      {"zero tag inside", [&valid] { return valid.substr(0, 30) + std::string("\x00", 1) + valid.substr(30); }},
      {"zero tag at the end", [&valid] { return valid + std::string("\x00", 1); }},
      {"end-group at the top", [&valid] { return std::string("\x0C") + valid; }},
      {"unmatched end-group after the message", [&valid] { return valid + std::string("\x7C"); }},
      {"half a tag at the end", [&valid] { return valid + std::string("\x80"); }},
      {"invalid wire type", [] { return std::string("\x3E\x01"); }},
      {"groups nested a thousand deep", [] { return Repeat('\x7B', 1000) + Repeat('\x7C', 1000); }},
      {"groups nested past the limit", [] { return Repeat('\x7B', 101) + Repeat('\x7C', 101); }},
      {"short read", [&valid] { return valid.substr(0, valid.size() / 2); }, int(valid.size())},
      {"nothing where a sub-message is claimed", [] { return std::string("\x12\x40"); }},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.bytes(), c.claimedSize);
    ScenePack::Scene scene;
    EXPECT_FALSE(ParseScenePackFile(&file, &scene));
  }
  // Nesting within the limit is fine.
  ScenePack::Scene scene;
  // Groups in an unknown field are skipped and not refused, so it is their depth that fails the
  // cases above and not their presence.
  EXPECT_TRUE(Parse(Repeat('\x7B', 50) + Repeat('\x7C', 50), &scene));
}

// The format has no overall length or end mark, so a file cut exactly between two top-level fields
// cannot be told from a complete smaller scene. At any other offset the last field is incomplete
// and the parse has to fail.
TEST(ScenePackFormat, EveryTruncationFailsUnlessItEndsBetweenTopLevelFields) {
  ScenePack::Scene full;
  FullScene().WriteTo(&full);
  // Byte offsets where a top-level field ends: a file cut there is a smaller valid scene.
  std::vector<size_t> boundaries = {0};
  {
    ScenePack::Scene partial;
    // The fields are copied one at a time in declaration order, and the size after each copy is
    // the offset where that field ends in the file.
    const google::protobuf::Descriptor* d = full.GetDescriptor();
    for (int i = 0; i < d->field_count(); ++i) {
      const google::protobuf::FieldDescriptor* f = d->field(i);
      const google::protobuf::Reflection* r = full.GetReflection();
      if (f->is_repeated()) {
        for (int k = 0; k < r->FieldSize(full, f); ++k) {
          if (f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE)
            r->AddMessage(&partial, f)->CopyFrom(r->GetRepeatedMessage(full, f, k));
          boundaries.push_back(partial.ByteSizeLong());
        }
      } else if (r->HasField(full, f)) {
        // The two single fields: the environment and the metadata text.
        if (f->number() == 6) *partial.mutable_environment() = full.environment();
        if (f->number() == 7) partial.set_metadata(full.metadata());
        boundaries.push_back(partial.ByteSizeLong());
      }
    }
    // The offsets hold only if the copy lists its fields in the same order as the real output.
    // Equal bytes prove that, and also that no field was left out.
    ASSERT_EQ(partial.SerializeAsString(), full.SerializeAsString());
  }
  const std::string bytes = full.SerializeAsString();
  // Every cut within the first bytes, at and around every boundary, and a sample of the rest (each
  // parse makes its 10 MiB read buffer).
  std::vector<size_t> cuts;
  for (size_t n = 0; n <= bytes.size(); ++n) {
    bool chosen = n < 64 || n % 37 == 0 || n == bytes.size();
    // Takes the offsets from two before to two after each boundary. The 2 is added to n and not
    // subtracted from b, because b is unsigned and the first boundary is 0.
    for (size_t b : boundaries) chosen = chosen || (n + 2 >= b && n <= b + 2);
    if (chosen) cuts.push_back(n);
  }
  int failures = 0;
  for (size_t n : cuts) {
    ScenePack::Scene scene;
    const bool ok = Parse(bytes.substr(0, n), &scene);
    const bool boundary = std::find(boundaries.begin(), boundaries.end(), n) != boundaries.end();
    EXPECT_EQ(ok, boundary) << "cut after " << n << " of " << bytes.size() << " bytes";
    failures += !ok;
  }
  // Makes sure that the sample really contained cuts inside fields; with boundaries alone the loop
  // would pass and prove little.
  EXPECT_GT(failures, 100);
}

TEST(ScenePackFormat, AFileBeyondTheSizeLimitFailsAndKeepsWhatWasReadBefore) {
  // One geometry object, then the free metadata field again and again, 1 MiB each, to 700 MB.
  ScenePack::Scene head;
  head.add_geomobject()->mutable_object()->set_name("First");
  // The metadata field holds a single value, so each repetition replaces the one before. The file
  // can grow to hundreds of megabytes while the scene stays at about 1 MiB.
  const std::string text(1 << 20, 'm');
  ScenePack::Scene period;
  period.set_metadata(text);
  SceneTest::PatternFile file(head.SerializeAsString(), period.SerializeAsString(), 700 * 1000 * 1000);
  ScenePack::Scene scene;
  const size_t mark = g_Log.GetText().size();
  EXPECT_FALSE(ParseScenePackFile(&file, &scene));
  // The log names the limit in bytes, 640 x 1024 x 1024 = 671088640, which the 700 million bytes
  // of this file exceed.
  EXPECT_NE(LogSince(mark).find("671088640"), std::string::npos) << LogSince(mark);
  // A failed parse does not empty the scene: what came before the limit stays. Callers have to go
  // by the return value and not by whether the scene has content.
  ASSERT_EQ(scene.geomobject_size(), 1);
  EXPECT_EQ(scene.geomobject(0).object().name(), "First");
  // Just below the limit the same data parse.
  const int fields = (kScenePackTotalBytesLimit - int(head.ByteSizeLong())) / int(period.ByteSizeLong());
  // The size is cut to whole fields, so the file ends on a boundary and the limit is all that is
  // tested. A field takes 1048576 + 4 bytes, and 639 of them fit below the limit after the small
  // head.
  SceneTest::PatternFile fits(head.SerializeAsString(), period.SerializeAsString(),
                              int(head.ByteSizeLong() + size_t(fields) * period.ByteSizeLong()));
  EXPECT_TRUE(ParseScenePackFile(&fits, &scene));
  EXPECT_EQ(scene.metadata().size(), text.size());
}

// Colours are copied without clamping, so 5 and -1 come through as they are; scenes may use values
// above 1, as FullScene does for its specular colour.
TEST(ScenePackFormat, ColoursAndMatricesConvertInOrder) {
  ScenePack::Color c;
  c.set_r(5);
  c.set_g(0.5f);
  c.set_b(-1);
  c.set_a(0.25f);
  const D3DCOLORVALUE v = ColorFromScenePack(c);
  EXPECT_EQ(v.r, 5.0f);
  EXPECT_EQ(v.g, 0.5f);
  EXPECT_EQ(v.b, -1.0f);
  EXPECT_EQ(v.a, 0.25f);

  ScenePack::Matrix record;
  // Four values more than a matrix holds; they have to be ignored and not written past its end.
  for (int i = 0; i < 20; ++i) record.add_values(float(i + 1));
  D3DXMATRIX m;
  EXPECT_EQ(MatrixFromScenePack(record, &m), &m);
  EXPECT_EQ(m._11, 1.0f);
  EXPECT_EQ(m._14, 4.0f);
  // The values fill the matrix row by row, so the fourth row starts with value 13.
  EXPECT_EQ(m._41, 13.0f);
  EXPECT_EQ(m._44, 16.0f);
  // Fewer values leave the rest of the matrix as it was.
  ScenePack::Matrix three;
  for (int i = 0; i < 3; ++i) three.add_values(9);
  D3DXMatrixIdentity(&m);
  MatrixFromScenePack(three, &m);
  // The three values cover _11 to _13. The rest still shows the identity set before, so a caller
  // with a short record needs a matrix that is already filled.
  EXPECT_EQ(m._13, 9.0f);
  EXPECT_EQ(m._14, 0.0f);
  EXPECT_EQ(m._22, 1.0f);
}

ScenePack::Mesh RecordOf(const MeshBuilder& mesh) {
  ScenePack::Mesh record;
  mesh.WriteTo(&record);
  return record;
}

// The good record has 4 vertices of 32 bytes and 6 indices of 2. Setting index byte 4 to 4 changes
// the third index from 2 to 4, the first value that is out of range, and byte 11 is the high half
// of the last index, which becomes 0xFF03. The huge count is reported as too many vertices and not
// as a wrong byte length, so that limit is tested first.
TEST(ScenePackMesh, RecordsThatDoNotAddUpAreRejectedWithALogLine) {
  const ScenePack::Mesh good = RecordOf(SampleMesh(Fvf::kPositionNormalTex1, "M"));
  EXPECT_TRUE(CheckMeshRecord(good, "Good", 0));
  // A mesh without vertices and indices is consistent and therefore accepted.
  EXPECT_TRUE(CheckMeshRecord(RecordOf(MeshBuilder(Fvf::kPositionNormal)), "Empty", 0));

  struct Case {
    const char* name;
    std::function<void(ScenePack::Mesh&)> edit;
    const char* logged;
  } cases[] = {
      {"one vertex more than the bytes", [](ScenePack::Mesh& m) { m.set_numvertices(5); }, "vertex bytes do not hold"},
      {"one vertex less than the bytes", [](ScenePack::Mesh& m) { m.set_numvertices(3); }, "vertex bytes do not hold"},
      {"negative vertex count", [](ScenePack::Mesh& m) { m.set_numvertices(-4); }, "vertex bytes do not hold"},
      {"huge vertex count", [](ScenePack::Mesh& m) { m.set_numvertices(INT_MAX); }, "more than 65535 vertices"},
      {"vertex bytes of another format", [](ScenePack::Mesh& m) { m.set_vertexformat(int(Fvf::kPositionNormalTex2)); },
       "vertex bytes do not hold"},
      {"a format without a position", [](ScenePack::Mesh& m) { m.set_vertexformat(0x110); }, "without a position"},
      {"an absent format", [](ScenePack::Mesh& m) { m.clear_vertexformat(); }, "without a position"},
      {"an odd index byte length", [](ScenePack::Mesh& m) { m.mutable_indices()->push_back('\0'); },
       "index bytes do not hold"},
      {"more indices than bytes", [](ScenePack::Mesh& m) { m.set_numindices(9); }, "index bytes do not hold"},
      {"indices without a count", [](ScenePack::Mesh& m) { m.clear_numindices(); }, "index bytes do not hold"},
      {"negative index count", [](ScenePack::Mesh& m) { m.set_numindices(-6); }, "index bytes do not hold"},
      {"an index past the vertices", [](ScenePack::Mesh& m) { (*m.mutable_indices())[4] = 4; }, "not below the vertex count"},
      {"an index far past the vertices", [](ScenePack::Mesh& m) { (*m.mutable_indices())[11] = '\xFF'; },
       "not below the vertex count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits a fresh copy, so that the logged reason comes from its own change alone.
    ScenePack::Mesh record = good;
    c.edit(record);
    const size_t mark = g_Log.GetText().size();
    EXPECT_FALSE(CheckMeshRecord(record, "Bad", 2));
    EXPECT_NE(LogSince(mark).find(c.logged), std::string::npos) << LogSince(mark);
    // The message also has to name the object, so that the faulty mesh can be found in a scene
    // file.
    EXPECT_NE(LogSince(mark).find("Bad"), std::string::npos);
  }
}

// The limit is 65535 on both sides: the builder throws at vertex 65536, and the reader accepts
// 65535 without a log line and refuses one more.
TEST(ScenePackMesh, MoreThan65535VerticesAreRejectedWithTheObjectsName) {
  MeshBuilder mesh(Fvf::kPositionNormal);
  for (int i = 0; i < 65535; ++i) mesh.AddVertex(Vertex());
  EXPECT_THROW(mesh.AddVertex(Vertex()), std::length_error);
  ScenePack::Mesh record = RecordOf(mesh);
  size_t mark = g_Log.GetText().size();
  EXPECT_TRUE(CheckMeshRecord(record, "Big", 0));
  EXPECT_EQ(LogSince(mark), "");
  record.set_numvertices(65536);
  // The bytes of one more vertex, 12 for the position and 12 for the normal, are added along with
  // the count. The record stays consistent, and just the vertex limit can refuse it.
  record.mutable_vertices()->append(24, '\0');
  mark = g_Log.GetText().size();
  EXPECT_FALSE(CheckMeshRecord(record, "Big", 0));
  EXPECT_NE(LogSince(mark).find("ERROR: Object Big contain more than 65535 vertices\n"), std::string::npos);
}

// Two questions are kept apart. Skinned means exactly four blend values of which the last holds
// byte indices; weighted is a plain test for any bit of 0x100C and covers formats without bones
// too. Code that wants bones has to ask the first.
TEST(ScenePackMesh, TheSkinnedFormatIsNamedAndEveryWeightedFormatIsSplit) {
  EXPECT_TRUE(IsSkinnedVertexFormat(0x111C));
  EXPECT_TRUE(IsSkinnedVertexFormat(D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4));
  // The blend position 0x00C becomes the plain position 0x002 and the index flag 0x1000 goes,
  // while the normal 0x010 and the texture set 0x100 stay: 0x112.
  EXPECT_EQ(UnskinnedVertexFormat(0x111C), 0x112u);
  EXPECT_FALSE(IsSkinnedVertexFormat(0x112));
  EXPECT_FALSE(IsSkinnedVertexFormat(D3DFVF_XYZRHW | D3DFVF_TEX1));                 // pre-transformed
  EXPECT_FALSE(IsSkinnedVertexFormat(D3DFVF_XYZB1 | D3DFVF_NORMAL));                // one weight
  EXPECT_FALSE(IsSkinnedVertexFormat(D3DFVF_XYZB4 | D3DFVF_NORMAL));                // four weights, no indices
  EXPECT_FALSE(IsSkinnedVertexFormat(D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4));       // five blend values
  EXPECT_FALSE(IsSkinnedVertexFormat(D3DFVF_XYZB4 | D3DFVF_LASTBETA_D3DCOLOR));
  // Every format with a bit of 0x100C is split, the skinned one among them.
  for (uint32_t fvf : {0x111Cu, 0x116u, 0x1118u, 0x11Cu, 0x111Eu, 0x144u, 0x1112u})
    EXPECT_TRUE(IsWeightedVertexFormat(fvf)) << std::hex << fvf;
  // The last entry is 0x8112. It still carries the flag of colour-packed indices, but no bit of
  // 0x100C, and so does not count as weighted.
  for (uint32_t fvf : {0x112u, 0x212u, 0x352u, 0x12u, 0x811Au & ~0x100Cu})
    EXPECT_FALSE(IsWeightedVertexFormat(fvf)) << std::hex << fvf;
  EXPECT_EQ(UnskinnedVertexFormat(0x811A), 0x112u);  // the colour-packed indices' flag goes too
  const BlendLayout skinned = GetBlendLayout(0x111C);
  // The 16 bytes are three float weights and four index bytes. The fourth weight is not stored.
  EXPECT_EQ(skinned.bytes, 16u);
  EXPECT_EQ(skinned.weights, 3);
  EXPECT_TRUE(skinned.indices);
  // 0x144 is a pre-transformed format: it shares a bit with the blend formats and has 4 bytes
  // after the position, but these are its fourth coordinate and not a weight.
  EXPECT_FALSE(GetBlendLayout(0x144).blends);
  EXPECT_EQ(GetBlendLayout(0x144).bytes, 4u);
  EXPECT_EQ(VertexFormatStride(0x111C), 48u);
  EXPECT_EQ(VertexFormatStride(0x352), 52u);
  // A stride of 0 marks a format without a position, so callers must check for it before they
  // divide by the stride.
  EXPECT_EQ(VertexFormatStride(0x110), 0u);
}

}  // namespace

namespace {

// What the program's resources hold under `name`, parsed the ordinary way.
std::string ResourceSceneBytes(const char* name) {
  // Opens the resources directly and not through the decoding thread, which gives the test an
  // independent result to compare with. An empty string stands for a file that is absent or does
  // not parse.
  Storage::CResourceStorage resources;
  Storage::IStorageFile* file = resources.OpenFile(name);
  if (!file) return std::string();
  ScenePack::Scene scene;
  const bool whole = ParseScenePackFile(file, &scene);
  // Closed before the result is looked at, so the file is released after a failed parse as well.
  resources.CloseFile(file);
  return whole ? scene.SerializeAsString() : std::string();
}

// The take follows the start at once, so it has to wait until the thread is done with the file
// instead of answering false while the work is under way. False is left for a scene already taken
// and for a file that could not be read.
TEST(ScenePackDecode, AFileDecodedAheadIsTakenOnceAndAnyOtherIsReadAtItsTurn) {
  const std::string expected = ResourceSceneBytes("TestQuad.SSS");
  ASSERT_FALSE(expected.empty()) << "the quad scene is not among the test's resources";
  StartScenePackDecode({"TestQuad.SSS", "Missing.SSS"});
  ScenePack::Scene taken;
  ASSERT_TRUE(TakeDecodedScenePack("TestQuad.SSS", &taken));
  EXPECT_EQ(taken.SerializeAsString(), expected);
  EXPECT_FALSE(TakeDecodedScenePack("TestQuad.SSS", &taken)) << "a decoded scene is taken once";
  EXPECT_FALSE(TakeDecodedScenePack("Missing.SSS", &taken));
  // Decoded ahead or not, the reader gives the same scene; a missing file is still told apart.
  StartScenePackDecode({"TestQuad.SSS"});  // once per run: this one does nothing
  ScenePack::Scene read;
  bool found = false;
  // The decoded scene is already gone, so this call has to read the file itself. Equal bytes show
  // that both ways lead to the same scene.
  EXPECT_TRUE(ReadScenePackFile("TestQuad.SSS", &read, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(read.SerializeAsString(), expected);
  EXPECT_FALSE(ReadScenePackFile("Missing.SSS", &read, &found));
  EXPECT_FALSE(found);
}

}  // namespace
