// The DirectSound device and the sound objects on Wine's real device (its output goes to ALSA's null
// device here), and on a scripted device for losses and failures: loading from the resources and from
// files, playing and restarting, volumes in a range, muting and silencing, 3D parameters, and buffers
// that are lost.
#include <gtest/gtest.h>
#include <windows.h>

#include <cfloat>
#include <memory>
#include <string>

#include "Engine/Log.h"
#include "Engine/Object.h"
#include "FakeDirectSound.h"
#include "Sound/DirectSoundSystem.h"
#include "Sound/MusicPlayer.h"
#include "Sound/OggSoundRead.h"
#include "Sound/SoundDevice.h"
#include "Sound/SoundObject.h"
#include "Sound/SoundVolume.h"
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

using SoundTest::Contains;
using SoundTest::Logged;

namespace {

// DirectSound volumes are never above 0, so the starting value 1 cannot be mistaken for one that
// was read. The sound must have a buffer.
LONG BufferVolume(SoundObject& sound) {
  LONG volume = 1;
  EXPECT_EQ(sound.m_pDSBuffer->GetVolume(&volume), S_OK);
  return volume;
}

// The position is in bytes from the start of the buffer, not in frames or seconds.
DWORD PlayCursor(SoundObject& sound) {
  DWORD play = 0;
  sound.m_pDSBuffer->GetCurrentPosition(&play, nullptr);
  return play;
}

// One real device for the whole suite. The sounds are locals of the tests, so they are gone before
// it is released.
class SoundDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(InitDirectSound(SoundTest::TestWindow()), S_OK); }
  static void TearDownTestSuite() { ReleaseDirectSound(); }
};

}  // namespace

// Needs no fixture, as it starts and releases the device itself.
TEST(SoundDeviceStart, TheDeviceLogsWhatItOffersAndIsReleasedInOrder) {
  std::string log = Logged([] { EXPECT_EQ(InitDirectSound(SoundTest::TestWindow()), S_OK); });
  for (const char* line : {" Sound device: ", " Device module: ", " Sound device parameters:\n",
                           "  supports sample rates from ", "The audio is played through "})
    EXPECT_TRUE(Contains(log, line)) << line << " missing from\n" << log;
  EXPECT_TRUE(IsDirectSoundRunning());
  EXPECT_NE(DescribeSpeakerConfig(), "unknown speaker config");
  EXPECT_EQ(SetDistanceFactor(0.01f), S_OK);
  log = Logged([] { ReleaseDirectSound(); });
  EXPECT_EQ(log.find("Releasing DirectSound\n"), log.find("Releasing DirectSound"));
  const size_t primary = log.find(" Release g_pDSBPrimary\n"), listener = log.find(" Release g_pDSListener\n"),
               device = log.find(" Release g_pDS\n");
  // find returns npos, the largest value, for a missing line. The chain of comparisons with the
  // last check therefore proves that all three lines are there as well as in order.
  EXPECT_TRUE(primary < listener && listener < device && device != std::string::npos) << log;
  EXPECT_FALSE(IsDirectSoundRunning());
  EXPECT_EQ(SetDistanceFactor(0.01f), E_FAIL) << "no listener without a device";
  EXPECT_EQ(DescribeSpeakerConfig(), "unknown speaker config");
  // Started again after a release, it works as the first time.
  EXPECT_EQ(InitDirectSound(SoundTest::TestWindow()), S_OK);
  // Leaves no device behind, which the test of a sound without a device relies on.
  ReleaseDirectSound();
}

// The sound object stays usable after the failed Create: without a buffer, playing returns E_FAIL
// and the sound counts as not playing.
TEST(SoundDeviceStart, WithoutADeviceASoundIsNotMade) {
  SoundObject sound;
  const std::string log = Logged([&] { EXPECT_EQ(sound.Create(201, "ocean_loop_stereo01.ogg", 1, false), E_FAIL); });
  EXPECT_TRUE(Contains(log, "  SoundObject error: No DirectSound interface\n")) << log;
  EXPECT_EQ(sound.m_pDSBuffer, nullptr);
  EXPECT_EQ(sound.PlayBuffer(true), E_FAIL);
  EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(SoundDevice, AResourceSoundPlaysAndARestartReallyStartsItAgain) {
  SoundObject sound;
  ASSERT_EQ(sound.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(201, ""), S_OK);
  EXPECT_EQ(sound.m_dwBufferSize, reader.GetSize());
  // 176400 is the bytes in a second of 16-bit stereo at 44100 Hz: 44100 * 2 * 2.
  EXPECT_NEAR(sound.m_fLength, reader.GetSize() / 176400.0, 1e-3);
  ASSERT_EQ(sound.PlayBuffer(true), S_OK);
  EXPECT_TRUE(sound.IsPlaying());
  // Waits until half a second, 88200 bytes, has played, so that a restart shows as a clear step
  // back of the cursor.
  ASSERT_TRUE(SoundTest::WaitFor([&] { return PlayCursor(sound) > 176400 / 2; }, 3000)) << "the sound does not play";
  const DWORD before = PlayCursor(sound);
  // Played again while it plays, a sound that is not 3D starts from its beginning too.
  ASSERT_EQ(sound.PlayBuffer(true), S_OK);
  EXPECT_LT(PlayCursor(sound), before);
  EXPECT_TRUE(sound.IsPlaying());
  ASSERT_EQ(sound.Stop(), S_OK);
  EXPECT_FALSE(sound.IsPlaying());
  // Stop also rewinds: a DirectSound buffer that is only stopped keeps its position.
  EXPECT_EQ(PlayCursor(sound), 0u);
}

TEST_F(SoundDevice, APausedSystemHoldsThePlayingSoundsWhereTheyAreAndPlaysThemOn) {
  // One sound plays and the other never does, as a pause must hold only the first and resuming
  // must not start the second.
  SoundObject looping, stopped;
  ASSERT_EQ(looping.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
  ASSERT_EQ(stopped.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
  ASSERT_EQ(looping.PlayBuffer(true), S_OK);
  ASSERT_TRUE(SoundTest::WaitFor([&] { return PlayCursor(looping) > 176400 / 4; }, 3000)) << "the sound does not play";
  CDirectSoundSystem system;
  system.SetPaused(true);
  EXPECT_FALSE(looping.IsPlaying()) << "a paused system has a buffer playing";
  EXPECT_TRUE(looping.IsHeld());
  EXPECT_FALSE(stopped.IsHeld());
  // Read while paused; the cursor is compared with it after the pause to show that the sound went
  // on and did not start over.
  const DWORD at = PlayCursor(looping);
  EXPECT_GT(at, 0u) << "held where it was, not rewound";
  system.SetPaused(false);
  EXPECT_TRUE(looping.IsPlaying());
  DWORD status = 0;
  // The looping flag has to be given again when a buffer is played on, so the status is asked of
  // the buffer itself.
  ASSERT_EQ(looping.m_pDSBuffer->GetStatus(&status), S_OK);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING) << "it loops on as it did";
  // The cursor may not have moved yet right after resuming, so an equal position is accepted.
  EXPECT_GE(PlayCursor(looping), at);
  EXPECT_FALSE(stopped.IsPlaying()) << "a sound that did not play stays silent";
  // A stop while held is a stop: going on plays nothing.
  system.SetPaused(true);
  looping.Stop();
  system.SetPaused(false);
  // Stop has to drop the hold as well, or the end of the pause would bring the sound back.
  EXPECT_FALSE(looping.IsPlaying());
}

// The loading bar's total counts the sounds' steps before they load: exactly those the loading reports.
TEST_F(SoundDevice, TheLoadingStepsAreCountedBeforeTheSoundLoads) {
  struct Counter : ISoundLoadingProgress {
    void OnProgress(int, int) override { ++calls; }
    int calls = 0;
  } counter;
  SetSoundLoadingProgressHandler(&counter);
  // Only 203 is made as a 3D sound; the count must match for both sorts.
  for (WORD id : {201, 202, 203}) {
    counter.calls = 0;
    SoundObject sound;
    ASSERT_EQ(sound.Create(id, "", 1, id == 203), S_OK) << id;
    // With several steps reported, the comparison below cannot pass on a trivial count.
    EXPECT_GT(counter.calls, 1) << id;
    // Counted without making a sound, by the same id, name and kind that Create was given.
    EXPECT_EQ(SoundObject::CountLoadingSteps(id, "", 1), counter.calls) << id;
  }
  // The handler is a pointer to the local counter, so it is taken away before the counter goes out
  // of scope.
  SetSoundLoadingProgressHandler(nullptr);
  EXPECT_EQ(SoundObject::CountLoadingSteps(999, "", 1), 0) << "a sound that is not there has no steps";
}

TEST_F(SoundDevice, VolumesAreMappedIntoTheSoundsRange) {
  SoundObject sound;
  ASSERT_EQ(sound.Create(202, "_0005down.ogg", 1, false), S_OK);
  // Writing the range does not touch the buffer; the next SetVolume uses it.
  sound.m_nMinVolume = 20;
  sound.m_nMaxVolume = 80;
  struct Case {
    unsigned percent;
    // With the range 20 to 80, 0 percent is 20 and so still audible, 100 percent is 80, and 50
    // percent stays 50 because it is the middle of both scales.
    LONG hundredthsDb;
  } cases[] = {{50, HundredthsDbFromVolume(50)}, {0, HundredthsDbFromVolume(20)}, {100, HundredthsDbFromVolume(80)}};
  for (const Case& c : cases) {
    EXPECT_EQ(sound.SetVolume(c.percent), S_OK);
    EXPECT_EQ(BufferVolume(sound), c.hundredthsDb) << c.percent;
  }
  // With the full range back, 0 percent really is silence, -10000.
  sound.m_nMinVolume = 0;
  sound.m_nMaxVolume = 100;
  EXPECT_EQ(sound.SetVolume(0), S_OK);
  EXPECT_EQ(BufferVolume(sound), -10000);
}

TEST_F(SoundDevice, AMutedSoundRemembersItsVolumeAndSilenceLeavesMutingAlone) {
  SoundObject first, second;
  ASSERT_EQ(first.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
  ASSERT_EQ(second.Create(202, "_0005down.ogg", 1, false), S_OK);
  // Both sounds get a volume other than the 70 and 60 set later, so the checks can tell a
  // remembered volume from an old one.
  first.SetVolume(40);
  second.SetVolume(40);
  ToggleMuteAllSounds();
  EXPECT_TRUE(first.m_bMuted);
  EXPECT_EQ(BufferVolume(first), -10000);
  // E_FAIL here means not applied rather than lost: after the unmute the buffer is at 70 and not
  // at the earlier 40.
  EXPECT_EQ(first.SetVolume(70), E_FAIL) << "a muted sound only remembers the volume";
  EXPECT_EQ(BufferVolume(first), -10000);
  ToggleMuteAllSounds();
  EXPECT_FALSE(first.m_bMuted);
  EXPECT_EQ(BufferVolume(first), HundredthsDbFromVolume(70));

  // Silencing (the monitor went off) keeps each sound's own state.
  ToggleMuteAllSounds();
  second.m_bMuted = false;  // second unmuted by hand, first muted
  // The flag alone leaves the buffer silent; ApplyVolume brings the buffer in line with it.
  second.ApplyVolume();
  SetSoundsSilenced(true);
  EXPECT_EQ(BufferVolume(first), -10000);
  EXPECT_EQ(BufferVolume(second), -10000);
  // Unlike a muted sound, a silenced one accepts the volume with S_OK, yet its buffer stays silent
  // until the silence ends.
  EXPECT_EQ(second.SetVolume(60), S_OK);
  EXPECT_EQ(BufferVolume(second), -10000) << "a silenced sound sounded";
  SetSoundsSilenced(false);
  EXPECT_EQ(BufferVolume(second), HundredthsDbFromVolume(60));
  // Silence and mute are kept apart: ending the one must not undo the other.
  EXPECT_EQ(BufferVolume(first), -10000) << "the end of the silence unmuted a muted sound";
  EXPECT_TRUE(first.m_bMuted);
}

TEST_F(SoundDevice, NamesKindsAndEmptySounds) {
  SoundObject named;
  ASSERT_EQ(named.Create(203, "", 1, true), S_OK);
  // A sound without a name is called after its resource id, so its log lines can still be told
  // apart.
  EXPECT_EQ(named.m_strName, "Sound id 203");

  SoundObject wrongKind;
  // Sound objects take kind 0, a WAV, and kind 1, an Ogg. The resource is a good one here, so only
  // the kind makes Create fail.
  EXPECT_EQ(wrongKind.Create(201, "ocean_loop_stereo01.ogg", 2, false), E_FAIL);
  EXPECT_EQ(wrongKind.m_pDSBuffer, nullptr);
  // A sound without a buffer answers each of these calls with E_FAIL and must not reach through
  // its null pointer.
  EXPECT_EQ(wrongKind.SetVolume(50), E_FAIL);
  EXPECT_EQ(wrongKind.Stop(), E_FAIL);
  EXPECT_EQ(wrongKind.SetTimePosition(0), E_FAIL);

  // A proper header with no samples after it: the file opens, and the empty data is what is
  // refused.
  const std::string empty = SoundFixtures::WriteFile(
      "empty.wav", SoundFixtures::WaveFile(SoundFixtures::PcmFormat(1, 22050, 16), std::vector<BYTE>()));
  SoundObject nothing;
  const std::string log = Logged([&] { EXPECT_EQ(nothing.Create(0, empty, 0, false), E_FAIL); });
  EXPECT_TRUE(Contains(log, "holds no sound data")) << log;
  EXPECT_EQ(nothing.m_pDSBuffer, nullptr);
}

TEST_F(SoundDevice, AWavFileSoundPlaysAndKeepsItsLength) {
  const std::string path = SoundFixtures::WriteFile(
      "click.wav", SoundFixtures::WaveFile(SoundFixtures::PcmFormat(2, 44100, 16),
                                           SoundFixtures::Bytes(SoundFixtures::Tone(880, 0.5, 44100, 2))));
  SoundObject sound;
  ASSERT_EQ(sound.Create(0, path, 0, false), S_OK);
  // Half a second at 44100 Hz is 22050 frames, each of 4 bytes (two channels of 16 bits).
  EXPECT_EQ(sound.m_dwBufferSize, 22050u * 4);
  EXPECT_NEAR(sound.m_fLength, 0.5f, 1e-4);
  EXPECT_EQ(sound.SetTimePosition(0.25f), S_OK) << "a sound that is not 3D can be positioned too";
  // 0.25 seconds is 11025 frames, or byte 44100, the start of a whole frame.
  EXPECT_EQ(PlayCursor(sound), 11025u * 4);
  // Valid positions lie below the length, so 0.5 in a sound of 0.5 seconds is already outside.
  EXPECT_EQ(sound.SetTimePosition(0.5f), E_FAIL) << "the end is no position";
  EXPECT_EQ(sound.PlayBuffer(false), S_OK);
  // The refused position does no harm: the sound still plays.
  EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(SoundDevice, BuffersAreSizedByTheDataTheFileReallyHolds) {
  using namespace SoundFixtures;
  struct Case {
    const char* what;
    std::string path;
    int kind;
    DWORD bytes;  // 0: no sound is made
    // Zero asks for the exact size, since the buffer is checked from below against bytes and from
    // above against bytes plus slack.
    DWORD slack;  // the buffer may be this much longer
  };
  const std::vector<int16_t> tone = Tone(880, 0.25, 44100, 2);
  // The last argument is the data size written into the header; the tone itself is only 44100
  // bytes.
  const std::vector<BYTE> wav = WaveFile(PcmFormat(2, 44100, 16), Bytes(tone), 400000000);
  // Several audio pages: the decoder takes the first one's position as the start, the last one's as the end.
  const std::vector<int16_t> longTone = Tone(880, 3.0, 44100, 2);
  const std::vector<BYTE> ogg = OggFile(longTone, 44100, 2);
  // A precondition of the Ogg rows: with too few pages the first and last audio page could be the
  // same one.
  ASSERT_GT(OggPages(ogg).size(), 3u);
  // Each sample is two bytes and the vector already holds both channels.
  const DWORD oggBytes = DWORD(longTone.size() * 2);
  // In the second row, cutting 4001 bytes from 44100 leaves 40099, which is 10024 whole frames and
  // 3 bytes over. The loader drops the broken frame, so 40096 bytes remain, which is 4004 fewer.
  // In the third row the slack is 2048 frames of 4 bytes, or 8192 bytes.
  const Case cases[] = {
      {"a WAV whose data chunk claims 400 MB", WriteFile("claims.wav", wav), 0, DWORD(tone.size() * 2), 0},
      {"a WAV cut inside a frame", WriteFile("cutframe.wav", Cut(wav, wav.size() - 4001)), 0,
       DWORD(tone.size() * 2 - 4004), 0},
      // Without the true end to trim to, the last block comes whole (at most 2048 frames).
      {"an Ogg whose last page claims a billion frames", WriteFile("claims.ogg", WithLastGranule(ogg, 1000000000)), 1,
       oggBytes, 2048 * 4},
      {"an Ogg of headers only", WriteFile("headers.ogg", OggFile({}, 44100, 2)), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SoundObject sound;
    HRESULT hr = S_OK;
    const std::string log = Logged([&] { hr = sound.Create(0, c.path, c.kind, false); });
    // The rows that expect no sound end here, as there is no buffer to measure or play.
    if (c.bytes == 0) {
      EXPECT_EQ(hr, E_FAIL) << c.what;
      EXPECT_TRUE(Contains(log, "holds no sound data")) << c.what << ": " << log;
      EXPECT_EQ(sound.m_pDSBuffer, nullptr) << c.what;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.what << ": " << log;
    EXPECT_GE(sound.m_dwBufferSize, c.bytes) << c.what;
    EXPECT_LE(sound.m_dwBufferSize, c.bytes + c.slack) << c.what;
    EXPECT_EQ(sound.PlayBuffer(false), S_OK) << c.what;
  }
}

TEST_F(SoundDevice, A3DSoundTakesSwappedCoordinatesAndFollowsItsObject) {
  SoundObject sound;
  ASSERT_EQ(sound.Create(203, "waverunner01.ogg", 1, true), S_OK);
  ASSERT_NE(sound.m_pDS3DBuffer, nullptr);
  // Y and Z change places on the way to DirectSound, so (1, 2, 3) arrives as (1, 3, 2). The last
  // two arguments are the maximum and the minimum distance.
  EXPECT_EQ(sound.SetObjectProperties(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 0, 0), 1000000.0f, 0.0f), S_OK);
  DS3DBUFFER params = {};
  // DirectSound checks dwSize to know the structure, so it is set before the call.
  params.dwSize = sizeof params;
  ASSERT_EQ(sound.m_pDS3DBuffer->GetAllParameters(&params), S_OK);
  EXPECT_EQ(params.vPosition.x, 1.0f);
  EXPECT_EQ(params.vPosition.y, 3.0f);
  EXPECT_EQ(params.vPosition.z, 2.0f);
  // A minimum distance of 0 is raised to the smallest usable step above it, as DirectSound needs
  // one greater than zero.
  EXPECT_EQ(sound.m_DS3DParams.flMinDistance, FLT_EPSILON);
  EXPECT_EQ(params.flMaxDistance, 1000000.0f);

  Object bike("WaterBike01");
  // The position is the fourth row of a Direct3D world matrix; (4, 5, 6) must come out as (4, 6,
  // 5).
  bike.GetWorldMatrix()._41 = 4;
  bike.GetWorldMatrix()._42 = 5;
  bike.GetWorldMatrix()._43 = 6;
  // From here on the object decides the position: Update3D replaces the one set by hand above.
  sound.m_pSourceObject = &bike;
  sound.Update3D();
  D3DVECTOR position;
  ASSERT_EQ(sound.m_pDS3DBuffer->GetPosition(&position), S_OK);
  EXPECT_EQ(position.x, 4.0f);
  EXPECT_EQ(position.y, 6.0f);
  EXPECT_EQ(position.z, 5.0f);

  SoundObject flat;
  ASSERT_EQ(flat.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
  // A sound made without 3D has no 3D buffer to take the values.
  EXPECT_EQ(flat.SetObjectProperties(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 0, 0), 10, 1), E_FAIL);
}

// --- on the scripted device ---

namespace {

// The real device of the suite stays up, and each test puts a scripted one in its place.
class ScriptedDevice : public SoundDevice {
 protected:
  FakeDirectSound m_Fake;
  // Declared after the device it installs: members are destroyed in reverse order, so the scripted
  // device is taken out before it goes.
  FakeDeviceInstalled m_Installed{m_Fake};
};

}  // namespace

TEST_F(ScriptedDevice, ASoundWhoseBufferCannotBeFilledIsNotMade) {
  // The buffer is made and filled within Create, so the test cannot reach it in between; the hook
  // sets the failure on the buffer first.
  m_Fake.prepare = [](FakeSoundBuffer& buffer) {
    buffer.lockFailures = 1;
    buffer.lockFailure = DSERR_INVALIDCALL;
  };
  SoundObject sound;
  HRESULT hr = S_OK;
  const std::string log = Logged([&] { hr = sound.Create(201, "ocean_loop_stereo01.ogg", 1, false); });
  // The error of the Lock is passed on as it is, not turned into E_FAIL, and the half-made buffer
  // is released.
  EXPECT_EQ(hr, DSERR_INVALIDCALL);
  EXPECT_TRUE(Contains(log, "  SoundObject::FillBuffer error: m_pDSBuffer->Lock for ocean_loop_stereo01.ogg returned "
                            "DSERR_INVALIDCALL\n"))
      << log;
  EXPECT_EQ(sound.m_pDSBuffer, nullptr);
  EXPECT_EQ(sound.PlayBuffer(true), E_FAIL);
}

TEST_F(ScriptedDevice, ALostBufferIsRestoredAndFilledAgainFromItsSource) {
  SoundObject sound;
  ASSERT_EQ(sound.Create(201, "ocean_loop_stereo01.ogg", 1, false), S_OK);
  FakeSoundBuffer& buffer = *m_Fake.buffers.at(0);
  // A copy, because the memory is overwritten below and has to be compared afterwards.
  const std::vector<BYTE> filled = buffer.memory;
  // The loss wipes the buffer; Restore fails twice before it works.
  std::fill(buffer.memory.begin(), buffer.memory.end(), 0x11);
  buffer.lost = true;
  // Two failures and the try that works make the three restores counted below.
  buffer.restoreFailures = 2;
  ASSERT_EQ(sound.PlayBuffer(true), S_OK);
  EXPECT_EQ(buffer.restores, 3);
  // Restore gives back the memory and not what was in it, so the sound must be decoded again
  // before it plays.
  EXPECT_TRUE(buffer.memory == filled) << "the restored buffer does not hold the sound again";
  EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(ScriptedDevice, ABufferThatStaysLostEndsTheRestoreAndPlaysLater) {
  SoundObject sound;
  ASSERT_EQ(sound.Create(203, "waverunner01.ogg", 1, false), S_OK);
  FakeSoundBuffer& buffer = *m_Fake.buffers.at(0);
  buffer.lost = true;
  // Far more failures than the sound has tries, so only its own limit of 100 can end the loop.
  buffer.restoreFailures = 1000000;
  HRESULT hr = S_OK;
  // Run with a time limit, so that an endless restore fails this test and does not hang the run.
  ASSERT_TRUE(SoundTest::FinishesWithin([&] { hr = sound.PlayBuffer(true); }, 10000)) << "the restore never ends";
  EXPECT_EQ(hr, DSERR_BUFFERLOST);
  EXPECT_EQ(buffer.restores, 100);
  EXPECT_FALSE(sound.IsPlaying());
  // Once the device is back, the next play works.
  buffer.restoreFailures = 0;
  // The buffer is still marked lost here, so this play goes through the restore and the filling
  // once more: giving up earlier must not spoil the sound for good.
  EXPECT_EQ(sound.PlayBuffer(true), S_OK);
  EXPECT_TRUE(sound.IsPlaying());
}

// --- the shell's seam ---

TEST(DirectSoundSystem, TheSeamStartsOnceAndMakesOnlySoundsThatWork) {
  // Works without the fixture, since starting and releasing the device through the system is part
  // of what is tested.
  CDirectSoundSystem system;
  ASSERT_EQ(system.StartDevice(SoundTest::TestWindow()), S_OK);
  const std::string log = Logged([&] { EXPECT_EQ(system.StartDevice(SoundTest::TestWindow()), S_OK); });
  // An empty log shows that the second start returned before touching the device, which would have
  // logged its parameters.
  EXPECT_EQ(log, "") << "a running device was started again";
  EXPECT_TRUE(system.IsDeviceRunning());
  // A starting count is taken, as sounds add themselves to a shared list and the checks are about
  // the change.
  const size_t before = GetSoundList().size();
  EXPECT_EQ(system.CreateSound(0, "no such sound.ogg", 1, false), nullptr);
  EXPECT_EQ(GetSoundList().size(), before) << "a sound that failed stays in the list";
  SoundObject* sound = system.CreateSound(201, "ocean_loop_stereo01.ogg", 1, false);
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(system.SetSoundVolume(sound, 150));
  // Volumes above 100 are brought down to 100.
  EXPECT_EQ(sound->m_nVolume, 100u);
  // The sound is muted for the rest of its life here, and DestroySound must take it off the list
  // all the same.
  system.ToggleMuteAllSounds();
  EXPECT_FALSE(system.SetSoundVolume(sound, 50)) << "a muted sound's volume is not set";
  system.DestroySound(sound);
  EXPECT_EQ(GetSoundList().size(), before);
  CMusicPlayer* player = system.CreateMusicPlayer();
  ASSERT_NE(player, nullptr);
  // Set on a player without tracks, where there is nothing to apply it to.
  system.SetMusicVolume(player, 40);
  system.DestroyMusicPlayer(player);
  EXPECT_TRUE(CMusicPlayer::GetLivePlayers().empty());
  // Released last, once the sound and the player that use the device are gone.
  system.ReleaseDevice();
  EXPECT_FALSE(system.IsDeviceRunning());
}
