// The scene decode of the show's start-up: the four scene files read from the program's resources and
// parsed one after the other, as the show's decoding thread does while Direct3D starts. The start-up
// benchmark (startup_benchmark.py) runs it in each of its rounds and adds its time to the trivial program's.
#include <benchmark/benchmark.h>

#include <memory>

#include "Engine/ScenePackFile.h"
#include "Engine/Storage.h"

namespace {

const char* const kSceneFiles[] = {"Quorvane.SSS", "Fish.SSS", "Shark.SSS", "Turtle.SSS"};

void DecodeSceneFiles(benchmark::State& state) {
  SetProtobufLogQuietOnThisThread(true);
  for (auto _ : state) {
    Storage::CResourceStorage resources;
    for (const char* path : kSceneFiles) {
      Storage::IStorageFile* file = resources.OpenFile(path);
      if (!file) {
        state.SkipWithError("a scene file is missing from the program's resources");
        return;
      }
      std::unique_ptr<ScenePack::Scene> scene(new ScenePack::Scene());
      const bool whole = ParseScenePackFile(file, scene.get());
      resources.CloseFile(file);
      if (!whole) {
        state.SkipWithError("a scene file did not decode whole");
        return;
      }
      benchmark::DoNotOptimize(scene.get());
    }
  }
}
BENCHMARK(DecodeSceneFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
