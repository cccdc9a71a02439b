// The skinning loops over a full-size mesh: 65535 vertices of four influences each, with and without
// tangent frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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

}  // namespace
