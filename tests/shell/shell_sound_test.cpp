// The shell's side of sound through the seam: starting the device and the player as the settings
// allow, a failed start that is not stored as the user's choice, loading, volumes, silencing and the
// release.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "Engine/Log.h"
#include "ShellDoubles.h"

namespace {

// Runs the shell's sound methods against a RecordingSoundSystem, which counts device starts and
// players, keeps the sounds made and can be told to fail. InitSounds starts device and player as
// the settings allow, LoadSound adds to the shell's list, the volume calls scale by the user's
// percentages, and ReleaseSounds gives everything back. Settings are changed in m_Settings before
// the call that depends on them. Counting a warning's occurrences tells one failed start from two.
// The last test is about texture sizes instead.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ShellSound : public ::testing::Test {
 protected:
  // Puts the declared defaults in place, so that a test need only overwrite the values it is
  // about.
  void SetUp() override { m_Shell.DeclareSettings(); }
  // The log lines written during `action`.
  template <class F>
  std::string Logged(F action) {
    const size_t before = g_Log.GetText().size();
    action();
    return g_Log.GetText().substr(before);
  }
  // Declared before the shell, so it is built first and destroyed last: the shell has it at hand
  // for its whole life.
  RecordingSoundSystem m_Sound;
  TestShell m_Shell;
};

TEST_F(ShellSound, SoundAndMusicStartWithTheDevice) {
  const std::string log = Logged([&] { m_Shell.InitSounds(); });
  EXPECT_TRUE(m_Shell.m_bSoundsReady);
  EXPECT_TRUE(m_Shell.m_bMusicReady);
  EXPECT_EQ(m_Sound.deviceStarts, 1) << "the running device was started again for the music";
  EXPECT_EQ(m_Sound.playersMade, 1);
  EXPECT_EQ(Count(log, "Warning: DirectSound init failed!"), 0u);
  EXPECT_FALSE(m_Shell.m_bSoundsWanted);
  EXPECT_FALSE(m_Shell.m_bMusicWanted);
}

TEST_F(ShellSound, DisabledSoundTriesNoStartAndWarnsOfNothing) {
  m_Shell.m_Settings["DisableSound"] = Settings::Value(1);
  m_Shell.m_Settings["DisableMusic"] = Settings::Value(1);
  const std::string log = Logged([&] { m_Shell.InitSounds(); });
  EXPECT_EQ(m_Sound.deviceStarts, 0);
  EXPECT_FALSE(m_Shell.m_bSoundsReady);
  EXPECT_FALSE(m_Shell.m_bMusicReady);
  EXPECT_EQ(m_Sound.playersMade, 1) << "the player exists also without music, for the scene's tracks";
  EXPECT_EQ(Count(log, "Warning: DirectSound init failed!"), 0u);
}

// Sounds and music each try the device and each warn, hence two warnings. Both settings must stay
// 0, because a 1 there would read as the user's wish and keep later starts from being tried.
TEST_F(ShellSound, AFailedStartWarnsButIsNotStoredAsTheUsersChoice) {
  m_Sound.startWorks = false;
  const std::string log = Logged([&] { m_Shell.InitSounds(); });
  EXPECT_EQ(Count(log, "Warning: DirectSound init failed!\n"), 2u);
  EXPECT_FALSE(m_Shell.m_bSoundsReady);
  EXPECT_FALSE(m_Shell.m_bMusicReady);
  EXPECT_EQ(m_Shell.GetIntSetting("DisableSound"), 0);
  EXPECT_EQ(m_Shell.GetIntSetting("DisableMusic"), 0);
}

// With sounds disabled nothing has started the device by the time the music needs it, so the music
// must do so.
TEST_F(ShellSound, MusicAloneStartsTheDeviceItself) {
  m_Shell.m_Settings["DisableSound"] = Settings::Value(1);
  m_Shell.InitSounds();
  EXPECT_EQ(m_Sound.deviceStarts, 1);
  EXPECT_FALSE(m_Shell.m_bSoundsReady);
  EXPECT_TRUE(m_Shell.m_bMusicReady);
}

// Kind 0 is for names that end in ".wav" in any case, and kind 1 for the rest. The bare name "wav"
// has no dot and so gets kind 1.
TEST_F(ShellSound, SoundsLoadByKindAtTheUsersVolume) {
  m_Shell.m_Settings["SoundsVolumePercentage"] = Settings::Value(80);
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"ocean.ogg", 1}, {"click.wav", 0}, {"CLICK.WAV", 0}, {"wave.Wav", 1}, {"wav", 1}};
  for (const Case& c : cases) {
    FakeSound* sound = m_Sound.Sound(m_Shell.LoadSound(200, c.name, false));
    EXPECT_EQ(sound->kind, c.kind) << c.name;
    EXPECT_EQ(sound->volume, 80) << c.name;
  }
  EXPECT_EQ(m_Shell.m_Sounds.size(), 5u);
  m_Shell.SetSoundsVolume(50);
  // The level given is a percentage of the user's own: 50 of 80 is 40. Sounds that are already
  // loaded follow the change.
  for (FakeSound* sound : m_Sound.sounds) EXPECT_EQ(sound->volume, 40) << "half of the user's level";
  m_Shell.ReleaseSounds();
  EXPECT_EQ(m_Sound.destroyed.size(), 5u);
  EXPECT_TRUE(m_Shell.m_Sounds.empty());
}

// The list must stay empty, so that ReleaseSounds does not later come upon an entry without a
// sound.
TEST_F(ShellSound, ASoundThatCannotBeMadeThrows) {
  m_Sound.soundsWork = false;
  EXPECT_THROW(m_Shell.LoadSound(201, "missing.ogg", true), std::runtime_error);
  EXPECT_TRUE(m_Shell.m_Sounds.empty());
}

// The argument is a switch and not a level: 1 silences and 0 restores. Restoring sends the user's
// 35 to the player again. The player is put in by hand here, and ReleaseSounds still destroys it
// and clears the pointer.
TEST_F(ShellSound, TheUserMessageSilencesAndRestores) {
  m_Shell.m_Settings["MusicVolumePercentage"] = Settings::Value(35);
  m_Shell.m_pMusicPlayer = m_Sound.CreateMusicPlayer();
  m_Shell.SetMusicVolume(1);
  EXPECT_EQ(m_Sound.musicVolume, -1);
  m_Shell.SetMusicVolume(0);
  EXPECT_EQ(m_Sound.silencedCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(m_Sound.musicVolume, 35);
  m_Shell.ReleaseSounds();
  EXPECT_EQ(m_Sound.playersDestroyed, 1);
  EXPECT_EQ(m_Shell.m_pMusicPlayer, nullptr);
}

TEST_F(ShellSound, TextureSizesHalveOnlyWithoutHighQuality) {
  int w = 512, h = 256;
  m_Shell.m_bHighQualityTextures = true;
  m_Shell.ModifySize("a.dds", w, h);
  EXPECT_EQ(w, 512);
  m_Shell.m_bHighQualityTextures = false;
  m_Shell.ModifySize("a.dds", w, h);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 128);
}

}  // namespace
