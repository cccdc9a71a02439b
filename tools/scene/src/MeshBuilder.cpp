// Mesh records of the scene authoring library, and its ready shapes.
#include "SceneAuthoring/MeshBuilder.h"

#include <stdexcept>

#include "Scene.pb.h"

namespace SceneAuthoring {

// Collects vertices, triangles and bone names for one mesh and writes them to a scene record.
// Vertices must be added before the triangles that name them, and the vertex format chosen at the
// start stays the same, as Append and the encoding rely on it. Box and Grid build their shapes
// through the same checked calls, and most setters return the mesh so that calls can be chained.
MeshBuilder::MeshBuilder(uint32_t vertexFormat) : m_Fvf(vertexFormat) {
  VertexLayout layout;
  // Only the success of the lookup matters here; the layout itself is dropped.
  if (!GetVertexLayout(vertexFormat, &layout))
    throw std::invalid_argument("MeshBuilder: a vertex format the scene library does not write");
}

MeshBuilder& MeshBuilder::SetMaterial(const std::string& name) {
  m_Material = name;
  return *this;
}

MeshBuilder& MeshBuilder::SetMetadata(const std::string& json) {
  m_Metadata = json;
  // The flag tells metadata set to an empty string from metadata never set, and WriteTo leaves out
  // only the latter.
  m_bHasMetadata = true;
  return *this;
}

uint16_t MeshBuilder::AddVertex(const Vertex& vertex) {
  // The limit keeps each returned index within 16 bits.
  if (m_Vertices.size() >= kMaxVertices) throw std::length_error("MeshBuilder: more than 65535 vertices");
  m_Vertices.push_back(vertex);
  return uint16_t(m_Vertices.size() - 1);
}

MeshBuilder& MeshBuilder::AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
  const size_t n = m_Vertices.size();
  if (a >= n || b >= n || c >= n) throw std::out_of_range("MeshBuilder: a triangle index names no vertex");
  m_Indices.insert(m_Indices.end(), {a, b, c});
  return *this;
}

// The slot is the number that the vertices' bone entries use to name this object.
MeshBuilder& MeshBuilder::AddBone(const std::string& objectName, int slot) {
  m_Bones.emplace_back(objectName, slot);
  return *this;
}

MeshBuilder& MeshBuilder::Transform(const Matrix4& matrix) {
  for (Vertex& v : m_Vertices) {
    v.position = matrix.TransformPoint(v.position);
    // A scale in the matrix would change the normal's length, so it is brought back to 1.
    v.normal = Normalize(matrix.TransformNormal(v.normal));
  }
  return *this;
}

MeshBuilder& MeshBuilder::SetDiffuse(uint32_t argb) {
  for (Vertex& v : m_Vertices) v.diffuse = argb;
  return *this;
}

// Takes over vertices and triangles only. The other mesh's material, metadata and bone list stay
// behind, so its vertices' bone slots must already fit the list of this mesh.
MeshBuilder& MeshBuilder::Append(const MeshBuilder& other) {
  if (other.m_Fvf != m_Fvf) throw std::invalid_argument("MeshBuilder: appending a mesh of another format");
  if (m_Vertices.size() + other.m_Vertices.size() > kMaxVertices)
    throw std::length_error("MeshBuilder: more than 65535 vertices");
  // Read before the insertion, because the appended indices shift by the old vertex count: after
  // 100 vertices, index 3 becomes 103.
  const uint16_t base = uint16_t(m_Vertices.size());
  m_Vertices.insert(m_Vertices.end(), other.m_Vertices.begin(), other.m_Vertices.end());
  for (uint16_t i : other.m_Indices) m_Indices.push_back(uint16_t(base + i));
  return *this;
}

void MeshBuilder::WriteTo(ScenePack::Mesh* record) const {
  // Without this, a record used before would keep its old bones and gain the new ones after them.
  record->Clear();
  record->set_materialname(m_Material);
  record->set_vertexformat(int32_t(m_Fvf));
  record->set_numvertices(int32_t(m_Vertices.size()));
  record->set_vertices(EncodeVertices(m_Fvf, m_Vertices));
  record->set_numindices(int32_t(m_Indices.size()));
  record->set_indices(EncodeIndices(m_Indices));
  for (const auto& bone : m_Bones) {
    ScenePack::Bone* b = record->add_bone();
    b->set_name(bone.first);
    b->set_index(bone.second);
  }
  if (m_bHasMetadata) record->set_metadata(m_Metadata);
}

// Each face gets four vertices of its own, 24 in all, since neighbouring faces differ in normal
// and texture coordinates at a shared corner. Each max must exceed its min, because the normals
// come from the half sizes.
MeshBuilder MeshBuilder::Box(const Vec3& min, const Vec3& max, uint32_t vertexFormat) {
  MeshBuilder mesh(vertexFormat);
  const Vec3 centre = (min + max) * 0.5f;
  const Vec3 half = (max - min) * 0.5f;
  const Vec3 x = {half.x, 0, 0}, y = {0, half.y, 0}, z = {0, 0, half.z};
  // Each face: the offset to its centre and two half edges u, v with u x v along the outward normal.
  struct Face {
    Vec3 out, u, v;
  };
  const Face faces[6] = {{x, y, z},           {x * -1, y * -1, z}, {y, z, x},
                         {y * -1, z * -1, x}, {z, x, y},           {z * -1, x * -1, y}};
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (const Face& f : faces) {
    const Vec3 normal = Normalize(f.out);
    uint16_t first = 0;
    for (int k = 0; k < 4; ++k) {
      Vertex vertex;
      vertex.position = centre + f.out + f.u * corners[k][0] + f.v * corners[k][1];
      vertex.normal = normal;
      for (Vec2& t : vertex.tex) t = uv[k];
      const uint16_t index = mesh.AddVertex(vertex);
      if (k == 0) first = index;
    }
    // The corners run counter-clockwise seen from outside, so swapping the last two makes the
    // triangle clockwise, Direct3D's default front side.
    mesh.AddTriangle(first, uint16_t(first + 2), uint16_t(first + 1));
    mesh.AddTriangle(first, uint16_t(first + 3), uint16_t(first + 2));
  }
  return mesh;
}

MeshBuilder MeshBuilder::Grid(float x0, float y0, float x1, float y1, int columns, int rows, uint32_t vertexFormat,
                              float uScale, float vScale) {
  // Zero columns or rows would divide by zero below.
  if (columns < 1 || rows < 1) throw std::invalid_argument("MeshBuilder::Grid: at least one column and row");
  MeshBuilder mesh(vertexFormat);
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      Vertex v;
      const float fu = float(c) / float(columns), fv = float(r) / float(rows);
      v.position = {x0 + (x1 - x0) * fu, y0 + (y1 - y0) * fv, 0};
      v.normal = {0, 0, 1};
      // v runs against y, so the picture's top edge lies at y1.
      for (Vec2& t : v.tex) t = {fu * uScale, (1 - fv) * vScale};
      mesh.AddVertex(v);
    }
  const int stride = columns + 1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Corners of one cell: with 4 columns the stride is 5, and row 1, column 2 gives a = 7, b =
      // 8, d = 12, e = 13. The casts cannot wrap, as AddVertex has already thrown for a grid too
      // large.
      const uint16_t a = uint16_t(r * stride + c), b = uint16_t(a + 1), d = uint16_t(a + stride), e = uint16_t(d + 1);
      mesh.AddTriangle(a, e, b);
      mesh.AddTriangle(a, d, e);
    }
  return mesh;
}

}  // namespace SceneAuthoring
