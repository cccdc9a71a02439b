// The surface grid: a regular grid of height samples over the horizontal extent of one scene object,
// sampled by vertical rays or read from a stored surface file, with the height of the surface anywhere
// inside it.
#pragma once

#include <d3dx9.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GeomObject;

struct SurfaceNode {
  float x, y, z;
};

class CSurfaceGrid {
 public:
  // Size of the stored file's header and of each node record after it.
  static constexpr size_t kFileHeaderSize = 32;
  static constexpr size_t kFileRecordSize = 20;
  // The most nodes a grid holds; a stored file asking for more is refused as corrupt.
  static constexpr int64_t kMaxNodes = 4 * 1024 * 1024;

  // Samples the object's topmost surface at (width cells + 1) x (height cells + 1) nodes.
  bool Generate(GeomObject* object, int widthCells, int heightCells);
  // Builds the grid from the stored surface file of that name; false when no storage has it.
  bool Load(const std::string& fileName);
  // Builds the grid from a stored surface file's bytes; false (logged) when they are not one.
  bool ReadBytes(const void* data, size_t size, const std::string& fileName);
  // The surface point under (x, y); false (the output untouched) where the grid has no surface there.
  bool GetPoint(float x, float y, D3DXVECTOR3* point) const;
  void Clear();

  bool IsReady() const { return m_bReady; }
  float GetOriginX() const { return m_fOriginX; }
  float GetOriginY() const { return m_fOriginY; }
  float GetSizeX() const { return m_fSizeX; }
  float GetSizeY() const { return m_fSizeY; }
  float GetCellSizeX() const { return m_fCellSizeX; }
  float GetCellSizeY() const { return m_fCellSizeY; }
  float GetLowestHeight() const { return m_fLowest; }
  float GetHighestHeight() const { return m_fHighest; }
  int GetRowCount() const { return int(m_Rows.size()); }
  int GetColumnCount() const { return m_Rows.empty() ? 0 : int(m_Rows[0].size()); }
  // The node in slot (row, column), or null when the slot is empty or outside the grid.
  const SurfaceNode* GetNode(int row, int column) const;

  void InitGrid(float originX, float originY, float sizeX, float sizeY, int columns, int rows);
  void AddNode(float z, int row, int column);

 private:
  bool ReadFile(const std::string& fileName);

  bool m_bReady = false;
  float m_fOriginX = 0, m_fOriginY = 0;
  float m_fSizeX = 0, m_fSizeY = 0;
  float m_fCellSizeX = 0, m_fCellSizeY = 0;
  int32_t m_nLastRow = -1, m_nLastColumn = -1;
  float m_fLowest = 3.4028235e38f;
  float m_fHighest = -3.4028235e38f;
  std::vector<std::vector<std::optional<SurfaceNode>>> m_Rows;
};
