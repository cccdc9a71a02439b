// Ready shapes for natural and built things beyond boxes and grids: height-field terrain in tiles,
// tubes along a path (trunks, posts, ropes, lathed profiles), lumpy blobs (rocks, bushes) and smooth
// normals for any mesh. Triangles wind as MeshBuilder's do: clockwise seen from outside.
#pragma once

#include <functional>
#include <vector>

#include "SceneAuthoring/MeshBuilder.h"

namespace SceneAuthoring {

// A height field z = height(x, y) over the rectangle (x0, y0)..(x1, y1), `columns` x `rows` cells.
struct HeightFieldSpec {
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  int columns = 1, rows = 1;
  // The field is cut into tiles of about this many cells a side (each tile one mesh).
  int tileCells = 64;
  std::function<float(float x, float y)> height;
  // Keeps a cell when it returns true for the heights of its corners' lowest and highest point; empty:
  // every cell. Tiles left without a cell are not returned.
  std::function<bool(float lowest, float highest)> keepCell;
  // Keeps a cell when it returns true for the cell's rectangle (x0, y0)..(x1, y1); empty: every cell.
  std::function<bool(float x0, float y0, float x1, float y1)> keepArea;
  // Texture set 0 runs 0..1 over the whole rectangle (u along x, v from 1 at y0 to 0 at y1); set 1,
  // when the format has it, repeats every `detailSize` units.
  float detailSize = 100;
  uint32_t vertexFormat = Fvf::kPositionNormalTex2;
};
std::vector<MeshBuilder> BuildHeightField(const HeightFieldSpec& spec);

// A tube through the points of `path`, with a radius per point, `sides` around. Texture u runs 0..uScale
// around, v from 0 at the first point by `vPerUnit` per unit of length. Ends are open; a radius of 0
// closes one to a point.
MeshBuilder Tube(const std::vector<Vec3>& path, const std::vector<float>& radii, int sides, float uScale = 1,
                 float vPerUnit = 0.01f, uint32_t vertexFormat = Fvf::kPositionNormalTex1);

// A closed lumpy ball: a sphere of `rings` x `sides` around `centre` with radii (rx, ry, rz), each vertex
// pushed out by radius x (1 + bump(direction)). Texture set 0 is spherical (u around, v down).
MeshBuilder Blob(const Vec3& centre, const Vec3& radii, int rings, int sides,
                 const std::function<float(const Vec3& direction)>& bump,
                 uint32_t vertexFormat = Fvf::kPositionNormalTex1);

// A flat quad a, b, c, d (in order around it, clockwise seen from its front) with texture corners
// (0, 0) (u, 0) (u, v) (0, v) and its face normal.
MeshBuilder Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float u = 1, float v = 1,
                 uint32_t vertexFormat = Fvf::kPositionNormalTex1);

// Triangles between `rings` rings of `sides` + 1 vertices each (the last repeats the first position for
// the texture's seam), starting at vertex 0: the quad of vertex j and j + 1 of ring i and of ring i + 1.
// `reversed` turns their winding over (for surfaces seen from the other side).
void StitchRings(MeshBuilder& mesh, int rings, int sides, bool reversed);

// Replaces every normal by the mean of the faces around its position (vertices at the same position,
// as on texture seams, share one normal).
void ComputeSmoothNormals(MeshBuilder& mesh);

}  // namespace SceneAuthoring
