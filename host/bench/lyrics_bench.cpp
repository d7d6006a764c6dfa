// The lyrics lookup's figures: a cache hit answered through the command table
// against a plain read of the same file, the matching of a ten-candidate
// desktop search answer, and a cache hit and a store command while lookups
// hang on a silent service. Prints the figures and the ratios; asserts nothing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/command_list.h"
#include "host/app_state.h"
#include "host/commands/lyrics/cache.h"
#include "host/json_reader.h"
#include "host/commands/lyrics/matching.h"
#include "host/shell/headless_shell.h"
#include "host/tests/silent_server.h"

namespace {

using namespace fenwa;
namespace fs = std::filesystem;

constexpr char kTrackId[] = "1440833098";

// A typical synced lyric: 60 lines, about 2.5 KB.
std::string sample_lyric() {
  std::string text = "[ti:Song]\n[ar:Artist]\n";
  for (int line = 0; line < 60; ++line) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d.%02d]", line * 3 / 60, line * 3 % 60, line % 100);
    text += std::string(stamp) + "words of line " + std::to_string(line) + " 歌词\n";
  }
  return text;
}

// A data folder holding the cached lyric; set as XDG_DATA_HOME before the first call.
const fs::path& cache_file() {
  static const fs::path file = [] {
    std::string pattern = (fs::temp_directory_path() / "fenwa-lyrics-bench-XXXXXX").string();
    const fs::path home = mkdtemp(pattern.data());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const fs::path path = home / "com.quelmint.fenwa" / "lyrics" / (std::string(kTrackId) + ".lrc");
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sample_lyric();
    return path;
  }();
  return file;
}

void PlainFileRead(benchmark::State& state) {
  const fs::path& path = cache_file();
  for (auto _ : state) {
    std::ifstream file(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    benchmark::DoNotOptimize(text);
  }
}

// The command's own work on a hit, on the calling thread: the folder, the
// file checks, the read, the UTF-8 check and the blank test.
void CacheHitWithoutDispatch(benchmark::State& state) {
  const fs::path& path = cache_file();
  for (auto _ : state) {
    auto text = lyrics::LyricCache(path.parent_path()).read(kTrackId);
    benchmark::DoNotOptimize(text);
  }
}

void CacheHitThroughCommandTable(benchmark::State& state) {
  cache_file();
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  app.settings.lyrics_base = app.settings.lyrics_api_base = "http://127.0.0.1:9";  // never reached on a hit
  const CommandTable table = build_command_table();
  const Json args{{"trackId", kTrackId}, {"title", "Song"}, {"artist", "Artist"}, {"duration", 200}};
  for (auto _ : state) {
    Answer answer = table.call("fetch_qq_lyrics", args, CallContext{app, ""});
    if (!answer.ok) state.SkipWithError(answer.error().c_str());
    benchmark::DoNotOptimize(answer);
  }
}

// What any async command pays to reach a worker and answer back: a no-op
// async command through the same kind of table.
void AsyncNoopThroughCommandTable(benchmark::State& state) {
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table;
  table.add({"noop", Runs::Async, {}, [](const Json&, CallContext&) -> Json { return nullptr; }});
  for (auto _ : state) benchmark::DoNotOptimize(table.call("noop", Json::object(), CallContext{app, ""}));
}

// Ten candidates as the desktop search answers them: covers, live cuts,
// other artists and near durations, three of them acceptable.
std::string desktop_answer() {
  const char* titles[] = {"Song (Live)", "Song", "Song (DJ版)", "Song (Cover)", "Song",
                          "Song (Remastered)", "Song 伴奏", "Other Song", "SONG", "Song (铃声)"};
  const char* singers[] = {"Artist", "群星", "Artist", "Someone", "Artist A",
                           "Artist", "Artist", "Artist", "Artist", "Artist"};
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({{"mid", "mid" + n},
                    {"title", titles[i]},
                    {"interval", 190 + 3 * i},
                    {"singer", nlohmann::json::array({{{"name", singers[i]}, {"mid", "singer" + n}}})},
                    {"album", {{"name", "Album"}}}});
  }
  return nlohmann::json{{"req", {{"code", 0}, {"data", {{"body", {{"song", {{"list", list}}}}}}}}}}.dump();
}

void MatchDesktopAnswer(benchmark::State& state) {
  using namespace fenwa::lyrics;
  const std::string body = desktop_answer();
  for (auto _ : state) {
    const LyricMatchProfile profile = build_profile("Song", "Artist A & Artist B");
    const Json answer = read_json(body);
    auto accepted = accepted_in_order(profile, read_candidates(*song_list(answer, SearchKind::Desktop),
                                                               SearchKind::Desktop),
                                      SearchKind::Desktop, 200.0);
    if (accepted.size() != 3) state.SkipWithError("the sample answer should leave three candidates");
    benchmark::DoNotOptimize(accepted);
  }
}

BENCHMARK(PlainFileRead);
BENCHMARK(CacheHitWithoutDispatch);
BENCHMARK(CacheHitThroughCommandTable);
BENCHMARK(AsyncNoopThroughCommandTable);
BENCHMARK(MatchDesktopAnswer);

// The median time in milliseconds of `runs` calls of `name` with `args`.
double median_ms(const CommandTable& table, AppState& app, const char* name, const Json& args, int runs = 21) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Answer answer = table.call(name, args, CallContext{app, ""});
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!answer.ok) std::printf("%s failed: %s\n", name, answer.error().c_str());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

// A cached lyric and a store command answered while two lookups hang on a
// service that accepts and never answers, against the same calls on an idle
// runtime (the host's own sizes).
void print_starvation_figures() {
  cache_file();
  fenwa::testing::SilentServer silent;
  HeadlessShell shell;
  Runtime runtime;
  AppState app{Settings{}, &shell, &runtime};
  app.settings.lyrics_base = app.settings.lyrics_api_base = silent.origin();
  app.store = open_library_store();
  const CommandTable table = build_command_table();
  const Json cached{{"trackId", kTrackId}, {"title", "Song"}, {"artist", "Artist"}, {"duration", 200}};
  const Json history = Json::object();
  const double idle_lyric = median_ms(table, app, "fetch_qq_lyrics", cached);
  const double idle_store = median_ms(table, app, "db_get_history", history);
  for (const char* track : {"hang-1", "hang-2"}) {
    table.dispatch("fetch_qq_lyrics", {{"trackId", track}, {"title", "Song"}, {"artist", "Artist"}, {"duration", 200}},
                   CallContext{app, ""}, [](Answer) {});
  }
  while (silent.connections() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double busy_lyric = median_ms(table, app, "fetch_qq_lyrics", cached);
  const double busy_store = median_ms(table, app, "db_get_history", history);
  std::printf("\nwhile two lookups hang on a silent service (median of 21, goal: under 50 ms):\n");
  std::printf("  cached lyric: %.3f ms, idle %.3f ms: %.2fx\n", busy_lyric, idle_lyric, busy_lyric / idle_lyric);
  std::printf("  store command (db_get_history): %.3f ms, idle %.3f ms: %.2fx\n", busy_store, idle_store,
              busy_store / idle_store);
  silent.stop();  // the lookups fail at once; the runtime waits for them
}

// Keeps each run's wall-clock and CPU time per iteration (in nanoseconds) by name.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  std::map<std::string, double> cpu_ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      ns[run.benchmark_name()] = run.GetAdjustedRealTime();
      cpu_ns[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const double plain = recorder.ns["PlainFileRead"];
  const double hit = recorder.ns["CacheHitThroughCommandTable"];
  const double own = recorder.ns["CacheHitWithoutDispatch"];
  const double match = recorder.ns["MatchDesktopAnswer"];
  std::printf("\ncache hit through the command table: %.1f us, plain read %.1f us: %.2fx (goal: at most 1.5x)\n",
              hit / 1000, plain / 1000, hit / plain);
  std::printf("the hit's own work without dispatch: %.1f us: %.2fx the plain read\n", own / 1000, own / plain);
  std::printf("the hand-off to a worker and back that every async command pays: %.1f us\n",
              recorder.ns["AsyncNoopThroughCommandTable"] / 1000);
  std::printf("matching a 10-candidate desktop answer (parse, read, accept, order): %.1f us, %.1f us CPU "
              "(goal: under 50 us)\n",
              match / 1000, recorder.cpu_ns["MatchDesktopAnswer"] / 1000);
  print_starvation_figures();
  fs::remove_all(cache_file().parent_path().parent_path().parent_path());
  benchmark::Shutdown();
}
