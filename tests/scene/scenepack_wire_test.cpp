// The scene container's wire format checked against bytes written by hand from the format's field
// table, not by the generated code: a field number or wire type that the schema got wrong reads as an
// unknown field here and the value is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <google/protobuf/unknown_field_set.h>

#include "Scene.pb.h"

namespace {

// A message's bytes, field by field: a tag (field number << 3 | wire type), then the value.
class Wire {
 public:
  // Covers integers, booleans and enums alike, since wire type 0 doesn't tell them apart; the
  // schema alone decides how the value reads back.
  Wire& Varint(int field, uint64_t value) {
    Key(field, 0);
    PutVarint(value);
    return *this;
  }
  // Wire type 5 is a fixed four-byte value with the low byte first. The float's memory is copied
  // as it lies, so the bytes match the format only on a little-endian host.
  Wire& Float(int field, float value) {
    Key(field, 5);
    char bytes[4];
    memcpy(bytes, &value, 4);
    m_Bytes.append(bytes, 4);
    return *this;
  }
  // Wire type 2 puts the length in bytes before the content, so embedded zero bytes survive as
  // long as the string was built with an explicit length.
  Wire& Bytes(int field, const std::string& value) {
    Key(field, 2);
    PutVarint(value.size());
    m_Bytes += value;
    return *this;
  }
  // A nested message has the same encoding as a byte string. Its bytes are copied here, so it must
  // be complete: fields added to it later don't reach the outer message.
  Wire& Message(int field, const Wire& message) { return Bytes(field, message.m_Bytes); }
  const std::string& Get() const { return m_Bytes; }

 private:
  void Key(int field, int wireType) { PutVarint(uint64_t(field) << 3 | uint64_t(wireType)); }
  // Writes groups of seven bits, lowest first, with the top bit set on each byte that has a
  // successor. For example, 258 leaves 2 in the low group and 2 above it, giving 0x82 0x02.
  void PutVarint(uint64_t value) {
    // The body runs before the test so that 0 still produces its one byte; a tag without a value
    // would break the parse.
    do {
      char byte = char(value & 0x7F);
      value >>= 7;
      if (value) byte = char(byte | 0x80);
      m_Bytes += byte;
    } while (value);
  }
  std::string m_Bytes;
};

// Zero channels are written too. The byte comparison at the end of the test therefore also needs a
// schema that tracks presence, or explicit zeros would be dropped on writing.
Wire Colour(float r, float g, float b, float a) { return Wire().Float(1, r).Float(2, g).Float(3, b).Float(4, a); }

// Each of the 16 values carries its own tag. A parser also accepts the packed form, but only an
// unpacked schema field writes these same bytes back. The values count up from the argument, so
// Matrix(100) ends in 115 and a lost or reordered element shows.
Wire Matrix(float first) {
  Wire m;
  for (int i = 0; i < 16; ++i) m.Float(1, first + float(i));
  return m;
}

Wire Properties(const std::string& name, const std::string& parent) {
  return Wire()
      .Bytes(1, name)
      .Bytes(2, parent)
      .Varint(3, 10)
      .Varint(4, 76)
      .Message(5, Wire().Varint(1, 33).Message(2, Matrix(100)))
      .Bytes(6, "{\"object\": 1}");
}

// Whether any message of the tree holds a field that the schema did not know.
bool HasUnknownFields(const google::protobuf::Message& message) {
  // Parsing succeeds even when a tag's number or wire type doesn't fit the schema: the value is
  // kept in the unknown set of the message it appeared in. Hence the walk through each nested
  // level.
  const google::protobuf::Reflection* r = message.GetReflection();
  if (r->GetUnknownFields(message).field_count() > 0) return true;
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  // Lists only fields that are set, so absent submessages are not visited and the recursion ends
  // with the data.
  r->ListFields(message, &fields);
  for (const google::protobuf::FieldDescriptor* f : fields) {
    if (f->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    // Reflection has separate accessors for repeated and singular fields, and using the wrong kind
    // is a fatal error.
    if (f->is_repeated()) {
      for (int i = 0; i < r->FieldSize(message, f); ++i)
        if (HasUnknownFields(r->GetRepeatedMessage(message, f, i))) return true;
    } else if (HasUnknownFields(r->GetMessage(message, f))) {
      return true;
    }
  }
  return false;
}

TEST(ScenePackWire, ARecordOfEveryMessageWrittenByHandReadsIntoItsFields) {
  // Fields go in ascending order, and field 6 appears twice to make a repeated field of two names.
  const Wire textureMap = Wire()
                              .Bytes(1, "Diffuse")
                              .Varint(2, 0x1B)
                              .Varint(3, 1)
                              .Varint(4, 256)
                              .Varint(5, 128)
                              .Bytes(6, "Sand.dds")
                              .Bytes(6, "Sand2.dds")
                              .Bytes(7, "{\"map\": 1}");
  const Wire material = Wire()
                            .Bytes(1, "Sand")
                            .Message(2, Colour(0.5f, 0.25f, 0.125f, 1))
                            .Message(3, Colour(0.1f, 0.2f, 0.3f, 0.4f))
                            .Message(4, Colour(5, 4, 3, 2))
                            .Message(5, Colour(0, 0, 0.5f, 1))
                            .Float(6, 12.5f)
                            .Varint(7, 1)
                            .Varint(8, 200)
                            .Message(9, textureMap)
                            .Bytes(10, "{\"diffuseMixMode\": \"MULTIPLY\"}");
  // The 144 vertex bytes need a two-byte length. The index bytes are 0, 1, 2 as 16-bit values, low
  // byte first; without the explicit size 6 the string would end at its first zero byte.
  const Wire mesh = Wire()
                        .Bytes(1, "Sand")
                        .Varint(2, 0x111C)
                        .Varint(3, 3)
                        .Bytes(4, std::string(3 * 48, '\x01'))
                        .Varint(5, 3)
                        .Bytes(6, std::string("\x00\x00\x01\x00\x02\x00", 6))
                        .Message(7, Wire().Bytes(1, "Hip").Varint(2, 258))
                        .Bytes(8, "{\"mesh\": 1}");
  const Wire geomObject =
      Wire().Message(1, Properties("Rock", "Island")).Message(3, Wire().Varint(1, 40).Message(2, mesh));
  // The empty parent name is still written, as a tag with length 0, and has to survive the round
  // trip.
  const Wire light = Wire()
                         .Message(1, Properties("Lamp", ""))
                         .Varint(2, 1)  // SPOT
                         .Message(3, Colour(1, 0.9f, 0.8f, 1))
                         .Message(4, Colour(0.7f, 0.6f, 0.5f, 1))
                         .Message(5, Colour(0.1f, 0.1f, 0.2f, 1))
                         .Float(6, 250)
                         .Float(7, 2)
                         .Float(8, 1)
                         .Float(9, 0.5f)
                         .Float(10, 0.25f)
                         .Float(11, 0.3f)
                         .Float(12, 0.6f)
                         .Bytes(13, "Rock");
  const Wire camera = Wire().Message(1, Properties("Camera01", "")).Message(2, Matrix(-8));
  const Wire scene = Wire()
                         .Message(1, Wire().Bytes(1, "Sand.dds").Bytes(2, std::string("DDS \x7C\x00", 6)))
                         .Message(2, material)
                         .Message(3, geomObject)
                         .Message(4, light)
                         .Message(5, camera)
                         .Message(6, Wire().Message(1, Colour(0.3f, 0.3f, 0.4f, 0.5f)).Bytes(2, "Rock"))
                         .Bytes(7, "{\"generator\": \"hand\"}");

  ScenePack::Scene s;
  ASSERT_TRUE(s.ParseFromString(scene.Get()));
  EXPECT_FALSE(HasUnknownFields(s)) << "a field number or wire type of the schema differs from the format";

  // Counts are asserted rather than expected because the lines after them index into the list.
  ASSERT_EQ(s.textureimage_size(), 1);
  EXPECT_EQ(s.textureimage(0).name(), "Sand.dds");
  EXPECT_EQ(s.textureimage(0).data(), std::string("DDS \x7C\x00", 6));

  ASSERT_EQ(s.material_size(), 1);
  const ScenePack::Material& m = s.material(0);
  EXPECT_EQ(m.name(), "Sand");
  // Floats are compared exactly: their four bytes pass through unchanged, with no arithmetic on
  // the way.
  EXPECT_EQ(m.diffuse().g(), 0.25f);
  EXPECT_EQ(m.ambient().a(), 0.4f);
  EXPECT_EQ(m.specular().r(), 5.0f);
  EXPECT_EQ(m.emissive().b(), 0.5f);
  EXPECT_EQ(m.power(), 12.5f);
  EXPECT_TRUE(m.twosided());
  EXPECT_EQ(m.alpharef(), 200);
  EXPECT_EQ(m.metadata(), "{\"diffuseMixMode\": \"MULTIPLY\"}");
  ASSERT_EQ(m.texturemap_size(), 1);
  const ScenePack::TextureMap& t = m.texturemap(0);
  // The generated accessor ends in an underscore because the field's name is a C++ keyword.
  EXPECT_EQ(t.typename_(), "Diffuse");
  EXPECT_EQ(t.addressmodes(), 0x1B);
  EXPECT_EQ(t.texcoordchannel(), 1);
  EXPECT_EQ(t.width(), 256);
  EXPECT_EQ(t.height(), 128);
  ASSERT_EQ(t.texture_size(), 2);
  // The second entry shows that repeated values are appended in order instead of the last one
  // replacing the first.
  EXPECT_EQ(t.texture(1), "Sand2.dds");
  EXPECT_EQ(t.metadata(), "{\"map\": 1}");

  ASSERT_EQ(s.geomobject_size(), 1);
  const ScenePack::ObjectProperties& o = s.geomobject(0).object();
  EXPECT_EQ(o.name(), "Rock");
  EXPECT_EQ(o.parentname(), "Island");
  EXPECT_EQ(o.animtimestart(), 10);
  EXPECT_EQ(o.animtimeend(), 76);
  ASSERT_EQ(o.matrixframe_size(), 1);
  EXPECT_EQ(o.matrixframe(0).time(), 33);
  ASSERT_EQ(o.matrixframe(0).matrix().values_size(), 16);
  EXPECT_EQ(o.matrixframe(0).matrix().values(15), 115.0f);
  EXPECT_EQ(o.metadata(), "{\"object\": 1}");
  ASSERT_EQ(s.geomobject(0).meshframe_size(), 1);
  const ScenePack::MeshFrame& frame = s.geomobject(0).meshframe(0);
  EXPECT_EQ(frame.time(), 40);
  ASSERT_EQ(frame.mesh_size(), 1);
  const ScenePack::Mesh& r = frame.mesh(0);
  EXPECT_EQ(r.materialname(), "Sand");
  EXPECT_EQ(r.vertexformat(), 0x111C);
  EXPECT_EQ(r.numvertices(), 3);
  EXPECT_EQ(r.vertices().size(), 3u * 48);
  EXPECT_EQ(r.numindices(), 3);
  EXPECT_EQ(r.indices().size(), 6u);
  ASSERT_EQ(r.bone_size(), 1);
  EXPECT_EQ(r.bone(0).name(), "Hip");
  // A value above 255 shows that the index isn't cut to one byte.
  EXPECT_EQ(r.bone(0).index(), 258);
  EXPECT_EQ(r.metadata(), "{\"mesh\": 1}");

  ASSERT_EQ(s.light_size(), 1);
  const ScenePack::Light& l = s.light(0);
  EXPECT_EQ(l.object().name(), "Lamp");
  EXPECT_EQ(l.type(), ScenePack::Light::SPOT);
  EXPECT_EQ(l.diffuse().g(), 0.9f);
  EXPECT_EQ(l.specular().b(), 0.5f);
  EXPECT_EQ(l.ambient().b(), 0.2f);
  EXPECT_EQ(l.range(), 250.0f);
  EXPECT_EQ(l.falloff(), 2.0f);
  EXPECT_EQ(l.attenconst(), 1.0f);
  EXPECT_EQ(l.attenlinear(), 0.5f);
  EXPECT_EQ(l.attenquad(), 0.25f);
  EXPECT_EQ(l.theta(), 0.3f);
  EXPECT_EQ(l.phi(), 0.6f);
  ASSERT_EQ(l.excludedobject_size(), 1);
  EXPECT_EQ(l.excludedobject(0), "Rock");

  ASSERT_EQ(s.camera_size(), 1);
  EXPECT_EQ(s.camera(0).object().name(), "Camera01");
  ASSERT_EQ(s.camera(0).projectionmatrix().values_size(), 16);
  EXPECT_EQ(s.camera(0).projectionmatrix().values(0), -8.0f);

  // Presence is checked first because reading an absent submessage yields a default instance
  // instead of failing.
  ASSERT_TRUE(s.has_environment());
  EXPECT_EQ(s.environment().ambient().b(), 0.4f);
  ASSERT_EQ(s.environment().ambientexcludedobject_size(), 1);
  EXPECT_EQ(s.environment().ambientexcludedobject(0), "Rock");
  EXPECT_EQ(s.metadata(), "{\"generator\": \"hand\"}");

  // The generated code writes these bytes back the same: fields in number order, one value a field.
  EXPECT_EQ(s.SerializeAsString(), scene.Get());
}

}  // namespace
