// Meshes and geometry objects without a device: loading records, culling and ray tests, vertex
// conversion, key-shape blending, tangent frames, the morph animation, bounds, visibility, cloning and
// the bend modifiers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Engine/BendModifier.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/Mesh.h"
#include "Engine/Noise.h"
#include "Engine/Scene.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "SceneTestUtil.h"

namespace {

using namespace SceneTest;
namespace SA = SceneAuthoring;

// Gives tests a record they can damage or extend before loading it, and meshes that need no owning
// object.
ScenePack::Mesh MeshRecord(const SA::MeshBuilder& builder) {
  ScenePack::Mesh record;
  builder.WriteTo(&record);
  return record;
}

// A geometry object with one part built from the builder.
std::unique_ptr<GeomObject> MakeObject(const std::string& name, const std::vector<SA::MeshBuilder>& meshes) {
  // The object passes through a written record and the loading constructor, so its vertex order
  // may already differ from the builder's when a test reads it.
  SA::GeomObjectBuilder builder(name);
  for (const SA::MeshBuilder& m : meshes) builder.AddMesh(m);
  ScenePack::GeomObject record;
  builder.WriteTo(&record);
  return std::unique_ptr<GeomObject>(new GeomObject(record, nullptr));
}

// Reads from the buffer the mesh draws with, not from m_pVertexData, so blended and bent positions
// show. The position is the first 12 bytes of a vertex in these formats, and the stride finds the
// vertex. The index is not checked against the vertex count.
D3DXVECTOR3 VertexPosition(Mesh& mesh, size_t i) {
  D3DXVECTOR3 p;
  memcpy(&p, static_cast<uint8_t*>(mesh.m_pVertexBuffer->GetData(false)) + i * mesh.GetStride(), 12);
  return p;
}

// The log keeps growing across tests. A test therefore notes the length first and searches from
// there, or it could find a line that an earlier test caused.
std::string LogText() { return g_Log.GetText(); }

// Loads a skinned mesh big enough for a re-ordering to show. Each vertex carries its number in x
// and in its second texture coordinate, so a vertex that moved, or lost its own data, can be told.
TEST(MeshLoading, SkinnedRecordsSplitTheirBoneStreamAndStayInOrder) {
  SA::MeshBuilder builder(SA::Fvf::kSkinnedTex1);
  for (int i = 0; i < 1024; ++i) {
    SA::Vertex v;
    v.position = {float(i), 0, 0};
    v.normal = {0, 0, 1};
    v.tex[0] = {0.5f, float(i)};
    v.weights[0] = 0.75f;
    v.weights[1] = 0.25f;
    v.bones[0] = uint8_t(i % 3);
    v.bones[1] = 7;
    builder.AddVertex(v);
  }
  // 1024 is not a multiple of 3: the 341 triangles use vertices 0 to 1022. Vertex 1023 belongs to
  // none and must still be kept, with its bone record.
  for (int i = 0; i + 2 < 1024; i += 3) builder.AddTriangle(uint16_t(i), uint16_t(i + 1), uint16_t(i + 2));
  builder.AddBone("Hip", 0x102).AddBone("Knee", 7);
  std::unique_ptr<GeomObject> o = MakeObject("Shark", {builder});
  Mesh& mesh = *o->m_Parts[0];
  EXPECT_EQ(mesh.GetFVF(), 274u);
  // What remains after the weights and bone indices leave the vertex: 12 bytes of position, 12 of
  // normal and 8 of texture coordinates.
  EXPECT_EQ(mesh.GetStride(), 32u);
  ASSERT_EQ(mesh.m_BoneStream.size(), 1024u);
  // Vertex 5 was given bone 5 % 3 = 2.
  EXPECT_EQ(mesh.m_BoneStream[5].m_Bones[0], 2);
  EXPECT_EQ(mesh.m_BoneStream[5].m_Bones[1], 7);
  EXPECT_FLOAT_EQ(mesh.m_BoneStream[5].m_Weights[0], 0.75f);
  EXPECT_TRUE(mesh.m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC);
  ASSERT_EQ(mesh.m_Bones.size(), 2u);
  EXPECT_EQ(mesh.m_Bones[0].m_Name, "Hip");
  EXPECT_EQ(mesh.m_Bones[0].m_nIndex, 2);  // the low 8 bits
  // Never re-ordered: vertex 100 is still at x = 100 with its texture coordinates after the normal.
  EXPECT_EQ(VertexPosition(mesh, 100), D3DXVECTOR3(100, 0, 0));
  float t;
  // 28 is the offset of the second texture coordinate: position and normal fill bytes 0 to 23 and
  // the first coordinate 24 to 27.
  memcpy(&t, mesh.m_pVertexData->data() + 100 * 32 + 28, 4);
  EXPECT_EQ(t, 100);
}

// Builds the vertex bytes by hand for each way a format can store blend values, then checks that
// the split vertex keeps its other fields and that the blend values arrive in the bone stream.
TEST(MeshLoading, EveryWeightedFormatGivesItsBlendValuesToTheBoneStream) {
  // One triangle; each vertex: position, the format's blend values, then a normal (0, 0, 1) and the
  // texture coordinates (0.25, 0.75), or for the pre-transformed one a colour and the coordinates.
  struct Case {
    const char* what;
    // The position part of the format counts the betas, and a last beta that holds indices is one
    // of them. 0x111C has four: three float weights and one beta of four index bytes.
    uint32_t fvf;
    std::vector<float> weights;  // the float blend values as stored
    std::vector<uint8_t> last;   // the four bytes of a last beta that holds bone indices
    uint32_t split;              // the format after the split
    // A record holds three weights. Missing ones are filled with zero, and a stored fourth is
    // dropped: 0.1, 0.2, 0.3, 0.4 with indices leaves 0.1, 0.2, 0.3.
    std::vector<float> recordWeights;
    // Without stored indices the bones are numbered from 0, one more than there are weights
    // because the last weight is implied: one weight gives 0 and 1, then 255 for the two slots
    // left. Indices packed as a colour swap their first and third byte, so 1, 2, 3, 4 is read as
    // 3, 2, 1, 4.
    std::vector<uint8_t> recordBones;  // empty: no bone stream
    // The error line expected for a format that loses something; null means that no error may be
    // logged.
    const char* logged;
  } cases[] = {
      {"skinned", 0x111C, {0.5f, 0.3f, 0.2f}, {1, 2, 3, 255}, 0x112, {0.5f, 0.3f, 0.2f}, {1, 2, 3, 255}, nullptr},
      {"one weight", 0x116, {0.75f}, {}, 0x112, {0.75f, 0, 0}, {0, 1, 255, 255}, nullptr},
      {"one weight and indices", 0x1118, {0.6f}, {4, 5, 6, 7}, 0x112, {0.6f, 0, 0}, {4, 5, 6, 7}, nullptr},
      {"three weights", 0x11A, {0.2f, 0.3f, 0.4f}, {}, 0x112, {0.2f, 0.3f, 0.4f}, {0, 1, 2, 3}, nullptr},
      {"four weights and indices", 0x111E, {0.1f, 0.2f, 0.3f, 0.4f}, {9, 8, 7, 6}, 0x112, {0.1f, 0.2f, 0.3f}, {9, 8, 7, 6},
       nullptr},
      {"colour-packed indices", 0x811A, {0.5f, 0.25f}, {1, 2, 3, 4}, 0x112, {0.5f, 0.25f, 0}, {3, 2, 1, 4}, nullptr},
      {"four weights", 0x11C, {0.1f, 0.2f, 0.3f, 0.1f}, {}, 0x112, {0.1f, 0.2f, 0.3f}, {0, 1, 2, 3},
       "ERROR: mesh 0 of object Blend blends 5 bones a vertex (vertex format 0x11C); only four are kept\n"},
      {"pre-transformed", 0x144, {1.0f}, {}, 0x142, {}, {},
       "ERROR: mesh 0 of object Blend has pre-transformed positions (vertex format 0x144); drawn without their rhw\n"},
  };
  for (const Case& c : cases) {
    const bool coloured = (c.fvf & D3DFVF_DIFFUSE) != 0;
    std::string vertices;
    // Appends raw bytes without padding, in the order the vertex format prescribes. An empty list
    // adds nothing, so rows without weights or index bytes need no case of their own.
    auto put = [&vertices](const void* p, size_t n) { vertices.append(static_cast<const char*>(p), n); };
    for (int i = 0; i < 3; ++i) {
      // x = i and y = i * i put the three points off one line, so the triangle has an area, and
      // give each vertex a position of its own.
      const float position[3] = {float(i), float(i * i), 1};
      put(position, sizeof position);
      put(c.weights.data(), c.weights.size() * 4);
      put(c.last.data(), c.last.size());
      const float normal[3] = {0, 0, 1};
      const uint32_t colour = 0xFF336699;
      if (coloured)
        put(&colour, 4);
      else
        put(normal, sizeof normal);
      const float tex[2] = {0.25f, 0.75f};
      put(tex, sizeof tex);
    }
    ScenePack::Mesh record;
    record.set_vertexformat(int32_t(c.fvf));
    record.set_numvertices(3);
    record.set_vertices(vertices);
    record.set_numindices(3);
    // The length must be given, because the index bytes contain zeros and a plain literal would
    // end at the first one.
    record.set_indices(std::string("\x00\x00\x01\x00\x02\x00", 6));
    // Checks the hand-made bytes against the format's own stride first. Bytes that do not fit the
    // vertex count load as an empty mesh, and the checks further down would then fail for a
    // misleading reason.
    ASSERT_EQ(vertices.size(), 3u * D3DXGetFVFVertexSize(c.fvf)) << c.what;
    // An owner without meshes is enough: it supplies the name that the expected log lines contain.
    SA::GeomObjectBuilder owner("Blend");
    ScenePack::GeomObject ownerRecord;
    owner.WriteTo(&ownerRecord);
    GeomObject object(ownerRecord, nullptr);
    const size_t mark = LogText().size();
    Mesh mesh(record, nullptr, &object, 0, false);
    const std::string log = LogText().substr(mark);

    EXPECT_EQ(mesh.GetFVF(), c.split) << c.what;
    ASSERT_EQ(mesh.GetStride(), D3DXGetFVFVertexSize(c.split)) << c.what;
    for (uint32_t i = 0; i < 3; ++i) {
      const uint8_t* v = mesh.m_pVertexData->data() + i * mesh.GetStride();
      EXPECT_EQ(VertexPosition(mesh, i), D3DXVECTOR3(float(i), float(i * i), 1)) << c.what;
      if (coloured) {
        uint32_t colour;
        memcpy(&colour, v + 12, 4);
        EXPECT_EQ(colour, 0xFF336699u) << c.what;
      } else {
        D3DXVECTOR3 normal;
        memcpy(&normal, v + 12, 12);
        EXPECT_EQ(normal, D3DXVECTOR3(0, 0, 1)) << c.what << ": the normal follows the position";
      }
      float tex[2];
      // The texture coordinates are the last 8 bytes in both split formats, whether a normal or a
      // colour precedes them.
      memcpy(tex, v + mesh.GetStride() - 8, 8);
      EXPECT_EQ(tex[0], 0.25f) << c.what;
      EXPECT_EQ(tex[1], 0.75f) << c.what;
    }
    if (c.recordBones.empty()) {
      EXPECT_TRUE(mesh.m_BoneStream.empty()) << c.what;
    } else {
      ASSERT_EQ(mesh.m_BoneStream.size(), 3u) << c.what;
      // The last vertex is the one to look at, since an error in the source stride adds up from
      // vertex to vertex.
      const BoneStreamRecord& r = mesh.m_BoneStream[2];
      EXPECT_EQ(std::vector<float>(r.m_Weights, r.m_Weights + 3), c.recordWeights) << c.what;
      EXPECT_EQ(std::vector<uint8_t>(r.m_Bones, r.m_Bones + 4), c.recordBones) << c.what;
    }
    if (c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
    } else {
      EXPECT_EQ(log.find("ERROR"), std::string::npos) << c.what << "\n" << log;
    }
  }
}

TEST(MeshLoading, TriangleCountsVertexColourAndRefusedRecords) {
  // numIndices 10: three whole triangles.
  SA::MeshBuilder builder(SA::Fvf::kPositionNormalDiffuseTex3);
  for (int i = 0; i < 4; ++i) {
    SA::Vertex v;
    v.position = {float(i), float(i % 2), 0};
    builder.AddVertex(v);
  }
  builder.AddTriangle(0, 1, 2).AddTriangle(1, 2, 3).AddTriangle(0, 2, 3);
  ScenePack::Mesh record = MeshRecord(builder);
  record.set_numindices(10);
  // The tenth index gets its bytes too, so that count and data agree and the left-over index is
  // what is tested: 10 / 3 gives three triangles.
  record.mutable_indices()->append(std::string("\x01\x00", 2));
  const size_t before = LogText().size();
  Mesh mesh(record, nullptr, nullptr, 4, false);
  EXPECT_EQ(mesh.GetTriangleCount(), 3u);
  // Without an owner the line names the mesh by the number passed to the constructor, here 4.
  EXPECT_NE(LogText().find("Object [4] have vertex color.\n", before), std::string::npos);

  record.clear_numindices();
  record.clear_indices();
  EXPECT_EQ(Mesh(record, nullptr, nullptr, 0, true).GetTriangleCount(), 0u);

  // Vertex bytes that do not hold numVertices vertices give an empty mesh.
  ScenePack::Mesh broken = MeshRecord(builder);
  // The bytes still hold four vertices. Reading 40 from them would run past their end, so the
  // record is refused as a whole.
  broken.set_numvertices(40);
  Mesh empty(broken, nullptr, nullptr, 0, true);
  EXPECT_EQ(empty.GetVertexCount(), 0u);
  EXPECT_EQ(empty.GetTriangleCount(), 0u);
  D3DXVECTOR3 hit;
  // An empty mesh must still answer queries: the ray finds nothing, and a null triangle pointer is
  // accepted.
  EXPECT_FALSE(empty.IntersectRay(&hit, nullptr, D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, -1), Identity()));
}

// Tries both sides of the limit. 65535 vertices load in full; one more leaves the mesh empty and
// logs the owner's name. No indices are set, because the limit concerns the vertices alone.
TEST(MeshLoading, MoreThan65535VerticesAreRefusedWithTheErrorLine) {
  for (int count : {65535, 65536}) {
    ScenePack::Mesh record;
    record.set_vertexformat(0x12);
    record.set_numvertices(count);
    // Format 0x12 is position and normal, 24 bytes a vertex. The size must match the count, or the
    // record would be refused for that reason instead.
    record.set_vertices(std::string(size_t(count) * 24, '\0'));
    const size_t before = LogText().size();
    std::unique_ptr<GeomObject> owner(new GeomObject("Big"));
    Mesh mesh(record, nullptr, owner.get(), 0, false);
    const bool logged = LogText().find("ERROR: Object Big contain more than 65535 vertices\n", before) != std::string::npos;
    EXPECT_EQ(logged, count > 65535);
    EXPECT_EQ(mesh.GetVertexCount(), count > 65535 ? 0u : 65535u);
  }
}

TEST(MeshLoading, OptimisedMeshesKeepTheirTriangles) {
  SA::MeshBuilder grid = SA::MeshBuilder::Grid(0, 0, 4, 4, 4, 4);
  std::unique_ptr<GeomObject> o = MakeObject("Grid", {grid});
  Mesh& mesh = *o->m_Parts[0];
  ASSERT_EQ(mesh.GetTriangleCount(), 32u);
  // Whatever order the vertex cache wants, the triangles still cover the same area.
  const uint16_t* indices = static_cast<const uint16_t*>(mesh.m_pIndexBuffer->GetData(false));
  float area = 0;
  for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t) {
    const D3DXVECTOR3 a = VertexPosition(mesh, indices[t * 3]), b = VertexPosition(mesh, indices[t * 3 + 1]),
                      c = VertexPosition(mesh, indices[t * 3 + 2]);
    // Half the cross product of two edges is a triangle's area. The 32 triangles cover 0.5 each,
    // 16 together, and the sum would be off if vertices were re-ordered without renumbering the
    // indices. The absolute value leaves the winding out of the check.
    area += fabsf((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  EXPECT_NEAR(area, 16, 1e-4f);
  // The copy in memory and the vertex buffer must be in the same order, since later steps read one
  // and write the other.
  EXPECT_EQ(memcmp(mesh.m_pVertexData->data(), mesh.m_pVertexBuffer->GetData(false), mesh.m_pVertexData->size()), 0);
}

TEST(MeshQueries, RaysHitOnlyAheadAndTheNearestTriangleWins) {
  // Two quads facing +z at z = 0 and z = -2, and one behind the ray's origin at z = 5.
  SA::MeshBuilder mesh = SA::MeshBuilder::Grid(-1, -1, 1, 1, 1, 1);
  SA::MeshBuilder lower = SA::MeshBuilder::Grid(-1, -1, 1, 1, 1, 1);
  lower.Transform(SA::Matrix4::Translation(0, 0, -2));
  SA::MeshBuilder above = SA::MeshBuilder::Grid(-1, -1, 1, 1, 1, 1);
  above.Transform(SA::Matrix4::Translation(0, 0, 5));
  // The same quad again at z = 0: of two hits at one distance the earlier triangle counts.
  SA::MeshBuilder again = SA::MeshBuilder::Grid(-1, -1, 1, 1, 1, 1);
  // The order of appending numbers the triangles: 0 and 1 at z = 0, 2 and 3 at z = -2, 4 and 5 at
  // z = 5, 6 and 7 again at z = 0.
  mesh.Append(lower).Append(above).Append(again);
  std::unique_ptr<GeomObject> o = MakeObject("Stack", {mesh});
  Mesh m(MeshRecord(mesh), nullptr, nullptr, 0, false);
  D3DXVECTOR3 hit;
  uint32_t triangle = 99;
  // From z = 1 downwards the ray meets z = 0 twice and z = -2 once, while the quad at z = 5 lies
  // behind it. The nearest hit wins, and of the equal ones the first pair of triangles.
  ASSERT_TRUE(m.IntersectRay(&hit, &triangle, D3DXVECTOR3(0.2f, 0.3f, 1), D3DXVECTOR3(0, 0, -1), Identity()));
  ExpectVectorNear(hit, D3DXVECTOR3(0.2f, 0.3f, 0));
  EXPECT_LT(triangle, 2u);
  // Under a world matrix, and looking away from every quad: no hit.
  ASSERT_TRUE(m.IntersectRay(&hit, nullptr, D3DXVECTOR3(10.2f, 0.3f, 1), D3DXVECTOR3(0, 0, -1), Translation(10, 0, 0)));
  // Origin and hit are both in world space: x = 10.2 is 0.2 in the mesh's own space, and the point
  // comes back with the 10 added again.
  ExpectVectorNear(hit, D3DXVECTOR3(10.2f, 0.3f, 0));
  EXPECT_FALSE(m.IntersectRay(&hit, nullptr, D3DXVECTOR3(0.2f, 0.3f, 6), D3DXVECTOR3(0, 0, 1), Identity()));
  const D3DXVECTOR3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
  EXPECT_TRUE(Mesh::IntersectRayTriangle(&hit, a, b, c, D3DXVECTOR3(0, 0, 3), D3DXVECTOR3(0, 0, -1)));
  EXPECT_FALSE(Mesh::IntersectRayTriangle(&hit, a, b, c, D3DXVECTOR3(0, 0, -3), D3DXVECTOR3(0, 0, -1)));
  EXPECT_FALSE(Mesh::IntersectRayTriangle(&hit, a, b, c, D3DXVECTOR3(5, 0, 3), D3DXVECTOR3(0, 0, -1)));
  // Starting at z = -1, between the quads, the ray has just the one at z = -2 ahead of it.
  EXPECT_TRUE(o->GetRayIntersections(&hit, D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(0, 0, -1)));
  ExpectVectorNear(hit, D3DXVECTOR3(0, 0, -2));
}

TEST(MeshQueries, FrustumAndOcclusionTestsOfTheBoundingBox) {
  std::unique_ptr<GeomObject> o = MakeObject("Box", {SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1})});
  Mesh& mesh = *o->m_Parts[0];
  ExpectVectorNear(mesh.m_vMin, D3DXVECTOR3(-1, -1, -1));
  // One corner pins the numbering of the eight: corner 3 has the smallest x and the largest y and
  // z.
  ExpectVectorNear(mesh.m_Corners[3], D3DXVECTOR3(-1, 1, 1));
  Camera camera("Cam");
  camera.m_WorldMatrix = Translation(0, 0, 50);  // looking down -z
  camera.Apply();
  DeviceStateCache* cache = DeviceStateCache::Instance();
  struct Case {
    D3DXMATRIX world;
    bool visible;
  };
  // The camera stands at z = 50 and looks down. A box at z = 100 is behind it and one at x = 500
  // is off to the side. At 40.5 the box reaches from 8.5 to 10.5 units ahead and still counts as
  // in view.
  const Case cases[] = {{Translation(0, 0, 0), true},    {Translation(0, 0, 100), false},
                        {Translation(500, 0, 0), false}, {Translation(0, 0, 40.5f), true}};
  for (const Case& c : cases) {
    o->m_WorldMatrix = c.world;
    // The world transform is set on the object and in the state cache, so the expected answer is
    // the same whichever of them the test reads.
    cache->SetTransform(D3DTS_WORLDMATRIX(0), c.world);
    EXPECT_EQ(mesh.IsInFrustum(true), c.visible) << c.world._41 << ", " << c.world._43;
    EXPECT_EQ(mesh.IsInFrustum(false), c.visible);
  }
  // The answer is kept while planes and world transform stay the same.
  o->m_WorldMatrix = Translation(0, 0, 0);
  EXPECT_TRUE(mesh.IsInFrustum(true));

  // An occluder whose planes enclose the box (a corner on a plane counts as behind it).
  OccluderSet occluders(1);
  // Each plane gives 0 or -2 for the box's corners, never a positive value: the first is z - 1,
  // with z at 1 or -1. That is what counts as hidden.
  const D3DXPLANE planes[5] = {{0, 0, 1, -1}, {1, 0, 0, -1}, {-1, 0, 0, -1}, {0, 1, 0, -1}, {0, -1, 0, -1}};
  for (int i = 0; i < 5; ++i) occluders[0].m_Planes[i] = planes[i];
  mesh.m_pOccluders = &occluders;
  cache->SetTransform(D3DTS_WORLDMATRIX(0), Identity());
  mesh.UpdateOcclusion(nullptr);
  EXPECT_TRUE(mesh.m_bOccluded);
  // Raised by 0.5, the upper corners are at z = 1.5 and give 0.5 against the first plane, so one
  // side sticks out and the box is no longer hidden.
  cache->SetTransform(D3DTS_WORLDMATRIX(0), Translation(0, 0, 0.5f));
  mesh.UpdateOcclusion(nullptr);
  EXPECT_FALSE(mesh.m_bOccluded);
  o->m_bOcclusionTested = false;
  // The box is back where it was found occluded, so a negative answer can come from the
  // switched-off flag alone.
  cache->SetTransform(D3DTS_WORLDMATRIX(0), Identity());
  mesh.UpdateOcclusion(nullptr);
  EXPECT_FALSE(mesh.m_bOccluded);
}

TEST(MeshVertices, CopyVerticesConvertsFormatsWithinTheGivenSize) {
  SA::MeshBuilder grid = SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1, SA::Fvf::kPositionNormalTex1);
  ScenePack::Mesh record = MeshRecord(grid);
  Mesh mesh(record, nullptr, nullptr, 0, false);
  // Format 0x212 takes 40 bytes a vertex: 12 for position, 12 for normal and two texture sets of
  // 8. The 16 bytes after the four vertices are there to show an overrun.
  std::vector<uint8_t> out(4 * 40 + 16, 0xAB);
  mesh.CopyVertices(out.data(), 4 * 40, 0x212);
  const std::vector<SA::Vertex> source = SA::DecodeVertices(0x112, record.vertices());
  const std::vector<SA::Vertex> copied =
      SA::DecodeVertices(0x212, std::string(reinterpret_cast<char*>(out.data()), 4 * 40));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(copied[i].position.x, source[i].position.x);
    EXPECT_EQ(copied[i].normal.z, source[i].normal.z);
    EXPECT_EQ(copied[i].tex[0].y, source[i].tex[0].y);
    // The source has one texture set. The second is written as zero and does not keep the 0xAB the
    // buffer was filled with.
    EXPECT_EQ(copied[i].tex[1].x, 0);
  }
  EXPECT_EQ(out[4 * 40], 0xAB);  // nothing past the given size
  // Too small a buffer takes only the whole vertices that fit.
  std::vector<uint8_t> small(24 * 2 + 8, 0xCD);
  // 52 bytes hold two vertices of 24 and a rest of 4, so the third vertex must not be started.
  mesh.CopyVertices(small.data(), 24 * 2 + 4, 0x12);
  EXPECT_EQ(small[24 * 2 + 4], 0xCD);
  float y;
  memcpy(&y, small.data() + 24 + 4, 4);
  EXPECT_EQ(y, source[1].position.y);
}

TEST(MeshVertices, BlendingKeyShapesAndCopiesThatShareOrOwnTheirBytes) {
  SA::MeshBuilder a = SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1), b = a;
  b.Transform(SA::Matrix4::Translation(0, 0, 4));
  SoftwareMesh keyA(MeshRecord(a)), keyB(MeshRecord(b));
  Mesh mesh(MeshRecord(a), nullptr, nullptr, 0, false);
  // Vertex 2 goes from z = 0 to 4, so a quarter of the way is 1. The last round leaves it at 4,
  // which the clone and the usage change below are checked against.
  for (float t : {0.0f, 0.25f, 1.0f}) {
    mesh.BlendMorphFrames(keyA, keyB, t);
    EXPECT_EQ(VertexPosition(mesh, 2).z, 4 * t);
  }
  // Copying the mesh shares the vertex bytes and the buffer with the source, while Clone makes its
  // own of both. A write in place through one sharer therefore shows in the other.
  Mesh* shared = new Mesh(mesh);
  RefPtr<Mesh> holdShared(shared);
  RefPtr<Mesh> clone(mesh.Clone());
  EXPECT_EQ(shared->m_pVertexData, mesh.m_pVertexData);
  EXPECT_EQ(shared->m_pVertexBuffer, mesh.m_pVertexBuffer);
  EXPECT_NE(clone->m_pVertexData, mesh.m_pVertexData);
  EXPECT_NE(clone->m_pVertexBuffer, mesh.m_pVertexBuffer);
  EXPECT_EQ(VertexPosition(*clone, 2).z, 4);  // the clone copies the current buffer
  mesh.SetBufferUsage(D3DUSAGE_DYNAMIC);
  EXPECT_EQ(mesh.m_pVertexBuffer->m_nUsage, DWORD(D3DUSAGE_DYNAMIC));
  // Changing the usage must carry the contents over: the blended position is still there, not the
  // one that was loaded.
  EXPECT_EQ(VertexPosition(mesh, 2).z, 4);
}

TEST(MeshTangents, AContinuousGridGetsOneFrameAndNoNewVertices) {
  Mesh mesh(MeshRecord(SA::MeshBuilder::Grid(0, 0, 2, 2, 2, 2)), nullptr, nullptr, 0, false);
  mesh.BuildTangentFrame();
  ASSERT_TRUE(mesh.m_bTangentFrameBuilt);
  EXPECT_EQ(mesh.GetVertexCount(), 9u);
  EXPECT_EQ(mesh.GetTriangleCount(), 8u);
  // A vertex takes two groups of four floats: the tangent in 0 to 2, the binormal in 4 to 6, and a
  // 1 in 3 and 7.
  ASSERT_EQ(mesh.m_pTangentBuffer->GetSize(), 9u * 32);
  const float* r = static_cast<const float*>(mesh.m_pTangentBuffer->GetData(false));
  for (int i = 0; i < 9; ++i) {
    // The texture runs along +x and down y.
    EXPECT_NEAR(r[i * 8 + 0], 1, 1e-5f);
    EXPECT_NEAR(r[i * 8 + 3], 1, 1e-6f);
    EXPECT_NEAR(r[i * 8 + 5], -1, 1e-5f);
    EXPECT_NEAR(r[i * 8 + 7], 1, 1e-6f);
  }
  const ManagedVertexBufferPtr before = mesh.m_pTangentBuffer;
  // The frame is already built, so the second call must return early. Building again could split
  // vertices that were split before.
  mesh.BuildTangentFrame();
  EXPECT_EQ(mesh.m_pTangentBuffer, before);
}

TEST(MeshTangents, MirroredTexturesSplitVerticesWithoutDisturbingSharedCopies) {
  // Two quads side by side whose texture runs in opposite directions, skinned so the bone stream follows.
  SA::MeshBuilder builder(SA::Fvf::kSkinnedTex1);
  // u falls from 1 to 0 and rises to 1 again, so the tangent points along -x in the left quad and
  // along +x in the right one. The middle column cannot hold both.
  const float xs[3] = {-1, 0, 1}, us[3] = {1, 0, 1};
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < 3; ++c) {
      SA::Vertex v;
      v.position = {xs[c], float(row), 0};
      v.normal = {0, 0, 1};
      v.tex[0] = {us[c], float(row)};
      // The bone number repeats the vertex's own number, which later shows where each vertex came
      // from.
      v.bones[0] = uint8_t(row * 3 + c);
      builder.AddVertex(v);
    }
  builder.AddTriangle(0, 4, 1).AddTriangle(0, 3, 4).AddTriangle(1, 5, 2).AddTriangle(1, 4, 5);
  RefPtr<Mesh> mesh(new Mesh(MeshRecord(builder), nullptr, nullptr, 0, false));
  RefPtr<Mesh> copy(new Mesh(*mesh));
  // Taken by value while mesh and copy still share their bytes, so a write into the shared block
  // would be noticed.
  const std::vector<uint8_t> copyBytes = *copy->m_pVertexData;
  mesh->BuildTangentFrame();
  // The shared column (vertices 1 and 4) is split: two more vertices, same triangle count.
  EXPECT_EQ(mesh->GetVertexCount(), 8u);
  EXPECT_EQ(mesh->GetTriangleCount(), 4u);
  ASSERT_EQ(mesh->m_NewToOld.size(), 8u);
  // The old vertices keep places 0 to 5. The two new ones are appended and must name the middle
  // column as their source.
  for (size_t i = 6; i < 8; ++i) EXPECT_TRUE(mesh->m_NewToOld[i] == 1 || mesh->m_NewToOld[i] == 4);
  ASSERT_EQ(mesh->m_BoneStream.size(), 8u);
  // The bone stream has to be extended by the same mapping, or the new vertices would follow the
  // wrong bones.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(mesh->m_BoneStream[i].m_Bones[0], mesh->m_NewToOld[i]);
  EXPECT_EQ(mesh->m_pVertexData->size(), 8u * 32);
  // The copy keeps its own vertex order, matching the buffers it still draws from.
  EXPECT_EQ(*copy->m_pVertexData, copyBytes);
  EXPECT_EQ(copy->GetVertexCount(), 6u);
}

TEST(MeshTangents, TheBumpMapsChannelChoosesTheTextureSet) {
  // The first set is constant (no usable tangents), the second runs along +y.
  SA::MeshBuilder builder = SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1, SA::Fvf::kPositionNormalTex2);
  for (SA::Vertex& v : builder.Vertices()) {
    v.tex[0] = {0.5f, 0.5f};
    // u takes the vertex's y, so a frame built from this set has its tangent along y.
    v.tex[1] = {v.position.y, v.position.x};
  }
  struct Case {
    int channel;
    float tangentY;
  };
  // Channel 0 gives the same coordinates everywhere and no direction to follow, so the builder
  // falls back to a tangent without a y part.
  for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
    Mesh mesh(MeshRecord(builder), nullptr, nullptr, 0, false);
    Material bumpy;
    bumpy.m_Effect.m_BumpMap.m_nTexCoordChannel = uint16_t(c.channel);
    mesh.SetMaterial(&bumpy);
    mesh.BuildTangentFrame();
    const float* r = static_cast<const float*>(mesh.m_pTangentBuffer->GetData(false));
    EXPECT_NEAR(fabsf(r[1]), c.tangentY, 1e-5f) << "channel " << c.channel;
    // The material is declared after the mesh and so destroyed before it; the mesh has to let go
    // of it first.
    mesh.SetMaterial(nullptr);
  }
}

// Runs on a fixed clock that advances 25 ms a step, so the blended heights can be computed
// beforehand.
class GeomObjectAnimation : public FixedClockTest {
 protected:
  // Key shapes at 0, 100 and 200 ms lifting a quad to z = 0, 1 and 3.
  std::unique_ptr<GeomObject> MakeMorph() {
    SA::GeomObjectBuilder builder("Morph");
    SA::MeshBuilder flat = SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1);
    // The plain mesh is itself the key shape at time 0, which is why two added frames make three.
    builder.AddMesh(flat);
    SA::MeshBuilder up1 = flat, up3 = flat;
    up1.Transform(SA::Matrix4::Translation(0, 0, 1));
    up3.Transform(SA::Matrix4::Translation(0, 0, 3));
    builder.AddMeshFrame(100, {up1}).AddMeshFrame(200, {up3});
    ScenePack::GeomObject record;
    builder.WriteTo(&record);
    return std::unique_ptr<GeomObject>(new GeomObject(record, nullptr));
  }
};

TEST_F(GeomObjectAnimation, KeyShapesBlendAlongTheRecordedTimes) {
  std::unique_ptr<GeomObject> o = MakeMorph();
  ASSERT_EQ(o->m_MeshFrames.size(), 3u);
  EXPECT_EQ(o->GetMeshAnimationEndTime(), 200);
  o->StartMeshAnimation(500, 200, 0, 1, -1, false);  // backwards: nothing
  EXPECT_FALSE(o->m_MeshAnimation.m_bRunning);
  // Set so that the next start has something to undo: vertices that are about to change cannot
  // belong to a static object.
  o->SetStatic(true);
  o->StartMeshAnimation(0, 200, 0, 1, -1, false);
  EXPECT_TRUE(o->m_MeshAnimation.m_bRunning);
  EXPECT_FALSE(o->IsStatic());
  EXPECT_TRUE(o->m_Parts[0]->m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC);
  Advance(2);  // 50 ms
  o->UpdateMeshAnimation();
  // 50 ms is half way between the shapes at 0 and 100 ms, so z is half of 1.
  EXPECT_NEAR(VertexPosition(*o->m_Parts[0], 0).z, 0.5f, 1e-4f);
  Advance(4);  // 150 ms
  o->UpdateMeshAnimation();
  // 100 ms more make 150, half way between z = 1 and z = 3.
  EXPECT_NEAR(VertexPosition(*o->m_Parts[0], 0).z, 2, 1e-4f);

  // Exactly at the last frame: the last pair fully blended.
  GeomObject::MeshAnimation animation;
  animation.m_FrameTimes = {0, 0.1f, 0.2f};
  animation.StartSeconds(0.2f, 0.3f, 0, 0, 1, false);
  int index;
  float blend, time;
  animation.GetFrame(&index, &blend, &time);
  // A frame index is blended with the one after it. At the last of three frames it must stay at 1
  // with a blend of 1, since 2 would ask for a fourth shape.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(blend, 1);
}

TEST_F(GeomObjectAnimation, KeyShapesThatDoNotMatchTheMeshesAreLoggedAndBlendWhatTheyShare) {
  SA::MeshBuilder quad = SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1), fine = SA::MeshBuilder::Grid(0, 0, 1, 1, 2, 2);
  SA::MeshBuilder up = quad;
  up.Transform(SA::Matrix4::Translation(0, 0, 2));
  // The second shape differs in the number of vertices or of meshes, in either direction. Each
  // mismatch must be logged once loaded and must not keep the common part from moving.
  struct Case {
    const char* name;
    std::vector<SA::MeshBuilder> first, second;
    const char* logged;  // null: nothing
  } cases[] = {
      {"Matching", {quad}, {up}, nullptr},
      {"FewerVertices", {fine}, {up}, "mesh frame 1 does not match its meshes (mesh 0 has 4 vertices, not 9)"},
      {"MoreMeshes", {quad}, {up, up}, "mesh frame 1 does not match its meshes (2 meshes, not 1)"},
      {"FewerMeshes", {quad, quad}, {up}, "mesh frame 1 does not match its meshes (1 mesh, not 2)"},
  };
  for (const Case& c : cases) {
    SA::GeomObjectBuilder builder(c.name);
    for (const SA::MeshBuilder& m : c.first) builder.AddMesh(m);
    builder.AddMeshFrame(100, c.second);
    ScenePack::GeomObject record;
    builder.WriteTo(&record);
    const size_t mark = LogText().size();
    std::unique_ptr<GeomObject> o(new GeomObject(record, nullptr));
    const std::string log = LogText().substr(mark);
    if (c.logged) {
      EXPECT_NE(log.find(std::string("ERROR: object ") + c.name + ": " + c.logged + "; only what they share is blended\n"),
                std::string::npos)
          << c.name << "\n" << log;
    } else {
      EXPECT_EQ(log.find("ERROR"), std::string::npos) << c.name << "\n" << log;
    }
    // What the shapes share still blends: the first vertex rises half way at 50 ms.
    o->StartMeshAnimation(0, 100, 0, 1, -1, false);
    Advance(2);
    o->UpdateMeshAnimation();
    // 50 of 100 ms lifts the vertex to half of 2. The clock is not reset between cases, which does
    // no harm as each animation counts from its own start.
    EXPECT_NEAR(VertexPosition(*o->m_Parts[0], 0).z, 1, 1e-4f) << c.name;
  }
}

TEST_F(GeomObjectAnimation, OneKeyShapeIsNoAnimation) {
  std::unique_ptr<GeomObject> o = MakeObject("Still", {SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1)});
  EXPECT_TRUE(o->m_MeshFrames.empty());
  EXPECT_TRUE(o->m_MeshAnimation.m_FrameTimes.empty());
  o->StartMeshAnimation(0, 100, 0, 1, -1, false);
  EXPECT_FALSE(o->m_MeshAnimation.m_bRunning);
  EXPECT_EQ(o->GetMeshAnimationEndTime(), 0);
}

TEST(GeomObjects, BoundsVisibilityAndPartsOnDemand) {
  std::unique_ptr<GeomObject> empty(new GeomObject("Empty"));
  // With no parts the minimum stays at the largest float, so taking the minimum with another box
  // leaves that box as it is.
  EXPECT_EQ(empty->GetBoundingBoxMin(true), D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX));
  EXPECT_FALSE(empty->IsTranslucent());
  EXPECT_EQ(empty->GetPartCount(), 0u);

  std::unique_ptr<GeomObject> root = MakeObject("Root", {SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1})});
  std::unique_ptr<Object> plain(new Object("Plain"));
  std::unique_ptr<GeomObject> underPlain = MakeObject("UnderPlain", {SA::MeshBuilder::Box({0, 0, 0}, {9, 9, 9})});
  std::unique_ptr<GeomObject> child = MakeObject("Child", {SA::MeshBuilder::Box({0, 0, 0}, {1, 1, 1})});
  root->AddChild(plain.get());
  plain->AddChild(underPlain.get());
  root->AddChild(child.get());
  root->m_WorldMatrix = Translation(10, 0, 0);
  // The world matrix is written directly and no update follows, so the child's box is at z = 5 to
  // 6 without the parent's shift of 10.
  child->m_WorldMatrix = Translation(0, 0, 5);
  ExpectVectorNear(root->GetBoundingBoxMax(false), D3DXVECTOR3(11, 1, 1));
  // The root alone begins at x = 9 and the child at 0, so the joint minimum takes x from the child
  // and y and z from the root.
  ExpectVectorNear(root->GetBoundingBoxMin(true), D3DXVECTOR3(0, -1, -1));
  ExpectVectorNear(root->GetBoundingBoxMax(true), D3DXVECTOR3(11, 1, 6));  // the plain branch is skipped
  ExpectVectorNear(root->GetLocalBoundingBoxMax(), D3DXVECTOR3(1, 1, 1));

  root->SetVisible(false, true);
  EXPECT_FALSE(child->IsVisible());
  // Hiding passes from geometry object to geometry object and stops at the plain one, as the
  // bounds do. Excluding from the ambient light, below, does reach the object underneath it.
  EXPECT_TRUE(underPlain->IsVisible());
  root->m_bSceneAmbient = child->m_bSceneAmbient = underPlain->m_bSceneAmbient = true;
  root->ExcludeFromAmbient(true);
  EXPECT_FALSE(underPlain->m_bSceneAmbient);
  EXPECT_FALSE(child->m_bSceneAmbient);

  EXPECT_EQ(root->GetVertexCount(), 24u);
  EXPECT_EQ(root->GetTriangleCount(), 12u);
  RenderQueueObjectPart* part = root->GetPart(0);
  // The part is made on the first request and kept, so a second request must return the same
  // pointer.
  EXPECT_EQ(part, root->GetPart(0));
  EXPECT_EQ(part->m_nRenderOrder, 100000);
  // The test owns these objects through its own pointers, so they are taken out of the root before
  // those pointers destroy them.
  root->RemoveChild(plain.get());
  root->RemoveChild(child.get());
}

TEST(GeomObjects, ClonesShareOrCopyMeshesAndFollowTheirNewParent) {
  std::unique_ptr<GeomObject> parent(new GeomObject("Parent")), elsewhere(new GeomObject("Elsewhere"));
  std::unique_ptr<GeomObject> source = MakeObject("Palm", {SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1)});
  std::unique_ptr<GeomObject> leaf = MakeObject("Leaf", {SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1)});
  parent->AddChild(source.get());
  source->AddChild(leaf.get());
  // With no parent given, the clone goes under the source's own parent.
  std::unique_ptr<GeomObject> shared(source->Clone("_a", nullptr, nullptr, false, false, true, false));
  EXPECT_EQ(shared->GetName(), "Palm_a");
  EXPECT_EQ(shared->GetParent(), parent.get());
  EXPECT_EQ(shared->m_Parts[0]->m_pVertexData, source->m_Parts[0]->m_pVertexData);
  // The bytes are shared but the mesh object is not: each part must point to the object it is
  // drawn for.
  EXPECT_EQ(shared->m_Parts[0]->m_pOwner, shared.get());
  std::unique_ptr<GeomObject> copied(source->Clone("_b", nullptr, elsewhere.get(), false, true, true, true));
  EXPECT_EQ(copied->GetParent(), elsewhere.get());
  EXPECT_NE(copied->m_Parts[0]->m_pVertexData, source->m_Parts[0]->m_pVertexData);
  ASSERT_EQ(copied->GetChildren().size(), 1u);
  // The cloned leaf is owned by none of the pointers so far, so one takes it here.
  std::unique_ptr<Object> leafClone(copied->GetChildren()[0]);
  EXPECT_EQ(leafClone->GetName(), "Leaf_b");
  // The clone's leaf hangs under the clone; the source must not gain a second child.
  EXPECT_EQ(source->GetChildren().size(), 1u);
}

TEST(GeomObjects, ClonesWithTheirOwnMaterialsReuseOnesTheSceneAlreadyHas) {
  Scene scene(nullptr);
  Material* stone = new Material();
  stone->SetName("Stone");
  scene.AddMaterial(stone);
  Material* existing = new Material();
  existing->SetName("Stone_b");
  // Present before the second clone is made, so that clone's wanted name, Stone plus _b, is
  // already taken.
  scene.AddMaterial(existing);
  GeomObject* source = MakeObject("Rock", {SA::MeshBuilder::Grid(0, 0, 1, 1, 1, 1).SetMaterial("Stone")}).release();
  scene.AddObject(source);
  GeomObject* first = source->Clone("_a", &scene, nullptr, true, false, true, false);
  ASSERT_NE(first->m_Parts[0]->GetMaterial(), nullptr);
  EXPECT_EQ(first->m_Parts[0]->GetMaterial()->GetName(), "Stone_a");
  // A material copied for a clone is also registered with the scene, where a later clone with the
  // same suffix can find it by name.
  EXPECT_EQ(scene.FindMaterial("Stone_a"), first->m_Parts[0]->GetMaterial());
  EXPECT_EQ(scene.GetObject("Rock_a"), first);
  GeomObject* second = source->Clone("_b", &scene, nullptr, true, false, true, false);
  // The name is looked up before a copy is made, so the scene does not end up with two materials
  // called Stone_b.
  EXPECT_EQ(second->m_Parts[0]->GetMaterial(), existing);
  EXPECT_EQ(source->m_Parts[0]->GetMaterial()->GetName(), "Stone");  // the source keeps its own
}

TEST(BendModifiers, BendAlongACircleOnOneSideOnly) {
  BendModifier bend;
  bend.m_nBendAxis = 1;
  bend.m_nDisplacedAxis = 0;
  bend.m_bNegativeSide = false;
  bend.m_fLength = 10;
  bend.m_fAmount = 0.5f;
  // The radius is length / amount = 10 / 0.5 = 20. A point at y = 10 is carried 0.5 rad round that
  // circle, to about (2.45, 9.59, 0).
  ExpectVectorNear(bend.Bend(D3DXVECTOR3(0, 10, 0)), D3DXVECTOR3(20 - 20 * cosf(0.5f), 20 * sinf(0.5f), 0), 1e-4f);
  // Points at 0 or on the side not chosen stay exactly where they are, hence the exact comparison.
  EXPECT_EQ(bend.Bend(D3DXVECTOR3(3, 0, 1)), D3DXVECTOR3(3, 0, 1));
  EXPECT_EQ(bend.Bend(D3DXVECTOR3(3, -1, 1)), D3DXVECTOR3(3, -1, 1));
  bend.m_fLength = 0;
  // A length of zero leaves no radius to bend around, so the point is returned as it came.
  EXPECT_EQ(bend.Bend(D3DXVECTOR3(3, 4, 1)), D3DXVECTOR3(3, 4, 1));

  // Non-geometry objects are left alone.
  Camera camera("Cam");
  bend.m_fLength = 10;
  bend.Modify(&camera);
  EXPECT_EQ(bend.m_fAppliedAmount, 0);
}

TEST(BendModifiers, StaticObjectsBendFromTheirCapturedPositions) {
  // A strip standing along y from 0 to 10.
  std::unique_ptr<GeomObject> palm = MakeObject("Palm", {SA::MeshBuilder::Grid(-0.5f, -2, 0.5f, 10, 1, 6)});
  Mesh& mesh = *palm->m_Parts[0];
  std::vector<D3DXVECTOR3> original;
  for (size_t i = 0; i < mesh.GetVertexCount(); ++i) original.push_back(VertexPosition(mesh, i));
  BendModifier bend;
  bend.m_nBendAxis = 1;
  bend.m_nDisplacedAxis = 0;
  bend.m_bNegativeSide = false;
  bend.m_fLength = 10;
  bend.m_fAmount = 0.3f;
  bend.Modify(palm.get());
  EXPECT_TRUE(mesh.m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC);
  for (size_t i = 0; i < original.size(); ++i) {
    // The rows at y = -2 and y = 0 must not move; the five above them must match a direct call of
    // Bend.
    const D3DXVECTOR3 expected = original[i].y > 0 ? bend.Bend(original[i]) : original[i];
    ExpectVectorNear(VertexPosition(mesh, i), expected, 1e-5f);
  }
  // Drifting by less than 1e-4 from the last bend changes nothing; the applied amount stays.
  bend.m_fAmount = 0.30005f;
  bend.Modify(palm.get());
  EXPECT_EQ(bend.m_fAppliedAmount, 0.3f);
  bend.m_fAmount = 0.30015f;
  bend.Modify(palm.get());
  // The drift is measured from the amount last applied, not last asked for: 0.30015 is 0.00015
  // away from 0.3 and is applied, though it is closer than that to the 0.30005 just ignored.
  EXPECT_EQ(bend.m_fAppliedAmount, 0.30015f);
  // Back to 0: every vertex returns to its captured place.
  bend.m_fAmount = 0;
  bend.Modify(palm.get());
  // Compared exactly. Each bend starts from the captured positions, so no rounding from earlier
  // bends is left; undoing a bend by calculation would not give the same bits.
  for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(VertexPosition(mesh, i), original[i]);
}

TEST(BendModifiers, NoiseBendDrivesTheAmountWithNoise) {
  std::unique_ptr<GeomObject> palm = MakeObject("Palm", {SA::MeshBuilder::Grid(-0.5f, 0, 0.5f, 10, 1, 2)});
  NoiseBendModifier wind;
  wind.m_fAmplitude = 0.4f;
  // A frequency of 0 takes the time out of the noise, so the amount depends on the phase and the
  // amplitude alone and can be computed in the check.
  wind.m_fFrequency = 0;
  wind.m_fNoisePhase = 0.3f;
  wind.m_Bend.m_nBendAxis = 1;
  wind.m_Bend.m_nDisplacedAxis = 0;
  wind.m_Bend.m_bNegativeSide = false;
  wind.m_Bend.m_fLength = 10;
  wind.Modify(palm.get());
  EXPECT_FLOAT_EQ(wind.m_Bend.m_fAmount, Noise3D(0, 0.3f, 0) * 0.4f);
  EXPECT_EQ(wind.GetName(), "Undefined");
}

}  // namespace
