// Per-vertex tangents and binormals of a textured triangle list, splitting vertices where the triangles
// around one position disagree too much to share a tangent or a binormal.
#pragma once

#include <d3dx9.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class MeshMender {
 public:
  struct Vertex {
    D3DXVECTOR3 pos{0, 0, 0};
    D3DXVECTOR3 normal{0, 0, 0};
    float s = 0, t = 0;
    D3DXVECTOR3 tangent{0, 0, 0};
    D3DXVECTOR3 binormal{0, 0, 0};
    float w = 0;
  };

  struct Triangle {
    uint32_t indices[3];
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
    bool handled = false;
    int group = -1;
    size_t myID = 0;
  };

  // Whether two triangles may share one smoothed vector.
  class CanSmoothChecker {
   public:
    virtual ~CanSmoothChecker() = default;
    virtual bool Test(const Triangle& a, const Triangle& b, float minCosine) const = 0;
  };

  struct PositionHash {
    size_t operator()(const D3DXVECTOR3& p) const;
  };
  struct PositionEqual {
    bool operator()(const D3DXVECTOR3& a, const D3DXVECTOR3& b) const {
      return a.x == b.x && a.y == b.y && a.z == b.z;
    }
  };
  typedef std::unordered_map<D3DXVECTOR3, std::vector<size_t>, PositionHash, PositionEqual> PositionTable;

  MeshMender();

  // Builds the triangle records with their texture-space gradients and the table of the triangles that
  // touch each position; `mapping` becomes 0..n-1. False when the index list is not whole triangles or
  // names a vertex that does not exist.
  bool Prepare(std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
               std::vector<uint32_t>& mapping);
  // Smooths the tangents (binormals) of the triangles in `list`, which all touch `position`; vertices
  // shared by triangles of different groups are copied and the copies appended.
  void SmoothTangents(const std::vector<size_t>& list, std::vector<Vertex>& vertices,
                      std::vector<uint32_t>& mapping, const D3DXVECTOR3& position);
  void SmoothBinormals(const std::vector<size_t>& list, std::vector<Vertex>& vertices,
                       std::vector<uint32_t>& mapping, const D3DXVECTOR3& position);
  // Makes every vertex's tangent and binormal orthogonal to its normal and to each other.
  void Orthogonalize(std::vector<Vertex>& vertices);

  // The four steps in order: on return `indices` holds the mended triangles and `mapping` the input
  // vertex of every output vertex. False (nothing changed) when Prepare refuses the input.
  bool Mend(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, std::vector<uint32_t>& mapping);

  const PositionTable& GetPositionTable() const { return m_PositionTable; }
  const std::vector<Triangle>& GetTriangles() const { return m_Triangles; }

  float m_fMinNormalsCreaseCosAngle = 0.3f;
  float m_fMinTangentsCreaseCosAngle = 0;
  float m_fMinBinormalsCreaseCosAngle = 0;
  float m_fWeightNormalsByArea = 0;
  int m_nEdgeRule = 0;

 private:
  typedef std::vector<std::vector<size_t>> Groups;

  void Smooth(bool binormals, const std::vector<size_t>& list, std::vector<Vertex>& vertices,
              std::vector<uint32_t>& mapping, const D3DXVECTOR3& position);
  void BuildGroups(Triangle* a, const std::vector<size_t>& list, const std::vector<Vertex>& vertices,
                   Groups& groups, const CanSmoothChecker& checker, float minCosine);
  bool SharesEdge(const Triangle& a, const Triangle& b, const std::vector<Vertex>& vertices) const;

  std::vector<Triangle> m_Triangles;
  PositionTable m_PositionTable;
  uint32_t m_nInputVertexCount = 0;
};
