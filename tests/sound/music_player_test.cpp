// The music player: its command queue; without BASS (the normal case here), with the built-in track and
// a playlist of generated Ogg files on the real device; and with a stand-in BASS library of the
// project's own, which records what the player asks of it: the binding and its plug-ins, tracks from
// resources and files, the playlist's order, volumes and ranges, mute, stop, and the fall-backs.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Sound/DirectSoundStream.h"
#include "Sound/MusicCommandQueue.h"
#include "Sound/MusicPlayer.h"
#include "Sound/OggStream.h"
#include "Sound/SoundDevice.h"
#include "Sound/SoundVolume.h"
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

using SoundTest::Contains;
using SoundTest::Logged;
using SoundTest::WaitFor;

// The third row shows the limit of the rule: with an urgent 11 already in the queue, a second
// urgent 11 throws nothing away, so 1 and 5 stay between them. In the first row no urgent command
// is waiting, and 9, 0 and 8 all go.
TEST(MusicCommandQueue, AnUrgentCommandThrowsAwayTheOrdinaryOnesBeforeIt) {
  struct Case {
    // Each pair is a command code and whether it is urgent (1) or ordinary (0); the expected codes
    // are listed oldest first.
    std::vector<std::pair<int, int>> pushes;
    std::vector<int> queued;
  } cases[] = {
      {{{9, 0}, {0, 0}, {8, 0}, {11, 1}}, {11}},
      {{{9, 0}, {0, 0}, {8, 0}, {11, 1}, {0, 0}}, {11, 0}},
      {{{11, 1}, {1, 0}, {5, 0}, {11, 1}, {2, 0}}, {11, 1, 5, 11, 2}},
      {{{1, 0}, {5, 0}}, {1, 5}},
  };
  for (const Case& c : cases) {
    CMusicCommandQueue queue;
    for (const auto& push : c.pushes) queue.Push(push.first, push.second);
    EXPECT_EQ(queue.GetCodes(), c.queued);
  }
}

// --- without BASS ---

TEST(MusicWithoutADevice, NoOggTrackIsAddedAndThePlayerRunsOnSilently) {
  // The test is about a missing device, so a device left running by another suite would make it
  // meaningless.
  ASSERT_EQ(g_pDS, nullptr) << "the device of another test is still there";
  CMusicPlayer player;
  TrackInfo builtIn;
  builtIn.name = "Quorvane.ogg";
  builtIn.resourceId = 200;
  // The calls after the refused track run on a player with no tracks, and their log lines are
  // caught too, so none of them may report a failure either.
  const std::string log = Logged([&] {
    EXPECT_FALSE(player.AddTrack(builtIn));
    player.SetVolume(50);
    player.Play(true);
    player.Update();
    player.ToggleMuteMusic();
    player.Stop();
  });
  EXPECT_EQ(player.GetTrackCount(), 0u);
  EXPECT_EQ(player.GetActiveIndex(), -1);
  EXPECT_FALSE(Contains(log, "FAILED: ")) << "a missing device is no error of the track's: " << log;
}

namespace {

// One real device serves the whole suite; each test makes its own player and lets it go before the
// device is released.
class MusicWithoutBass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(InitDirectSound(SoundTest::TestWindow()), S_OK); }
  static void TearDownTestSuite() { ReleaseDirectSound(); }
  // Kind 1 goes to the Ogg stream and kind 2 to DirectShow when BASS is not in use. A resource id
  // of 0 means that the name is a file.
  static TrackInfo Track(const std::string& name, WORD id = 0, int kind = 1) {
    TrackInfo info;
    info.name = name;
    info.resourceId = id;
    info.kind = kind;
    return info;
  }
};

// Puts the ring's volume through the same conversion as the expected values, so both sides are in
// hundredths of a decibel. The track must have an Ogg stream.
LONG RingVolume(MusicTrack* track) {
  DirectSoundStream* ring = track->m_pOggStream->GetSoundStream();
  return HundredthsDbFromVolume(ring->GetVolume());
}

}  // namespace

TEST_F(MusicWithoutBass, TheAbsentLibraryIsLoggedAndAPlayerWithoutTracksDoesNothing) {
  std::unique_ptr<CMusicPlayer> player;
  // The library is looked for in the constructor, so the player has to be made inside the logged
  // call; the pointer outside keeps it alive for the checks that follow.
  const std::string log = Logged([&] { player.reset(new CMusicPlayer()); });
  EXPECT_TRUE(Contains(log, "Loading bass library FAILED!\n")) << log;
  EXPECT_FALSE(player->IsUsingBass());
  player->Play(true);
  player->Update();
  EXPECT_EQ(player->GetCurrentIndex(), -1);
  EXPECT_EQ(player->GetActiveIndex(), -1);
  // With no track to play, the Play command must not be left waiting in the queue.
  EXPECT_TRUE(player->GetQueue().IsEmpty());
}

TEST_F(MusicWithoutBass, TheBuiltInTrackLoopsAtThePlayersVolume) {
  CMusicPlayer player;
  ASSERT_TRUE(player.AddTrack(Track("Quorvane.ogg", 200)));
  MusicTrack* track = player.GetTrack(0);
  ASSERT_NE(track->m_pOggStream, nullptr);
  // -10000 is DirectSound's lowest volume, full silence.
  EXPECT_EQ(RingVolume(track), -10000) << "an added track is silent until it starts";
  // Set before Play, the volume is kept by the player and reaches the ring only when the track
  // starts.
  player.SetVolume(60);
  player.Play(true);
  EXPECT_EQ(track->m_pOggStream->GetState(), COggStream::kPlayingLooped);
  EXPECT_EQ(RingVolume(track), HundredthsDbFromVolume(60));
  player.SetVolume(30);
  EXPECT_EQ(RingVolume(track), HundredthsDbFromVolume(30));
  // A looping track is not stopped by Stop: it plays until the player goes.
  player.Stop();
  EXPECT_TRUE(track->IsPlaying());
  player.ToggleMuteMusic();
  // Muting takes the ring to 0 but the player keeps its 30, which the second toggle brings back.
  EXPECT_EQ(track->m_pOggStream->GetSoundStream()->GetVolume(), 0u);
  player.ToggleMuteMusic();
  EXPECT_EQ(RingVolume(track), HundredthsDbFromVolume(30));
}

TEST_F(MusicWithoutBass, TracksNoPlayerCanOpenAreLeftOut) {
  CMusicPlayer player;
  // Three ways to fail: the Ogg stream cannot open its file, DirectShow cannot render its file,
  // and kind 7 has no player at all. In each case AddTrack returns false and the track does not
  // stay in the list.
  const std::string log = Logged([&] {
    EXPECT_FALSE(player.AddTrack(Track("C:\\no such folder\\song.ogg")));
    EXPECT_FALSE(player.AddTrack(Track("C:\\no such folder\\song.mp3", 0, 2)));
    EXPECT_FALSE(player.AddTrack(Track("C:\\no such folder\\song.xyz", 0, 7)));
  });
  EXPECT_EQ(player.GetTrackCount(), 0u);
  // 80004005 is E_FAIL in hexadecimal, and the 0 before the name is the resource id.
  EXPECT_TRUE(Contains(log, "m_pOggStream->Open 0 C:\\no such folder\\song.ogg FAILED: 80004005\n")) << log;
  EXPECT_TRUE(Contains(log, "m_pGraphBuilder->RenderFile FAILED: ")) << log;
}

TEST_F(MusicWithoutBass, APlaylistPlaysItsTracksInTurnAndStartsAgain) {
  CMusicPlayer player;
  const int frequencies[] = {440, 660, 880};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "track" + std::to_string(i) + ".ogg";
    // Tracks of 0.3 seconds let five of them pass well within the 20 second limit.
    SoundFixtures::WriteFile(name, SoundFixtures::OggFile(SoundFixtures::Tone(frequencies[i], 0.3, 44100, 2), 44100, 2));
    ASSERT_TRUE(player.AddTrack(Track(name)));
  }
  player.Play(false);
  // Play(false) must have started a track by the time it returns, so the list opens with that
  // index and back() below has something to read.
  std::vector<int> starts = {player.GetActiveIndex()};
  ASSERT_TRUE(WaitFor(
      [&] {
        player.Update();
        const int active = player.GetActiveIndex();
        // Update runs many times during one track, so only a change of index counts as a start.
        // The -1 seen between two tracks is skipped.
        if (active != -1 && active != starts.back()) starts.push_back(active);
        // Five starts are one full round and two more, enough to show the step from the last track
        // back to the first.
        return starts.size() >= 5;
      },
      20000))
      << "the playlist stalled after " << starts.size() << " tracks";
  EXPECT_EQ(starts, (std::vector<int>{0, 1, 2, 0, 1}));
}

// --- with the stand-in library ---

namespace {

// The test keeps its own handle on the library for the whole suite. That way the recorded calls
// can still be read after a player has been destroyed, including those made by its destructor.
class MusicWithBass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(InitDirectSound(SoundTest::TestWindow()), S_OK);
    s_hStandIn = LoadLibraryA("qv_bass_standin.dll");
    ASSERT_NE(s_hStandIn, nullptr);
  }
  static void TearDownTestSuite() {
    ReleaseDirectSound();
    FreeLibrary(s_hStandIn);
  }
  template <class F>
  static F Function(const char* name) {
    // The step through void* avoids a compiler warning about casting between unlike function
    // types. The name must be exported, as the result is called without a check.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(s_hStandIn, name)));
  }
  void Reset(bool failInit = false, int failStreams = 0) {
    Function<void (*)(BOOL, int)>("StandIn_Reset")(failInit, failStreams);
  }
  // Returns a copy, since the library's pointer does not outlive the next recorded call.
  std::string Calls() { return Function<const char* (*)()>("StandIn_Calls")(); }
  void EndChannel(DWORD channel) { Function<void (*)(DWORD)>("StandIn_EndChannel")(channel); }
  // The reset comes before the constructor, so the log starts with this player's BASS_Init and a
  // scripted failure is in place in time. A test sets m_bFailInit or m_nFailStreams first.
  std::unique_ptr<CMusicPlayer> MakePlayer() {
    Reset(m_bFailInit, m_nFailStreams);
    return std::unique_ptr<CMusicPlayer>(new CMusicPlayer("qv_bass_standin.dll"));
  }
  // The channels started, in order.
  std::vector<DWORD> Starts() {
    std::vector<DWORD> starts;
    const std::string calls = Calls();
    // "ChannelPlay " is 12 characters long and stoul stops at the space after the number:
    // "ChannelPlay 101 1" gives 101.
    for (size_t at = calls.find("ChannelPlay "); at != std::string::npos; at = calls.find("ChannelPlay ", at + 1))
      starts.push_back(DWORD(std::stoul(calls.substr(at + 12))));
    return starts;
  }
  static TrackInfo File(const std::string& name) {
    TrackInfo info;
    info.name = name;
    info.kind = 2;
    return info;
  }
  static HMODULE s_hStandIn;
  // GoogleTest makes a new fixture object for each test, so a failure set in one test does not
  // reach the next.
  bool m_bFailInit = false;
  int m_nFailStreams = 0;
};

HMODULE MusicWithBass::s_hStandIn = nullptr;

}  // namespace

TEST_F(MusicWithBass, TheLibraryIsBoundAndItsPluginsComeFromTheProgramsFolder) {
  std::unique_ptr<CMusicPlayer> player;
  const std::string log = Logged([&] { player = MakePlayer(); });
  EXPECT_TRUE(player->IsUsingBass());
  // The version 0x02041100 is printed in hexadecimal without its leading zero.
  EXPECT_TRUE(Contains(log, "Using bass library 2041100\n")) << log;
  // The device is -1, the default one. A null pointer prints as sixteen zeros, which holds for a
  // 64-bit build.
  EXPECT_TRUE(Contains(Calls(), "Init -1 44100 0 0000000000000000 0000000000000000\n")) << Calls();
  for (const char* plugin : {"basswma.dll", "bassmidi.dll", "bassflac.dll", "bass_aac.dll"}) {
    EXPECT_TRUE(Contains(log, std::string("Bass: FAILED to load ") + plugin + " with error: 2!\n")) << log;
    // The backslash in front of the name is what proves that a folder was given; the 0 after it is
    // the flags.
    EXPECT_TRUE(Contains(Calls(), std::string("\\") + plugin + " 0\n")) << "not a full path: " << Calls();
  }
  player.reset();
  // The newline matters: a StreamFree line goes on with a handle, so it cannot match.
  EXPECT_TRUE(Contains(Calls(), "Free\n"));
}

TEST_F(MusicWithBass, TheBuiltInTrackIsReadFromTheResourceInPlaceAndAFileByName) {
  auto player = MakePlayer();
  TrackInfo builtIn;
  builtIn.name = "Quorvane.ogg";
  builtIn.resourceId = 200;
  ASSERT_TRUE(player->AddTrack(builtIn));
  ASSERT_TRUE(player->AddTrack(File("C:\\Music\\song.mp3")));
  const std::string calls = Calls();
  // The address differs from run to run, so only the start of the line is compared.
  EXPECT_TRUE(Contains(calls, "StreamCreateFile memory ")) << calls;
  EXPECT_TRUE(Contains(calls, "StreamCreateFile file C:\\Music\\song.mp3 0 0 0\n")) << calls;
  EXPECT_TRUE(Contains(calls, "SetConfig 5 0\n")) << "an added track is silent until it starts";
  // With BASS in use a track holds a stream handle and makes no Ogg stream of its own.
  EXPECT_NE(player->GetTrack(0)->m_hBassStream, 0u);
  EXPECT_EQ(player->GetTrack(0)->m_pOggStream, nullptr);
  player.reset();
  EXPECT_TRUE(Contains(Calls(), "StreamFree "));
}

TEST_F(MusicWithBass, APlaylistOfThreeStartsZeroOneTwoZero) {
  auto player = MakePlayer();
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) ASSERT_TRUE(player->AddTrack(File(name)));
  // Kept before playing, because the track gets another handle when it is closed and opened again.
  const DWORD first = player->GetTrack(0)->m_hBassStream;
  player->Play(false);
  // Mask 4 with flags 0 clears the loop flag; a looping start sends 4 and 4.
  EXPECT_TRUE(Contains(Calls(), "ChannelFlags " + std::to_string(first) + " 0 4\n")) << "played once, not looped";
  std::vector<int> order = {player->GetActiveIndex()};
  for (int end = 0; end < 3; ++end) {
    // Ending the channel only changes what BASS_ChannelIsActive answers. The player learns of it
    // in Update, which is why two calls follow.
    EndChannel(player->GetTrack(player->GetActiveIndex())->m_hBassStream);
    player->Update();  // notices the end
    player->Update();  // stops it and starts the next
    order.push_back(player->GetActiveIndex());
  }
  // Handles are given out one after the other, so they also tell how often streams were opened:
  // the first track's second turn has first + 3, the fourth stream made.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
  // The first track was closed while the second and third played, and opened anew for its second turn.
  EXPECT_EQ(Starts(), (std::vector<DWORD>{first, first + 1, first + 2, first + 3}));
}

TEST_F(MusicWithBass, OnlyThePlayingTrackAndTheNextOneAreOpen) {
  auto player = MakePlayer();
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"}) ASSERT_TRUE(player->AddTrack(File(name)));
  // Lists the open tracks by rising index, so track 4 playing with track 0 next reads {0, 4}.
  auto open = [&] {
    std::vector<int> indices;
    for (size_t i = 0; i < player->GetTrackCount(); ++i)
      if (player->GetTrack(i)->IsOpen()) indices.push_back(int(i));
    return indices;
  };
  // Adding tracks opens the first two and no more, before anything plays.
  EXPECT_EQ(open(), (std::vector<int>{0, 1})) << "every track of the playlist was opened at start-up";
  player->Play(false);
  // Each row is the state after one more track has ended: the one now playing and the one after
  // it, counted round the end of the list. After track 3 ends, track 4 plays and track 0 is opened
  // again.
  const std::vector<std::vector<int>> expected = {{1, 2}, {2, 3}, {3, 4}, {0, 4}, {0, 1}};
  for (const std::vector<int>& want : expected) {
    EndChannel(player->GetTrack(player->GetActiveIndex())->m_hBassStream);
    player->Update();
    player->Update();
    EXPECT_EQ(open(), want) << "playing track " << player->GetActiveIndex();
  }
  EXPECT_EQ(player->GetActiveIndex(), 0);
  // A muted player keeps a track opened later muted.
  player->ToggleMuteMusic();
  // Track 1 is already open at the mute, so it takes two turns to reach a track opened afterwards:
  // track 2 is opened when track 1 starts.
  EndChannel(player->GetTrack(0)->m_hBassStream);
  player->Update();
  player->Update();
  EndChannel(player->GetTrack(1)->m_hBassStream);
  player->Update();
  player->Update();
  ASSERT_EQ(player->GetActiveIndex(), 2);
  EXPECT_TRUE(player->GetTrack(2)->m_bBassMuted) << "a track opened while muted sounds";
}

TEST_F(MusicWithBass, ATrackAloneIsStartedAgainEachTimeItEnds) {
  auto player = MakePlayer();
  ASSERT_TRUE(player->AddTrack(File("only.mp3")));
  // One handle serves all three starts, because a track that is its own successor is not closed
  // between turns.
  const DWORD track = player->GetTrack(0)->m_hBassStream;
  player->Play(false);
  for (int end = 0; end < 2; ++end) {
    EndChannel(track);
    player->Update();
    player->Update();
  }
  EXPECT_EQ(Starts(), (std::vector<DWORD>{track, track, track}));
}

TEST_F(MusicWithBass, VolumeRangesMuteAndStop) {
  auto player = MakePlayer();
  TrackInfo ranged = File("ranged.mp3");
  // The player's 0 to 100 is spread over the track's range: 20 + volume * 60 / 100, so 50 stays
  // 50, 0 gives 20 and 100 gives 80.
  ranged.minVolume = 20;
  ranged.maxVolume = 80;
  ASSERT_TRUE(player->AddTrack(ranged));
  MusicTrack* track = player->GetTrack(0);
  // A volume set before the start reaches the track when it starts.
  player->SetVolume(50);
  player->Play(false);
  EXPECT_EQ(track->m_nVolume, 50u);
  // BASS counts the stream volume from 0 to 10000, a hundred times the track's volume.
  EXPECT_TRUE(Contains(Calls(), "SetConfig 5 5000\n")) << Calls();
  player->SetVolume(0);
  EXPECT_EQ(track->m_nVolume, 20u);
  player->SetVolume(100);
  EXPECT_EQ(track->m_nVolume, 80u);
  // Muted, a new volume is only kept for the unmute.
  player->ToggleMuteMusic();
  EXPECT_TRUE(track->m_bBassMuted);
  // Empties the log, so that the missing SetConfig below speaks of this SetVolume alone. It also
  // forgets which channels play, which does not matter as no Update follows.
  Reset();
  player->SetVolume(70);
  EXPECT_FALSE(Contains(Calls(), "SetConfig")) << Calls();
  player->ToggleMuteMusic();
  // 70 in the range 20 to 80 is 20 + 70 * 60 / 100 = 62, sent as 6200.
  EXPECT_TRUE(Contains(Calls(), "SetConfig 5 6200\n")) << Calls();
  // Silenced and back.
  SetSoundsSilenced(true);
  EXPECT_TRUE(Contains(Calls(), "SetConfig 5 0\n")) << Calls();
  SetSoundsSilenced(false);
  // The unmute has already logged the same line, so a plain search would find that one; the last
  // SetConfig is compared instead.
  EXPECT_EQ(Calls().substr(Calls().rfind("SetConfig")), "SetConfig 5 6200\n");
  // Playing once, Stop ends the track.
  player->Stop();
  EXPECT_TRUE(Contains(Calls(), "ChannelStop " + std::to_string(track->m_hBassStream) + "\n")) << Calls();
}

TEST_F(MusicWithBass, ALoopingTrackPlaysOnThroughStop) {
  auto player = MakePlayer();
  ASSERT_TRUE(player->AddTrack(File("loop.mp3")));
  player->Play(true);
  EXPECT_TRUE(Contains(Calls(), "ChannelFlags " + std::to_string(player->GetTrack(0)->m_hBassStream) + " 4 4\n"));
  player->Stop();
  // The log goes back to the making of the player, so no channel was stopped at any point.
  EXPECT_FALSE(Contains(Calls(), "ChannelStop")) << Calls();
}

TEST_F(MusicWithBass, AFailedInitialisationFallsBackToTheOggStream) {
  // Must be set before MakePlayer, as the player calls BASS_Init in its constructor.
  m_bFailInit = true;
  std::unique_ptr<CMusicPlayer> player;
  const std::string log = Logged([&] { player = MakePlayer(); });
  EXPECT_TRUE(Contains(log, "Bass init FAILED with error: 23!\n")) << log;
  EXPECT_FALSE(player->IsUsingBass());
  TrackInfo builtIn;
  builtIn.name = "Quorvane.ogg";
  builtIn.resourceId = 200;
  ASSERT_TRUE(player->AddTrack(builtIn));
  EXPECT_NE(player->GetTrack(0)->m_pOggStream, nullptr);
  // After a failed initialisation the library is not asked for streams at all.
  EXPECT_FALSE(Contains(Calls(), "StreamCreateFile"));
}

TEST_F(MusicWithBass, AStreamTheLibraryCannotOpenGoesToThePlayerOfItsKind) {
  // Two failures are scripted, so a second attempt at the stream would fail as well.
  m_nFailStreams = 2;
  auto player = MakePlayer();
  TrackInfo builtIn;
  builtIn.name = "Quorvane.ogg";
  builtIn.resourceId = 200;
  bool added = false;
  const std::string log = Logged([&] { added = player->AddTrack(builtIn); });
  ASSERT_TRUE(added);
  EXPECT_TRUE(Contains(log, "BASS_StreamCreateFile FAILED with error: 41!\n")) << log;
  EXPECT_EQ(player->GetTrack(0)->m_hBassStream, 0u);
  // Only this track falls back: the built-in one is an Ogg resource, so the Ogg stream takes it.
  EXPECT_NE(player->GetTrack(0)->m_pOggStream, nullptr);
}

TEST(MusicWithIncompleteBass, ALibraryThatLacksACallIsNotUsed) {
  std::unique_ptr<CMusicPlayer> player;
  // The version is still read and logged before the library is turned down, which is why the
  // message can name it.
  const std::string log = Logged([&] { player.reset(new CMusicPlayer("qv_bass_incomplete.dll")); });
  EXPECT_TRUE(Contains(log, "Can't use bass library 2041100\n")) << log;
  EXPECT_FALSE(player->IsUsingBass());
}
