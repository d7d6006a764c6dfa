#pragma once
// The console report of a benchmark run that also keeps the real and CPU time
// per iteration of each benchmark (the median of repeated ones), in seconds,
// for the ratios a benchmark prints after its run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace fenwa::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real, cpu;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        const double unit = unit_seconds(run.time_unit);
        seconds_[run.run_name.function_name] = {run.GetAdjustedRealTime() * unit, run.GetAdjustedCPUTime() * unit};
      }
    }
  }

 protected:
  std::map<std::string, Times> seconds_;

 private:
  static double unit_seconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      default: return 1.0;
    }
  }
};

}  // namespace fenwa::bench
