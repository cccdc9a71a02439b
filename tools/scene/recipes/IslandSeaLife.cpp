// The sea-life share's objects in the island scene: the sun rays "bb_Ray_*" (with the plankton's anchor
// "bb_Ray_001") around kSunRayArea, the bird "Bird01", "Caustic_sample01". Empty until that share fills it.
#include "IslandParts.h"

namespace Island {

void AddSeaLife(SceneAuthoring::SceneBuilder&) {}

}  // namespace Island
