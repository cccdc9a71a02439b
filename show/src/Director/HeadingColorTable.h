// Heading colour tables from the tuning tree: eight colours 45 degrees apart (the water's refraction fog
// colours, the ambient light), each point's keys first made from one single older colour key when the
// tuning text has no per-point keys yet.
#pragma once

#include <d3dx9.h>

#include <string>

class TuningControl;

struct HeadingColorKeys {
  std::string pointPrefix;   // "Water.Refract.Points."
  std::string pointSuffix;   // ".FogColor." (then "r", "g", "b")
  std::string legacyPrefix;  // "Water.Refract.FogColor."
  const char* legacyChannels[3];  // {"R", "G", "B"}
};

// Registers the three-value handler of each of the eight points into `table` (alpha 1). A point whose
// "r" key does not exist yet first gets its three keys with the older key's current values.
void InitHeadingColorTable(TuningControl& tuning, const HeadingColorKeys& keys, D3DXCOLOR table[8]);
