// The water's per-frame work on the show's own water surface: "Water01" of the island scene (the one of
// quality 2 and above) as its recipe writes it, with the shipped wave settings (Water.txt): the whole
// update (height field, froth, vertices with normals, tangents and texture coordinates, the copy into the
// vertex buffer's memory), the height field alone, and the mesh steps alone. Each against the 40 ms frame
// (25 frames a second) and the mesh work against the height field's, both measured in the same run: the
// last lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/TuningControl.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "Water/FFTWater.h"
#include "Water/WaveSpectrum.h"

#include "BenchmarkSeconds.h"

namespace Island {
void AddWater(SceneAuthoring::SceneBuilder& scene);
}

namespace {

const double kFrameSeconds = BenchmarkSeconds::kFrameSeconds;

// The island's water mesh and the pond's wave geometry over it, set up as the pond does with the shipped
// tuning.
class ShowWater {
 public:
  ShowWater() : m_Scene(nullptr) {
    static Storage::CDiskStorage work;  // the scene file is written into, and read from, the work folder
    work.SetRoot(".");
    Storage::GetMainStorage()->AddStorage(&work, false);
    SceneAuthoring::SceneBuilder builder;
    Island::AddWater(builder);
    const std::string path = "ShowWater.SSS";
    builder.WriteFile(path);
    m_Scene.ParseSceneFile(path);
    m_Scene.LoadSceneFile(path, nullptr);
    GeomObject* object = m_Scene.GetGeomObject("Water01");
    if (!object || object->GetParts().empty()) return;

    std::ifstream text(QV_WATER_TUNING);
    std::stringstream content;
    content << text.rdbuf();
    TuningControl tuning;
    tuning.LoadFromText(content.str());
    auto value = [&tuning](const char* name) { return *tuning.GetValuePtr(std::string("Water.WaveGeometry.") + name); };
    g_fWaveGravitation = value("Gravitation");
    const float wind[2] = {value("WindX"), value("WindY")};
    m_pWater.reset(new CFFTWater(DeviceStateCache::Instance(), int(value("Size"))));
    m_pWater->CreateFromMesh(object->GetParts()[0].get());
    srand(3);
    m_pWater->CreateHeightField(value("Amplitude"), value("Frequency"), wind, "", true);
    m_pWater->m_fHeightScale = value("Height");
    m_pWater->m_fStabRadiusMin = value("StabRadius.Min");
    m_pWater->m_fStabRadiusMax = value("StabRadius.Max");
    m_pWater->m_pHeightField->m_fChoppiness = value("Chopping");
    m_Speed = value("Speed");
    Step();
  }
  bool Ready() const { return m_pWater != nullptr; }
  CFFTWater& Water() { return *m_pWater; }
  // The next frame's time on the height field's clock (its speed is the tuning's).
  void Step() { m_pWater->m_pHeightField->m_Timer.SetTime(m_fTime += float(kFrameSeconds) * m_Speed); }

 private:
  Scene m_Scene;
  std::unique_ptr<CFFTWater> m_pWater;
  float m_Speed = 1;
  float m_fTime = 0;
};

ShowWater& Water() {
  static ShowWater water;
  return water;
}

void Counters(benchmark::State& state) {
  state.counters["vertices"] = double(Water().Water().m_Vertices.size());
  state.counters["grid"] = double(Water().Water().m_nGridSize);
}

void WaterUpdate(benchmark::State& state) {
  if (!Water().Ready()) return state.SkipWithError("the island's water mesh is missing");
  for (auto _ : state) {
    Water().Step();
    Water().Water().Update();
    benchmark::DoNotOptimize(Water().Water().m_Vertices.data());
  }
  Counters(state);
}

void HeightFieldUpdate(benchmark::State& state) {
  if (!Water().Ready()) return state.SkipWithError("the island's water mesh is missing");
  for (auto _ : state) {
    Water().Step();
    Water().Water().m_pHeightField->Update();
    benchmark::DoNotOptimize(Water().Water().m_pHeightField->m_Samples.data());
  }
}

// The update's steps after the height field: the froth and the vertices.
void MeshSteps(benchmark::State& state) {
  if (!Water().Ready()) return state.SkipWithError("the island's water mesh is missing");
  Water().Step();
  Water().Water().m_pHeightField->Update();
  for (auto _ : state) {
    Water().Water().UpdateFroth();
    Water().Water().UpdateVertices();
    benchmark::DoNotOptimize(Water().Water().m_Vertices.data());
  }
  Counters(state);
}

BENCHMARK(WaterUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeightFieldUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeshSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchmarkSeconds reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"WaterUpdate", "HeightFieldUpdate", "MeshSteps"}) reporter.PrintFrameShare(name);
  reporter.PrintRatio("MeshSteps", "HeightFieldUpdate");
  benchmark::Shutdown();
  return 0;
}
