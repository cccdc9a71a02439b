// The cost of the water's reflection under the device at hand (Wine's software rendering here), at the
// sizes the show uses in a 1280 x 1024 frame: the planar reflection target is the frame's size (the
// shipped 2048 x 2048 capped to the frame, qualities 2 to 4) or half of it (quality 1), cleared and
// blurred with the shipped total blur of 160, and the frame's size without the blur; against one frame of
// that size cleared and presented in the same run. The last lines give the ratios to that frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "../materials/TestDevice.h"
#include "Engine/BlurRender.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/RenderToTexture.h"

#include "BenchmarkSeconds.h"

namespace {

const int kWidth = 1280, kHeight = 1024;  // the frame of the show's frame-rate figures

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
// reflection do; its size is the frame's over the first argument.
void ReflectionAndBlur(benchmark::State& state) {
  IDirect3DDevice9* device = Device().Get();
  const unsigned width = unsigned(kWidth / state.range(0)), height = unsigned(kHeight / state.range(0));
  CRenderToTexture target;
  if (FAILED(target.Init(device, true, width, height)) || FAILED(target.CreateTexture())) {
    state.SkipWithError("the reflection target cannot be made");
    return;
  }
  CRandomBlur blur(device, target.m_pTexture, int(width), int(height));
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
BENCHMARK(ReflectionAndBlur)->Args({1, 160})->Args({2, 160})->Args({1, 0})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchmarkSeconds reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& measured : reporter.All())
    if (measured.first != "Frame") reporter.PrintRatio(measured.first, "Frame");
  benchmark::Shutdown();
  return 0;
}
