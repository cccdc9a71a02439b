// The sound code's volume scale: percentages, DirectSound's hundredths of a decibel, and a sound's range.
#pragma once

// The DirectSound volume of a percentage: -10000 for 0, else floor(5000 log10(p / 100) + 0.5) in single
// precision (100 gives 0, 50 gives -1505, 1 gives -10000). Percentages above 100 give 0, the loudest
// volume DirectSound takes.
long HundredthsDbFromVolume(unsigned percent);

// The percentage of a DirectSound volume: 0 for -10000 and below, else floor(100 10^(v / 5000) + 0.5).
unsigned VolumeFromHundredthsDb(long hundredthsDb);

// A percentage mapped linearly into [minimum, maximum] (truncated, single precision); the full range
// 0..100 leaves it as it is.
unsigned MapVolumeIntoRange(unsigned percent, unsigned minimum, unsigned maximum);

// The buffer volume a sound or a track plays at: silent when it is muted or when all sound is silenced,
// else its percentage on the decibel scale.
long EffectiveHundredthsDb(unsigned percent, bool muted);

// Everything the program plays is silenced (the monitor went off) or not; see SetSoundsSilenced.
bool AreSoundsSilenced();
void SetSoundsSilencedFlag(bool silenced);
