// A water mesh for the tests: a flat lattice of spacing d over the grid cells (a0, b0) .. (a1, b1) at
// height z, wound as the scene's water is (counter-clockwise from above, so the pond's normals point
// down), plus loose vertices in no triangle.
#pragma once

#include <memory>
#include <vector>

#include "Engine/GeomObject.h"
#include "Scene.pb.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"

inline std::unique_ptr<GeomObject> MakeWaterLattice(float d, int a0, int b0, int a1, int b1, float z = 0,
                                                    const std::vector<SceneAuthoring::Vec3>& loose = {}) {
  namespace SA = SceneAuthoring;
  SA::MeshBuilder mesh(SA::Fvf::kPositionNormalTex1);
  const int columns = a1 - a0 + 1;
  for (int b = b0; b <= b1; ++b) {
    for (int a = a0; a <= a1; ++a) {
      SA::Vertex v;
      v.position = {float(a) * d, float(b) * d, z};
      v.normal = {0, 0, 1};
      mesh.AddVertex(v);
    }
  }
  for (int r = 0; r < b1 - b0; ++r) {
    for (int c = 0; c < a1 - a0; ++c) {
      const uint16_t v00 = uint16_t(r * columns + c), v10 = uint16_t(v00 + 1), v01 = uint16_t(v00 + columns),
                     v11 = uint16_t(v01 + 1);
      mesh.AddTriangle(v00, v10, v11);
      mesh.AddTriangle(v00, v11, v01);
    }
  }
  for (const SA::Vec3& p : loose) {
    SA::Vertex v;
    v.position = p;
    mesh.AddVertex(v);
  }
  SA::GeomObjectBuilder builder("Water01");
  builder.AddMesh(mesh);
  ScenePack::GeomObject record;
  builder.WriteTo(&record);
  return std::unique_ptr<GeomObject>(new GeomObject(record, nullptr));
}
