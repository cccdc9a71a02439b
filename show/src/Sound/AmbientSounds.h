// The rules of the island's ambient sounds: the start-up factor, the two ocean loops blended by the
// camera's height, the water-bike engine's fades, and which player a playlist file goes to.
#pragma once

#include <string>

class Object;

namespace AmbientSounds {

// What the water-bike engine sound asks of a water bike.
class IWaterBike {
 public:
  virtual ~IWaterBike() = default;
  virtual bool IsRunning() const = 0;
  // The scene object the engine sound follows, or null.
  virtual Object* GetSoundObject() const = 0;
};

// The start-up factor r: sin(fade pi / 2) of the shell's start-up fade during the first 3 s, then 1.
float StartupFactor(double startupSeconds, float startupFade);

// The ocean levels for the camera at height `cameraZ`: b = (band / 2 + z - offset) / band; only for
// 0 < b < 1 the ocean plays at P r b and the ocean heard from below at P r (1 - b) (truncated).
struct OceanLevels {
  bool inBand;
  int ocean;
  int oceanDown;
};
OceanLevels BlendOceanByHeight(int fullLevel, float startupFactor, float band, float cameraZ, float heightOffset);

// The water-bike engine's levels e seconds into its fade: the slopes P r e / 2 (in) and P r (1 - e / 2)
// (out), kept between silence and the full level P r (they reach it after 2 s; a fade lasts 4 s).
int FadeInLevel(int fullLevel, float startupFactor, double seconds);
int FadeOutLevel(int fullLevel, float startupFactor, double seconds);

// A playlist file's player: 1 (the Ogg stream) for a name ending in "ogg" in any letter case, else 2
// (DirectShow).
int PlaylistTrackKind(const std::string& name);

// The water-bike engine sound's fades: it fades in over 4 s when the bike runs, and out over 4 s (then
// stops) when it no longer does. A fade-out runs to its end also when the bike starts again meanwhile.
class CWaterBikeFade {
 public:
  static constexpr double kFadeSeconds = 4.0;
  struct Actions {
    bool start = false;  // bind to the bike, volume 0, play looping
    bool stop = false;   // stop and rewind
    int volume = -1;     // the level to set; -1 leaves it
  };
  // One frame at `now` seconds: whether the bike runs and its sound plays.
  Actions Step(bool running, bool playing, int fullLevel, float startupFactor, double now);

 private:
  bool m_bFadingIn = false;
  bool m_bFadingOut = false;
  double m_fFadeInStart = 0;
  double m_fFadeOutStart = 0;
};

}  // namespace AmbientSounds
