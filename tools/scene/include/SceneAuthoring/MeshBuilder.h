// Building one mesh of a geometry object: vertices in a scene vertex format, a 16-bit triangle list, the
// material by name, bones for skinned meshes, and a few ready shapes.
//
// The scene's world is right-handed with z up and its cameras mirror it into Direct3D's left-handed view,
// so a front face runs clockwise seen from outside: (b - a) x (c - a) points into the solid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SceneAuthoring/Vertices.h"

namespace ScenePack {
class Mesh;
}

namespace SceneAuthoring {

class MeshBuilder {
 public:
  static constexpr size_t kMaxVertices = 65535;

  // Throws std::invalid_argument for a format the library does not write.
  explicit MeshBuilder(uint32_t vertexFormat = Fvf::kPositionNormalTex1);

  MeshBuilder& SetMaterial(const std::string& name);
  MeshBuilder& SetMetadata(const std::string& json);
  // Returns the new vertex's index; throws std::length_error beyond kMaxVertices vertices.
  uint16_t AddVertex(const Vertex& vertex);
  // Throws std::out_of_range for an index that names no vertex.
  MeshBuilder& AddTriangle(uint16_t a, uint16_t b, uint16_t c);
  // A bone of a skinned mesh: the scene object that drives it and the slot its vertices refer to.
  MeshBuilder& AddBone(const std::string& objectName, int slot);
  // Moves every position by the matrix and turns every normal with it (renormalised).
  MeshBuilder& Transform(const Matrix4& matrix);
  // Sets every vertex's diffuse colour (ARGB).
  MeshBuilder& SetDiffuse(uint32_t argb);
  // Appends another mesh's vertices and triangles (same format; its material and bones are dropped).
  MeshBuilder& Append(const MeshBuilder& other);

  uint32_t GetVertexFormat() const { return m_Fvf; }
  const std::string& GetMaterial() const { return m_Material; }
  std::vector<Vertex>& Vertices() { return m_Vertices; }
  const std::vector<Vertex>& Vertices() const { return m_Vertices; }
  const std::vector<uint16_t>& Indices() const { return m_Indices; }

  void WriteTo(ScenePack::Mesh* record) const;

  // A box with outward faces, four vertices per face (texture 0..1 over each face).
  static MeshBuilder Box(const Vec3& min, const Vec3& max, uint32_t vertexFormat = Fvf::kPositionNormalTex1);
  // A rectangle in the plane z = 0 from (x0, y0) to (x1, y1), facing +z, cut into columns x rows quads;
  // the texture runs 0..uScale along x and 0..vScale along y.
  static MeshBuilder Grid(float x0, float y0, float x1, float y1, int columns, int rows,
                          uint32_t vertexFormat = Fvf::kPositionNormalTex1, float uScale = 1, float vScale = 1);

 private:
  uint32_t m_Fvf;
  std::string m_Material;
  std::string m_Metadata;
  bool m_bHasMetadata = false;
  std::vector<Vertex> m_Vertices;
  std::vector<uint16_t> m_Indices;
  std::vector<std::pair<std::string, int>> m_Bones;
};

}  // namespace SceneAuthoring
