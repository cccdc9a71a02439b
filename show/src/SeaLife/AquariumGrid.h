// The aquarium: the underwater box cut into cells that are free, reserved by a swimmer's planned path or
// blocked by scenery, and the three questions path planners ask of it.
#pragma once

#include <d3dx9.h>

#include <vector>

class Object;

// A position with a unit heading.
struct TPlacedDirection {
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 direction{1, 0, 0};
};

// An axis-aligned box by its two corners.
struct TBox {
  D3DXVECTOR3 min{0, 0, 0};
  D3DXVECTOR3 max{0, 0, 0};
};

// The box a swimmer of extents (length, width, height) takes at `centre` heading along the unit
// `direction`: the span of centre -/+ direction * length / 2, widened by width / 2 on x and y and by
// height / 2 on z.
TBox SwimBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& direction, const D3DXVECTOR3& extents);
// The box of a point widened by `radius` on every axis.
TBox BoxAround(const D3DXVECTOR3& centre, float radius);

// Degrees to radians and back, as the planners convert their whole-degree offsets.
constexpr float kDegreesToRadians = 0.01745329f;
constexpr float kRadiansToDegrees = 57.2957763671875f;

class CAquariumGrid {
 public:
  enum { CellFree = 0, CellReserved = 1, CellBlocked = 2 };

  CAquariumGrid() = default;
  CAquariumGrid(const CAquariumGrid&) = delete;
  CAquariumGrid& operator=(const CAquariumGrid&) = delete;

  // Stores the box and cuts it into |extent / cell size| cells per axis (truncated), all free.
  void Init(const TBox& box, const D3DXVECTOR3& cellSize);
  // Drops the cells and the counts.
  void Release();
  void Clear() { Release(); }

  // Writes every covered cell that is not blocked: free (set false), blocked (set and permanent) or
  // reserved. Indices are clamped to the grid; a grid without cells is left alone.
  void MarkBox(const TBox& box, bool set, bool permanent);
  // True when the box leaves the grid or covers a reserved or blocked cell.
  bool IsBlocked(const TBox& box) const;
  // How far a swimmer of `extents` can go from `from` turned by the whole-degree offsets, sampled every
  // `step` up to `max`: the last free sample's distance (0 when the first is blocked), max when free.
  float FreeDistance(const TPlacedDirection& from, int yawOffset, int pitchOffset, const D3DXVECTOR3& extents,
                     float step, float max) const;
  // A free direction near the heading of `from`, turning at most the yaw and pitch limits (degrees) and
  // keeping the absolute pitch within 45 degrees; false when none is free.
  bool FindNextPoint(TPlacedDirection* out, const TPlacedDirection& from, const D3DXVECTOR3& extents, int yawLimit,
                     int pitchLimit) const;
  // A random point at least `size` inside the box and, when a camera is set, at least size + 500 from it;
  // false when ten draws found none.
  bool RandomStartPoint(float size, D3DXVECTOR3* out) const;

  void SetCamera(Object* camera) { m_pCamera = camera; }
  Object* GetCamera() const { return m_pCamera; }
  const TBox& GetBox() const { return m_Box; }
  D3DXVECTOR3 GetCentre() const { return (m_Box.min + m_Box.max) * 0.5f; }
  int GetCount(int axis) const { return m_nCount[axis]; }
  bool HasCells() const { return !m_Cells.empty(); }
  // The cell value at indices (i, j, k); the caller keeps them inside the grid.
  int GetCell(int i, int j, int k) const { return m_Cells[size_t(Index(i, j, k))]; }

 private:
  int Index(int i, int j, int k) const { return k + m_nCount[2] * (j + m_nCount[1] * i); }
  // The unclamped cell index of a coordinate on one axis (truncated toward zero).
  int AxisIndex(int axis, float value) const;

  TBox m_Box;
  std::vector<int> m_Cells;
  int m_nCount[3] = {0, 0, 0};
  Object* m_pCamera = nullptr;
};
