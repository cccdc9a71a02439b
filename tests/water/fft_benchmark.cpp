// The wave spectrum's FFT and one whole height-field update (height and both displacements) at the two
// grid sizes of the show, each against the same work done by FFTW in the same run; the last lines give
// the ratios (own time / FFTW time).
#include <benchmark/benchmark.h>
#include <fftw3.h>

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

namespace {

// FFTW's in-place backward (positive exponent, unscaled) n x n transform: the same transform as FFT2D.
class FFTWPlans {
 public:
  static FFTWPlans& Get() {
    static FFTWPlans plans;
    return plans;
  }
  // The plan is made on an array of FFTW's own alignment; data of another alignment goes through it.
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
  fftw_complex* Scratch(int n) { return For(n).scratch; }
  void Execute(int n) { fftw_execute(For(n).plan); }

 private:
  struct Plan {
    fftw_plan plan = nullptr;
    fftw_complex* scratch = nullptr;
  };
  Plan& For(int n) {
    Plan& plan = m_Plans[n];
    if (!plan.plan) {
      plan.scratch = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(n) * size_t(n)));
      plan.plan = fftw_plan_dft_2d(n, n, plan.scratch, plan.scratch, FFTW_BACKWARD, FFTW_MEASURE);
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

void OwnFFT2D(benchmark::State& state, FFTLanes lanes) {
  const int n = int(state.range(0));
  SetFFTLanes(lanes);
  const std::vector<ComplexDouble> input = RandomCells(n);
  std::vector<ComplexDouble> cells = input;
  for (auto _ : state) {
    memcpy(cells.data(), input.data(), cells.size() * sizeof(ComplexDouble));
    FFT2D(cells.data(), n);
    benchmark::DoNotOptimize(cells.data());
  }
  SetFFTLanes(FFTLanes::kWidest);
}
void FFT2D_Own(benchmark::State& state) { OwnFFT2D(state, FFTLanes::kWidest); }
void FFT2D_OwnSSE2(benchmark::State& state) { OwnFFT2D(state, FFTLanes::kSSE2); }

// The transform as FFT1D alone does it, column by column and row by row: what FFT2D's layout improves on.
void FFT2D_FFT1DLines(benchmark::State& state) {
  const int n = int(state.range(0));
  int m = 0;
  while ((1 << m) < n) ++m;
  const std::vector<ComplexDouble> input = RandomCells(n);
  std::vector<ComplexDouble> cells = input;
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (auto _ : state) {
    memcpy(cells.data(), input.data(), cells.size() * sizeof(ComplexDouble));
    for (int pass = 0; pass < 2; ++pass) {
      const size_t step = pass == 0 ? size_t(n) : 1, lineStep = pass == 0 ? 1 : size_t(n);
      for (int line = 0; line < n; ++line) {
        ComplexDouble* first = cells.data() + size_t(line) * lineStep;
        for (int k = 0; k < n; ++k) x[size_t(k)] = first[size_t(k) * step].re, y[size_t(k)] = first[size_t(k) * step].im;
        FFT1D(m, x.data(), y.data());
        for (int k = 0; k < n; ++k) first[size_t(k) * step] = {x[size_t(k)], y[size_t(k)]};
      }
    }
    benchmark::DoNotOptimize(cells.data());
  }
}

void FFT2D_FFTW(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<ComplexDouble> input = RandomCells(n);
  fftw_complex* cells = FFTWPlans::Get().Scratch(n);
  for (auto _ : state) {
    memcpy(cells, input.data(), input.size() * sizeof(ComplexDouble));
    FFTWPlans::Get().Execute(n);
    benchmark::DoNotOptimize(cells);
  }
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

BENCHMARK(FFT2D_Own)->Arg(32)->Arg(64);
BENCHMARK(FFT2D_OwnSSE2)->Arg(32)->Arg(64);
BENCHMARK(FFT2D_FFT1DLines)->Arg(32)->Arg(64);
BENCHMARK(FFT2D_FFTW)->Arg(32)->Arg(64);
BENCHMARK(HeightFieldUpdate_Own)->Arg(32)->Arg(64);
BENCHMARK(HeightFieldUpdate_FFTW)->Arg(32)->Arg(64);

// The console report, and each run's time per iteration kept by name for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One run, or the median of repetitions (--benchmark_repetitions).
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_Times[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  void PrintRatio(const std::string& own, const std::string& reference) {
    if (!m_Times.count(own) || !m_Times.count(reference) || m_Times[reference] <= 0) return;
    printf("ratio %-28s / %-24s %6.2f\n", own.c_str(), reference.c_str(), m_Times[own] / m_Times[reference]);
  }

 private:
  std::map<std::string, double> m_Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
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
