// The benchmark program's main: runs the registered benchmarks, then prints
// for every pair "<name>/fast" and "<name>/reference" the time per call of
// both and how many times faster the fast form is.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Nanoseconds per iteration; 0 stands for a half not measured, and PrintSummary leaves out a pair
// until both are positive.
struct PairTimes {
  double fast = 0, reference = 0;
};

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Failed runs carry no usable time, and aggregates such as a mean over repetitions would
      // overwrite the measured one.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      // The adjusted time is in the benchmark's own unit, so it is scaled to make both halves of a
      // pair comparable.
      const double ns = run.GetAdjustedCPUTime() * Scale(run.time_unit);
      Note(name, "/fast", ns, &PairTimes::fast);
      Note(name, "/reference", ns, &PairTimes::reference);
    }
  }

  void PrintSummary() const {
    if (pairs_.empty()) return;
    std::printf("\n%-28s %12s %14s %9s\n", "operation", "fast ns", "reference ns", "ratio");
    for (const auto& [name, t] : pairs_) {
      if (t.fast <= 0 || t.reference <= 0) continue;
      std::printf("%-28s %12.1f %14.1f %8.1fx\n", name.c_str(), t.fast, t.reference,
                  t.reference / t.fast);
    }
  }

 private:
  static double Scale(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
  // Stores the time only if the name ends in the suffix: "PlayMove/fast" has 13 characters, less 5
  // leaves the key "PlayMove". UseRealTime or Iterations would append more text to the name and so
  // keep it out of the summary. A repeated run replaces the earlier time.
  void Note(const std::string& name, const std::string& suffix, double ns,
            double PairTimes::*field) {
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      pairs_[name.substr(0, name.size() - suffix.size())].*field = ns;
  }
  std::map<std::string, PairTimes> pairs_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
