// The sound code's rules that need no device: the volume scale and a sound's range, the ambient sounds'
// start-up factor, the ocean's blend by height, the water-bike engine's fades, a playlist file's player.
#include <gtest/gtest.h>

#include <cmath>

#include "Sound/AmbientSounds.h"
#include "Sound/SoundVolume.h"

using namespace AmbientSounds;

TEST(SoundVolume, PercentagesOnTheDecibelScale) {
  struct Case {
    unsigned percent;
    long hundredthsDb;
  } cases[] = {{100, 0}, {90, -229}, {50, -1505}, {25, -3010}, {10, -5000}, {1, -10000}, {0, -10000}, {250, 0}};
  for (const Case& c : cases) EXPECT_EQ(HundredthsDbFromVolume(c.percent), c.hundredthsDb) << c.percent;
  EXPECT_EQ(VolumeFromHundredthsDb(-1505), 50u);
  EXPECT_EQ(VolumeFromHundredthsDb(-10000), 0u);
  EXPECT_EQ(VolumeFromHundredthsDb(-20000), 0u);
  EXPECT_EQ(VolumeFromHundredthsDb(0), 100u);
  for (unsigned p = 0; p <= 100; p += 10) EXPECT_EQ(VolumeFromHundredthsDb(HundredthsDbFromVolume(p)), p) << p;
}

TEST(SoundVolume, ARangeMapsThePercentage) {
  struct Case {
    unsigned percent, minimum, maximum, mapped;
  } cases[] = {{50, 20, 80, 50}, {0, 20, 80, 20}, {100, 20, 80, 80}, {50, 0, 100, 50}, {73, 0, 100, 73},
               {50, 15, 75, 45}, {10, 15, 75, 21}, {50, 80, 20, 50}, {100, 80, 20, 20}};
  for (const Case& c : cases)
    EXPECT_EQ(MapVolumeIntoRange(c.percent, c.minimum, c.maximum), c.mapped)
        << c.percent << " in " << c.minimum << ".." << c.maximum;
}

TEST(SoundVolume, MutedOrSilencedIsSilent) {
  EXPECT_EQ(EffectiveHundredthsDb(50, false), -1505);
  EXPECT_EQ(EffectiveHundredthsDb(50, true), -10000);
  SetSoundsSilencedFlag(true);
  EXPECT_EQ(EffectiveHundredthsDb(50, false), -10000);
  SetSoundsSilencedFlag(false);
  EXPECT_EQ(EffectiveHundredthsDb(50, false), -1505);
}

TEST(AmbientSounds, TheStartupFactorIsTheDoubledSineForThreeSeconds) {
  const float fade = std::sin(0.5f * 3.14159265f * (1.5f / 3.0f));
  EXPECT_NEAR(StartupFactor(1.5, fade), std::sin(fade * 3.14159265f * 0.5f), 1e-6);
  EXPECT_NEAR(StartupFactor(0.0, 0.0f), 0.0f, 1e-6);
  EXPECT_EQ(StartupFactor(3.0, 0.2f), 1.0f);
  EXPECT_EQ(StartupFactor(100.0, 0.0f), 1.0f);
}

TEST(AmbientSounds, TheOceanBlendsOnlyInsideTheBand) {
  // Band 3 around the camera's resting height 280: b = (1.5 + z - 280) / 3.
  struct Case {
    float z;
    bool inBand;
    int ocean, oceanDown;
  } cases[] = {
      {280.0f, true, 25, 25},  // b = 0.5
      {279.25f, true, 12, 37},  // b = 0.25
      {278.5f, false, 0, 0},   // b = 0: untouched
      {281.5f, false, 0, 0},   // b = 1: untouched
      {300.0f, false, 0, 0},   // far above: the last levels stay
  };
  for (const Case& c : cases) {
    const OceanLevels levels = BlendOceanByHeight(50, 1.0f, 3.0f, c.z, 280.0f);
    EXPECT_EQ(levels.inBand, c.inBand) << c.z;
    if (!c.inBand) continue;
    EXPECT_EQ(levels.ocean, c.ocean) << c.z;
    EXPECT_EQ(levels.oceanDown, c.oceanDown) << c.z;
  }
  EXPECT_FALSE(BlendOceanByHeight(50, 1.0f, 0.0f, 280.0f, 280.0f).inBand) << "a band of 0 blends nothing";
  EXPECT_EQ(BlendOceanByHeight(100, 0.5f, 3.0f, 280.0f, 280.0f).ocean, 25) << "the start-up factor scales";
}

TEST(AmbientSounds, FadeRampsStayBetweenSilenceAndTheFullLevel) {
  struct Case {
    double seconds;
    int in, out;
  } cases[] = {{0.0, 0, 80}, {1.0, 40, 40}, {2.0, 80, 0}, {3.0, 80, 0}, {4.0, 80, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(FadeInLevel(80, 1.0f, c.seconds), c.in) << c.seconds;
    EXPECT_EQ(FadeOutLevel(80, 1.0f, c.seconds), c.out) << c.seconds;
  }
}

TEST(AmbientSounds, TheWaterBikeFadesInAndOutOverFourSeconds) {
  CWaterBikeFade fade;
  bool playing = false;
  struct Frame {
    double now;
    bool running;
    bool start, stop;
    int volume;
  } frames[] = {
      {0.0, false, false, false, -1},  // parked
      {1.0, true, true, false, 0},     // starts: silent, fading in
      {2.0, true, false, false, 40},
      {5.5, true, false, false, 80},   // past 4 s: full
      {6.0, true, false, false, -1},   // running on: nothing to do
      {7.0, false, false, false, 80},  // stops: the fade-out begins at the full level
      {8.0, false, false, false, 40},
      {10.0, true, false, false, 0},   // runs again while fading out: the fade-out goes on
      {11.5, true, false, true, -1},   // the fade-out ends: stopped
      {11.6, true, true, false, 0},    // and the next frame fades in anew
  };
  for (const Frame& f : frames) {
    const CWaterBikeFade::Actions a = fade.Step(f.running, playing, 80, 1.0f, f.now);
    EXPECT_EQ(a.start, f.start) << f.now;
    EXPECT_EQ(a.stop, f.stop) << f.now;
    EXPECT_EQ(a.volume, f.volume) << f.now;
    if (a.start) playing = true;
    if (a.stop) playing = false;
  }
}

TEST(AmbientSounds, PlaylistFilesGoToTheOggStreamByTheirEndingInAnyCase) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"C:\\Music\\a.ogg", 1}, {"C:\\Music\\B.OGG", 1}, {"c.Ogg", 1}, {"d.mp3", 2},
               {"e.wma", 2}, {"f.oga", 2}, {"og", 2}, {"", 2}};
  for (const Case& c : cases) EXPECT_EQ(PlaylistTrackKind(c.name), c.kind) << c.name;
}
