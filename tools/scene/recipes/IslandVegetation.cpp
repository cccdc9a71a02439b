// The vegetation share's objects in the island scene: the grass plane "Grass_plane01" over kMeadowArea
// and its tuft "Grass_sample01", and the coral "under_Coral3_09" at CoralSite(). Empty until that share
// fills it.
#include "IslandParts.h"

namespace Island {

void AddVegetation(SceneAuthoring::SceneBuilder&) {}

}  // namespace Island
