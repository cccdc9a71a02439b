// The volume scale of the sound code and the program-wide silence flag.
#include "Sound/SoundVolume.h"

#include <atomic>
#include <cmath>

namespace {

// Read by the streams' worker threads too.
std::atomic<bool> g_bSilenced(false);

// DirectSound's lowest volume, -100 dB.
const long kSilentHundredthsDb = -10000;

}  // namespace

// Zero is handled first because its logarithm has no finite value. The factor 5000 makes each
// tenfold drop in percentage cost 50 dB.
long HundredthsDbFromVolume(unsigned percent) {
  if (percent == 0) return kSilentHundredthsDb;
  if (percent >= 100) return 0;
  const float value = std::floor(5000.0f * std::log10(float(percent) / 100.0f) + 0.5f);
  return value < float(kSilentHundredthsDb) ? kSilentHundredthsDb : long(value);
}

unsigned VolumeFromHundredthsDb(long hundredthsDb) {
  if (hundredthsDb <= kSilentHundredthsDb) return 0;
  if (hundredthsDb >= 0) return 100;
  // Undoes the scale above: -1505 gives back 50.
  return unsigned(std::floor(100.0f * std::pow(10.0f, float(hundredthsDb) / 5000.0f) + 0.5f));
}

unsigned MapVolumeIntoRange(unsigned percent, unsigned minimum, unsigned maximum) {
  // Skips the float arithmetic, and so its truncation.
  if (minimum == 0 && maximum == 100) return percent;
  const float mapped = float(percent) * 0.01f * (float(maximum) - float(minimum)) + float(minimum);
  // A negative float must not be converted to unsigned, so it becomes 0.
  return mapped <= 0.0f ? 0u : unsigned(mapped);
}

// Silencing leaves each sound's own muted flag untouched.
long EffectiveHundredthsDb(unsigned percent, bool muted) {
  return muted || AreSoundsSilenced() ? kSilentHundredthsDb : HundredthsDbFromVolume(percent);
}

bool AreSoundsSilenced() { return g_bSilenced.load(); }

void SetSoundsSilencedFlag(bool silenced) { g_bSilenced.store(silenced); }
