// The processor's share of a 40 ms frame (25 frames a second) that one frame's update of the sea life
// takes at graphics quality 4: the fish with their schools, the shark and the turtle (with their spine,
// skinning, eye and fin modifiers), the birds and the plankton, on the project's own content.
#include <benchmark/benchmark.h>

#include "SeaLifeWorld.h"

namespace {

const double kFrameBudget = 0.040;

void SeaLifeFrame(benchmark::State& state) {
  g_TimerMode = 1;
  GetGlobalTimer()->SetSpeed(float(kFrameBudget));
  GetGlobalTimer()->SetTime(0);
  SeaLifeTest::SeaLifeWorld world(int(state.range(0)));
  for (int i = 0; i < 250; ++i) world.Frame();  // ten seconds in: schools planned and swimming
  for (auto _ : state) world.Frame();
  // Seconds per frame over the budget: the share of the frame budget one update takes.
  state.counters["budget_share"] =
      benchmark::Counter(double(state.iterations()) * kFrameBudget, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fish"] = double(world.m_Fish.m_Fishes.m_Fish.size());
  state.counters["schools"] = double(world.m_Fish.m_Fishes.m_Schools.size());
  state.counters["plankton"] = double(world.m_Plankton.GetCount());
}
BENCHMARK(SeaLifeFrame)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

namespace {
// The parts of the frame, each alone, to see where the time goes: 0 the scene's time step (modifiers and
// skinning), 1 the shark and the turtle, 2 the fish and schools, 3 the birds, 4 the plankton.
void SeaLifePart(benchmark::State& state) {
  g_TimerMode = 1;
  GetGlobalTimer()->SetSpeed(0.04f);
  GetGlobalTimer()->SetTime(0);
  SeaLifeTest::SeaLifeWorld world(4);
  for (int i = 0; i < 250; ++i) world.Frame();
  const int part = int(state.range(0));
  for (auto _ : state) {
    GetGlobalTimer()->Update();
    switch (part) {
      case 0:
        world.m_Scene.GetRoot()->Update();
        break;
      case 1:
        world.m_Fish.UpdateSwimmers();
        break;
      case 2:
        world.m_Fish.UpdateFishes();
        break;
      case 3:
        world.m_Birds.UpdateBoids();
        break;
      default:
        world.m_Plankton.Update(0.04f);
        world.m_Plankton.RemoveDead();
        break;
    }
  }
}
BENCHMARK(SeaLifePart)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
}  // namespace

