// The DirectShow music track on Wine's filter graph (which decodes through GStreamer): a file it cannot
// render, a track that completes and reports that it stopped, a looping one that plays on, and stops
// and teardown that never wait long for the completion thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "Sound/DirectShowObject.h"
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

using SoundTest::Contains;
using SoundTest::FinishesWithin;
using SoundTest::Logged;
using SoundTest::WaitFor;

namespace {

class DirectShowTrack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  static void TearDownTestSuite() { CoUninitialize(); }
  // Ogg Vorbis under another name: not a name the Ogg stream takes, so it is DirectShow's.
  static std::string ShortTrack() {
    return SoundFixtures::WriteFile(
        "short.oga", SoundFixtures::OggFile(SoundFixtures::Tone(700, 0.4, 44100, 2), 44100, 2));
  }
};

}  // namespace

TEST_F(DirectShowTrack, AFileTheGraphCannotRenderIsLogged) {
  DirectShowObject track;
  bool opened = true;
  const std::string log = Logged([&] { opened = track.Open("C:\\no such folder\\song.mp3"); });
  EXPECT_FALSE(opened);
  EXPECT_TRUE(Contains(log, "m_pGraphBuilder->RenderFile FAILED: ")) << log;
  EXPECT_FALSE(track.IsPlaying());
}

TEST_F(DirectShowTrack, ATrackPlayedOnceStopsAtItsEnd) {
  DirectShowObject track;
  ASSERT_TRUE(track.Open(ShortTrack()));
  EXPECT_TRUE(track.SetVolume(50));
  track.Play(false);
  EXPECT_TRUE(track.IsPlaying());
  EXPECT_TRUE(WaitFor([&] { return !track.IsPlaying(); }, 10000)) << "the completion was not noticed";
  // It can be played again.
  track.Play(false);
  EXPECT_TRUE(track.IsPlaying());
  EXPECT_TRUE(WaitFor([&] { return !track.IsPlaying(); }, 10000));
}

TEST_F(DirectShowTrack, ALoopingTrackPlaysOnAndStopsAtOnce) {
  std::unique_ptr<DirectShowObject> track(new DirectShowObject());
  ASSERT_TRUE(track->Open(ShortTrack()));
  track->Play(true);
  Sleep(1500);
  EXPECT_TRUE(track->IsPlaying()) << "the loop ended";
  track->ToggleMute();
  track->ToggleMute();
  EXPECT_TRUE(FinishesWithin([&] { EXPECT_TRUE(track->Stop()); }, 5000));
  EXPECT_FALSE(track->IsPlaying());
  track->Play(true);
  EXPECT_TRUE(FinishesWithin([&] { track.reset(); }, 5000)) << "destroying a playing track hung";
}
