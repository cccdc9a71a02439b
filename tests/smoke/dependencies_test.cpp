// Uses every cross-built dependency for real under Wine: Lua, protobuf, Vorbis, curl, the XML and JSON
// readers, spirit classic and the header-only boost parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "smoke.pb.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <curl/curl.h>
#include <pugixml.hpp>
#include <tinyxml.h>

#include <nlohmann/json.hpp>

#include <boost/algorithm/string.hpp>
#include <boost/align/aligned_alloc.hpp>
#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/spirit/include/classic_core.hpp>

// <windows.h>, pulled in by curl, turns GetMessage into GetMessageA.
#ifdef GetMessage
#undef GetMessage
#endif

namespace {

// Each test calls into one library or a small group and compares the answer with a value worked
// out beforehand, so a library that links but computes wrongly still fails. The tests share no
// variables and need no order among themselves. The Vorbis test has helpers: EncodeTone builds an
// Ogg stream in memory, ReadMemory feeds it to the decoder through a MemoryStream, and the test
// measures the pitch of what comes out.
TEST(Dependencies, LuaRunsAChunk) {
  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  // The squares of 1 to 10 add up to 385. The jit table belongs to LuaJIT, so plain Lua would
  // raise an error here and leave its message on top of the stack for the failure output.
  ASSERT_EQ(luaL_dostring(L, "local s = 0 for i = 1, 10 do s = s + i * i end return s .. ':' .. jit.arch"), 0)
      << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, -1), "385:x64");
  // The string compared above belongs to the state, so the state is closed only after it.
  lua_close(L);
}

TEST(Dependencies, ProtobufRoundTripAndReflection) {
  smoke::Shape shape;
  shape.set_name("tri");
  shape.set_kind(smoke::Shape::QUAD);
  for (int i = 0; i < 3; ++i) {
    smoke::Vertex* v = shape.add_vertex();
    v->set_x(float(i));
    // Every vertex needs its y, or the message would not serialize. z stays unset, which is what
    // lets the check after parsing see the default.
    v->set_y(float(-i));
  }
  std::string wire;
  ASSERT_TRUE(shape.SerializeToString(&wire));

  smoke::Shape back;
  ASSERT_TRUE(back.ParseFromString(wire));
  EXPECT_EQ(back.vertex_size(), 3);
  EXPECT_FLOAT_EQ(back.vertex(2).z(), 1.5f);  // the declared default

  const google::protobuf::Descriptor* d = back.GetDescriptor();
  const google::protobuf::Reflection* r = back.GetReflection();
  EXPECT_EQ(r->GetString(back, d->FindFieldByName("name")), "tri");
  EXPECT_EQ(r->GetEnum(back, d->FindFieldByName("kind"))->name(), "QUAD");
  // Vertex 1 was given y = -1; it is found here by field name through the descriptors, not by the
  // generated accessors.
  const google::protobuf::Message& v1 = r->GetRepeatedMessage(back, d->FindFieldByName("vertex"), 1);
  EXPECT_FLOAT_EQ(v1.GetReflection()->GetFloat(v1, v1.GetDescriptor()->FindFieldByName("y")), -1.0f);

  smoke::Vertex missing;
  missing.set_x(1);
  EXPECT_FALSE(missing.IsInitialized());  // y is required
}

// Encodes a mono sine tone with vorbisenc into memory, then decodes it again through vorbisfile.
std::vector<unsigned char> EncodeTone(int rate, double freq, int samples) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, 1, rate, 0.5f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  std::vector<unsigned char> out;
  auto flush = [&](bool force) {
    ogg_page og;
    // ogg_stream_pageout yields a page only once enough data has gathered, while ogg_stream_flush
    // also yields a part-filled one.
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.insert(out.end(), og.header, og.header + og.header_len);
      out.insert(out.end(), og.body, og.body + og.body_len);
    }
  };
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  // Vorbis audio must begin on a fresh page, so the three header packets are forced out first.
  flush(true);
  const int chunk = 1024;
  // 11025 samples take ten rounds of 1024, one of 785 and one of 0, where samples - pos has gone
  // negative and is lifted to 0.
  for (int pos = 0;; pos += chunk) {
    // The last round writes no samples, which marks the end of the stream.
    int n = std::max(0, std::min(chunk, samples - pos));
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      // pos + i counts from the start of the tone, so the sine has no jump between chunks.
      for (int i = 0; i < n; ++i) buf[0][i] = float(0.5 * std::sin(2 * M_PI * freq * (pos + i) / rate));
    }
    vorbis_analysis_wrote(&vd, n);
    // One write may complete no block or several, and the bitrate manager may hold packets back,
    // so both loops run until nothing is left.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush(false);
      }
    }
    if (n <= 0) break;
  }
  flush(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// The vector is borrowed and must outlive the decoder. pos never passes its end, which keeps the
// subtraction in ReadMemory from wrapping.
struct MemoryStream {
  const std::vector<unsigned char>* data;
  size_t pos;
};

size_t ReadMemory(void* dst, size_t size, size_t count, void* source) {
  auto* s = static_cast<MemoryStream*>(source);
  size_t want = size * count, left = s->data->size() - s->pos, n = std::min(want, left);
  std::memcpy(dst, s->data->data() + s->pos, n);
  s->pos += n;
  // Like fread, the result counts whole items, and 0 at the end of the data tells the decoder to
  // stop.
  return size ? n / size : 0;
}

TEST(Dependencies, VorbisEncodesAndDecodesATone) {
  const int rate = 22050, samples = rate / 2;
  std::vector<unsigned char> ogg = EncodeTone(rate, 441.0, samples);
  ASSERT_GT(ogg.size(), 100u);

  MemoryStream stream{&ogg, 0};
  // Without a seek callback the stream is read front to back only; without a close callback
  // ov_clear leaves the source alone.
  ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  ASSERT_EQ(ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks), 0);
  EXPECT_EQ(ov_info(&vf, -1)->rate, rate);
  std::vector<short> pcm;
  char buf[4096];
  int section = 0;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. The result is a byte count, 0 at the end and
    // negative on a damaged stream.
    long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    ASSERT_GE(got, 0);
    if (got == 0) break;
    const short* s = reinterpret_cast<const short*>(buf);
    pcm.insert(pcm.end(), s, s + got / 2);
  }
  ov_clear(&vf);
  // The count is exact because the last page's position tells the decoder where to trim the final
  // block.
  EXPECT_EQ(int(pcm.size()), samples);
  // 441 Hz at 22050 Hz: 50 samples a period, so about 2 * 441 / 2 sign changes in half a second.
  int crossings = 0;
  // Leaving out 1000 samples at either end gives 9024 neighbouring pairs, or 0.409 seconds. That
  // is about 361 crossings, and the 5 Hz tolerance allows about 4 more or fewer.
  for (size_t i = 1000; i + 1 < pcm.size() - 1000; ++i)
    if ((pcm[i] < 0) != (pcm[i + 1] < 0)) ++crossings;
  double seconds = (pcm.size() - 2001) / double(rate);
  EXPECT_NEAR(crossings / seconds / 2.0, 441.0, 5.0);
}

TEST(Dependencies, CurlHasSmtpOverSchannel) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  bool smtp = false;
  for (const char* const* p = info->protocols; *p; ++p) smtp = smtp || std::string(*p) == "smtp";
  EXPECT_TRUE(smtp);
  // The version string names the TLS backend curl was built with.
  EXPECT_NE(std::string(curl_version()).find("Schannel"), std::string::npos);
  curl_global_cleanup();
}

TEST(Dependencies, XmlAndJsonParse) {
  TiXmlDocument doc;
  doc.Parse("<Effect Name=\"Basic\"><Pass Index=\"2\">a &amp; b</Pass></Effect>");
  ASSERT_FALSE(doc.Error());
  const TiXmlElement* pass = doc.RootElement()->FirstChildElement("Pass");
  EXPECT_STREQ(pass->Attribute("Index"), "2");
  EXPECT_STREQ(pass->GetText(), "a & b");

  pugi::xml_document pdoc;
  ASSERT_TRUE(pdoc.load_string("<Effects><Effect Name='A'/><Effect Name='B'/></Effects>"));
  EXPECT_EQ(pdoc.select_nodes("//Effect").size(), 2u);
  EXPECT_STREQ(pdoc.select_node("//Effect[@Name='B']").node().attribute("Name").value(), "B");

  auto j = nlohmann::json::parse(R"({"mix":{"mode":3,"list":[1,2,3]}})");
  EXPECT_EQ(j["mix"]["mode"].get<int>(), 3);
  EXPECT_EQ(j["mix"]["list"].size(), 3u);
  EXPECT_THROW(nlohmann::json::parse("{broken"), nlohmann::json::parse_error);
}

TEST(Dependencies, BoostSpiritAndHelpers) {
  using namespace boost::spirit::classic;
  double value = 0;
  // full is true only when the parser consumed the whole text; -12.5e1 is -12.5 times 10.
  EXPECT_TRUE(parse("-12.5e1", real_p[assign_a(value)]).full);
  EXPECT_DOUBLE_EQ(value, -125.0);
  // real_p matches 12 and stops before the x, so the parse is not full.
  EXPECT_FALSE(parse("12x", real_p).full);

  boost::function<int(int)> add = boost::bind(std::plus<int>(), boost::placeholders::_1, 10);
  EXPECT_EQ(add(5), 15);
  std::vector<std::string> parts;
  boost::algorithm::split(parts, "a.b.c", boost::is_any_of("."));
  EXPECT_EQ(parts.size(), 3u);
  void* p = boost::alignment::aligned_alloc(16, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  // Memory from aligned_alloc has to go back through aligned_free, not free.
  boost::alignment::aligned_free(p);
}

}  // namespace
