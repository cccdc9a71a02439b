// The sounds decoded ahead on a thread of their own: the same bytes and loading steps as a sound decoded
// at its turn, a missing or broken source left to its turn (which logs it, in its place) while the others
// are decoded, each taken once; and the sound objects that take them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Engine/Log.h"
#include "FakeDirectSound.h"
#include "Sound/OggSoundRead.h"
#include "Sound/SoundDecodeAhead.h"
#include "Sound/SoundDevice.h"
#include "Sound/SoundObject.h"
#include "SoundTestSupport.h"

using SoundTest::Contains;
using SoundTest::Logged;

namespace {

const UINT kChunk = 100000;
const char kBroken[] = "broken_sound.ogg";  // a resource that holds no Ogg stream

// The sound decoded here and now, as a sound object decodes it at its turn.
std::vector<BYTE> DecodedNow(WORD id, const std::string& name, WAVEFORMATEX* format, unsigned* chunks) {
  COggSoundRead reader;
  EXPECT_EQ(reader.Open(id, name), S_OK);
  *format = reader.GetFormat();
  std::vector<BYTE> bytes;
  *chunks = 0;
  EXPECT_EQ(ReadWholeSound(&reader, format->nBlockAlign, kChunk, &bytes, [chunks] { ++*chunks; }), S_OK);
  return bytes;
}

}  // namespace

TEST(SoundDecodeAhead, MissingAndBrokenSourcesAreLeftToTheirTurnWhileTheOthersAreDecoded) {
  CSoundDecodeAhead ahead;
  const CSoundDecodeAhead::Source ocean{201, "", 1}, missing{999, "", 1}, broken{0, kBroken, 1}, bike{203, "", 1};
  const std::string log = Logged([&] { ahead.Start({missing, broken, ocean, bike}, kChunk); });
  WAVEFORMATEX format;
  std::vector<BYTE> bytes;
  unsigned chunks = 0;
  for (const CSoundDecodeAhead::Source& source : {ocean, bike}) {
    WAVEFORMATEX nowFormat;
    unsigned nowChunks = 0;
    const std::vector<BYTE> now = DecodedNow(source.resourceId, source.name, &nowFormat, &nowChunks);
    ASSERT_TRUE(ahead.Take(source, nowFormat, &bytes, &chunks)) << source.resourceId;
    EXPECT_TRUE(bytes == now) << source.resourceId << ": not the bytes decoded at its turn";
    EXPECT_EQ(chunks, nowChunks) << source.resourceId;
    EXPECT_EQ(int(chunks), SoundObject::CountLoadingSteps(source.resourceId, source.name, 1)) << source.resourceId;
    EXPECT_FALSE(ahead.Take(source, nowFormat, &bytes, &chunks)) << source.resourceId << ": taken twice";
    format = nowFormat;
  }
  EXPECT_FALSE(ahead.Take(missing, format, &bytes, &chunks));
  EXPECT_FALSE(ahead.Take(broken, format, &bytes, &chunks));
  EXPECT_FALSE(Contains(log + g_Log.GetText(), "CCOggSoundRead::Open error")) << "the thread logged the broken sound";
  // Its turn tells what is wrong with it.
  COggSoundRead reader;
  const std::string turn = Logged([&] { EXPECT_EQ(reader.Open(0, kBroken), E_FAIL); });
  EXPECT_TRUE(Contains(turn, "  CCOggSoundRead::Open error: ov_open_callbacks returned")) << turn;
}

TEST(SoundDecodeAhead, ASoundOfAnotherFormatOrNotStartedIsNotTaken) {
  CSoundDecodeAhead ahead;
  const CSoundDecodeAhead::Source down{202, "", 1};
  WAVEFORMATEX format;
  unsigned chunks = 0;
  DecodedNow(202, "", &format, &chunks);
  std::vector<BYTE> bytes;
  EXPECT_FALSE(ahead.Take(down, format, &bytes, &chunks)) << "nothing was started";
  ahead.Start({down}, kChunk);
  WAVEFORMATEX other = format;
  other.nSamplesPerSec /= 2;
  EXPECT_FALSE(ahead.Take(down, other, &bytes, &chunks));
  EXPECT_TRUE(bytes.empty());
}

// The program's own decoder, as the show starts it: the sound objects take their bytes from it and the
// loading bar moves as often; the broken one's error is logged when it is made, after the lines before it.
TEST(ProgramSoundDecodeAhead, SoundObjectsTakeTheirBytesAndErrorsAreLoggedAtTheirTurn) {
  ASSERT_EQ(InitDirectSound(SoundTest::TestWindow()), S_OK);
  {
    FakeDirectSound fake;
    FakeDeviceInstalled installed(fake);
    struct Counter : ISoundLoadingProgress {
      void OnProgress(int, int) override { ++calls; }
      int calls = 0;
    } counter;
    SetSoundLoadingProgressHandler(&counter);
    std::vector<BYTE> atTurn;
    int atTurnCalls = 0;
    {
      SoundObject sound;
      ASSERT_EQ(sound.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
      atTurn = fake.buffers.at(0)->memory;
      atTurnCalls = counter.calls;
    }
    SoundObject::StartDecodingAhead({{201, "ocean_loop_stereo01.ogg", 1}, {0, kBroken, 1}});
    counter.calls = 0;
    std::string log = Logged([&] {
      g_Log.Print("Loading sound ocean_loop_stereo01.ogg\n");
      SoundObject ocean;
      EXPECT_EQ(ocean.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
      EXPECT_TRUE(fake.buffers.at(1)->memory == atTurn) << "not the sound decoded at its turn";
      EXPECT_EQ(counter.calls, atTurnCalls);
      g_Log.Print("Loading sound %s\n", kBroken);
      SoundObject broken;
      EXPECT_NE(broken.Create(0, kBroken, 1, false), S_OK);
    });
    const size_t first = log.find("Loading sound ocean_loop_stereo01.ogg");
    const size_t second = log.find(std::string("Loading sound ") + kBroken);
    const size_t error = log.find("CCOggSoundRead::Open error");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_LT(first, second) << log;
    EXPECT_LT(second, error) << "the broken sound's error is not in its place:\n" << log;
    SetSoundLoadingProgressHandler(nullptr);
  }
  ReleaseDirectSound();
}
