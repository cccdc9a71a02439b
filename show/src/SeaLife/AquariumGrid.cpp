// The aquarium occupancy grid: marking, box tests, ray reach and the free-direction search.
#include "SeaLife/AquariumGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Log.h"
#include "Engine/MathUtils.h"
#include "Engine/Object.h"

namespace {

// Keeps a three-dimensional array of cell states over the aquarium box and answers whether a
// swimmer fits somewhere, how far it can go and where it may turn next. Init fixes the cell
// counts, MarkBox writes states, and the queries build a box with SwimBox and test it through
// IsBlocked, which FreeDistance repeats along a ray and FindNextPoint repeats over many rays.
// Everything shares AxisIndex for turning coordinates into cells; a grid without cells counts as
// blocked everywhere.
float Component(const D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

// The most cells a grid holds (64 MB of cells): the shipped aquarium has about 6 million.
const size_t kMaxCells = size_t(1) << 24;

// The turn angles the search tries first to last, in degrees.
const int kTurnTable[] = {2, 5, 8, 13, 15, 17, 20, 27, 45, 50, 60, 75, 90};

}  // namespace

TBox SwimBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& direction, const D3DXVECTOR3& extents) {
  // The two ends are sorted per axis below, since a heading may point down an axis. Extents (100,
  // 20, 30) along x at the origin give x -60 to 60, y -10 to 10 and z -15 to 15.
  const D3DXVECTOR3 a = centre - direction * (extents.x * 0.5f);
  const D3DXVECTOR3 b = centre + direction * (extents.x * 0.5f);
  TBox box;
  box.min = D3DXVECTOR3(std::min(a.x, b.x) - extents.y * 0.5f, std::min(a.y, b.y) - extents.y * 0.5f,
                        std::min(a.z, b.z) - extents.z * 0.5f);
  box.max = D3DXVECTOR3(std::max(a.x, b.x) + extents.y * 0.5f, std::max(a.y, b.y) + extents.y * 0.5f,
                        std::max(a.z, b.z) + extents.z * 0.5f);
  return box;
}

TBox BoxAround(const D3DXVECTOR3& centre, float radius) {
  const D3DXVECTOR3 r(radius, radius, radius);
  return {centre - r, centre + r};
}

void CAquariumGrid::Init(const TBox& box, const D3DXVECTOR3& cellSize) {
  m_Box = box;
  for (int axis = 0; axis < 3; ++axis) {
    const float size = Component(cellSize, axis);
    // The count is truncated and AxisIndex later divides the extent by it, so cells stretch to
    // fill the box: 1000 units at size 30 make 33 cells of about 30.3.
    const float count = size != 0 ? std::fabs((Component(box.max, axis) - Component(box.min, axis)) / size) : 0;
    // A cell size of 0 or a count beyond any sane grid gives no cells on that axis.
    m_nCount[axis] = std::isfinite(count) && count < 4096 ? int(count) : 0;
  }
  auto total = [this] { return size_t(m_nCount[0]) * size_t(m_nCount[1]) * size_t(m_nCount[2]); };
  if (total() > kMaxCells) {
    // Too many cells for the frame to keep: the same box in coarser cells, each axis cut alike.
    const int asked[3] = {m_nCount[0], m_nCount[1], m_nCount[2]};
    // The cube root spreads the cut over three axes: 512 x 512 x 512 is eight times the limit, so
    // the factor is 2 and each axis drops to 256.
    const double factor = std::cbrt(double(total()) / double(kMaxCells));
    for (int axis = 0; axis < 3; ++axis) m_nCount[axis] = std::max(1, int(double(asked[axis]) / factor));
    // Raising a thin axis to 1 can leave the product above the limit; the axes then lose one cell
    // in turn until it fits.
    for (int axis = 0; total() > kMaxCells; axis = (axis + 1) % 3)
      if (m_nCount[axis] > 1) --m_nCount[axis];
    g_Log.Print("The aquarium grid of %d x %d x %d cells is cut to %d x %d x %d cells\n", asked[0], asked[1], asked[2],
                m_nCount[0], m_nCount[1], m_nCount[2]);
  }
  m_Cells.assign(total(), CellFree);
}

void CAquariumGrid::Release() {
  m_Cells.clear();
  m_nCount[0] = m_nCount[1] = m_nCount[2] = 0;
}

// Needs a nonzero count on the axis, which callers ensure by returning early when there are no
// cells. A value less than one cell below the minimum truncates to 0, while one further down gives
// a negative index.
int CAquariumGrid::AxisIndex(int axis, float value) const {
  const float extent = Component(m_Box.max, axis) - Component(m_Box.min, axis);
  const float cell = extent / float(m_nCount[axis]);
  float index = (value - Component(m_Box.min, axis)) / cell;
  if (!std::isfinite(index)) index = index > 0 ? 1e9f : -1e9f;
  // Converting a float outside the range of int is undefined, so the index is bounded first; NaN
  // has already become the low bound.
  index = std::max(-1e9f, std::min(1e9f, index));
  return int(index);  // truncation toward zero
}

void CAquariumGrid::MarkBox(const TBox& box, bool set, bool permanent) {
  if (m_Cells.empty()) return;  // a grid without cells: nothing to write
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int axis = 0; axis < 3; ++axis) {
    const int last = m_nCount[axis] - 1;
    lo[axis] = std::max(0, std::min(last, AxisIndex(axis, Component(box.min, axis))));
    hi[axis] = std::max(0, std::min(last, AxisIndex(axis, Component(box.max, axis))));
  }
  const int value = !set ? CellFree : permanent ? CellBlocked : CellReserved;
  for (int i = lo[0]; i <= hi[0]; ++i)
    for (int j = lo[1]; j <= hi[1]; ++j)
      for (int k = lo[2]; k <= hi[2]; ++k) {
        int& cell = m_Cells[size_t(Index(i, j, k))];
        // Blocked cells are never overwritten, so freeing a planned path cannot open a hole in the
        // scenery. Only Init or Release removes them.
        if (cell != CellBlocked) cell = value;
      }
}

bool CAquariumGrid::IsBlocked(const TBox& box) const {
  if (m_Cells.empty()) return true;  // no cells: nowhere to swim
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int axis = 0; axis < 3; ++axis) {
    lo[axis] = AxisIndex(axis, Component(box.min, axis));
    hi[axis] = AxisIndex(axis, Component(box.max, axis));
  }
  for (int i = lo[0]; i <= hi[0]; ++i)
    for (int j = lo[1]; j <= hi[1]; ++j)
      for (int k = lo[2]; k <= hi[2]; ++k) {
        // The range test must come before Index, because an oversized k would address a cell of
        // the next row. It also ends the loops at the first cell outside, however large the box.
        if (i < 0 || i >= m_nCount[0] || j < 0 || j >= m_nCount[1] || k < 0 || k >= m_nCount[2]) return true;
        if (m_Cells[size_t(Index(i, j, k))] != CellFree) return true;
      }
  return false;
}

float CAquariumGrid::FreeDistance(const TPlacedDirection& from, int yawOffset, int pitchOffset,
                                  const D3DXVECTOR3& extents, float step, float max) const {
  float yaw = 0, pitch = 0;
  AngleFromVector(from.direction, &yaw, &pitch);
  const D3DXVECTOR3 dir =
      Normalized(VectorFromAngles(yaw + float(yawOffset) * kDegreesToRadians, pitch + float(pitchOffset) * kDegreesToRadians));
  if (max < step) return max;
  if (!(step > 0)) return 0;  // a swimmer of no length gets no reach (and the walk below would not end)
  // The starting position itself is not sampled. With step 50 and max 150 the boxes sit at 50, 100
  // and 150; a block at 100 returns 50.
  for (float c = step; c <= max; c += step)
    if (IsBlocked(SwimBox(from.position + dir * c, dir, extents))) return c - step;
  return max;
}

// Searches in two stages: randomised turns from gentle to sharp that demand plenty of room, then a
// systematic sweep that accepts any free step. `out` is written only on success.
bool CAquariumGrid::FindNextPoint(TPlacedDirection* out, const TPlacedDirection& from, const D3DXVECTOR3& extents,
                                  int yawLimit, int pitchLimit) const {
  const float L = extents.x;
  float y0 = 0, p0 = 0;
  AngleFromVector(from.direction, &y0, &p0);
  const int a = int(p0 * kRadiansToDegrees);
  // Offsets are relative to the present pitch, so a fish already climbing at 30 degrees may add
  // between -75 and 15.
  const int lower = -45 - a, upper = 45 - a;
  auto heading = [&](int yaw, int pitch) {
    return VectorFromAngles(y0 + float(yaw) * kDegreesToRadians, p0 + float(pitch) * kDegreesToRadians);
  };

  std::vector<TPlacedDirection> candidates;
  for (int turn : kTurnTable) {
    const float d = float(turn) + 1.5f * RandomGaussian();
    const int tries = d < 20 ? 1 : d < 45 ? 4 : d < 75 ? 6 : 10;
    const float spread = tries == 1 ? 5.0f : 10.0f;
    float best = 4.0f;
    candidates.clear();
    for (int t = 0; t < tries; ++t) {
      float pitchTry = spread * RandomGaussian();
      pitchTry = std::max(pitchTry, float(lower));
      pitchTry = std::min(pitchTry, float(upper));
      const int q = int(pitchTry);
      // The room demanded shrinks from 3 lengths straight ahead to 1.1 at 45 degrees, then grows
      // again to about 1.9 at 90. As the ray is sampled a length at a time, a 20 degree turn (2.16
      // lengths) needs all 3 free, but a 50 degree one (1.19) needs only 2.
      const float reach = d < 45 ? 3 * L - 1.9f * L * d / 45 : 1.1f * L + 1.9f * L * (d - 45) / 105;
      const float step = std::min(reach, L);
      for (int s = -1; s <= 1; s += 2) {
        const int w = int(float(s) * d);
        const float R = FreeDistance(from, w, q, extents, step, 3 * step);
        if (R > reach && R >= best) {
          // A longer reach discards the earlier candidates and an equal one joins them, so the
          // random pick below is among the best only.
          if (R > best) candidates.clear();
          const D3DXVECTOR3 v = heading(w, q);
          candidates.push_back({from.position + v * std::min(L, 0.8f * R), v});
          best = R;
        }
      }
    }
    // The first turn with a candidate wins, which keeps the path as straight as the room allows.
    if (!candidates.empty()) {
      *out = candidates[size_t(rand()) % candidates.size()];
      return true;
    }
  }

  // The rings halve the step from the swimmer's length down to 1: a length that is not finite, or longer
  // than the whole grid, starts them at the grid's size, so that they end.
  const D3DXVECTOR3 span = m_Box.max - m_Box.min;
  const float longest = D3DXVec3Length(&span);
  const float first = std::isfinite(L) && L <= longest ? L : std::isfinite(longest) ? longest : 0;
  // Each pass halves the sampling step and so accepts tighter gaps: a length of 100 tries 100, 50,
  // 25 and so on down to 1.5625. A length of 1 or less skips the sweep.
  for (float h = first; h > 1; h /= 2)
    for (int r = 5; r <= yawLimit; r += 5)
      for (int s = 5; s <= pitchLimit; s += 5)
        for (int yaw : {-r, r})
          for (int pitch : {-s, s}) {
            if (pitch < lower || pitch > upper) continue;
            const float R = FreeDistance(from, yaw, pitch, extents, h, 2 * h);
            if (R > 0) {
              const D3DXVECTOR3 v = heading(yaw, pitch);
              *out = {from.position + v * std::min(L, R), v};
              return true;
            }
          }
  return false;
}

bool CAquariumGrid::RandomStartPoint(float size, D3DXVECTOR3* out) const {
  float lo[3], hi[3];
  for (int axis = 0; axis < 3; ++axis) {
    // In a box narrower than twice the size the two bounds cross, so they are sorted: 0 to 100
    // with size 70 draws from 30 to 70.
    const float a = Component(m_Box.min, axis) + size, b = Component(m_Box.max, axis) - size;
    lo[axis] = std::min(a, b);
    hi[axis] = std::max(a, b);
  }
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Separate statements fix the order of the random draws; as constructor arguments their order
    // would be unspecified.
    const float x = RandomRange(lo[0], hi[0]);
    const float y = RandomRange(lo[1], hi[1]);
    const float z = RandomRange(lo[2], hi[2]);
    const D3DXVECTOR3 p(x, y, z);
    if (m_pCamera) {
      const D3DXVECTOR3 d = p - *m_pCamera->GetPosition();
      if (D3DXVec3Length(&d) < size + 500) continue;
    }
    *out = p;
    return true;
  }
  return false;
}
