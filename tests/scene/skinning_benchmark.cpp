// The skinning of the show's own skinned meshes, the shark's and the turtle's as the sea life sets them up
// at quality 4 (their recipes' meshes and bones, the shipped tuning), one frame's skinning of both against
// the 40 ms frame of 25 frames a second ("budget_share"); and for the loops' throughput a full-size mesh
// of 65535 vertices of four influences each, with and without tangent frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "../sealife/SeaLifeWorld.h"
#include "Engine/Mesh.h"
#include "Engine/SkeletalAnimationModifier.h"

namespace {

// One call's share of the 40 ms frame budget (25 frames a second): seconds per call over the budget.
void ReportBudgetShare(benchmark::State& state) {
  state.counters["budget_share"] =
      benchmark::Counter(double(state.iterations()) * 0.040, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const uint32_t kVertices = 65535;

struct Fixture {
  Fixture() : palette(256), records(kVertices), frames(size_t(kVertices) * 2), tangents(size_t(kVertices) * 2) {
    for (int i = 0; i < 256; ++i) {
      D3DXMATRIX r, t;
      D3DXMatrixRotationYawPitchRoll(&r, 0.01f * float(i), 0.02f * float(i), 0.03f * float(i));
      D3DXMatrixTranslation(&t, float(i), 0, 0);
      palette[i] = r * t;
    }
    for (uint32_t v = 0; v < kVertices; ++v) {
      SkinVertexRecord& r = records[v];
      const float p[4] = {float(v % 100), float(v / 100), 0, 1}, n[4] = {0, 0, 1, 0}, w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
      memcpy(r.m_Position, p, sizeof p);
      memcpy(r.m_Normal, n, sizeof n);
      memcpy(r.m_Weights, w, sizeof w);
      r.m_nInfluences = 4;
      for (int j = 0; j < 4; ++j) r.m_Slots[j] = uint8_t((v + uint32_t(j) * 17) % 255);
    }
    for (D3DXVECTOR4& f : frames) f = D3DXVECTOR4(1, 0, 0, 1);
    target.m_nStride = 32;
    target.m_nNormal = 12;
    target.m_nTexCoords[0] = 24;
    vertices.resize(size_t(kVertices) * 32);
  }
  AlignedVector<D3DXMATRIX> palette;
  AlignedVector<SkinVertexRecord> records;
  AlignedVector<D3DXVECTOR4, 16> frames;
  std::vector<D3DXVECTOR4> tangents;
  std::vector<uint8_t> vertices;
  SkinTarget target;
};

void SkinVertices(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    SkeletalAnimationModifierSSE::SkinVertices(kVertices, reinterpret_cast<const uint8_t*>(f.records.data()),
                                               sizeof(SkinVertexRecord), f.vertices.data(), f.target, f.palette.data());
    benchmark::DoNotOptimize(f.vertices.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
  ReportBudgetShare(state);
}
BENCHMARK(SkinVertices);

void SkinVerticesWithTangents(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    SkeletalAnimationModifierSSE::SkinVerticesWithTangents(
        kVertices, reinterpret_cast<const uint8_t*>(f.records.data()), sizeof(SkinVertexRecord), f.vertices.data(),
        f.target, f.palette.data(), f.frames.data(), f.tangents.data());
    benchmark::DoNotOptimize(f.tangents.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
  ReportBudgetShare(state);
}
BENCHMARK(SkinVerticesWithTangents);

// One frame's skinning of every skinned mesh of the sea life at quality 4 (the shark and the turtle),
// their bones moved by ten seconds of swimming first.
void SkinTheShowsMeshes(benchmark::State& state) {
  g_TimerMode = 1;
  GetGlobalTimer()->SetSpeed(0.04f);
  GetGlobalTimer()->SetTime(0);
  SeaLifeTest::SeaLifeWorld world(4);
  for (int i = 0; i < 250; ++i) world.Frame();
  std::vector<std::pair<ObjectModifier*, Object*>> skinned;
  double vertices = 0;
  world.m_Scene.GetRoot()->ForEachDescendant([&](Object* object) {
    for (ObjectModifier* modifier : object->GetModifiers()) {
      if (!dynamic_cast<SkeletalAnimationModifierSSE*>(modifier)) continue;
      skinned.push_back({modifier, object});
      if (object->GetType() == Object::kGeomObject)
        for (const RefPtr<Mesh>& mesh : static_cast<GeomObject*>(object)->GetParts()) vertices += mesh->GetVertexCount();
    }
  });
  if (skinned.empty()) return state.SkipWithError("no skinned mesh in the sea life");
  for (auto _ : state) {
    GetGlobalTimer()->Update();
    for (const auto& s : skinned) s.first->Modify(s.second);
  }
  state.counters["objects"] = double(skinned.size());
  state.counters["vertices"] = vertices;
  ReportBudgetShare(state);
}
BENCHMARK(SkinTheShowsMeshes)->Unit(benchmark::kMicrosecond);

}  // namespace
