// Heading colour tables: the per-point keys and their seeding from the older single colour.
#include "Director/HeadingColorTable.h"

#include "Engine/TuningControl.h"

// Fills the table through change handlers, after seeding missing point keys from the older colour;
// the "r" key alone decides whether a point is seeded.
void InitHeadingColorTable(TuningControl& tuning, const HeadingColorKeys& keys, D3DXCOLOR table[8]) {
  static const char* const channels[3] = {"r", "g", "b"};
  for (int i = 0; i < 8; ++i) {
    const std::string point = keys.pointPrefix + std::to_string(45 * i) + keys.pointSuffix;
    if (!tuning.Exists(point + channels[0])) {
      for (int c = 0; c < 3; ++c) {
        const float legacy = *tuning.GetValuePtr(keys.legacyPrefix + keys.legacyChannels[c]);
        tuning.GetValuePtrWithDefault(point + channels[c], legacy);
      }
    }
    // The handler keeps this pointer and writes through it on later changes, so the table must
    // stay in place as long as the handlers can run.
    D3DXCOLOR* entry = &table[i];
    tuning.AddChangeHandler(point + channels[0], point + channels[1], point + channels[2],
                            [entry](float r, float g, float b) { *entry = D3DXCOLOR(r, g, b, 1.0f); });
  }
}
