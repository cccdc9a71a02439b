// The surface grid: heights between its nodes, the stored file, and the ray casts that sample a ground
// object's topmost surface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "VegetationTest.h"
#include "Vegetation/SurfaceGrid.h"

using namespace VegetationTest;

namespace {

// Four by four nodes over x 10..40 and y 20..80 (cells of 10 x 20), all at height 5, except the cell
// (0, 0), whose corners are A = 0, B = 4, C = 10, D = 0: its two triangles lie in different planes.
CSurfaceGrid MakeGrid() {
  // InitGrid takes node counts, so four nodes span three cells: 30 / 3 = 10 in x and 60 / 3 = 20
  // in y. AddNode takes the height first, then row (y) and column (x).
  CSurfaceGrid grid;
  grid.InitGrid(10, 20, 30, 60, 4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) grid.AddNode(5, i, j);
  // These four replace heights already set to 5, so they must come after the loop. B is row 0,
  // column 1, at (20, 20); D is row 1, column 0, at (10, 40).
  grid.AddNode(0, 0, 0);
  grid.AddNode(4, 0, 1);
  grid.AddNode(10, 1, 1);
  grid.AddNode(0, 1, 0);
  return grid;
}

// One query of GetPoint. When found is false, z is a placeholder that the test doesn't read.
struct PointCase {
  const char* what;
  float x, y;
  bool found;
  float z;
};

TEST(SurfaceGridTest, HeightsBetweenTheNodes) {
  const CSurfaceGrid grid = MakeGrid();
  EXPECT_FLOAT_EQ(grid.GetCellSizeX(), 10);
  EXPECT_FLOAT_EQ(grid.GetCellSizeY(), 20);
  EXPECT_FLOAT_EQ(grid.GetLowestHeight(), 0);
  EXPECT_FLOAT_EQ(grid.GetHighestHeight(), 10);
  // Triangle A, B, C at (16, 24) has u = 0.6 and v = 0.2, so z = 0.6 * 4 + 0.2 * (10 - 4) = 3.6;
  // the plane of A, C, D would give 6. At (12, 32), u = 0.2 and v = 0.6 give 2, where the plane of
  // A, B, C would give 4.4. Before the origin, x = 9 is a tenth of a cell short and still
  // answered, while x = 0 is exactly one cell short and refused, as is y = -1, 21 units short with
  // cells of 20.
  const PointCase cases[] = {
      {"a flat cell answers its height", 35, 70, true, 5},
      {"a node itself", 20, 40, true, 10},
      {"below the A-C diagonal: triangle A, B, C", 16, 24, true, 0.6f * 4 + 0.2f * 6},
      {"above the A-C diagonal: triangle A, C, D", 12, 32, true, 0.2f * 10},
      {"the far edge in x has no right neighbour", 40, 70, false, 0},
      {"the far edge in y has no upper neighbour", 35, 80, false, 0},
      {"less than a cell before the origin: the first cell's plane", 9, 70, true, 5},
      {"a cell or more before the origin", 0, 70, false, 0},
      {"below the origin in y", 35, -1, false, 0},
  };
  for (const PointCase& c : cases) {
    // No found case expects a -1 in any coordinate, so a leftover start value can't pass for an
    // answer.
    D3DXVECTOR3 point(-1, -1, -1);
    EXPECT_EQ(grid.GetPoint(c.x, c.y, &point), c.found) << c.what;
    if (c.found) {
      EXPECT_NEAR(point.z, c.z, 1e-4f) << c.what;
      EXPECT_FLOAT_EQ(point.x, c.x) << c.what;
      EXPECT_FLOAT_EQ(point.y, c.y) << c.what;
    } else {
      EXPECT_EQ(point, D3DXVECTOR3(-1, -1, -1)) << c.what << ": the output stays untouched";
    }
  }
}

// Cells are 10 wide, so 5 and 15 are the centres of the first two columns and rows. In two of the
// four emptied cells the missing node is corner B or D, which leaves one triangle whole; the cell
// must answer nothing all the same.
TEST(SurfaceGridTest, AMissingCornerEmptiesOnlyItsCells) {
  CSurfaceGrid grid;
  grid.InitGrid(0, 0, 30, 30, 4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(i == 1 && j == 1)) grid.AddNode(2, i, j);
  D3DXVECTOR3 p;
  // The four cells around node (1, 1) have no surface; their neighbours do.
  for (float x : {5.0f, 15.0f})
    for (float y : {5.0f, 15.0f}) EXPECT_FALSE(grid.GetPoint(x, y, &p)) << x << ", " << y;
  // Column or row 2 lies between nodes 2 and 3, so none of these three cells uses node (1, 1).
  EXPECT_TRUE(grid.GetPoint(25, 5, &p));
  EXPECT_TRUE(grid.GetPoint(25, 25, &p));
  EXPECT_TRUE(grid.GetPoint(5, 25, &p));
}

TEST(SurfaceGridTest, NodesOutsideTheGridAreRefusedAndTheLaterOneWins) {
  CSurfaceGrid grid;
  grid.InitGrid(0, 0, 10, 10, 2, 2);
  // Valid indices are 0 and 1. Each of the four calls breaks one bound: row too low, column too
  // low, row too high, column too high.
  grid.AddNode(99, -1, 0);
  grid.AddNode(99, 0, -1);
  grid.AddNode(99, 2, 0);
  grid.AddNode(99, 0, 2);
  // The expected value is the lowest finite float, from which the first accepted node raises the
  // maximum.
  EXPECT_FLOAT_EQ(grid.GetHighestHeight(), -3.4028235e38f) << "no refused node widens the height range";
  grid.AddNode(1, 0, 0);
  grid.AddNode(7, 0, 0);
  ASSERT_NE(grid.GetNode(0, 0), nullptr);
  EXPECT_FLOAT_EQ(grid.GetNode(0, 0)->z, 7);
  EXPECT_FLOAT_EQ(grid.GetNode(0, 0)->x, 0);
  // The height range remembers the replaced node too.
  EXPECT_FLOAT_EQ(grid.GetLowestHeight(), 1);
}

// A stored surface file: header (size, cell size, origin, counts - 1), then 20-byte records.
struct SurfaceFile {
  std::string bytes;
  SurfaceFile(float sizeX, float sizeY, float cellX, float cellY, float originX, float originY, int32_t lastColumn,
              int32_t lastRow) {
    // Six floats and two 32-bit integers make the 32-byte header. The last column and row are
    // stored, so a grid of 11 columns writes 10.
    const float f[6] = {sizeX, sizeY, cellX, cellY, originX, originY};
    const int32_t n[2] = {lastColumn, lastRow};
    bytes.append(reinterpret_cast<const char*>(f), sizeof f);
    bytes.append(reinterpret_cast<const char*>(n), sizeof n);
  }
  // Returns the file itself so that records can be chained. On a temporary, the bytes have to be
  // copied out within the same statement, as the tests below do.
  SurfaceFile& Node(int32_t row, int32_t column, float z) {
    const int32_t ij[4] = {row, column, 0x7F7F7F7F, 0x7F7F7F7F};  // the middle fields are never read
    bytes.append(reinterpret_cast<const char*>(ij), sizeof ij);
    bytes.append(reinterpret_cast<const char*>(&z), 4);
    return *this;
  }
};

TEST(SurfaceGridTest, StoredFileIgnoresItsCellSizesAndTakesRecordsInAnyOrder) {
  SurfaceFile file(100, 20, 7, 3, -50, 5, 10, 2);
  // Eleven columns and three rows follow from 10 and 2, so the cells are 100 / 10 and 20 / 2, not
  // the stored 7 and 3. Row 5 and column 11 lie outside; node (0, 0) comes twice.
  file.Node(2, 10, 8).Node(0, 0, 1).Node(1, 3, 4).Node(0, 0, 2).Node(5, 0, 99).Node(0, 11, 99);
  // One byte short of a whole record: the load must still succeed.
  file.bytes += std::string(19, '\x01');  // a partial record at the end
  CSurfaceGrid grid;
  ASSERT_TRUE(grid.ReadBytes(file.bytes.data(), file.bytes.size(), "Test.bin"));
  EXPECT_TRUE(grid.IsReady());
  EXPECT_FLOAT_EQ(grid.GetCellSizeX(), 10);
  EXPECT_FLOAT_EQ(grid.GetCellSizeY(), 10);
  EXPECT_EQ(grid.GetColumnCount(), 11);
  EXPECT_EQ(grid.GetRowCount(), 3);
  ASSERT_NE(grid.GetNode(0, 0), nullptr);
  EXPECT_FLOAT_EQ(grid.GetNode(0, 0)->z, 2) << "the later of two records wins";
  ASSERT_NE(grid.GetNode(2, 10), nullptr);
  // x = -50 + 10 * 10 = 50 and y = 5 + 2 * 10 = 25; the stored cell sizes would have given 20 and
  // 11.
  EXPECT_FLOAT_EQ(grid.GetNode(2, 10)->x, 50) << "x comes from the grid, never from the file";
  EXPECT_FLOAT_EQ(grid.GetNode(2, 10)->y, 25);
  ASSERT_NE(grid.GetNode(1, 3), nullptr);
  // A node without a record is null even in a ready grid, so callers have to check the pointer.
  EXPECT_EQ(grid.GetNode(1, 4), nullptr);
  EXPECT_FLOAT_EQ(grid.GetHighestHeight(), 8) << "records outside the grid are skipped";
}

TEST(SurfaceGridTest, BadStoredFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
    // Part of the expected log text, or null when nothing at all may be logged.
    const char* logged;
  };
  const std::string noRows = SurfaceFile(10, 10, 1, 1, 0, 0, 0, 5).Node(0, 0, 1).bytes;
  // The count is the stored number plus one, which overflows a signed 32-bit integer here.
  const std::string huge = SurfaceFile(10, 10, 1, 1, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF).bytes;
  // Every ordered comparison with NaN is false, so a check like "size <= 0" would let it through.
  const std::string notANumber = SurfaceFile(std::nanf(""), 10, 1, 1, 0, 0, 3, 3).bytes;
  const Case cases[] = {
      {"counts that give no rows: a ready grid without nodes", noRows, true, nullptr},
      {"shorter than the header", noRows.substr(0, 31), false, "Error while loading surface \"Bad.bin\": 31 bytes"},
      {"counts past any memory", huge, false, "Error while loading surface \"Bad.bin\": its header is corrupt."},
      {"a size that is not a number", notANumber, false, "its header is corrupt"},
  };
  for (const Case& c : cases) {
    LogWatch log;
    CSurfaceGrid grid;
    EXPECT_EQ(grid.ReadBytes(c.bytes.data(), c.bytes.size(), "Bad.bin"), c.loads) << c.what;
    EXPECT_EQ(grid.IsReady(), c.loads) << c.what;
    D3DXVECTOR3 p;
    // Asked after failed loads too: a grid without nodes has to answer false, whether it is ready
    // or not.
    EXPECT_FALSE(grid.GetPoint(1, 1, &p)) << c.what;
    if (c.logged)
      EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.what << "\n" << log.Text();
    else
      EXPECT_EQ(log.Text(), "") << c.what;
  }
}

TEST(SurfaceGridTest, LoadReadsThroughTheMainStorage) {
  MountedMemoryStorage storage;
  // All four nodes of the single cell are needed, since the query at (5, 5) fails if one corner is
  // missing.
  storage.Put("Ground.bin", SurfaceFile(10, 10, 0, 0, 0, 0, 1, 1).Node(0, 0, 3).Node(0, 1, 3).Node(1, 0, 3).Node(1, 1, 3).bytes);
  LogWatch log;
  CSurfaceGrid missing;
  EXPECT_FALSE(missing.Load("NoSuchGround.bin"));
  EXPECT_EQ(log.Text(), "") << "a missing stored file is no error";
  CSurfaceGrid grid;
  ASSERT_TRUE(grid.Load("Ground.bin"));
  D3DXVECTOR3 p;
  ASSERT_TRUE(grid.GetPoint(5, 5, &p));
  EXPECT_FLOAT_EQ(p.z, 3);
  EXPECT_EQ(storage.m_nOpen, 0) << "the file is handed back to its storage";
}

TEST(SurfaceGridTest, GenerateWithoutAnObject) {
  LogWatch log;
  CSurfaceGrid grid;
  EXPECT_FALSE(grid.Generate(nullptr, 4, 4));
  // The whole log is compared, line end included, so a second message would fail the test as well.
  EXPECT_EQ(log.Text(), "Error while generating surface. Object to generate surface does not exist.\n");
  EXPECT_FALSE(grid.IsReady());
}

TEST(SurfaceGridTest, RaysFromAboveFindEveryNodeOfAFlatGroundInTheWorld) {
  // The plane's world matrix lifts it to z = 3 and moves it: the grid follows the world box.
  SA::GeomObjectBuilder builder("Ground");
  builder.SetMatrix(SA::Matrix4::Translation(100, -40, 3));
  builder.AddMesh(SA::MeshBuilder::Grid(0, 0, 30, 10, 3, 1));
  const std::unique_ptr<GeomObject> ground = MakeObject(builder);
  CSurfaceGrid grid;
  // Generate takes cell counts, unlike InitGrid: 7 by 3 cells give 8 columns and 4 rows of nodes.
  // The outer nodes lie exactly on the plane's border, where a ray must still count as a hit.
  ASSERT_TRUE(grid.Generate(ground.get(), 7, 3));
  EXPECT_TRUE(grid.IsReady());
  EXPECT_FLOAT_EQ(grid.GetOriginX(), 100);
  EXPECT_FLOAT_EQ(grid.GetOriginY(), -40);
  EXPECT_FLOAT_EQ(grid.GetSizeX(), 30);
  ASSERT_EQ(grid.GetRowCount(), 4);
  ASSERT_EQ(grid.GetColumnCount(), 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) {
      const SurfaceNode* node = grid.GetNode(i, j);
      ASSERT_NE(node, nullptr) << "node " << i << ", " << j << " (the edges and corners too)";
      EXPECT_FLOAT_EQ(node->z, 3);
    }
  D3DXVECTOR3 p;
  ASSERT_TRUE(grid.GetPoint(117.3f, -33.1f, &p));
  EXPECT_NEAR(p.z, 3, 1e-5f);
}

TEST(SurfaceGridTest, TheTopmostSurfaceIsSampledAndHolesStayEmpty) {
  // A floor at z = 0 over x 0..40 with a hole at x 10..20, and a shelf at z = 6 over x 20..40 above it.
  SA::MeshBuilder floor = SA::MeshBuilder::Grid(0, 0, 40, 10, 4, 1);
  SA::MeshBuilder holed;
  // All vertices are copied, those around the hole too, so the floor's indices stay valid in the
  // new mesh.
  for (const SA::Vertex& v : floor.Vertices()) holed.AddVertex(v);
  const std::vector<uint16_t>& indices = floor.Indices();
  for (size_t t = 0; t < indices.size(); t += 3) {
    // Each quad has six indices, so t = 6 and t = 9 are the two triangles left out.
    if (t / 6 == 1) continue;  // the second quad's two triangles
    holed.AddTriangle(indices[t], indices[t + 1], indices[t + 2]);
  }
  SA::MeshBuilder shelf = SA::MeshBuilder::Grid(20, 0, 40, 10, 1, 1);
  shelf.Transform(SA::Matrix4::Translation(0, 0, 6));
  SA::GeomObjectBuilder builder("Terraces");
  builder.AddMesh(holed).AddMesh(shelf);
  const std::unique_ptr<GeomObject> terraces = MakeObject(builder);

  CSurfaceGrid grid;
  ASSERT_TRUE(grid.Generate(terraces.get(), 7, 2));  // nodes every 40 / 7 units in x, none on an inner edge
  // The nodes lie at about 0, 5.7, 11.4, 17.1, 22.9, 28.6, 34.3 and 40. Columns 2 and 3 fall in
  // the hole; from column 4 on, the shelf hides the floor below it.
  const float expected[8] = {0, 0, -1, -1, 6, 6, 6, 6};  // -1: no node (over the hole)
  for (int j = 0; j < 8; ++j) {
    const SurfaceNode* node = grid.GetNode(1, j);
    if (expected[j] < 0) {
      EXPECT_EQ(node, nullptr) << "column " << j;
    } else {
      ASSERT_NE(node, nullptr) << "column " << j;
      EXPECT_FLOAT_EQ(node->z, expected[j]) << "column " << j;
    }
  }
  D3DXVECTOR3 p;
  // x = 8 is over solid floor, but its cell runs from 5.7 to 11.4 and its right corners are over
  // the hole. The gap in the grid is thus wider than the one in the mesh.
  EXPECT_FALSE(grid.GetPoint(8, 5, &p)) << "a cell with a missing corner";
  EXPECT_TRUE(grid.GetPoint(3, 5, &p)) << "its neighbour";
  ASSERT_TRUE(grid.GetPoint(32, 5, &p));
  EXPECT_FLOAT_EQ(p.z, 6);
  EXPECT_FLOAT_EQ(grid.GetHighestHeight(), 6);
  EXPECT_FLOAT_EQ(grid.GetLowestHeight(), 0);
}

TEST(SurfaceGridTest, ASlopeIsInterpolatedBetweenItsSamples) {
  SA::GeomObjectBuilder builder("Slope");
  SA::MeshBuilder slope = SA::MeshBuilder::Grid(0, 0, 10, 10, 1, 1);
  // One plane through all vertices, so both triangles of any cell agree and interpolation is exact
  // up to rounding. At (3.3, 6) the cell starts at (2.5, 5) with height 2.5, and 2.5 + 0.8 * 0.5 +
  // 1 * 0.25 = 3.15, the same as 0.5 * 3.3 + 0.25 * 6.
  for (SA::Vertex& v : slope.Vertices()) v.position.z = 0.5f * v.position.x + 0.25f * v.position.y;
  builder.AddMesh(slope);
  const std::unique_ptr<GeomObject> object = MakeObject(builder);
  CSurfaceGrid grid;
  ASSERT_TRUE(grid.Generate(object.get(), 4, 4));
  for (float x : {0.5f, 3.3f, 7.9f})
    for (float y : {1.1f, 6.0f, 9.2f}) {
      D3DXVECTOR3 p;
      ASSERT_TRUE(grid.GetPoint(x, y, &p)) << x << ", " << y;
      EXPECT_NEAR(p.z, 0.5f * x + 0.25f * y, 1e-4f) << x << ", " << y;
    }
}

}  // namespace
