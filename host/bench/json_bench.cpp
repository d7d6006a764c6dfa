// Reading one JSON object of many members through each way in (the reader,
// the page's call message, `--invoke`'s document): 100,000 members (the cap)
// against 10,000 in the same run. Linear reading gives a ratio near 10 (more
// as the larger object leaves the caches); the ordered object's search on
// every insert gave near 100.
// Prints the figures and their ratios; asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/bench/median_reporter.h"
#include "host/json_document.h"
#include "host/json_reader.h"
#include "host/shell/bridge_message.h"

namespace {

using namespace fenwa;

std::string many_keys(std::size_t count) {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

struct Way {
  const char* name;
  std::function<std::size_t(const std::string&)> read;  // the member count read
};

const Way kWays[] = {
    {"read_json", [](const std::string& text) { return read_json(text).size(); }},
    {"bridge_message",
     [](const std::string& text) {
       std::string why;
       const auto call = read_bridge_message(R"({"token":"t","name":"x","args":)" + text + "}", "t", why);
       return call ? to_json(call->args).size() : 0;
     }},
    {"document", [](const std::string& text) { return to_json(JsonDocument(text).root()).size(); }},
};

constexpr std::size_t kSmall = 10'000;
constexpr std::size_t kLarge = kMaxJsonMembers;

class RatioReporter : public bench::MedianReporter {
 public:
  void print_ratios() const {
    std::printf("\n");
    for (const Way& way : kWays) {
      const auto small = seconds_.find(std::string(way.name) + "/10000");
      const auto large = seconds_.find(std::string(way.name) + "/100000");
      if (small == seconds_.end() || large == seconds_.end()) continue;
      std::printf(
          "%s: 100,000 members %.1f ms, 10,000 members %.2f ms, ratio %.1f (linear is 10, somewhat more once the "
          "larger one leaves the caches; the search on every insert gave about 100)\n",
          way.name, large->second.real * 1e3, small->second.real * 1e3, large->second.real / small->second.real);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const std::string small = many_keys(kSmall);
  static const std::string large = many_keys(kLarge);
  for (const Way& way : kWays) {
    for (const auto& [count, text] : {std::pair{kSmall, &small}, std::pair{kLarge, &large}}) {
      benchmark::RegisterBenchmark((std::string(way.name) + "/" + std::to_string(count)).c_str(),
                                   [&way, text = text, count = count](benchmark::State& state) {
                                     for (auto _ : state) {
                                       if (way.read(*text) != count) state.SkipWithError("wrong member count");
                                     }
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
