// Tangent-frame builder: per-triangle texture gradients, grouping of the triangles around each position
// by how well their vectors agree, vertex splitting between groups and the final orthogonalisation.
#include "Engine/MeshMender.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {

// Scales v to unit length in place; a vector shorter than 2^-23 is left as it is.
bool Normalize(D3DXVECTOR3& v) {
  const float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negated comparison so that a NaN length is also rejected instead of being divided
  // into the vector.
  if (!(length > 1.1920929e-7f)) return false;
  const float reciprocal = 1.0f / length;
  v *= reciprocal;
  return true;
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Length(const D3DXVECTOR3& v) { return sqrtf(Dot(v, v)); }

// Takes copies, so normalising here leaves the triangles' own vectors at full length for the later
// summing. With minCosine 0.5, (2,0,0) and (1,1,0) give a cosine of about 0.707 and are accepted.
// Two zero vectors count as agreeing; a single zero vector gives a dot product of 0 and passes
// only if minCosine is 0 or less.
bool AcceptVectors(D3DXVECTOR3 a, D3DXVECTOR3 b, float minCosine) {
  Normalize(a);
  Normalize(b);
  const D3DXVECTOR3 zero(0, 0, 0);
  if (a == zero && b == zero) return true;
  return Dot(a, b) >= minCosine;
}

class CanSmoothTangentsChecker : public MeshMender::CanSmoothChecker {
 public:
  bool Test(const MeshMender::Triangle& a, const MeshMender::Triangle& b, float minCosine) const override {
    return AcceptVectors(a.tangent, b.tangent, minCosine);
  }
};

class CanSmoothBinormalsChecker : public MeshMender::CanSmoothChecker {
 public:
  bool Test(const MeshMender::Triangle& a, const MeshMender::Triangle& b, float minCosine) const override {
    return AcceptVectors(a.binormal, b.binormal, minCosine);
  }
};

uint32_t Bits(float f) {
  // 0 and -0 compare equal, so they must hash alike.
  if (f == 0) return 0;
  // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
  // cast would.
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

size_t MeshMender::PositionHash::operator()(const D3DXVECTOR3& p) const {
  // XOR ignores coordinate order, so (1,2,3) and (3,2,1) collide; the hash only picks a bucket and
  // equality has to separate the positions.
  return size_t(Bits(p.x) ^ Bits(p.y) ^ Bits(p.z));
}

MeshMender::MeshMender() { m_PositionTable.max_load_factor(1.0f); }

bool MeshMender::Prepare(std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                         std::vector<uint32_t>& mapping) {
  // Both checks run before anything is written, so a rejected mesh leaves the caller's arrays and
  // the members as they were.
  if (indices.size() % 3 != 0) return false;
  for (uint32_t i : indices)
    if (i >= vertices.size()) return false;
  m_nInputVertexCount = uint32_t(vertices.size());
  mapping.resize(vertices.size());
  for (uint32_t i = 0; i < m_nInputVertexCount; ++i) mapping[i] = i;

  m_Triangles.clear();
  m_PositionTable.clear();
  m_Triangles.reserve(indices.size() / 3);
  for (size_t first = 0; first < indices.size(); first += 3) {
    Triangle triangle;
    for (int k = 0; k < 3; ++k) triangle.indices[k] = indices[first + k];
    // The ID is the triangle's index in m_Triangles; the position lists and groups store it in
    // place of pointers.
    triangle.myID = m_Triangles.size();
    const Vertex& v0 = vertices[triangle.indices[0]];
    const Vertex& v1 = vertices[triangle.indices[1]];
    const Vertex& v2 = vertices[triangle.indices[2]];
    const float s1 = v1.s - v0.s, t1 = v1.t - v0.t;
    const float s2 = v2.s - v0.s, t2 = v2.t - v0.t;
    const float r = 1.0f / (s1 * t2 - s2 * t1);
    const D3DXVECTOR3 e1 = v1.pos - v0.pos, e2 = v2.pos - v0.pos;
    // Solves for the change in position per unit of s and of t. For positions (0,0,0), (2,0,0),
    // (0,2,0) with coordinates (0,0), (1,0), (0,1), r is 1, the tangent is (2,0,0) and the
    // binormal (0,2,0). The lengths are kept, so longer vectors weigh more in a group's sum.
    triangle.tangent = (e1 * t2 - e2 * t1) * r;
    triangle.binormal = (e2 * s1 - e1 * s2) * r;
    m_Triangles.push_back(triangle);
  }
  for (const Triangle& triangle : m_Triangles)
    for (int k = 0; k < 3; ++k) m_PositionTable[vertices[triangle.indices[k]].pos].push_back(triangle.myID);
  return true;
}

// Compares positions, not indices, so triangles that meet along a seam with duplicated vertices
// still count as neighbours. Either direction of the edge matches.
bool MeshMender::SharesEdge(const Triangle& a, const Triangle& b, const std::vector<Vertex>& vertices) const {
  static const int kEdges[3][2] = {{1, 0}, {0, 2}, {2, 1}};
  PositionEqual equal;
  for (const auto& ea : kEdges) {
    const D3DXVECTOR3& a0 = vertices[a.indices[ea[0]]].pos;
    const D3DXVECTOR3& a1 = vertices[a.indices[ea[1]]].pos;
    for (const auto& eb : kEdges) {
      const D3DXVECTOR3& b0 = vertices[b.indices[eb[0]]].pos;
      const D3DXVECTOR3& b1 = vertices[b.indices[eb[1]]].pos;
      if ((equal(a0, b0) && equal(a1, b1)) || (equal(a0, b1) && equal(a1, b0))) return true;
    }
  }
  return false;
}

// Walks from triangle to triangle across shared edges, following the first two neighbours found in
// the list. Agreement is tested against the neighbour alone, not the whole group, so directions
// can drift: with a limit of 60 degrees, a chain at 0, 50 and 100 degrees can end up in one group.
void MeshMender::BuildGroups(Triangle* a, const std::vector<size_t>& list, const std::vector<Vertex>& vertices,
                             Groups& groups, const CanSmoothChecker& checker, float minCosine) {
  if (!a || a->handled) return;
  Triangle* neighbours[2] = {nullptr, nullptr};
  int found = 0;
  for (size_t id : list) {
    Triangle& other = m_Triangles[id];
    if (&other == a || !SharesEdge(*a, other, vertices)) continue;
    neighbours[found++] = &other;
    if (found == 2) break;
  }
  for (Triangle* neighbour : neighbours) {
    if (neighbour && neighbour->group != -1 && checker.Test(*a, *neighbour, minCosine)) {
      groups[size_t(neighbour->group)].push_back(a->myID);
      a->group = neighbour->group;
    }
  }
  // No grouped neighbour agreed, so this triangle starts a new group that those visited after it
  // may join.
  if (a->group == -1) {
    a->group = int(groups.size());
    groups.push_back({a->myID});
  }
  // Must be set before the recursion, since neighbours lead back to this triangle and the walk
  // would otherwise not end.
  a->handled = true;
  BuildGroups(neighbours[0], list, vertices, groups, checker, minCosine);
  BuildGroups(neighbours[1], list, vertices, groups, checker, minCosine);
}

void MeshMender::Smooth(bool binormals, const std::vector<size_t>& list, std::vector<Vertex>& vertices,
                        std::vector<uint32_t>& mapping, const D3DXVECTOR3& position) {
  // A triangle is listed under each of its corners' positions and visited in both passes, so state
  // from an earlier call has to be cleared.
  for (size_t id : list) {
    m_Triangles[id].handled = false;
    m_Triangles[id].group = -1;
  }
  static const CanSmoothTangentsChecker tangentChecker;
  static const CanSmoothBinormalsChecker binormalChecker;
  const CanSmoothChecker& checker =
      binormals ? static_cast<const CanSmoothChecker&>(binormalChecker) : tangentChecker;
  const float minCosine = binormals ? m_fMinBinormalsCreaseCosAngle : m_fMinTangentsCreaseCosAngle;

  Groups groups;
  for (size_t id : list)
    if (!m_Triangles[id].handled) BuildGroups(&m_Triangles[id], list, vertices, groups, checker, minCosine);

  std::vector<D3DXVECTOR3> vectors(groups.size(), D3DXVECTOR3(0, 0, 0));
  for (size_t g = 0; g < groups.size(); ++g) {
    D3DXVECTOR3 sum(0, 0, 0);
    for (size_t id : groups[g]) sum += binormals ? m_Triangles[id].binormal : m_Triangles[id].tangent;
    // A sum that cancels out, such as (1,0,0) plus (-1,0,0), leaves the group's vector at zero;
    // Orthogonalize later fills in such vertices.
    if (Normalize(sum)) vectors[g] = sum;
  }

  PositionEqual equal;
  // Holds vertices claimed by groups already finished. The current group collects its own in a
  // separate set, so triangles within one group can share a vertex without splitting it.
  std::set<uint32_t> used;
  for (size_t g = 0; g < groups.size(); ++g) {
    std::set<uint32_t> local;
    for (size_t id : groups[g]) {
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = m_Triangles[id].indices[k];
        if (!equal(vertices[v].pos, position)) continue;
        if (!used.count(v)) {
          Vertex& vertex = vertices[v];
          if (binormals) {
            vertex.binormal = vectors[g];
            vertex.w = 1.0f;
          } else {
            vertex.tangent = vectors[g];
          }
        } else {
          // Copied by value because push_back may reallocate the array. In the binormal pass the
          // copy also carries the tangent already assigned.
          Vertex copy = vertices[v];
          if (binormals) {
            copy.binormal = vectors[g];
            copy.w = 1.0f;
          } else {
            copy.tangent = vectors[g];
          }
          const uint32_t added = uint32_t(vertices.size());
          vertices.push_back(copy);
          // Keeps mapping pointing at an input vertex even after repeated splits. With 8 input
          // vertices, splitting 3 adds vertex 8 mapped to 3, and splitting 8 adds vertex 9, also
          // mapped to 3.
          mapping.push_back(v < m_nInputVertexCount ? v : mapping[v]);
          // Redirects the whole group at once, so its remaining triangles meet the new index,
          // which is not in used, and no second copy is made.
          for (size_t member : groups[g])
            for (uint32_t& index : m_Triangles[member].indices)
              if (index == v) index = added;
        }
        // Reads the index again instead of using v, because a split has just replaced it.
        local.insert(m_Triangles[id].indices[k]);
      }
    }
    used.insert(local.begin(), local.end());
  }
}

void MeshMender::SmoothTangents(const std::vector<size_t>& list, std::vector<Vertex>& vertices,
                                std::vector<uint32_t>& mapping, const D3DXVECTOR3& position) {
  Smooth(false, list, vertices, mapping, position);
}

void MeshMender::SmoothBinormals(const std::vector<size_t>& list, std::vector<Vertex>& vertices,
                                 std::vector<uint32_t>& mapping, const D3DXVECTOR3& position) {
  Smooth(true, list, vertices, mapping, position);
}

// Expects unit normals, as the projections onto n are not divided by its length.
void MeshMender::Orthogonalize(std::vector<Vertex>& vertices) {
  for (Vertex& vertex : vertices) {
    const D3DXVECTOR3& n = vertex.normal;
    D3DXVECTOR3 t = vertex.tangent - n * Dot(n, vertex.tangent);
    D3DXVECTOR3 b = vertex.binormal - n * Dot(n, vertex.binormal) - t * Dot(t, vertex.binormal);
    if (Normalize(t)) vertex.tangent = t;
    if (Normalize(b)) vertex.binormal = b;
    D3DXVECTOR3& T = vertex.tangent;
    D3DXVECTOR3& B = vertex.binormal;
    const float lt = Length(T), lb = Length(B);
    // When only one vector is usable, the other is rebuilt from it and the normal. Both cross
    // products keep the same handedness: with n (0,0,1), T (1,0,0) yields B (0,1,0), and that B
    // yields the same T.
    if (lt > 0.001f && lb > 0.001f) {
      if (Dot(T, B) > 0.999f) B = Cross(n, T);
    } else if (lt > 0.5f) {
      B = Cross(n, T);
    } else if (lb > 0.5f) {
      T = Cross(B, n);
    } else {
      const D3DXVECTOR3 axis = n.y > n.x ? D3DXVECTOR3(1, 0, 0) : D3DXVECTOR3(0, 1, 0);
      T = Cross(n, axis);
      B = Cross(n, T);
    }
  }
}

bool MeshMender::Mend(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                      std::vector<uint32_t>& mapping) {
  if (!Prepare(vertices, indices, mapping)) return false;
  // Smoothing changes triangle indices and appends vertices but leaves this table alone, so the
  // iteration and the key passed as position stay valid.
  for (const auto& entry : m_PositionTable) {
    SmoothTangents(entry.second, vertices, mapping, entry.first);
    SmoothBinormals(entry.second, vertices, mapping, entry.first);
  }
  // Splitting changes only which vertices the corners use, not the number or order of triangles,
  // so the index array keeps its size.
  for (size_t i = 0; i < m_Triangles.size(); ++i)
    for (int k = 0; k < 3; ++k) indices[i * 3 + size_t(k)] = m_Triangles[i].indices[k];
  Orthogonalize(vertices);
  return true;
}
