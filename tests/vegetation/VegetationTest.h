// What the vegetation tests share: geometry objects built in code, a storage in memory mounted before
// the program's own, and the log written since a mark.
#pragma once

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../effects/test_storage.h"
#include "Engine/GeomObject.h"
#include "Engine/Storage.h"
#include "Scene.pb.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "BackBufferPixels.h"

namespace VegetationTest {

namespace SA = SceneAuthoring;

// A geometry object from its builder, its world matrix made from its own (it has no parent).
inline std::unique_ptr<GeomObject> MakeObject(const SA::GeomObjectBuilder& builder) {
  ScenePack::GeomObject record;
  builder.WriteTo(&record);
  std::unique_ptr<GeomObject> object(new GeomObject(record, nullptr));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  object->UpdateTransform(identity);
  return object;
}

// A flat rectangle at height z, facing up, cut into columns x rows quads.
inline std::unique_ptr<GeomObject> MakePlane(const std::string& name, float x0, float y0, float x1, float y1, float z,
                                             int columns = 1, int rows = 1) {
  SA::GeomObjectBuilder builder(name);
  builder.SetMatrix(SA::Matrix4::Translation(0, 0, z));
  builder.AddMesh(SA::MeshBuilder::Grid(x0, y0, x1, y1, columns, rows));
  return MakeObject(builder);
}

// Files in memory that the main storage finds before the program's resources while the object lives.
class MountedMemoryStorage : public MemoryStorage {
 public:
  MountedMemoryStorage() { Storage::GetMainStorage()->AddStorage(this, true); }
  ~MountedMemoryStorage() override { Storage::GetMainStorage()->RemoveStorage(this); }
};


}  // namespace VegetationTest
