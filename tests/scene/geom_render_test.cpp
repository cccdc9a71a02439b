// Drawing a geometry object's part on the recording fake device: the render-state overrides around the
// draw, excluded and out-of-range lights switched off for it and back on after, and culled parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../device/FakeDevice.h"
#include "Engine/Camera.h"
#include "Engine/DebugInfo.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MaterialMapID.h"
#include "Engine/Mesh.h"
#include "Engine/RenderQueue.h"
#include "Scene.pb.h"
#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"

namespace {

namespace SA = SceneAuthoring;

// Keeps what the device held at each draw.
class DrawingDevice : public FakeDevice {
 public:
  struct Draw {
    WINBOOL lights[8];
    DWORD alphaBlend, cullMode, zWrite;
  };
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE, INT, UINT, UINT vertices, UINT, UINT triangles) override {
    Record("DrawIndexedPrimitive %u %u", vertices, triangles);
    Draw d;
    memcpy(d.lights, m_LightEnabled, sizeof d.lights);
    d.alphaBlend = m_RenderStates[D3DRS_ALPHABLENDENABLE];
    d.cullMode = m_RenderStates[D3DRS_CULLMODE];
    d.zWrite = m_RenderStates[D3DRS_ZWRITEENABLE];
    draws.push_back(d);
    return D3D_OK;
  }
  STDMETHOD(SetStreamSource)(UINT stream, IDirect3DVertexBuffer9* buffer, UINT, UINT) override {
    if (stream == 1) tangentStreams.push_back(buffer);
    return D3D_OK;
  }
  std::vector<Draw> draws;
  std::vector<IDirect3DVertexBuffer9*> tangentStreams;  // every buffer set into stream 1
};

// A material ready to draw, without an effect file, whose one pass reads the tangent stream.
void MakeTangentReader(Material& material) {
  material.m_bDirty = false;
  material.m_Effect.m_Techniques.assign(1, Technique());
  Technique& technique = material.m_Effect.m_Techniques[0];
  technique.m_Passes.resize(1);
  technique.m_Passes[0].AddVertexSemantics({"Position", "Normal", "TexCoord", "Tangent"});
  material.m_Effect.m_pTechnique = &technique;
  material.m_Effect.m_bReady = true;
}

// Two rows of `columns` vertices whose texture runs forth and back from column to column: every inner
// column is shared by triangles with opposite tangents, so the tangent frame splits it.
SA::MeshBuilder ZigZag(int columns) {
  SA::MeshBuilder builder;
  for (int c = 0; c < columns; ++c)
    for (int row = 0; row < 2; ++row) {
      SA::Vertex v;
      v.position = {float(c), float(row), 0};
      v.normal = {0, 0, 1};
      v.tex[0] = {float(c % 2), float(row)};
      builder.AddVertex(v);
    }
  for (int c = 0; c + 1 < columns; ++c) {
    const uint16_t a = uint16_t(2 * c), b = uint16_t(a + 1), d = uint16_t(a + 2), e = uint16_t(a + 3);
    builder.AddTriangle(a, d, b).AddTriangle(b, d, e);
  }
  return builder;
}

class GeomRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = DeviceStateCache::Instance();
    cache->ResetToDefaults(&device);
    camera.reset(new Camera("Cam"));
    camera->m_WorldMatrix._43 = 50;  // looking down at the origin
    camera->Apply();

    SA::GeomObjectBuilder builder("Box");
    builder.AddMesh(SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}));
    ScenePack::GeomObject record;
    builder.WriteTo(&record);
    box.reset(new GeomObject(record, nullptr));
    box->m_Parts[0]->m_bUseMaterial = false;  // one pass with the states as they are

    for (auto& light : {&nearLight, &farLight}) {
      light->reset(new Light(light == &nearLight ? "Near" : "Far"));
      (*light)->m_bEnabled = true;
      (*light)->m_fFileRange = 10;
      lights.AddLight(light->get());
    }
    nearLight->m_LocalMatrix._43 = 5;
    farLight->m_LocalMatrix._41 = 1000;
    const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    nearLight->UpdateTransform(identity);
    farLight->UpdateTransform(identity);
    lights.ApplyToDevice();
    device.ClearCalls();
  }
  void TearDown() override {
    EXPECT_EQ(cache->GetLevel(), 0);
    box.reset();
    nearLight.reset();
    farLight.reset();
    cache->m_pLightOwner = nullptr;
    cache->ResetToDefaults(nullptr);
  }

  DrawingDevice device;
  DeviceStateCache* cache = nullptr;
  std::unique_ptr<Camera> camera;
  std::unique_ptr<GeomObject> box;
  LightList lights;
  std::unique_ptr<Light> nearLight, farLight;
};

TEST_F(GeomRenderTest, OverridesHoldDuringTheDrawAndArePutBackAfter) {
  ASSERT_TRUE(device.m_LightEnabled[0] && device.m_LightEnabled[1]);
  box->m_AlphaBlend.Set(7);
  box->m_ExtraRenderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
  box->m_bZWrite = 0;
  box->RenderMesh(&device, 0);
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(device.draws[0].alphaBlend, DWORD(TRUE));
  EXPECT_EQ(device.draws[0].cullMode, DWORD(D3DCULL_NONE));
  EXPECT_EQ(device.draws[0].zWrite, 0u);
  EXPECT_EQ(device.m_RenderStates[D3DRS_ALPHABLENDENABLE], DWORD(FALSE));
  EXPECT_EQ(device.m_RenderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
  EXPECT_EQ(device.m_RenderStates[D3DRS_ZWRITEENABLE], DWORD(TRUE));
  // Both lights stay on: the material does not draw through its ambient effect.
  EXPECT_TRUE(device.draws[0].lights[0] && device.draws[0].lights[1]);
  EXPECT_EQ(GeomObject::s_pObjectBeingDrawn, box.get());
}

TEST_F(GeomRenderTest, ExcludedAndOutOfRangeLightsAreOffOnlyForTheDraw) {
  box->m_ExcludedLights.push_back(nearLight.get());
  box->m_bHasExcludedLights = true;
  box->RenderMesh(&device, 0);
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_FALSE(device.draws[0].lights[0]);
  EXPECT_TRUE(device.draws[0].lights[1]);
  EXPECT_TRUE(device.m_LightEnabled[0]);
  EXPECT_EQ(cache->m_nEnabledLights, 2);

  // With a material in its ambient-effect mode the far light, whose range misses the box, goes too.
  box->m_bHasExcludedLights = false;
  box->m_Parts[0]->m_pMaterial->m_Effect.m_bOmni = true;
  box->RenderMesh(&device, 0);
  ASSERT_EQ(device.draws.size(), 2u);
  EXPECT_TRUE(device.draws[1].lights[0]);
  EXPECT_FALSE(device.draws[1].lights[1]);
  EXPECT_TRUE(device.m_LightEnabled[1]);
  box->m_bLightCulling = false;
  box->RenderMesh(&device, 0);
  EXPECT_TRUE(device.draws[2].lights[1]);
}

TEST_F(GeomRenderTest, HiddenCulledAndOutOfViewPartsAreNotDrawn) {
  box->m_bVisible = false;
  box->RenderMesh(&device, 0);
  box->m_bVisible = true;
  box->m_bOctreeCulled = true;
  box->RenderMesh(&device, 0);
  box->m_bOctreeCullable = false;  // moved by the director: the octree's answer no longer counts
  box->RenderMesh(&device, 0);
  EXPECT_EQ(device.draws.size(), 1u);
  box->m_WorldMatrix._41 = 5000;
  box->RenderMesh(&device, 0);
  box->RenderMesh(&device, 7);  // no such part
  EXPECT_EQ(device.draws.size(), 1u);
  // The render-queue part sets its blend states and draws through its owner.
  box->m_WorldMatrix._41 = 0;
  RenderQueueObjectPart* part = box->GetPart(0);
  part->UpdateSortKey();
  EXPECT_NEAR(part->m_fSortKey, 50, 1e-4f);
  EXPECT_GE(part->m_nRenderOrder, 100000);
  part->Render();
  EXPECT_EQ(device.draws.size(), 2u);
  EXPECT_EQ(device.draws[1].alphaBlend, DWORD(FALSE));
}

TEST_F(GeomRenderTest, AMeshWithoutATangentFrameDrawsWithoutTheStreamAndNeverTriesAgain) {
  struct Case {
    const char* name;
    SA::MeshBuilder mesh;
    bool breakIndices;  // index data that do not fit the vertices: the generator refuses them
    const char* reason;
  } cases[] = {
      {"Refused", SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}), true, "the tangent generator refused"},
      {"Split", ZigZag(20000), false, "its tangent frame needs 79996 vertices, more than 16-bit indices reach"},
  };
  Material bumpy;
  MakeTangentReader(bumpy);
  for (Case& c : cases) {
    SA::GeomObjectBuilder builder(c.name);
    builder.AddMesh(c.mesh);
    ScenePack::GeomObject record;
    builder.WriteTo(&record);
    GeomObject object(record, nullptr);
    Mesh& mesh = *object.m_Parts[0];
    mesh.SetMaterial(&bumpy);
    mesh.m_bUseMaterial = false;
    if (c.breakIndices) (*mesh.m_pIndexData)[5] = 999;
    const uint32_t vertices = mesh.GetVertexCount(), triangles = mesh.GetTriangleCount();
    const std::vector<uint16_t> indices(static_cast<const uint16_t*>(mesh.m_pIndexBuffer->GetData(false)),
                                        static_cast<const uint16_t*>(mesh.m_pIndexBuffer->GetData(false)) + 3 * triangles);
    const size_t mark = g_Log.GetText().size();
    device.draws.clear();
    device.tangentStreams.clear();
    device.ClearCalls();
    mesh.Render(&device);
    mesh.Render(&device);
    const std::string log = g_Log.GetText().substr(mark);
    const std::string line = std::string("ERROR: mesh 0 of object ") + c.name + " is drawn without tangents: " + c.reason;
    EXPECT_NE(log.find(line), std::string::npos) << c.name << "\n" << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << c.name << ": tried again";
    EXPECT_EQ(mesh.m_pTangentBuffer, nullptr) << c.name;
    EXPECT_FALSE(device.tangentStreams.empty()) << c.name;
    EXPECT_EQ(std::count(device.tangentStreams.begin(), device.tangentStreams.end(), nullptr),
              std::ptrdiff_t(device.tangentStreams.size()))
        << c.name << ": a tangent stream was bound";
    EXPECT_EQ(device.CountCalls("DrawIndexedPrimitive " + std::to_string(vertices) + " " + std::to_string(triangles)), 2)
        << c.name;
    EXPECT_EQ(mesh.GetVertexCount(), vertices) << c.name;
    const uint16_t* now = static_cast<const uint16_t*>(mesh.m_pIndexBuffer->GetData(false));
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), now)) << c.name << ": the indices were changed";
  }
}

TEST_F(GeomRenderTest, OpaquePartsOrderByVertexBufferAndTranslucentOnesComeLastFarToNear) {
  // Opaque parts: two of one vertex format (one pooled buffer), two of formats of their own.
  auto make = [](const char* name, const std::vector<SA::MeshBuilder>& meshes, float z) {
    SA::GeomObjectBuilder builder(name);
    for (const SA::MeshBuilder& m : meshes) builder.AddMesh(m);
    ScenePack::GeomObject record;
    builder.WriteTo(&record);
    auto object = std::make_unique<GeomObject>(record, nullptr);
    object->m_WorldMatrix._43 = z;
    for (const RefPtr<Mesh>& mesh : object->m_Parts) mesh->m_bUseMaterial = false;
    return object;
  };
  const SA::MeshBuilder box = SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1});
  std::unique_ptr<GeomObject> opaque =
      make("Opaque", {box, box, SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}, SA::Fvf::kPositionNormalTex2),
                      SA::MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}, SA::Fvf::kPositionNormalDiffuseTex3)},
           0);
  // Translucent parts (a material with an alpha map) of 4 and 9 vertices, 30 and 70 units from the camera.
  Material glass;
  glass.SetMapBindingPresent(MaterialMapID_Alpha, true);
  std::unique_ptr<GeomObject> nearGlass = make("NearGlass", {SA::MeshBuilder::Grid(-1, -1, 1, 1, 1, 1)}, 20);
  std::unique_ptr<GeomObject> farGlass = make("FarGlass", {SA::MeshBuilder::Grid(-1, -1, 1, 1, 2, 2)}, -20);
  for (GeomObject* o : {nearGlass.get(), farGlass.get()}) o->m_Parts[0]->SetMaterial(&glass);

  // The first use gives a buffer its ordinal: the two formats of their own, used in this order, follow
  // each other; the shared buffer gives its two parts one order.
  RenderQueueObjectPart* parts[4];
  for (unsigned i : {2u, 3u, 0u, 1u}) {
    parts[i] = opaque->GetPart(i);
    parts[i]->UpdateSortKey();
  }
  EXPECT_EQ(parts[3]->m_nRenderOrder, parts[2]->m_nRenderOrder + 1);
  EXPECT_EQ(parts[0]->m_nRenderOrder, parts[1]->m_nRenderOrder);
  EXPECT_NE(parts[0]->m_nRenderOrder, parts[2]->m_nRenderOrder);
  EXPECT_NE(parts[0]->m_nRenderOrder, parts[3]->m_nRenderOrder);
  for (RenderQueueObjectPart* part : parts) {
    EXPECT_GE(part->m_nRenderOrder, 100000);
    EXPECT_LT(part->m_nRenderOrder, 200000);
  }
  EXPECT_NEAR(parts[1]->m_fSortKey, 50.0001f, 1e-3f);  // distance plus the part number's ten-thousandth

  // Translucent parts keep 200000 and sort by their negated distance.
  RenderQueueObjectPart* nearPart = nearGlass->GetPart(0);
  RenderQueueObjectPart* farPart = farGlass->GetPart(0);
  EXPECT_EQ(nearPart->m_nRenderOrder, 200000);
  nearPart->UpdateSortKey();
  farPart->UpdateSortKey();
  EXPECT_EQ(nearPart->m_nRenderOrder, 200000);
  EXPECT_EQ(farPart->m_nRenderOrder, 200000);
  EXPECT_NEAR(nearPart->m_fSortKey, -30.0f, 1e-3f);
  EXPECT_NEAR(farPart->m_fSortKey, -70.0f, 1e-3f);

  // Drawn through a queue: the opaque parts without blending, then the far glass, then the near one.
  RenderQueue queue;
  queue.AddObject(nearGlass.get());
  queue.AddObject(opaque.get());
  queue.AddObject(farGlass.get());
  device.draws.clear();
  device.ClearCalls();
  queue.Render();
  std::vector<std::string> drawn;
  for (const std::string& call : device.m_Calls)
    if (call.compare(0, 20, "DrawIndexedPrimitive") == 0) drawn.push_back(call.substr(21));
  ASSERT_EQ(drawn.size(), 6u);
  ASSERT_EQ(device.draws.size(), 6u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(drawn[i], "24 12") << i;
    EXPECT_EQ(device.draws[i].alphaBlend, DWORD(FALSE)) << i;
  }
  EXPECT_EQ(drawn[4], "9 8");
  EXPECT_EQ(drawn[5], "4 2");
  EXPECT_EQ(device.draws[4].alphaBlend, DWORD(TRUE));
  EXPECT_EQ(device.draws[5].alphaBlend, DWORD(TRUE));
}

TEST_F(GeomRenderTest, SettingOnlyTheWorldTransformReportsWhetherAnyPartIsInView) {
  EXPECT_TRUE(box->SetWorldTransformOnly());
  EXPECT_EQ(device.CountCalls("SetTransform 256"), 1);
  box->m_WorldMatrix._42 = 4000;
  EXPECT_FALSE(box->SetWorldTransformOnly());
  EXPECT_EQ(cache->GetTransformSlot(D3DTS_WORLDMATRIX(0))->_42, 4000);
  EXPECT_TRUE(device.draws.empty());
}

TEST_F(GeomRenderTest, DebugMarkersGoToTheOverlayEvenForObjectsNotDrawn) {
  CDebugInfo* debug = CDebugInfo::Instance();
  debug->Clear();
  box->m_nDebugDrawFlags = GeomObject::kDebugAxes | GeomObject::kDebugBox;
  box->RenderMesh(&device, 0);
  EXPECT_EQ(debug->m_LineVertices.size(), size_t(2 * (3 + 12)));
  // The box's edges run between its world-space corners.
  for (const CDebugInfo::Vertex& v : debug->m_LineVertices)
    if (v.color == 0xFFFFFFFF) {
      EXPECT_EQ(fabsf(v.x), 1.0f);
    }
  debug->Clear();
  box->m_bVisible = false;
  box->RenderMesh(&device, 0);
  EXPECT_EQ(debug->m_LineVertices.size(), size_t(2 * (3 + 12)));
  EXPECT_EQ(device.draws.size(), 1u);
  // A plain object's markers: three axes and its recorded trajectory.
  debug->Clear();
  std::unique_ptr<Object> node(new Object("Node"));
  node->m_MatrixFrames->resize(3);
  node->SetShowDebugInfo(true);
  node->Update();
  EXPECT_EQ(debug->m_LineVertices.size(), size_t(2 * (3 + 3)));
  debug->Clear();
}

}  // namespace
