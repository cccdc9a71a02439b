// The wave spectrum's FFT and one whole height-field update (height and both displacements) at the two
// grid sizes of the show, each against the same work done by FFTW (built with every SIMD set of the
// processor, patient plans) in the same run; the transforms are timed alone, without copying their
// input. The last lines give the ratios (own time / FFTW time).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Water/FFT.h"
#include "Water/FFTKernels.h"
#include "Water/FFTWater.h"
#include "Water/WaveSpectrum.h"

#include "BenchmarkSeconds.h"

namespace {

// FFTW's in-place backward (positive exponent, unscaled) n x n transform: the same transform as FFT2D.
class FFTWPlans {
 public:
  static FFTWPlans& Get() {
    static FFTWPlans plans;
    return plans;
  }
  // The plan is FFTW's best for the size (patient planning, a few seconds once), made on an array of
  // FFTW's own alignment; data of another alignment goes through that array.
  bool Transform(ComplexDouble* data, int n) {
    Plan& plan = For(n);
    fftw_complex* cells = reinterpret_cast<fftw_complex*>(data);
    if (fftw_alignment_of(&cells[0][0]) == fftw_alignment_of(&plan.scratch[0][0])) {
      fftw_execute_dft(plan.plan, cells, cells);
    } else {
      memcpy(plan.scratch, data, sizeof(ComplexDouble) * size_t(n) * size_t(n));
      fftw_execute(plan.plan);
      memcpy(data, plan.scratch, sizeof(ComplexDouble) * size_t(n) * size_t(n));
    }
    return true;
  }
  fftw_plan PlanFor(int n) { return For(n).plan; }

 private:
  struct Plan {
    fftw_plan plan = nullptr;
    fftw_complex* scratch = nullptr;
  };
  Plan& For(int n) {
    Plan& plan = m_Plans[n];
    if (!plan.plan) {
      plan.scratch = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(n) * size_t(n)));
      plan.plan = fftw_plan_dft_2d(n, n, plan.scratch, plan.scratch, FFTW_BACKWARD, FFTW_PATIENT);
    }
    return plan;
  }
  std::map<int, Plan> m_Plans;
};

bool FFTWTransform(ComplexDouble* data, int n) { return FFTWPlans::Get().Transform(data, n); }

std::vector<ComplexDouble> RandomCells(int n) {
  srand(unsigned(n));
  std::vector<ComplexDouble> cells(size_t(n) * size_t(n));
  for (ComplexDouble& c : cells) c = {rand() / 32767.0 - 0.5, rand() / 32767.0 - 0.5};
  return cells;
}

// The transforms are timed alone: each timed batch transforms kBatch grids, filled with the same input
// before the clock starts (the unscaled transform of its own output would soon overflow), and the time
// of a batch over kBatch is the time of one transform. The grids of a batch (256 KB at 32 x 32, 1 MB at
// 64 x 64) stay in the second- or third-level cache, as the pond's one grid does between its frames.
const int kBatch = 16;

// A batch of grids of FFTW's alignment (which the FFTW plan was made for, and which FFT2D also takes).
class Grids {
 public:
  explicit Grids(int n) : m_Input(RandomCells(n)) {
    for (fftw_complex*& grid : m_Grids) grid = static_cast<fftw_complex*>(fftw_malloc(Bytes()));
  }
  ~Grids() {
    for (fftw_complex* grid : m_Grids) fftw_free(grid);
  }
  Grids(const Grids&) = delete;
  Grids& operator=(const Grids&) = delete;
  void Refill() {
    for (fftw_complex* grid : m_Grids) memcpy(grid, m_Input.data(), Bytes());
  }
  fftw_complex* operator[](int k) { return m_Grids[k]; }

 private:
  size_t Bytes() const { return m_Input.size() * sizeof(ComplexDouble); }
  std::vector<ComplexDouble> m_Input;
  fftw_complex* m_Grids[kBatch];
};

// Times `transform` on every grid of a refilled batch, the refill outside the timed span.
template <class Transform>
void TimeBatches(benchmark::State& state, Grids& grids, Transform transform) {
  for (auto _ : state) {
    grids.Refill();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) transform(grids[k]);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(grids[kBatch - 1]);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kBatch);
  }
}

void OwnFFT2D(benchmark::State& state, FFTLanes lanes) {
  const int n = int(state.range(0));
  SetFFTLanes(lanes);
  Grids grids(n);
  TimeBatches(state, grids, [n](fftw_complex* grid) { FFT2D(reinterpret_cast<ComplexDouble*>(grid), n); });
  SetFFTLanes(FFTLanes::kWidest);
}
void FFT2D_Own(benchmark::State& state) { OwnFFT2D(state, FFTLanes::kWidest); }
void FFT2D_OwnSSE2(benchmark::State& state) { OwnFFT2D(state, FFTLanes::kSSE2); }

// The transform as FFT1D alone does it, column by column and row by row: what FFT2D's layout improves on.
void FFT2D_FFT1DLines(benchmark::State& state) {
  const int n = int(state.range(0));
  int m = 0;
  while ((1 << m) < n) ++m;
  Grids grids(n);
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  TimeBatches(state, grids, [&](fftw_complex* grid) {
    ComplexDouble* cells = reinterpret_cast<ComplexDouble*>(grid);
    for (int pass = 0; pass < 2; ++pass) {
      const size_t step = pass == 0 ? size_t(n) : 1, lineStep = pass == 0 ? 1 : size_t(n);
      for (int line = 0; line < n; ++line) {
        ComplexDouble* first = cells + size_t(line) * lineStep;
        for (int k = 0; k < n; ++k) x[size_t(k)] = first[size_t(k) * step].re, y[size_t(k)] = first[size_t(k) * step].im;
        FFT1D(m, x.data(), y.data());
        for (int k = 0; k < n; ++k) first[size_t(k) * step] = {x[size_t(k)], y[size_t(k)]};
      }
    }
  });
}

// FFTW's plan run on each grid of the batch in place (fftw_execute_dft: a plan made in place may be run
// on other arrays of the same alignment).
void FFT2D_FFTW(benchmark::State& state) {
  const int n = int(state.range(0));
  Grids grids(n);
  fftw_plan plan = FFTWPlans::Get().PlanFor(n);
  TimeBatches(state, grids, [plan](fftw_complex* grid) { fftw_execute_dft(plan, grid, grid); });
}

// The two transforms batch by batch in turn in one loop, so that both meet the same load of the machine:
// the counters give each one's time and the ratio of their sums.
void FFT2D_OwnAgainstFFTW(benchmark::State& state) {
  const int n = int(state.range(0));
  SetFFTLanes(FFTLanes::kWidest);
  Grids own(n), reference(n);
  fftw_plan plan = FFTWPlans::Get().PlanFor(n);
  double ownSeconds = 0, fftwSeconds = 0;
  for (auto _ : state) {
    own.Refill();
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) FFT2D(reinterpret_cast<ComplexDouble*>(own[k]), n);
    auto end = std::chrono::steady_clock::now();
    ownSeconds += std::chrono::duration<double>(end - start).count();
    reference.Refill();
    start = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) fftw_execute_dft(plan, reference[k], reference[k]);
    end = std::chrono::steady_clock::now();
    fftwSeconds += std::chrono::duration<double>(end - start).count();
    benchmark::DoNotOptimize(own[kBatch - 1]);
    benchmark::DoNotOptimize(reference[kBatch - 1]);
  }
  const double transforms = double(state.iterations()) * kBatch;
  state.counters["own_ns"] = ownSeconds / transforms * 1e9;
  state.counters["fftw_ns"] = fftwSeconds / transforms * 1e9;
  state.counters["ratio"] = fftwSeconds > 0 ? ownSeconds / fftwSeconds : 0;
}

// A height field as the pond runs it: a generated spectrum, choppiness on, a running clock.
void Update(benchmark::State& state, CFFTWater::CHeightField::Transform2D transform) {
  const int n = int(state.range(0));
  srand(3);
  const float wind[2] = {36, -9};
  CFFTWater::CHeightField field(n);
  field.m_fPatchLength = 102;
  field.InitSpectrum(0.00016f, wind, "", true);
  field.m_fChoppiness = 0.0033f;
  field.m_pTransform = transform;
  float t = 0;
  for (auto _ : state) {
    field.m_Timer.SetTime(t += 0.02f);
    field.Update();
    benchmark::DoNotOptimize(field.m_Samples.data());
  }
}
void HeightFieldUpdate_Own(benchmark::State& state) { Update(state, FFT2D); }
void HeightFieldUpdate_FFTW(benchmark::State& state) { Update(state, FFTWTransform); }

BENCHMARK(FFT2D_Own)->Arg(32)->Arg(64)->UseManualTime();
BENCHMARK(FFT2D_OwnSSE2)->Arg(32)->Arg(64)->UseManualTime();
BENCHMARK(FFT2D_FFT1DLines)->Arg(32)->Arg(64)->UseManualTime();
BENCHMARK(FFT2D_FFTW)->Arg(32)->Arg(64)->UseManualTime();
BENCHMARK(FFT2D_OwnAgainstFFTW)->Arg(32)->Arg(64)->MinTime(2.0);
BENCHMARK(HeightFieldUpdate_Own)->Arg(32)->Arg(64);
BENCHMARK(HeightFieldUpdate_FFTW)->Arg(32)->Arg(64);

// The console report, and each run's time per iteration kept by name for the ratios.
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchmarkSeconds reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("(AVX %s)\n", ProcessorHasAvx() ? "available" : "not available");
  for (const char* n : {"32", "64"}) {
    reporter.PrintRatio(std::string("FFT2D_Own/") + n, std::string("FFT2D_FFTW/") + n);
    reporter.PrintRatio(std::string("FFT2D_OwnSSE2/") + n, std::string("FFT2D_FFTW/") + n);
    reporter.PrintRatio(std::string("FFT2D_FFT1DLines/") + n, std::string("FFT2D_FFTW/") + n);
    reporter.PrintRatio(std::string("HeightFieldUpdate_Own/") + n, std::string("HeightFieldUpdate_FFTW/") + n);
  }
  benchmark::Shutdown();
  return 0;
}
