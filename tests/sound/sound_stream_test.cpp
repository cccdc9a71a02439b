// The streaming ring and the Ogg music stream with its threads: the ring's arithmetic (a full ring is
// not an empty one, laps of the play cursor, a loss), the end of the data found from the play cursor,
// a track played once or looped to the end and past it, starts and stops without hangs, no lost
// wake-up, and decoding failures that stop the stream only when they keep coming.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "FakeDirectSound.h"
#include "Sound/DirectSoundStream.h"
#include "Sound/OggSoundRead.h"
#include "Sound/OggStream.h"
#include "Sound/SoundDevice.h"
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

using SoundTest::Contains;
using SoundTest::FinishesWithin;
using SoundTest::Logged;
using SoundTest::WaitFor;

namespace {

// 1000 bytes a second: a ring of 3000 bytes.
WAVEFORMATEX SlowFormat() {
  // 500 samples a second times the 2-byte block gives 1000 bytes a second, so one byte of the ring
  // is one millisecond of sound, and the ring's 3000 bytes are three seconds.
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = 500;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = 1000;
  return f;
}

// The bytes count up from `first` and wrap at 256, so a pattern can be cut anywhere and its second
// part named by its first byte: 500 bytes after a start of 100 the next byte is BYTE(600) = 88.
std::vector<BYTE> Pattern(size_t n, BYTE first) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = BYTE(first + i);
  return v;
}

// The fake device is declared before the ring, so the ring is destroyed first, while the device
// and its buffer still exist.
class Ring : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Ring.CreateBuffer(&m_Device, SlowFormat())); }
  // The ring's own buffer is the first one the device made; at() throws if CreateBuffer made none.
  FakeSoundBuffer& Buffer() { return *m_Device.buffers.at(0); }
  FakeDirectSound m_Device;
  DirectSoundStream m_Ring;
};

}  // namespace

// The play cursor only gives a position within the ring, so the bytes played are the distance from
// the last position, taken round the end: from 2500 to 100 is 100 - 2500 + 3000 = 600, and 2500 +
// 600 = 3100. The count never passes what was written: 800 + 400 = 1200 is cut to 1000 and
// reported as run past.
TEST(RingCursors, APlayCursorReadingCountsTheBytesPlayed) {
  struct Case {
    const char* what;
    uint64_t written, played;
    DWORD lastCursor, cursor, elapsedMs;
    uint64_t playedAfter;
    bool ranPast;
  } cases[] = {
      {"a step", 2000, 0, 0, 500, 500, 500, false},
      {"round the end of the ring", 5000, 2500, 2500, 100, 600, 3100, false},
      {"standing still", 2000, 700, 700, 700, 10, 700, false},
      {"past the data written", 1000, 800, 800, 1200, 400, 1000, true},
      {"after longer than the ring lasts", 2900, 0, 0, 100, 3000, 2900, true},
  };
  for (const Case& c : cases) {
    DirectSoundStream::Cursors cursors;
    cursors.written = c.written;
    cursors.played = c.played;
    cursors.lastPlayCursor = c.lastCursor;
    // The readings lie elapsedMs apart. After 3000 ms at 1000 bytes a second a whole lap has gone
    // by, which the cursor alone cannot show: it seems to have moved 100 bytes, yet all 2900
    // written bytes have been played.
    cursors.lastReadTime = 1000;
    EXPECT_EQ(DirectSoundStream::TakePlayCursor(cursors, c.cursor, 1000 + c.elapsedMs, 3000, 1000), c.ranPast) << c.what;
    EXPECT_EQ(cursors.played, c.playedAfter) << c.what;
  }
}

// With 0 or 3000 bytes queued the write cursor stands at the same place as the play cursor, so the
// positions alone cannot tell the two apart; the counts of bytes written and played must.
TEST_F(Ring, AFullRingIsNotTakenForAnEmptyOne) {
  EXPECT_EQ(m_Ring.GetRingSize(), 3000u);
  EXPECT_TRUE(Buffer().flags & DSBCAPS_GLOBALFOCUS) << "the music would stop whenever the window is not in front";
  EXPECT_EQ(m_Ring.GetAvailableSize(), 3000u) << "an empty ring is all free";
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(3000, 0).data(), 3000));
  // The write cursor is back where the play cursor stands: the ring is full.
  EXPECT_EQ(m_Ring.GetAvailableSize(), 0u);
  // Starts as the wrong answer, so the check below passes only if the call really refused the
  // data.
  bool added = true;
  const std::string log = Logged([&] { added = m_Ring.AddSoundData(Pattern(2, 0).data(), 2); });
  EXPECT_FALSE(added);
  EXPECT_TRUE(Contains(log, "DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n")) << log;
  EXPECT_EQ(m_Ring.GetBytesWritten(), 3000u);
  EXPECT_TRUE(Buffer().memory == Pattern(3000, 0)) << "the full ring was written over";
}

// 2500 written less 2000 played leaves 500 queued and 2500 free. The next 1000 bytes start at
// offset 2500: 500 fill the ring up to its end and the other 500 go to its start. Queued are then
// 500 + 1000 = 1500.
TEST_F(Ring, WritesWrapRoundTheRingsEnd) {
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(2500, 0).data(), 2500));
  ASSERT_TRUE(m_Ring.Play());
  Buffer().manualCursor = 2000;
  EXPECT_EQ(m_Ring.GetAvailableSize(), 2500u);
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(1000, 100).data(), 1000));
  const std::vector<BYTE> tail(Buffer().memory.begin() + 2500, Buffer().memory.end());
  const std::vector<BYTE> head(Buffer().memory.begin(), Buffer().memory.begin() + 500);
  EXPECT_TRUE(tail == Pattern(500, 100));
  EXPECT_TRUE(head == Pattern(500, static_cast<BYTE>(100 + 500))) << "the second part does not go on at the ring's start";
  EXPECT_EQ(m_Ring.GetQueuedSize(), 1500u);
  m_Ring.Stop();
}

// The write after the loss restores the buffer, and the counts begin anew: 400 bytes written, not
// 1600. The ring neither plays nor counts as playing, so its user has to call Play again.
TEST_F(Ring, ALostRingStartsAgainEmpty) {
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(1200, 0).data(), 1200));
  ASSERT_TRUE(m_Ring.Play());
  Buffer().lost = true;
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(400, 50).data(), 400));
  EXPECT_EQ(Buffer().restores, 1);
  EXPECT_FALSE(m_Ring.IsPlaying());
  EXPECT_TRUE(m_Ring.IsEnded()) << "the decoder would not know to play the ring again";
  EXPECT_EQ(m_Ring.GetBytesWritten(), 400u) << "the lost contents still count";
  EXPECT_TRUE(std::vector<BYTE>(Buffer().memory.begin(), Buffer().memory.begin() + 400) == Pattern(400, 50));
}

// MarkEndOfData fills the free 2000 bytes with zeros, which count as written, but the end stays at
// byte 1000: at cursor 900 the ring plays on, at 1100 it is stopped although padding is still
// queued.
TEST_F(Ring, TheEndOfTheDataIsFoundFromThePlayCursor) {
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(1000, 0).data(), 1000));
  m_Ring.MarkEndOfData();
  // The rest of the ring is silence, so that nothing old sounds before the stop.
  EXPECT_EQ(m_Ring.GetBytesWritten(), 3000u);
  EXPECT_TRUE(std::all_of(Buffer().memory.begin() + 1000, Buffer().memory.end(), [](BYTE b) { return b == 0; }));
  ASSERT_TRUE(m_Ring.Play());
  Buffer().manualCursor = 900;
  // The size is not needed here; the call is made because it takes a new reading of the play
  // cursor.
  m_Ring.GetAvailableSize();
  EXPECT_TRUE(m_Ring.IsPlaying());
  Buffer().manualCursor = 1100;
  m_Ring.GetAvailableSize();
  EXPECT_FALSE(m_Ring.IsPlaying());
  EXPECT_TRUE(m_Ring.IsEnded());
  EXPECT_EQ(Buffer().stops, 1);
}

// Here the data's end is never marked and nobody asks for the ring's sizes after Play, so the stop
// has to come from the ring itself once its clocked cursor has passed the 300 bytes.
TEST_F(Ring, TheEndDetectionStopsARingThatRunsDry) {
  Buffer().clocked = true;
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(300, 0).data(), 300));
  ASSERT_TRUE(m_Ring.Play());
  // 0.3 s of data: the end-detection thread stops the ring soon after.
  EXPECT_TRUE(WaitFor([&] { return !m_Ring.IsPlaying(); }, 3000));
  EXPECT_TRUE(m_Ring.IsEnded());
  // Played again, it plays and is found dry again.
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(300, 0).data(), 300));
  ASSERT_TRUE(m_Ring.Play());
  EXPECT_TRUE(m_Ring.IsPlaying());
  // A second stop shows that the detection works for every play, not just for the first one after
  // the ring was made.
  EXPECT_TRUE(WaitFor([&] { return !m_Ring.IsPlaying(); }, 3000));
}

// With 500 of 1000 bytes played, 2500 are free. While the cursor cannot be read the answer is 0,
// so that nothing is written over sound that may not have been played yet.
TEST_F(Ring, APlayCursorThatCannotBeReadLeavesNoRoom) {
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(1000, 0).data(), 1000));
  ASSERT_TRUE(m_Ring.Play());
  Buffer().manualCursor = 500;
  EXPECT_EQ(m_Ring.GetAvailableSize(), 2500u);
  Buffer().positionFailure = DSERR_BUFFERLOST;
  // Both results start at values the failing calls must change, so a call that did not run cannot
  // pass for a refusal.
  unsigned free = 1;
  bool added = true;
  const std::string log = Logged([&] {
    free = m_Ring.GetAvailableSize();
    added = m_Ring.AddSoundData(Pattern(100, 0).data(), 100);
  });
  EXPECT_EQ(free, 0u) << "the last count was given for a ring whose play cursor is unknown";
  EXPECT_FALSE(added);
  EXPECT_TRUE(Contains(log, "m_pSoundBuffer->GetCurrentPosition FAILED: 88780096\n")) << log;
  Buffer().positionFailure = S_OK;
  // The same 2500 as before the failure: neither the failed reading nor the refused 100 bytes
  // changed the counts.
  EXPECT_EQ(m_Ring.GetAvailableSize(), 2500u);
  m_Ring.Stop();
}

// A hold takes the bytes played so far into account, 2000 - 500 = 1500 queued, and its release
// goes on from the same cursor, so nothing is skipped or played twice. At cursor 1500 only 500 are
// left.
TEST_F(Ring, AHeldRingStopsWhereItIsKeepsWhatItHoldsAndPlaysOn) {
  ASSERT_TRUE(m_Ring.AddSoundData(Pattern(2000, 0).data(), 2000));
  m_Ring.SetHeld(true);
  EXPECT_FALSE(m_Ring.IsHeld()) << "a ring that does not play is not held";
  ASSERT_TRUE(m_Ring.Play());
  Buffer().manualCursor = 500;
  m_Ring.SetHeld(true);
  EXPECT_TRUE(m_Ring.IsHeld());
  EXPECT_FALSE(Buffer().playing) << "a held ring's buffer does not play";
  EXPECT_FALSE(m_Ring.IsPlaying());
  EXPECT_EQ(m_Ring.GetQueuedSize(), 1500u) << "what played up to the hold counts, the rest is kept";
  m_Ring.SetHeld(false);
  EXPECT_TRUE(Buffer().playing);
  // The buffer must loop again after the hold; played without looping, it would stop at the ring's
  // end instead of going round to the newer data.
  EXPECT_TRUE(Buffer().looping);
  EXPECT_TRUE(m_Ring.IsPlaying());
  EXPECT_EQ(m_Ring.GetQueuedSize(), 1500u);
  Buffer().manualCursor = 1500;
  EXPECT_EQ(m_Ring.GetQueuedSize(), 500u) << "it plays on from where it was held";
  m_Ring.Stop();
}

// The levels follow 5000 * log10(volume / 100) in hundredths of a decibel: 50 gives -1505, and 80
// gives -484.55, rounded to -485. A volume set while muted reaches the buffer only when the mute
// is taken off.
TEST_F(Ring, VolumeAndMute) {
  EXPECT_TRUE(m_Ring.SetVolume(50));
  EXPECT_EQ(Buffer().volume, -1505);
  EXPECT_EQ(m_Ring.GetVolume(), 50u);
  m_Ring.ToggleMute();
  EXPECT_EQ(Buffer().volume, -10000);
  EXPECT_TRUE(m_Ring.SetVolume(80));
  EXPECT_EQ(Buffer().volume, -10000) << "a muted ring only remembers the volume";
  m_Ring.ToggleMute();
  EXPECT_EQ(Buffer().volume, -485);
}

// --- the Ogg stream on the real device ---

namespace {

// The device is made once for the whole suite and shared by its tests, while each test opens
// streams of its own.
class OggStream : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(InitDirectSound(SoundTest::TestWindow()), S_OK); }
  static void TearDownTestSuite() { ReleaseDirectSound(); }
  // A tone of `seconds` as an Ogg file of the working folder.
  static std::string ToneFile(const char* name, double seconds) {
    return SoundFixtures::WriteFile(
        name, SoundFixtures::OggFile(SoundFixtures::Tone(523, seconds, 44100, 2), 44100, 2));
  }
  // The checks in here do not end the test: a stream whose Init or Open failed is still returned,
  // never null, with the failure on record.
  std::unique_ptr<COggStream> Open(const std::string& path) {
    std::unique_ptr<COggStream> stream(new COggStream());
    EXPECT_TRUE(stream->Init());
    EXPECT_TRUE(stream->Open(0, path));
    return stream;
  }
};

}  // namespace

// Played once, a stream passes from playing through draining, in which the ring plays out what it
// still holds, to stopped. The poll notes the draining state whenever it sees it, because only the
// last state is left once the wait is over.
TEST_F(OggStream, ATrackPlayedOnceDrainsAndStops) {
  auto stream = Open(ToneFile("once.ogg", 1.0));
  EXPECT_EQ(stream->GetState(), COggStream::kStopped);
  std::string log;
  bool drained = false;
  log = Logged([&] {
    stream->Play(false);
    EXPECT_TRUE(stream->IsPlaying());
    // A failed ASSERT leaves only this lambda; the log is still returned and the checks after it
    // still run.
    ASSERT_TRUE(WaitFor(
        [&] {
          drained = drained || stream->GetState() == COggStream::kDraining;
          return !stream->IsPlaying();
        },
        10000))
        << "the track never ended";
  });
  EXPECT_TRUE(drained) << "the end of the data was not drained";
  EXPECT_EQ(stream->GetState(), COggStream::kStopped);
  EXPECT_FALSE(Contains(log, "FAILED")) << log;
  // Played once more, it plays again.
  stream->Play(false);
  EXPECT_TRUE(stream->IsPlaying());
  EXPECT_TRUE(WaitFor([&] { return !stream->IsPlaying(); }, 10000));
}

// Half a second of 16-bit stereo at 44100 Hz is about 88200 bytes, so six tracks are about the
// 529200 bytes of a three-second ring. More than that can only be written once part of the ring
// has been played and filled again.
TEST_F(OggStream, ALoopedTrackGoesOnPastItsEndWithoutAGap) {
  const std::string path = ToneFile("loop.ogg", 0.5);
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(0, path), S_OK);
  const uint64_t trackBytes = reader.GetSize();
  auto stream = Open(path);
  stream->Play(true);
  bool drained = false;
  ASSERT_TRUE(WaitFor(
      [&] {
        // Any other state seen even once counts, since a loop that left its state for a moment
        // might be back in it by the last poll.
        drained = drained || stream->GetState() != COggStream::kPlayingLooped;
        return stream->GetSoundStream()->GetBytesWritten() > 6 * trackBytes;
      },
      10000))
      << "the looped track stopped decoding";
  EXPECT_FALSE(drained) << "the loop left its state (silence was added, or it stopped)";
  EXPECT_TRUE(stream->IsPlaying());
  EXPECT_TRUE(stream->Stop());
  EXPECT_EQ(stream->GetState(), COggStream::kStopped);
  EXPECT_FALSE(stream->GetSoundStream()->IsPlaying());
}

TEST_F(OggStream, ATrackThatClaimsMoreThanItHoldsStillEndsOrLoops) {
  // Its last page claims a billion frames: the end is where the data ends, not where the count says.
  const std::string path = SoundFixtures::WriteFile(
      "claims.ogg", SoundFixtures::WithLastGranule(
                        SoundFixtures::OggFile(SoundFixtures::Tone(523, 2.0, 44100, 2), 44100, 2), 1000000000));
  auto stream = Open(path);
  stream->Play(false);
  EXPECT_TRUE(WaitFor([&] { return !stream->IsPlaying(); }, 10000)) << "the track played once never ended";
  stream->Play(true);
  // 5 * 44100 * 4 = 882000 bytes are five seconds of sound, from a track that holds two.
  EXPECT_TRUE(WaitFor([&] { return stream->GetSoundStream()->GetBytesWritten() > 5 * 44100 * 4; }, 10000))
      << "the looped track did not go round";
  EXPECT_EQ(stream->GetState(), COggStream::kPlayingLooped);
}

// Even rounds loop and odd ones play once. Three decode blocks, 122880 bytes, prove that the
// thread woke and kept decoding. The quick stops and plays end with a play, so the destructor
// meets a thread at work.
TEST_F(OggStream, StartsAndStopsNeverHangAndEveryStartIsHeard) {
  const std::string path = ToneFile("restart.ogg", 2.0);
  ASSERT_TRUE(FinishesWithin(
      [&] {
        for (int round = 0; round < 20; ++round) {
          auto stream = Open(path);
          // Started at once after it was made: the decoding thread must wake for it.
          stream->Play(round % 2 == 0);
          EXPECT_TRUE(WaitFor([&] { return stream->GetSoundStream()->GetBytesWritten() > 3 * 40960; }, 5000))
              << "round " << round << ": the decoding thread did not wake";
          for (int i = 0; i < 5; ++i) {
            stream->Stop();
            stream->Play(true);
          }
          // Destroyed while it plays.
        }
      },
      60000))
      << "starting, stopping or destroying a stream hung";
}

// Each case ends its objects inside `run`, so a destructor that waits for ever shows up as a run
// that does not finish.
TEST_F(OggStream, AThreadThatNeverRanOrWaitsForWorkEndsAtOnceWithItsObject) {
  const std::string path = ToneFile("idle.ogg", 0.5);
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"a stream made and never opened", [] { COggStream stream; }},
      {"a stream set up and never played", [] { COggStream stream; stream.Init(); }},
      {"a stream stopped, its thread waiting to be woken",
       [&] {
         auto stream = Open(path);
         stream->Play(false);
         stream->Stop();
         // Time for the decoding thread to notice the stop and go back to waiting, which is the
         // state this case is about.
         Sleep(50);
       }},
      {"a ring never played", [] {
         FakeDirectSound device;
         // Declared after the device, so it is destroyed first, while its buffer still exists.
         DirectSoundStream ring;
         ring.CreateBuffer(&device, SlowFormat());
       }},
  };
  for (const Case& c : cases) {
    bool finished = false;
    const std::string log = Logged([&] { finished = FinishesWithin(c.run, 30000); });
    EXPECT_TRUE(finished) << c.what << ": the object's thread hung its end";
    // Ending a thread is a wake-up away: it never runs into the end's time limit.
    EXPECT_FALSE(Contains(log, "did not end within")) << c.what << ": " << log;
  }
}

// The usual threshold of two 40960-byte blocks, 81920 bytes, is more than either of these rings
// holds, so it has to shrink with the ring: to 24000 at most for 48000 bytes.
TEST_F(OggStream, ASmallRingIsRefilledAgainAndAgain) {
  // Three seconds of 8000 Hz or 11025 Hz mono: rings of 48000 and 66150 bytes, smaller than two decode
  // blocks.
  for (int rate : {8000, 11025}) {
    const std::string path = SoundFixtures::WriteFile(
        "small" + std::to_string(rate) + ".ogg",
        SoundFixtures::OggFile(SoundFixtures::Tone(523, 1.0, rate, 1), rate, 1));
    auto stream = Open(path);
    ASSERT_NE(stream->GetSoundStream(), nullptr);
    const unsigned ring = stream->GetSoundStream()->GetRingSize();
    EXPECT_EQ(ring, unsigned(3 * 2 * rate));
    EXPECT_LE(stream->GetRefillThreshold(), ring / 2) << rate;
    stream->Play(true);
    // One filling writes at most the ring's size, 48000 bytes at 8000 Hz; reaching 72000 takes
    // refills while the sound plays.
    EXPECT_TRUE(WaitFor([&] { return stream->GetSoundStream()->GetBytesWritten() > ring + ring / 2; }, 15000))
        << rate << " Hz: the ring was not refilled (" << stream->GetSoundStream()->GetBytesWritten() << " bytes)";
    EXPECT_EQ(stream->GetState(), COggStream::kPlayingLooped);
    stream->Stop();
  }
}

// A three-second ring at 44100 Hz stereo has 529200 bytes, far more than two decode blocks, so
// neither the block nor the threshold is cut down.
TEST_F(OggStream, TheShippedRingKeepsItsDecodeBlockAndThreshold) {
  auto stream = Open(ToneFile("chunks.ogg", 0.5));
  EXPECT_EQ(stream->GetDecodeChunkSize(), 40960u);
  EXPECT_EQ(stream->GetRefillThreshold(), 81920u);
}

TEST_F(OggStream, AHeldStreamStopsItsRingAndDecodesOnOnceItPlaysAgain) {
  auto stream = Open(ToneFile("held.ogg", 3.0));
  stream->Play(true);
  // The pointer is used across the hold, the stop and the next play: the stream keeps the same
  // ring as long as it stays open.
  DirectSoundStream* ring = stream->GetSoundStream();
  ASSERT_TRUE(ring->IsPlaying());
  stream->SetHeld(true);
  EXPECT_TRUE(stream->IsHeld());
  EXPECT_TRUE(ring->IsHeld()) << "the ring of a held stream does not play";
  // The stream and its ring answer differently during a hold: a player that asks the stream must
  // not take the hold for the track's end and move on.
  EXPECT_TRUE(stream->IsPlaying()) << "a held stream is still a playing track to its player";
  const uint64_t written = ring->GetBytesWritten();
  stream->SetHeld(false);
  EXPECT_FALSE(stream->IsHeld());
  EXPECT_TRUE(ring->IsPlaying());
  EXPECT_TRUE(WaitFor([&] { return ring->GetBytesWritten() > written; }, 10000)) << "the decoding does not go on";
  // A stop ends a hold: the next play is heard.
  stream->SetHeld(true);
  stream->Stop();
  EXPECT_FALSE(stream->IsHeld());
  stream->Play(false);
  EXPECT_TRUE(ring->IsPlaying());
  stream->Stop();
}

TEST_F(OggStream, WithoutADeviceAStreamCannotOpen) {
  IDirectSound8* device = g_pDS;
  g_pDS = nullptr;
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  bool opened = true;
  const std::string log = Logged([&] { opened = stream.Open(0, ToneFile("nodevice.ogg", 0.2)); });
  // Put back as soon as the stream has tried to open, since the later tests and the suite's
  // teardown need the real device.
  g_pDS = device;
  EXPECT_FALSE(opened);
  EXPECT_EQ(log, "") << "a missing device is no error of the stream's";
  EXPECT_TRUE(FinishesWithin([&] { stream.Play(false); }, 5000));
  EXPECT_FALSE(stream.IsPlaying()) << "a stream that could not open claims to play";
  EXPECT_EQ(stream.GetSoundStream(), nullptr);
}

namespace {

// The fake device takes the real one's place for each test. It is declared first because
// m_Installed is built from it and must be gone before it.
class FailingOggStream : public OggStream {
 protected:
  FakeDirectSound m_Fake;
  FakeDeviceInstalled m_Installed{m_Fake};
};

}  // namespace

// Ten failed steps in a row make the thread give up the track but not end itself, so a later Play
// finds it ready to decode.
TEST_F(FailingOggStream, DecodingThatKeepsFailingStopsTheStreamWhichCanPlayAgain) {
  // Set before Open, which makes the ring's buffer. With this many failures to use up, no lock
  // succeeds until the test resets the count.
  m_Fake.prepare = [](FakeSoundBuffer& buffer) {
    buffer.clocked = true;
    buffer.lockFailures = 1000000;
  };
  auto stream = Open(ToneFile("failing.ogg", 2.0));
  const std::string log = Logged([&] {
    stream->Play(true);
    EXPECT_TRUE(WaitFor([&] { return !stream->IsPlaying(); }, 5000));
  });
  EXPECT_TRUE(Contains(log, "OggStream::Run NumFails >= 10\n")) << log;
  EXPECT_TRUE(Contains(log, "m_pSoundBuffer->Lock FAILED: 80004005\n")) << log;
  // The device works again: the stream's thread is still there to decode.
  m_Fake.buffers.at(0)->lockFailures = 0;
  stream->Play(true);
  EXPECT_TRUE(WaitFor([&] { return stream->GetSoundStream()->GetBytesWritten() > 4 * 40960; }, 5000));
  EXPECT_TRUE(stream->IsPlaying());
}

// Every other lock fails, so more than 60 locks hold about 30 failures. Were the count not cleared
// by each success, it would reach ten after about 20 locks and stop the stream.
TEST_F(FailingOggStream, FailuresBetweenSuccessesDoNotAddUp) {
  m_Fake.prepare = [](FakeSoundBuffer& buffer) {
    buffer.clocked = true;
    buffer.failEveryOtherLock = 1;
  };
  auto stream = Open(ToneFile("flaky.ogg", 1.0));
  const std::string log = Logged([&] {
    stream->Play(true);
    // Far more than ten failed steps, each between two that worked.
    EXPECT_TRUE(WaitFor([&] { return m_Fake.buffers.at(0)->locks > 60; }, 10000));
  });
  EXPECT_TRUE(stream->IsPlaying());
  EXPECT_FALSE(Contains(log, "NumFails")) << log;
}

// --- the end of a worker thread ---

namespace {

// A thread that runs until its gate opens, whatever it is told.
class GatedThread : public CThreadImpl<GatedThread> {
 public:
  // A limit of 100 ms lets the test get past it quickly.
  GatedThread(HANDLE gate, std::atomic<bool>* freed) : m_hGate(gate), m_pFreed(freed) { m_dwEndLimit = 100; }
  ~GatedThread() override {
    // Must be called here and not be left to the base class: by the time a base destructor runs,
    // the members that Run uses have already ended.
    EndThreadBeforeRelease();
    *m_pFreed = true;
  }
  void Start() { WakeThread(); }
  DWORD Run() {
    WaitForSingleObject(m_hGate, INFINITE);
    m_nRuns = m_nRuns + 1;  // it still uses its object
    return 0;
  }

 private:
  HANDLE m_hGate;
  std::atomic<bool>* m_pFreed;
  volatile int m_nRuns = 0;
};

}  // namespace

TEST(SoundThread, AnObjectIsNeverFreedWhileItsThreadRuns) {
  // A manual-reset event stays set, so the single SetEvent below lets the threads of both objects
  // go.
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> freed(false);
  GatedThread* object = new GatedThread(gate, &freed);
  object->Start();
  // Its owner gives up after the limit: the object is kept, not freed.
  std::string log = Logged([&] { EXPECT_FALSE(ReleaseThreadObject(object, 100)); });
  EXPECT_EQ(object, nullptr);
  EXPECT_FALSE(freed);
  EXPECT_TRUE(Contains(log, "still runs: the object it uses is kept\n")) << log;

  // Deleted outright, its destructor waits past the end limit until the thread has ended.
  GatedThread* second = new GatedThread(gate, &freed);
  second->Start();
  // The delete blocks until the gate opens, so it needs a thread of its own; on the test's thread
  // nobody would be left to open the gate.
  HANDLE deleter = CreateThread(
      nullptr, 0, [](void* p) -> DWORD { delete static_cast<GatedThread*>(p); return 0; }, second, 0, nullptr);
  ASSERT_NE(deleter, nullptr);
  // 1000 ms is ten times the object's end limit, so the destructor is seen waiting well beyond it.
  EXPECT_EQ(WaitForSingleObject(deleter, 1000), DWORD(WAIT_TIMEOUT));
  EXPECT_FALSE(freed) << "the object was freed while its thread ran";
  SetEvent(gate);
  EXPECT_EQ(WaitForSingleObject(deleter, 10000), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(freed);
  CloseHandle(deleter);
  CloseHandle(gate);
}
