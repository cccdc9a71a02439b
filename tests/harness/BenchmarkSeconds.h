// BenchmarkSeconds: a console reporter that also keeps each benchmark's seconds per iteration, for ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints as the console reporter does and remembers, by name, the seconds one iteration took: of the one
// run, or the median of repetitions (--benchmark_repetitions). Names lose a "/manual_time" suffix.
class BenchmarkSeconds : public benchmark::ConsoleReporter {
 public:
  static constexpr double kFrameSeconds = 0.040;  // one frame at 25 frames a second

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      const double seconds = run.real_accumulated_time / double(run.iterations);
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        m_Seconds[Plain(run.benchmark_name())] = seconds;
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_Seconds[Plain(run.run_name.str())] = seconds;
    }
  }
  bool Has(const std::string& name) const { return m_Seconds.count(name) != 0; }
  double Seconds(const std::string& name) const { return Has(name) ? m_Seconds.at(name) : 0.0; }
  const std::map<std::string, double>& All() const { return m_Seconds; }
  // "ratio <own> / <reference> <figure>", when both were measured.
  void PrintRatio(const std::string& own, const std::string& reference, const char* label = nullptr) const {
    if (!Has(own) || !Has(reference) || Seconds(reference) <= 0) return;
    printf("ratio %-28s / %-24s %8.4f\n", label ? label : own.c_str(), reference.c_str(),
           Seconds(own) / Seconds(reference));
  }
  // "ratio <own> / 40 ms frame <share>", when it was measured.
  void PrintFrameShare(const std::string& own, const char* label = nullptr) const {
    if (!Has(own)) return;
    printf("ratio %-28s / %-24s %8.4f\n", label ? label : own.c_str(), "40 ms frame", Seconds(own) / kFrameSeconds);
  }

 private:
  static std::string Plain(std::string name) {
    const std::string manual = "/manual_time";
    if (name.size() > manual.size() && name.compare(name.size() - manual.size(), manual.size(), manual) == 0)
      name.resize(name.size() - manual.size());
    return name;
  }
  std::map<std::string, double> m_Seconds;
};
