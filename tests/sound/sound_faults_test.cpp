// The sound device going while the show plays: the music stream on a scripted device whose buffers are
// lost for good mid-run goes silent without a hang and with one log line, and plays on once it is back.
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>

#include "Engine/Log.h"
#include "FakeDirectSound.h"
#include "Sound/DirectSoundStream.h"
#include "Sound/OggStream.h"
#include "SoundFixtures.h"
#include "SoundTestSupport.h"

using SoundTest::FinishesWithin;
using SoundTest::WaitFor;

namespace {

size_t LinesSince(size_t from) {
  const std::string text = g_Log.GetText().substr(from);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

void SetGone(FakeSoundBuffer& buffer, bool gone) {
  std::lock_guard<std::mutex> hold(buffer.lock);
  buffer.lost = gone;
  buffer.restoreFailures = gone ? 1 << 30 : 0;
  buffer.lockFailures = gone ? 1 << 30 : 0;
  buffer.lockFailure = DSERR_BUFFERLOST;
}

int Locks(FakeSoundBuffer& buffer) {
  std::lock_guard<std::mutex> hold(buffer.lock);
  return buffer.locks;
}

}  // namespace

TEST(SoundDeviceGoes, TheMusicGoesSilentWithOneLogLineAndPlaysOnWhenTheDeviceIsBack) {
  FakeDirectSound device;
  FakeDeviceInstalled installed(device);
  const std::string path = SoundFixtures::WriteFile(
      "device_goes.ogg", SoundFixtures::OggFile(SoundFixtures::Tone(523, 1.0, 44100, 2), 44100, 2));
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  ASSERT_TRUE(stream.Open(0, path));
  ASSERT_FALSE(device.buffers.empty());
  FakeSoundBuffer& ring = *device.buffers.back();
  {
    std::lock_guard<std::mutex> hold(ring.lock);
    ring.clocked = true;  // the play cursor runs as a device's would
  }
  stream.Play(true);
  DirectSoundStream* sound = stream.GetSoundStream();
  ASSERT_TRUE(WaitFor([&] { return sound->GetBytesWritten() > 2 * sound->GetRingSize(); }, 10000))
      << "the music never played";

  // The device goes (unplugged, or taken by another program for good): every buffer is lost.
  const size_t from = g_Log.GetText().size();
  const int locksBefore = Locks(ring);
  SetGone(ring, true);
  // The decoding thread keeps asking the device (about once a second, each time trying to restore the
  // ring for a while); what the player asks at each frame still answers at once.
  EXPECT_TRUE(WaitFor([&] { return Locks(ring) >= locksBefore + 4; }, 20000)) << "the stream stopped asking";
  EXPECT_TRUE(FinishesWithin([&] { for (int frame = 0; frame < 100; ++frame) stream.IsPlaying(); }, 500));
  const std::string told = g_Log.GetText().substr(from);
  EXPECT_EQ(LinesSince(from), 1u) << told;

  // It comes back: the next start of the track plays again.
  SetGone(ring, false);
  EXPECT_TRUE(FinishesWithin([&] { stream.Stop(); }, 5000));
  const uint64_t written = sound->GetBytesWritten();
  stream.Play(true);
  EXPECT_TRUE(WaitFor([&] { return sound->GetBytesWritten() > written + sound->GetRingSize(); }, 10000))
      << "the music did not play again with the device back";
  EXPECT_TRUE(FinishesWithin([&] { stream.Stop(); }, 5000));
}
