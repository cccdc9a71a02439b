// The ambient sounds' rules.
#include "Sound/AmbientSounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace AmbientSounds {

// The two branches meet without a jump only if `startupFade` has reached 1 by 3 s, where the sine
// is 1 as well.
float StartupFactor(double startupSeconds, float startupFade) {
  if (startupSeconds >= 3.0) return 1.0f;
  return std::sin(startupFade * 3.14159265f * 0.5f);
}

OceanLevels BlendOceanByHeight(int fullLevel, float startupFactor, float band, float cameraZ, float heightOffset) {
  OceanLevels levels = {false, 0, 0};
  // With band 8, offset 0 and camera height 2, b is (4 + 2) / 8 = 0.75, so a full level of 100
  // splits into 75 and 25.
  const float b = (band * 0.5f + cameraZ - heightOffset) / band;
  // Negated so that a NaN from a zero band is rejected too.
  if (!(b > 0.0f && b < 1.0f)) return levels;
  levels.inBand = true;
  levels.ocean = int(float(fullLevel) * startupFactor * b);
  levels.oceanDown = int(float(fullLevel) * startupFactor * (1.0f - b));
  return levels;
}

namespace {

int Clamped(double level, int fullLevel, float startupFactor) {
  const int full = int(double(fullLevel) * double(startupFactor));
  return std::min(std::max(int(level), 0), full);
}

}  // namespace

int FadeInLevel(int fullLevel, float startupFactor, double seconds) {
  return Clamped(double(fullLevel) * double(startupFactor) * 0.5 * seconds, fullLevel, startupFactor);
}

int FadeOutLevel(int fullLevel, float startupFactor, double seconds) {
  return Clamped(double(fullLevel) * double(startupFactor) * (1.0 - 0.5 * seconds), fullLevel, startupFactor);
}

int PlaylistTrackKind(const std::string& name) {
  // Without this, `size() - 3` would wrap around and `substr` throw.
  if (name.size() < 3) return 2;
  std::string ending = name.substr(name.size() - 3);
  for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ending == "ogg" ? 1 : 2;
}

CWaterBikeFade::Actions CWaterBikeFade::Step(bool running, bool playing, int fullLevel, float startupFactor,
                                             double now) {
  Actions actions;
  if (running && !playing) {
    actions.start = true;
    actions.volume = 0;
    playing = true;
    m_fFadeInStart = now;
    m_bFadingIn = true;
  }
  if (m_bFadingIn) {
    const double e = now - m_fFadeInStart;
    if (e > kFadeSeconds) {
      m_bFadingIn = false;
      // Set once as the fade-in ends; later frames leave the volume at -1.
      actions.volume = int(double(fullLevel) * double(startupFactor));
    } else {
      actions.volume = FadeInLevel(fullLevel, startupFactor, e);
    }
  }
  // The flag keeps later frames from restarting the fade's clock.
  if (!running && playing && !m_bFadingOut) {
    m_fFadeOutStart = now;
    m_bFadingOut = true;
  }
  if (!m_bFadingOut) return actions;
  const double e = now - m_fFadeOutStart;
  if (e > kFadeSeconds) {
    m_bFadingOut = false;
    // The caller must really stop the sound: if `playing` is still true next frame with the bike
    // idle, another fade-out begins.
    actions.stop = true;
  } else {
    // Replaces the fade-in's level when both fades run in one frame.
    actions.volume = FadeOutLevel(fullLevel, startupFactor, e);
  }
  return actions;
}

}  // namespace AmbientSounds
