// The cost of the water's heaviest settings under the device at hand (Wine's software rendering here):
// the planar reflection target cleared and blurred as the shipped tuning has it (2048 x 2048, total blur
// 160), at half that size (quality 1), against one frame of the test resolution cleared and presented.
// The last lines give the ratios to that frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "../materials/TestDevice.h"
#include "Engine/BlurRender.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/RenderToTexture.h"

namespace {

const int kWidth = 320, kHeight = 240;  // the capture runs' window

TestDevice& Device() {
  static TestDevice device(kWidth, kHeight);
  DeviceStateCache::Instance()->ResetToDefaults(device.Get());
  return device;
}

void Frame(benchmark::State& state) {
  IDirect3DDevice9* device = Device().Get();
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

// The reflection target begun (cleared) and ended, then blurred, as the water set-up and every frame's
// reflection do.
void ReflectionAndBlur(benchmark::State& state) {
  IDirect3DDevice9* device = Device().Get();
  const unsigned size = unsigned(state.range(0));
  CRenderToTexture target;
  if (FAILED(target.Init(device, true, size, size)) || FAILED(target.CreateTexture())) {
    state.SkipWithError("the reflection target cannot be made");
    return;
  }
  CRandomBlur blur(device, target.m_pTexture, int(size), int(size));
  blur.SetTotalBlur(int(state.range(1)));
  for (auto _ : state) {
    device->BeginScene();
    target.Begin();
    target.End();
    benchmark::DoNotOptimize(blur.Render());
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

BENCHMARK(Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(ReflectionAndBlur)->Args({2048, 160})->Args({1024, 160})->Args({2048, 0})->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void PrintRatios() {
    if (!m_Times.count("Frame") || m_Times["Frame"] <= 0) return;
    for (const auto& t : m_Times)
      if (t.first != "Frame") printf("ratio %-28s / Frame %8.1f\n", t.first.c_str(), t.second / m_Times["Frame"]);
  }

 private:
  std::map<std::string, double> m_Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
