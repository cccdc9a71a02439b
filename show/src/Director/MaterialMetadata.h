// What the content asks of its materials through their metadata, applied once the scene has loaded: an
// effect of the material's own ("effect": the effect's name, letters, digits and "_" only) and a diffuse
// map that scrolls ("textureScroll": [u, v], texture units per second), as the waterfall, foam and surf
// of the island do.
#pragma once

class Scene;

struct MaterialMetadataResult {
  unsigned effects = 0;   // materials given an effect by name
  unsigned scrolls = 0;   // diffuse maps set scrolling
  unsigned refused = 0;   // metadata entries of the wrong kind, logged and left alone
};

MaterialMetadataResult ApplyMaterialMetadata(Scene& scene);
