// The vegetation's cost on the island at quality 4: generating the lawn at start-up (against loading the
// island's scene file, in the same run), and a frame's work on the show's own lawn, leaves, coral and
// palms (the lawn's culling, shader constants and draws, the leaves' wind and order, the coral's sway, the
// palms' bends) against the 40 ms frame of 25 frames a second. The last lines give the ratios.
//
// The scene and the height map are loaded on Wine's device; the per-frame work then runs on a recording
// fake device, so that only the program's own work is measured, not the renderer's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../materials/TestDevice.h"
#include "Engine/BufferManager.h"
#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/GeomObject.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"
#include "GrassDoubles.h"
#include "Vegetation/CoralSway.h"
#include "Vegetation/GrassSetup.h"
#include "Vegetation/Leaves.h"
#include "Vegetation/LeavesSetup.h"
#include "Vegetation/PalmBends.h"

#include "BenchmarkSeconds.h"

namespace {

// The island loaded once for all benchmarks.
struct Island {
  Island() {
    g_TimerMode = 1;
    GetGlobalTimer()->SetSpeed(0.04f);  // 25 frames a second
    DeviceStateCache::Instance()->ResetToDefaults(device.Get());
    EffectManager::GetInstance(Storage::GetMainStorage())->SetMaterialSetName("MI");
    tuning.LoadControlFile();
    scene.reset(new Scene(device.Get()));
    scene->ParseSceneFile("Quorvane.SSS");
    scene->LoadSceneFile("Quorvane.SSS", nullptr);
    scene->GetRoot()->Update();
    device.Get()->GetDeviceCaps(&caps);
  }
  // The shipped high-quality record over the shipped objects, its height map loaded on Wine's device.
  GrassParameters Record() {
    CGrassSetup setup(scene.get(), &tuning, caps);
    GrassParameters p = setup.ReadGenerationParameters(CGrassSetup::kHigh, CGrassSetup::kSurfaceName);
    p.m_pInstance = scene->GetGeomObject(CGrassSetup::kSampleName);
    p.m_pSurface = scene->GetGeomObject(CGrassSetup::kSurfaceName);
    p.m_strHeightMapName = CGrassSetup::kHeightMapName;
    DeviceStateCache::Instance()->ResetToDefaults(device.Get());
    p.LoadHeightMap();
    return p;
  }

  TestDevice device{64, 64};
  D3DCAPS9 caps;
  TuningControl tuning;
  std::unique_ptr<Scene> scene;
};

Island& TheIsland() {
  static Island island;
  return island;
}

// The reference of the start-up figure: the island's scene file read and built.
void LoadIslandScene(benchmark::State& state) {
  Island& island = TheIsland();
  DeviceStateCache::Instance()->ResetToDefaults(island.device.Get());
  for (auto _ : state) {
    Scene scene(island.device.Get());
    scene.ParseSceneFile("Quorvane.SSS");
    scene.LoadSceneFile("Quorvane.SSS", nullptr);
    benchmark::DoNotOptimize(scene.GetRoot());
  }
}
BENCHMARK(LoadIslandScene)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lawn's generation at quality 4: sampling the ground, placing the 11200 tufts and baking them.
void GenerateLawn(benchmark::State& state) {
  Island& island = TheIsland();
  const GrassParameters record = island.Record();
  int tufts = 0;
  for (auto _ : state) {
    GrassRenderer renderer(island.scene.get(), island.caps);
    GrassGenerator patch(&renderer, island.scene.get(), island.caps);
    if (!patch.Create(record)) state.SkipWithError("the lawn was not generated");
    tufts = patch.GetTotalVertices() / std::max(1, patch.GetVerticesPerInstance());
  }
  state.counters["tufts"] = tufts;
}
BENCHMARK(GenerateLawn)->Unit(benchmark::kMillisecond)->Iterations(5);

// A frame's vegetation work at quality 4, the camera at its resting place looking over the lagoon at the
// lawn: the lawn's patch and area culling, its constants and draws; the leaves' order and wind; the
// coral's phase and sway; the palms' bends.
void VegetationFrame(benchmark::State& state) {
  Island& island = TheIsland();
  GrassParameters record = island.Record();
  // The leaves' materials choose their effects on Wine's device, as in the show.
  std::unique_ptr<LeavesManager> leaves = SetUpLeaves(*island.scene, island.tuning, ReadListFileLines("Leaves.txt"));
  for (const std::unique_ptr<Leaves>& leaf : leaves->m_Leaves) leaf->SetWaveVariables();
  VegetationTest::GrassDevice fake;
  fake.m_Caps = island.caps;
  DeviceStateCache::Instance()->ResetToDefaults(&fake);
  std::unique_ptr<CGrassSetup> grass(new CGrassSetup(island.scene.get(), &island.tuning, island.caps));
  grass->Init(0);  // hides the ground and the tuft; the patch is made here on the fake device
  std::unique_ptr<GrassRenderer> renderer(new GrassRenderer(island.scene.get(), island.caps));
  std::unique_ptr<GrassGenerator> patch(new GrassGenerator(renderer.get(), island.scene.get(), island.caps));
  if (!patch->Create(record)) state.SkipWithError("the lawn was not generated");
  renderer->AddGenerator(std::move(patch));
  CPalmBends bends;
  bends.Attach(*island.scene, island.tuning);
  CCoralSway corals;
  corals.Attach(*island.scene, 4);
  GeomObject* coral = island.scene->GetGeomObject(CCoralSway::kCoralName);
  std::vector<std::pair<NoiseBendModifier*, GeomObject*>> trunks;
  for (const auto& bend : bends.GetBends()) trunks.push_back({bend->m_pModifier.get(), bend->m_pTrunk});
  for (const auto& generator : renderer->GetGenerators()) {
    generator->m_bUseFrustumCulling = true;
    generator->m_bSoftGrass = true;
  }
  Camera camera("Camera");
  // Looking east (+x) from the lagoon's middle, the scene camera's resting view.
  camera.m_WorldMatrix = D3DXMATRIX(0, -1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0, 280, 1);
  double time = 0;
  for (auto _ : state) {
    GetGlobalTimer()->Update();
    time += 0.04;
    camera.Apply();
    for (const auto& generator : renderer->GetGenerators()) {
      generator->m_vSurfacePosition = *generator->GetParameters().m_pSurface->GetPosition();
      generator->Render();
    }
    std::vector<RenderQueueObjectPart*> parts;
    for (const std::unique_ptr<Leaves>& leaf : leaves->m_Leaves) {
      leaf->UpdateSortKey();
      parts.push_back(leaf.get());
      const float scale = leaf->WindScale(float(time));
      leaf->m_CurrentDistortX = leaf->m_WaveDistortX * scale;
      leaf->m_CurrentDistortY = leaf->m_WaveDistortY * scale;
      leaf->m_CurrentDistortZ = leaf->m_WaveDistortZ * scale;
      leaf->SetWaveVariables();
    }
    std::sort(parts.begin(), parts.end(), RenderQueue::ComparePartsByOrder);
    corals.Update(island.tuning, time);
    if (coral)
      for (ObjectModifier* modifier : coral->GetModifiers()) modifier->Modify(coral);
    for (const auto& trunk : trunks) trunk.first->Modify(trunk.second);
    fake.ClearCalls();
    fake.m_Draws.clear();
    benchmark::DoNotOptimize(parts.data());
  }
  state.counters["draws"] = double(renderer->GetGenerators().empty() ? 0 : renderer->GetGenerators()[0]->GetAreas().size());
  state.counters["leaf objects"] = double(leaves->m_Leaves.size());
  state.counters["palm bends"] = double(trunks.size());
  leaves.reset();
  renderer.reset();
  grass.reset();
  DeviceStateCache::Instance()->ResetToDefaults(island.device.Get());
}
BENCHMARK(VegetationFrame)->Unit(benchmark::kMicrosecond);

// Seconds per iteration of each run by name, for the ratios.
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchmarkSeconds reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("GenerateLawn/iterations:5", "LoadIslandScene/iterations:3", "GenerateLawn");
  reporter.PrintFrameShare("VegetationFrame");
  benchmark::Shutdown();
  return 0;
}
