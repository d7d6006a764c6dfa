// Store commands through the command table (JSON text in, read as the page's
// calls are read, JSON text out) against the same SQL run as a raw SQLite
// prepared-statement loop, each on a fresh file in this process; and the
// cost of dispatching a no-op command.
// Prints the figures and their ratios; asserts nothing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/command_list.h"
#include "host/app_state.h"
#include "host/db/record_reader.h"
#include "host/db/schema.h"
#include "host/bench/median_reporter.h"
#include "host/json_document.h"
#include "host/shell/headless_shell.h"

namespace {

using namespace fenwa;

constexpr int kSaveCount = 10'000;
constexpr int kLookupCount = 1'200;

// The static initializer makes the folder once, on the first call, and later calls return the same
// path. mkdtemp overwrites the X characters inside the buffer it is given, so the pattern is a
// writable string rather than a literal.
std::filesystem::path bench_root() {
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fenwa-bench-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return root;
}

struct Song {
  std::string id, title, artist, album, artwork, raw;
  std::int64_t duration_ms;
};

// Builds the same 10,000 songs on each call, so both sides of a ratio work on equal data. The ids
// run from 1000000000 to 1000009999, so they are unique and equally long.
std::vector<Song> songs() {
  std::vector<Song> all;
  for (int i = 0; i < kSaveCount; ++i) {
    const std::string n = std::to_string(i);
    all.push_back({std::to_string(1'000'000'000 + i), "Song title " + n, "Artist " + n, "Album " + n,
                   "https://is1-ssl.example/image/" + n + "/{w}x{h}bb.jpg",
                   R"({"id":")" + n + R"(","type":"songs","attributes":{"name":"Song title )" + n + R"("}})",
                   180'000 + i});
  }
  return all;
}

std::string save_args_text(const std::vector<Song>& all) {
  Json tracks = Json::array();
  for (const Song& s : all) {
    tracks.push_back({{"id", s.id},          {"title", s.title},        {"artist_name", s.artist},
                      {"album_name", s.album}, {"artwork_url", s.artwork}, {"duration_ms", s.duration_ms},
                      {"raw_json", s.raw},     {"updated_at", 0}});
  }
  return Json{{"tracks", tracks}}.dump();
}

std::vector<std::string> lookup_ids(const std::vector<Song>& all) {
  std::vector<std::string> ids;
  // 7919 shares no factor with 10,000, so the 1,200 indexes are distinct and scattered: 0, 7919,
  // 5838 (15838 % 10000) and so on. The largest product, 1199 * 7919 = 9,494,881, still fits an
  // int.
  for (int i = 0; i < kLookupCount; ++i) ids.push_back(all[(i * 7919) % kSaveCount].id);
  return ids;
}

// The application's table and store on a fresh file.
struct CommandSide {
  HeadlessShell shell;
  Runtime runtime{1, 1};
  // app holds the addresses of shell and runtime, so both are declared before it. Members are
  // destroyed in reverse, so the store inside app goes before them.
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table = build_command_table();

  explicit CommandSide(const char* name) {
    app.store = LibraryStore::open(bench_root() / name);
  }
  std::string call(const char* command, const std::string& args_text) {
    const JsonDocument args(args_text);
    Answer answer = table.call_parsed(command, args.root(), CallContext{app, ""});
    // A failed command ends the whole run, because a quick error answer would otherwise be timed
    // as a fast success.
    if (!answer.ok) std::abort();
    return json_text(answer.value);
  }
};

// A plain connection on a fresh file with the store's schema and settings.
struct RawSide {
  sqlite3* db = nullptr;
  explicit RawSide(const char* name) {
    sqlite3_open_v2((bench_root() / name).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    prepare_schema(db);
  }
  ~RawSide() { sqlite3_close(db); }
};

// Binds without copying: SQLITE_STATIC makes SQLite keep the pointer, so text must stay alive and
// unchanged until the parameter is rebound or the statement finalized. A temporary string here
// would leave a dangling pointer. Parameter numbers start at 1.
void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Saves the songs with one prepared statement inside one transaction; without the BEGIN, SQLite
// would commit after every row and the figure would include 10,000 commits. Ids already in the
// table are updated, so repeated calls on a file leave 10,000 rows instead of failing on
// duplicates.
void raw_save(sqlite3* db, const std::vector<Song>& all) {
  sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO tracks (id, title, artist_name, album_name, artwork_url, duration_ms, raw_json, "
                     "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                     "ON CONFLICT(id) DO UPDATE SET title = excluded.title, artist_name = excluded.artist_name, "
                     "album_name = excluded.album_name, artwork_url = excluded.artwork_url, "
                     "duration_ms = excluded.duration_ms, raw_json = excluded.raw_json, "
                     "updated_at = excluded.updated_at",
                     -1, &statement, nullptr);
  const std::int64_t now = unix_now_seconds();
  for (const Song& s : all) {
    bind_text(statement, 1, s.id);
    bind_text(statement, 2, s.title);
    bind_text(statement, 3, s.artist);
    bind_text(statement, 4, s.album);
    bind_text(statement, 5, s.artwork);
    sqlite3_bind_int64(statement, 6, s.duration_ms);
    bind_text(statement, 7, s.raw);
    sqlite3_bind_int64(statement, 8, now);
    if (sqlite3_step(statement) != SQLITE_DONE) std::abort();
    // A stepped statement must be reset before new values can be bound. Reset keeps the old
    // bindings, which does not matter here because the loop sets all eight again.
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Opening the store and building the argument text come before the loop, so the time covers
// parsing that text, running the command and writing its answer as text.
void BM_SaveTracks_Command(benchmark::State& state) {
  CommandSide side("save_command.db");
  const std::string args = save_args_text(songs());
  for (auto _ : state) benchmark::DoNotOptimize(side.call("db_save_tracks", args));
}

// The JSON reading alone (the text into records), part of the command's figure above.
void BM_SaveTracks_ParseArguments(benchmark::State& state) {
  const std::string args = save_args_text(songs());
  for (auto _ : state) {
    const JsonDocument document(args);
    // The dereference relies on save_args_text having written a tracks member. The document is
    // parsed anew in each iteration, so its cost counts.
    benchmark::DoNotOptimize(read_records<TrackRecord>(*member_of(document.root(), "tracks")));
  }
}

void BM_SaveTracks_RawSqlite(benchmark::State& state) {
  RawSide side("save_raw.db");
  const std::vector<Song> all = songs();
  for (auto _ : state) raw_save(side.db, all);
}

void BM_LookupTracks_Command(benchmark::State& state) {
  CommandSide side("lookup_command.db");
  const std::vector<Song> all = songs();
  side.call("db_save_tracks", save_args_text(all));
  const std::string args = Json{{"ids", lookup_ids(all)}}.dump();
  for (auto _ : state) benchmark::DoNotOptimize(side.call("db_get_tracks_by_ids", args));
}

void BM_LookupTracks_RawSqlite(benchmark::State& state) {
  RawSide side("lookup_raw.db");
  const std::vector<Song> all = songs();
  raw_save(side.db, all);
  const std::vector<std::string> ids = lookup_ids(all);
  for (auto _ : state) {
    std::vector<Song> rows;
    // 1,200 ids go in batches of 500, 500 and 200, so one lookup prepares three statements, the
    // last with fewer placeholders.
    for (std::size_t start = 0; start < ids.size(); start += 500) {
      const std::size_t count = std::min<std::size_t>(500, ids.size() - start);
      std::string sql =
          "SELECT id, title, artist_name, album_name, artwork_url, duration_ms, raw_json, updated_at FROM tracks "
          "WHERE id IN (";
      for (std::size_t i = 0; i < count; ++i) sql += i ? ",?" : "?";
      sql += ")";
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(side.db, sql.c_str(), -1, &statement, nullptr);
      for (std::size_t i = 0; i < count; ++i) bind_text(statement, static_cast<int>(i + 1), ids[start + i]);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // SQLite's text pointer does not outlive the next step, so the value is copied into a
        // string. A null column would break this; raw_save binds text to each column read here.
        auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column))); };
        // Song keeps raw before duration_ms, hence column 6 before column 5. updated_at, column 7,
        // is selected but has no field in Song.
        rows.push_back({text(0), text(1), text(2), text(3), text(4), text(6), sqlite3_column_int64(statement, 5)});
      }
      sqlite3_finalize(statement);
    }
    benchmark::DoNotOptimize(rows);
  }
}

void BM_NoopDispatch(benchmark::State& state) {
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table = build_command_table();
  // The no-op joins the application's full table, so its name is looked up among the real
  // commands.
  table.add({"noop", Runs::Main, {}, [](const Json&, CallContext&) -> Json { return nullptr; }});
  const Json args = Json::object();
  for (auto _ : state) {
    table.dispatch("noop", args, CallContext{app, ""}, [](Answer answer) { benchmark::DoNotOptimize(answer); });
  }
}

// Each pair (command and raw loop) runs as repetitions interleaved at random
// (see main), and the medians are compared, so a change of load during the run
// weighs on both sides of a ratio alike.
BENCHMARK(BM_SaveTracks_Command)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);
// MedianReporter keys its figures by the bare function name, without the MinTime and Repetitions
// suffixes, so renaming a benchmark means changing the matching string in print_ratios.
BENCHMARK(BM_SaveTracks_ParseArguments)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveTracks_RawSqlite)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LookupTracks_Command)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LookupTracks_RawSqlite)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoopDispatch)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

class RatioReporter : public bench::MedianReporter {
 public:
  void print_ratios() const {
    std::printf("\n");
    ratio("db_save_tracks, 10,000 records", "BM_SaveTracks_Command", "BM_SaveTracks_RawSqlite", 1.5);
    ratio("  of which reading the argument JSON", "BM_SaveTracks_ParseArguments", "BM_SaveTracks_RawSqlite", 0);
    ratio("db_get_tracks_by_ids, 1,200 ids", "BM_LookupTracks_Command", "BM_LookupTracks_RawSqlite", 2.0);
    if (auto noop = seconds_.find("BM_NoopDispatch"); noop != seconds_.end()) {
      std::printf("no-op command dispatch: median %.3f us (goal < 5 us)\n", noop->second.real * 1e6);
    }
  }

 private:
  // Prints the wall-clock ratio against its goal (none when 0), and the CPU ratio.
  void ratio(const char* what, const char* command, const char* raw, double goal) const {
    auto c = seconds_.find(command);
    auto r = seconds_.find(raw);
    // A benchmark left out by a command line filter has no entry, so its line is skipped.
    if (c == seconds_.end() || r == seconds_.end()) return;
    std::printf("%s: %.3f ms, raw SQLite %.3f ms, ratio %.2f", what, c->second.real * 1e3, r->second.real * 1e3,
                c->second.real / r->second.real);
    if (goal > 0) std::printf(" (goal <= %.1f)", goal);
    std::printf("; CPU time ratio %.2f\n", c->second.cpu / r->second.cpu);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaving is on unless the command line says otherwise (a later flag wins).
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Index 1 puts the flag after the program name and ahead of the caller's own flags. The vector
  // stores a pointer into interleave, which must therefore stay alive and unchanged while the
  // arguments are used.
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  std::filesystem::remove_all(bench_root());
  benchmark::Shutdown();
  return 0;
}
