// Small scenes that the tests draw.
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"

namespace SceneAuthoring {

// A camera 10 units above the origin looking straight down (-z, image up along +y), 90 degrees wide,
// and a 10 x 10 quad at z = 0 under it whose material the file does not define, so that it is drawn
// with the default material. The quad covers the middle half of the picture in each direction.
void BuildTestQuadScene(SceneBuilder& scene) {
  scene.AddCamera("Camera01")
      .SetPerspective(1.5707964f, 1.0f, 1, 100)
      .SetMatrix(Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}});
  scene.AddGeomObject("Quad").AddMesh(
      MeshBuilder::Grid(-5, -5, 5, 5, 1, 1, Fvf::kPositionNormalTex1).SetMaterial("NoSuchMaterial"));
}

}  // namespace SceneAuthoring
