// The surface grid: ray-cast or stored height samples and the height of the surface between them.
#include "Vegetation/SurfaceGrid.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"

namespace {

// Generate and ReadBytes both check the node count, let InitGrid lay out empty slots and then fill
// them through AddNode; GetPoint finds the cell under a position and reads the height off one of
// its two triangles. Columns run along x and rows along y. A slot stays empty where a ray missed
// or the file had no record, and a cell with an empty corner has no height.
bool TooManyNodes(int64_t columns, int64_t rows) {
  // With fewer than two nodes either way InitGrid allocates nothing, so no limit is needed. The
  // 64-bit product cannot overflow for counts that come from 32-bit values.
  return columns > 1 && rows > 1 && columns * rows > CSurfaceGrid::kMaxNodes;
}

template <class T>
T ReadValue(const unsigned char* bytes) {
  // Copied byte by byte because a value in the file data need not lie at an aligned address.
  T value;
  memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

void CSurfaceGrid::InitGrid(float originX, float originY, float sizeX, float sizeY, int columns, int rows) {
  Clear();
  m_fOriginX = originX;
  m_fOriginY = originY;
  m_fSizeX = sizeX;
  m_fSizeY = sizeY;
  m_nLastColumn = columns - 1;
  m_nLastRow = rows - 1;
  // Nodes sit on both edges, so there is one cell fewer than nodes: a size of 100 with 11 columns
  // gives cells of 10.
  m_fCellSizeX = sizeX / float(columns - 1);
  m_fCellSizeY = sizeY / float(rows - 1);
  // The limits start reversed, so the first node added sets both.
  m_fLowest = 3.4028235e38f;
  m_fHighest = -3.4028235e38f;
  // Without a whole cell the rows stay empty; AddNode then ignores every node and GetPoint returns
  // false.
  if (m_nLastColumn <= 0 || m_nLastRow <= 0) return;
  m_Rows.assign(size_t(rows), std::vector<std::optional<SurfaceNode>>(size_t(columns)));
}

void CSurfaceGrid::AddNode(float z, int row, int column) {
  // As unsigned, an index of -1 becomes a huge number and fails the same test as one that is too
  // large. Rows and columns from a file reach this point unchecked.
  if (unsigned(row) >= m_Rows.size() || unsigned(column) >= m_Rows[size_t(row)].size()) return;
  m_Rows[size_t(row)][size_t(column)] =
      SurfaceNode{float(column) * m_fCellSizeX + m_fOriginX, float(row) * m_fCellSizeY + m_fOriginY, z};
  if (z > m_fHighest) m_fHighest = z;
  if (z < m_fLowest) m_fLowest = z;
}

const SurfaceNode* CSurfaceGrid::GetNode(int row, int column) const {
  if (unsigned(row) >= m_Rows.size() || unsigned(column) >= m_Rows[size_t(row)].size()) return nullptr;
  const std::optional<SurfaceNode>& slot = m_Rows[size_t(row)][size_t(column)];
  // Points into the grid's own storage, so it is valid only until the next InitGrid or Clear.
  return slot ? &*slot : nullptr;
}

void CSurfaceGrid::Clear() {
  m_Rows.clear();
  m_bReady = false;
}

bool CSurfaceGrid::Generate(GeomObject* object, int widthCells, int heightCells) {
  if (!object) {
    g_Log.Print("Error while generating surface. Object to generate surface does not exist.\n");
    return false;
  }
  const D3DXVECTOR3 low = object->GetBoundingBoxMin(false);
  const D3DXVECTOR3 high = object->GetBoundingBoxMax(false);
  // Written as a negated comparison so that a box with a NaN corner is refused along with a
  // reversed one.
  if (!(high.x >= low.x && high.y >= low.y && high.z >= low.z) || !std::isfinite(high.x - low.x) ||
      !std::isfinite(high.y - low.y)) {
    g_Log.Print("Error while generating surface. Object \"%s\" has no geometry to sample.\n",
                object->GetName().c_str());
    return false;
  }
  // Widened before adding 1, which would overflow an int at its largest value.
  if (TooManyNodes(int64_t(widthCells) + 1, int64_t(heightCells) + 1)) {
    g_Log.Print("Error while generating surface. %i x %i cells are more than the grid holds.\n", widthCells,
                heightCells);
    return false;
  }
  InitGrid(low.x, low.y, high.x - low.x, high.y - low.y, widthCells + 1, heightCells + 1);
  if (!m_Rows.empty()) {
    // The engine's ray test counts only hits in front of the ray's origin, so every ray starts above the
    // object's highest point and finds its topmost surface. The origins stay inside the box: the last
    // column's j x cell size can round to just past the object's far edge, where the ray would miss.
    const D3DXVECTOR3 down(0, 0, -1);
    for (int i = 0; i <= heightCells; ++i)
      for (int j = 0; j <= widthCells; ++j) {
        const float x = std::fmin(std::fmax(float(j) * m_fCellSizeX + low.x, low.x), high.x);
        const float y = std::fmin(std::fmax(float(i) * m_fCellSizeY + low.y, low.y), high.y);
        D3DXVECTOR3 hit;
        // A miss adds no node, which leaves a hole in the surface there.
        if (object->GetRayIntersections(&hit, D3DXVECTOR3(x, y, high.z + 1.0f), down)) AddNode(hit.z, i, j);
      }
  }
  m_bReady = true;
  return true;
}

bool CSurfaceGrid::Load(const std::string& fileName) { return ReadFile(fileName); }

bool CSurfaceGrid::ReadFile(const std::string& fileName) {
  std::string bytes;
  if (!Storage::ReadWholeFile(Storage::GetMainStorage(), fileName, &bytes)) return false;
  return ReadBytes(bytes.data(), bytes.size(), fileName);
}

bool CSurfaceGrid::ReadBytes(const void* data, size_t size, const std::string& fileName) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (size < kFileHeaderSize) {
    g_Log.Print("Error while loading surface \"%s\": %u bytes are less than its %u-byte header.\n",
                fileName.c_str(), unsigned(size), unsigned(kFileHeaderSize));
    return false;
  }
  const float sizeX = ReadValue<float>(bytes + 0), sizeY = ReadValue<float>(bytes + 4);
  // The cell sizes at offsets 8 and 12 are ignored: the grid computes them from the size and the counts.
  const float originX = ReadValue<float>(bytes + 16), originY = ReadValue<float>(bytes + 20);
  // The file holds the number of cells, one less than the nodes: 10 stands for 11 columns. The sum
  // is 64-bit because the largest stored value plus 1 no longer fits an int; the test below
  // refuses it.
  const int64_t columns = int64_t(ReadValue<int32_t>(bytes + 24)) + 1;
  const int64_t rows = int64_t(ReadValue<int32_t>(bytes + 28)) + 1;
  if (!std::isfinite(sizeX) || !std::isfinite(sizeY) || !std::isfinite(originX) || !std::isfinite(originY) ||
      TooManyNodes(columns, rows) || columns > INT32_MAX || rows > INT32_MAX) {
    g_Log.Print("Error while loading surface \"%s\": its header is corrupt.\n", fileName.c_str());
    return false;
  }
  InitGrid(originX, originY, sizeX, sizeY, int(columns), int(rows));
  // From each record the row is read at offset 0, the column at 4 and the height at 16; x and y
  // are worked out again from the indices. An incomplete record at the end is ignored.
  for (size_t at = kFileHeaderSize; at + kFileRecordSize <= size; at += kFileRecordSize)
    AddNode(ReadValue<float>(bytes + at + 16), ReadValue<int32_t>(bytes + at), ReadValue<int32_t>(bytes + at + 4));
  m_bReady = true;
  return true;
}

// The nearer of the corners b and d joins a and cc to form the triangle. The y distance is first
// scaled to x cells: with cells of 10 by 5, a point 4 along x and 3 along y from a compares 6 with
// 4 and takes d.
bool CSurfaceGrid::GetPoint(float x, float y, D3DXVECTOR3* point) const {
  if (m_Rows.empty()) return false;
  const float rowAt = (y - m_fOriginY) / m_fCellSizeY;
  const float columnAt = (x - m_fOriginX) / m_fCellSizeX;
  // Outside every representable index (or not a number): no surface.
  if (!(std::fabs(rowAt) < 1e9f && std::fabs(columnAt) < 1e9f)) return false;
  const int r = int(rowAt), c = int(columnAt);
  const SurfaceNode* a = GetNode(r, c);
  const SurfaceNode* b = GetNode(r, c + 1);
  const SurfaceNode* cc = GetNode(r + 1, c + 1);
  const SurfaceNode* d = GetNode(r + 1, c);
  // A position exactly on the last row or column has no next node, so it gives no height.
  if (!a || !b || !cc || !d) return false;
  // The cell is split along its diagonal from A to C.
  const SurfaceNode* base = std::fabs(a->y - y) * (m_fCellSizeX / m_fCellSizeY) > std::fabs(a->x - x) ? d : b;
  const D3DXVECTOR3 toA(a->x - base->x, a->y - base->y, a->z - base->z);
  const D3DXVECTOR3 toC(cc->x - base->x, cc->y - base->y, cc->z - base->z);
  D3DXVECTOR3 normal;
  D3DXVec3Cross(&normal, &toA, &toC);
  D3DXVec3Normalize(&normal, &normal);
  // A triangle standing upright, or one without area, has no single height at x and y, and the
  // division below needs a normal.z other than 0.
  if (!(std::fabs(normal.z) > 0)) return false;
  // Solves the triangle's plane for z. With base z 2, normal (-0.6, 0, 0.8) and x 4 past the base,
  // z is 2 + 2.4 / 0.8 = 5. A normal pointing the other way gives the same result, as the signs
  // cancel.
  const float z = base->z - ((x - base->x) * normal.x + (y - base->y) * normal.y) / normal.z;
  *point = D3DXVECTOR3(x, y, z);
  return true;
}
