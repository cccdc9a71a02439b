// Terrain tiles, tubes, blobs, quads and smooth normals of the scene authoring library.
#include "SceneAuthoring/Shapes.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace SceneAuthoring {

namespace {

// Generates triangle meshes for terrain, tubes, rounded bodies and flat quads. Each generator adds
// vertices in a regular grid or ring order and then computes triangle indices from that order, so
// the two loops must agree on the row length. Triangles are wound so that Cross(third - first,
// second - first) points outward, and ComputeSmoothNormals relies on this. Tube and Blob call it
// last, while terrain takes its normals from the height function and Quad from its corners.
const float kTwoPi = 6.2831853f;

// The normal of a height field from its central differences.
Vec3 FieldNormal(const std::function<float(float, float)>& height, float x, float y, float step) {
  const float dx = height(x + step, y) - height(x - step, y);
  const float dy = height(x, y + step) - height(x, y - step);
  // The differences span 2 * step, which is why that is the z part. For height = x and step 0.5,
  // dx is 1 and the normal is (-1, 0, 1) normalized.
  return Normalize({-dx, -dy, 2 * step});
}

// Any unit vector at right angles to `t`.
Vec3 Perpendicular(const Vec3& t) {
  // The cross product shrinks to nothing when both vectors are parallel, so a direction close to
  // the z axis is crossed with x instead.
  const Vec3 axis = std::fabs(t.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  return Normalize(Cross(axis, t));
}

}  // namespace

std::vector<MeshBuilder> BuildHeightField(const HeightFieldSpec& spec) {
  if (spec.columns < 1 || spec.rows < 1 || spec.tileCells < 1 || !spec.height)
    throw std::invalid_argument("BuildHeightField: cells, tiles and a height function are required");
  VertexLayout layout;
  GetVertexLayout(spec.vertexFormat, &layout);
  const float cellX = (spec.x1 - spec.x0) / float(spec.columns), cellY = (spec.y1 - spec.y0) / float(spec.rows);
  auto xAt = [&](int c) { return spec.x0 + cellX * float(c); };
  auto yAt = [&](int r) { return spec.y0 + cellY * float(r); };
  // Heights at every lattice point, computed once.
  std::vector<float> heights(size_t(spec.columns + 1) * size_t(spec.rows + 1));
  for (int r = 0; r <= spec.rows; ++r)
    for (int c = 0; c <= spec.columns; ++c) heights[size_t(r) * size_t(spec.columns + 1) + size_t(c)] = spec.height(xAt(c), yAt(r));
  // Rows hold columns + 1 points: with 4 columns, point (1, 2) is at 2 * 5 + 1 = 11.
  auto h = [&](int c, int r) { return heights[size_t(r) * size_t(spec.columns + 1) + size_t(c)]; };

  std::vector<MeshBuilder> tiles;
  // Steps over the field in blocks, and the last block may be smaller: 10 columns with tileCells 4
  // give widths 4, 4 and 2. Tiles share no vertices. A full tile has (tileCells + 1) squared
  // points, and 255 cells is the most whose points still fit 16-bit indices.
  for (int tr = 0; tr < spec.rows; tr += spec.tileCells)
    for (int tc = 0; tc < spec.columns; tc += spec.tileCells) {
      MeshBuilder tile(spec.vertexFormat);
      std::map<std::pair<int, int>, uint16_t> indexOf;
      // Creates a lattice point on first use and returns the same index afterwards, so
      // neighbouring cells share corners and points used only by rejected cells are never added.
      auto vertex = [&](int c, int r) {
        auto found = indexOf.find({c, r});
        if (found != indexOf.end()) return found->second;
        Vertex v;
        const float x = xAt(c), y = yAt(r);
        v.position = {x, y, h(c, r)};
        // Sampling the height function, not the tile's triangles, gives both tiles at a border the
        // same normal there and avoids a visible lighting seam.
        v.normal = FieldNormal(spec.height, x, y, 0.5f * std::min(cellX, cellY));
        // The first set spans the whole field once, with v 0 at y1 and 1 at y0, so the picture
        // continues across tiles. The other sets repeat every detailSize units.
        v.tex[0] = {(x - spec.x0) / (spec.x1 - spec.x0), (spec.y1 - y) / (spec.y1 - spec.y0)};
        for (int t = 1; t < 8; ++t) v.tex[t] = {x / spec.detailSize, -y / spec.detailSize};
        const uint16_t index = tile.AddVertex(v);
        indexOf[{c, r}] = index;
        return index;
      };
      for (int r = tr; r < std::min(tr + spec.tileCells, spec.rows); ++r)
        for (int c = tc; c < std::min(tc + spec.tileCells, spec.columns); ++c) {
          const float corners[4] = {h(c, r), h(c + 1, r), h(c, r + 1), h(c + 1, r + 1)};
          float lowest = corners[0], highest = corners[0];
          for (float z : corners) lowest = std::min(lowest, z), highest = std::max(highest, z);
          // Both filters run before any vertex is made. A filter that is not set accepts every
          // cell.
          if (spec.keepCell && !spec.keepCell(lowest, highest)) continue;
          if (spec.keepArea && !spec.keepArea(xAt(c), yAt(r), xAt(c + 1), yAt(r + 1))) continue;
          const uint16_t a = vertex(c, r), b = vertex(c + 1, r), d = vertex(c, r + 1), e = vertex(c + 1, r + 1);
          tile.AddTriangle(a, e, b);
          tile.AddTriangle(a, d, e);
        }
      // A tile whose cells were all rejected is left out, so the result can be shorter than the
      // tile grid, or empty.
      if (!tile.Indices().empty()) tiles.push_back(std::move(tile));
    }
  return tiles;
}

MeshBuilder Tube(const std::vector<Vec3>& path, const std::vector<float>& radii, int sides, float uScale,
                 float vPerUnit, uint32_t vertexFormat) {
  if (path.size() < 2 || radii.size() != path.size() || sides < 3)
    throw std::invalid_argument("Tube: two or more points, one radius each, three or more sides");
  MeshBuilder mesh(vertexFormat);
  Vec3 normal = Perpendicular(Normalize(path[1] - path[0]));
  float length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    // The direction at a point runs from its previous to its next neighbour; at the two ends the
    // point itself stands in for the missing one.
    const Vec3 ahead = path[std::min(i + 1, path.size() - 1)], behind = path[i == 0 ? 0 : i - 1];
    const Vec3 tangent = Normalize(ahead - behind);
    if (i > 0) length += std::sqrt(Dot(path[i] - path[i - 1], path[i] - path[i - 1]));
    // Carry the ring's frame along the path so that it does not twist.
    Vec3 binormal = Normalize(Cross(tangent, normal));
    // A proper binormal has squared length 1. A smaller result means that the path now runs along
    // the carried normal, so the frame starts again from a new perpendicular.
    if (Dot(binormal, binormal) < 0.5f) binormal = Normalize(Cross(tangent, Perpendicular(tangent)));
    normal = Cross(binormal, tangent);
    // The loop includes j == sides, giving 9 vertices for 8 sides. The last lies on the first but
    // has u = uScale instead of 0, so the texture does not run backwards across the closing face.
    for (int j = 0; j <= sides; ++j) {
      const float angle = kTwoPi * float(j) / float(sides);
      const Vec3 out = normal * std::cos(angle) + binormal * std::sin(angle);
      Vertex v;
      v.position = path[i] + out * radii[i];
      v.normal = out;
      for (Vec2& t : v.tex) t = {uScale * float(j) / float(sides), length * vPerUnit};
      mesh.AddVertex(v);
    }
  }
  // Vertex j of ring i has index i * ring + j, so 8 sides put vertex 3 of ring 2 at 21. All
  // indices must fit in 16 bits. The ends stay open.
  const int ring = sides + 1;
  for (int i = 0; i + 1 < int(path.size()); ++i)
    for (int j = 0; j < sides; ++j) {
      const uint16_t a = uint16_t(i * ring + j), b = uint16_t((i + 1) * ring + j);
      const uint16_t c = uint16_t(i * ring + j + 1), d = uint16_t((i + 1) * ring + j + 1);
      mesh.AddTriangle(a, b, c);
      mesh.AddTriangle(b, d, c);
    }
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshBuilder Blob(const Vec3& centre, const Vec3& radii, int rings, int sides,
                 const std::function<float(const Vec3&)>& bump, uint32_t vertexFormat) {
  if (rings < 2 || sides < 3) throw std::invalid_argument("Blob: two or more rings, three or more sides");
  MeshBuilder mesh(vertexFormat);
  for (int i = 0; i <= rings; ++i) {
    const float polar = 3.1415927f * float(i) / float(rings);
    for (int j = 0; j <= sides; ++j) {
      const float azimuth = kTwoPi * float(j) / float(sides);
      // The seam column repeats the first so that the texture wraps; both get the same displacement.
      const Vec3 direction = {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
      // The bump is relative: 0.1 moves the surface out by a tenth of its radius. Without a
      // function the shape is a plain ellipsoid.
      const float scale = 1 + (bump ? bump(direction) : 0);
      Vertex v;
      v.position = centre + Vec3{direction.x * radii.x, direction.y * radii.y, direction.z * radii.z} * scale;
      v.normal = direction;
      for (Vec2& t : v.tex) t = {float(j) / float(sides), float(i) / float(rings)};
      mesh.AddVertex(v);
    }
  }
  const int ring = sides + 1;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      // Ring i is above ring i + 1; seen from outside, j grows to the right.
      const uint16_t a = uint16_t(i * ring + j), b = uint16_t(i * ring + j + 1);
      const uint16_t c = uint16_t((i + 1) * ring + j), d = uint16_t((i + 1) * ring + j + 1);
      // At each pole a whole ring falls on one point, so one triangle of every face there would
      // have no area and is skipped. With 4 rings and 8 sides, 48 triangles remain of 64.
      if (i > 0) mesh.AddTriangle(a, b, c);
      if (i + 1 < rings) mesh.AddTriangle(b, d, c);
    }
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshBuilder Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float u, float v, uint32_t vertexFormat) {
  MeshBuilder mesh(vertexFormat);
  // The corners go around the edge in order, and that order sets the facing: (0,0,0), (1,0,0),
  // (1,1,0) gives (0,0,-1). The fourth corner is not considered, so it should lie in the same
  // plane.
  const Vec3 normal = Normalize(Cross(c - a, b - a));
  const Vec3 corners[4] = {a, b, c, d};
  const Vec2 uv[4] = {{0, 0}, {u, 0}, {u, v}, {0, v}};
  for (int k = 0; k < 4; ++k) {
    Vertex vertex;
    vertex.position = corners[k];
    vertex.normal = normal;
    for (Vec2& t : vertex.tex) t = uv[k];
    mesh.AddVertex(vertex);
  }
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(0, 2, 3);
  return mesh;
}

// Adds triangles only. The vertices must already be in the mesh from index 0, ring by ring, with
// sides + 1 in each; reversed turns the faces the other way.
void StitchRings(MeshBuilder& mesh, int rings, int sides, bool reversed) {
  const int ring = sides + 1;
  for (int i = 0; i + 1 < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      const uint16_t a = uint16_t(i * ring + j), b = uint16_t(i * ring + j + 1);
      const uint16_t c = uint16_t((i + 1) * ring + j), d = uint16_t((i + 1) * ring + j + 1);
      if (reversed) {
        mesh.AddTriangle(a, c, b);
        mesh.AddTriangle(b, c, d);
      } else {
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(b, d, c);
      }
    }
}

void ComputeSmoothNormals(MeshBuilder& mesh) {
  std::vector<Vertex>& vertices = mesh.Vertices();
  const std::vector<uint16_t>& indices = mesh.Indices();
  auto key = [](const Vec3& p) {
    // Rounds to steps of 1/64, so 0.5 and 0.503 both become 32. Vertices at one place, such as a
    // seam or a pole, thus share one sum and get the same normal.
    auto q = [](float f) { return long(std::lround(double(f) * 64)); };
    return std::make_tuple(q(p.x), q(p.y), q(p.z));
  };
  std::map<std::tuple<long, long, long>, Vec3> sums;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3& a = vertices[indices[i]].position;
    const Vec3& b = vertices[indices[i + 1]].position;
    const Vec3& c = vertices[indices[i + 2]].position;
    const Vec3 face = Cross(c - a, b - a);  // outward, weighted by the face's area
    for (int k = 0; k < 3; ++k) {
      Vec3& sum = sums[key(vertices[indices[i + size_t(k)]].position)];
      sum = sum + face;
    }
  }
  for (Vertex& v : vertices) {
    auto found = sums.find(key(v.position));
    // A vertex in no triangle, or one whose faces cancel out, keeps the normal it had.
    if (found != sums.end() && Dot(found->second, found->second) > 0) v.normal = Normalize(found->second);
  }
}

}  // namespace SceneAuthoring
