// fetch_qq_lyrics end to end against an in-process fake of the lyrics service.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "host/commands/lyrics/cache.h"
#include "host/app_state.h"
#include "host/commands/lyrics/command.h"
#include "host/shell/headless_shell.h"
#include "host/tests/fake_http_server.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;
using testing::FakeHttpServer;

// Calls fetch_qq_lyrics against a local HTTP server and checks the requests it sends, which
// candidates it accepts, its error texts and its file cache. Tests fill the fixture's answers
// first; the first fetch then starts the server and points the settings at it, and the handlers
// look the answers up on every request, so a test may change them between calls. A lookup makes up
// to two quick searches and then a desktop search, asking for lyrics as candidates match, and
// stops at the first usable lyric, which it caches by track id. Recorded requests add up over a
// whole test, so checks on a single call compare against an earlier count.
constexpr char kQuickPath[] = "/splcloud/fcgi-bin/smartbox_new.fcg";
constexpr char kDesktopPath[] = "/cgi-bin/musicu.fcg";
constexpr char kLyricPath[] = "/lyric/fcgi-bin/fcg_query_lyric_new.fcg";
constexpr char kNotJson[] = "<html>busy</html>";

using Items = std::vector<nlohmann::json>;

// Nests the items under data.song.itemlist. Taking them as a vector keeps the value a JSON array
// even when it is empty.
std::string quick_list(const Items& items) {
  return nlohmann::json{{"data", {{"song", {{"itemlist", items}}}}}}.dump();
}
// The desktop answer nests its list under req.data.body.song.list instead.
std::string desktop_list(const Items& items) {
  return nlohmann::json{{"req", {{"data", {{"body", {{"song", {{"list", items}}}}}}}}}}.dump();
}
// The singer is a plain string here and there is no interval, so a quick candidate holds nothing
// to compare with the requested duration.
nlohmann::json quick_item(const char* mid, const char* name, const char* singer = "Artist") {
  return {{"mid", mid}, {"name", name}, {"singer", singer}};
}
// Unlike a quick item, it carries an interval for the duration rule and its singers as a list of
// objects.
nlohmann::json desktop_item(const char* mid, const char* title, int interval, const char* singer = "Artist") {
  return {{"mid", mid}, {"title", title}, {"interval", interval}, {"singer", Items{{{"name", singer}}}}};
}
std::string lyric(const char* text) { return nlohmann::json{{"lyric", text}}.dump(); }

// Reads in binary so that line feeds and invalid bytes compare exactly. A file that cannot be
// opened gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
// Creates the parent folders, which opening a stream does not do, and replaces earlier content.
// The stream is a temporary, so the file is written and closed when the statement ends.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct LyricsCommand : ::testing::Test {
  // The service's answers: quick searches by `key`, lyrics by `songmid`;
  // anything not listed answers a page that is not JSON.
  std::map<std::string, std::string> quick_answers;
  // One answer for every desktop search, whatever its query.
  std::string desktop_answer = kNotJson;
  std::map<std::string, std::string> lyric_answers;

  fs::path data_home;
  FakeHttpServer service;
  HeadlessShell shell;
  Runtime runtime{1, 1};
  // Holds pointers to `shell` and `runtime`, which are declared before it so that they are
  // destroyed after it.
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table;
  bool started = false;

  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fenwa-lyrics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    data_home = pattern;
    // Must be set before the first fetch, so that the cache lands in this test's own folder.
    setenv("XDG_DATA_HOME", pattern, 1);
    add_lyrics_commands(table);
    // Captures nothing and is copied into the handlers, which outlive SetUp. The maps are reached
    // through `this` at each request.
    auto answer = [](const std::map<std::string, std::string>& answers, const std::string& key) {
      auto found = answers.find(key);
      return found == answers.end() ? std::string(kNotJson) : found->second;
    };
    // get_param_value gives the decoded parameter, so the map key is "Song Artist" although the
    // request carries "Song+Artist".
    service.routes().Get(kQuickPath, [this, answer](const httplib::Request& request, httplib::Response& response) {
      response.set_content(answer(quick_answers, request.get_param_value("key")), "application/json");
    });
    service.routes().Post(kDesktopPath, [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(desktop_answer, "application/json");
    });
    service.routes().Get(kLyricPath, [this, answer](const httplib::Request& request, httplib::Response& response) {
      response.set_content(answer(lyric_answers, request.get_param_value("songmid")), "application/json");
    });
  }

  void TearDown() override {
    // Some tests have already stopped the service themselves, so stop() has to accept a second
    // call.
    service.stop();
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(data_home);
  }

  fs::path cache_folder() const { return data_home / "com.quelmint.fenwa" / "lyrics"; }

  // The service starts with the first call, once the test has set its answers.
  Answer fetch(const Json& args) {
    // Runs once per test. The origin is read after the start, and since later fetches leave the
    // settings alone, a test can change an address after its first fetch.
    if (!started) {
      service.start();
      app.settings.lyrics_base = service.origin();
      app.settings.lyrics_api_base = service.origin();
      started = true;
    }
    return table.call("fetch_qq_lyrics", args, CallContext{app, ""});
  }
  // `duration` is a Json so that a test can pass null or a number. The track id decides the cache
  // file: once a lyric is found, a repeat with the same id is answered without a request, so tests
  // that want a new lookup pass another id.
  Answer fetch(const char* title = "Song", const char* artist = "Artist", Json duration = 200,
               const char* track_id = "1") {
    return fetch(Json{{"trackId", track_id}, {"title", title}, {"artist", artist}, {"duration", duration}});
  }

  std::vector<std::string> paths() const {
    std::vector<std::string> result;
    for (const auto& request : service.requests()) result.push_back(request.path);
    return result;
  }
};

TEST_F(LyricsCommand, SendsTheServicesRequestShapes) {
  // No quick answer is set, so both quick searches get a page that is not JSON and the lookup goes
  // through all of its requests.
  desktop_answer = desktop_list({desktop_item("m1", "Song Name", 200, "Artist A")});
  lyric_answers["m1"] = lyric("[00:01.00]Hi");
  Answer answer = fetch("Song Name (feat. Someone) [Explicit]", "Artist A & Artist B");
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value, "[00:01.00]Hi");

  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "GET");
  // The bracketed parts of the title are dropped and only the first of the two artists is used;
  // the second search leaves the artist out altogether.
  EXPECT_EQ(requests[0].target, std::string(kQuickPath) + "?key=Song+Name+Artist+A&format=json");
  EXPECT_EQ(requests[0].header("Referer"), "https://y.qq.com/");
  EXPECT_EQ(requests[1].target, std::string(kQuickPath) + "?key=Song+Name&format=json");
  EXPECT_EQ(requests[2].method, "POST");
  EXPECT_EQ(requests[2].path, kDesktopPath);
  EXPECT_EQ(requests[2].header("Referer"), "https://y.qq.com/");
  EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
  // Compared as text, so the key order matters, as does which values are strings and which are
  // numbers.
  EXPECT_EQ(requests[2].body,
            R"({"comm":{"ct":"19","cv":"1859","uin":"0"},"req":{"method":"DoSearchForQQMusicDesktop",)"
            R"("module":"music.search.SearchCgiService","param":{"grp":1,"num_per_page":10,"page_num":1,)"
            R"("query":"Song Name Artist A","search_type":0}}})");
  EXPECT_EQ(requests[3].target, std::string(kLyricPath) + "?songmid=m1&format=json&nobase64=1");
  EXPECT_EQ(requests[3].header("Referer"), "https://y.qq.com/portal/player.html");
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/120.0.0.0 Safari/537.36");
  }
}

TEST_F(LyricsCommand, RunsTheAttemptsInOrderUntilALyricIsUsable) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> quick;
    std::string desktop;
    Json duration;
    std::vector<std::string> paths;
  };
  const std::string good = "good";
  // An interval of 190 passes for a duration of 200, and 500 passes when the duration is null. In
  // the "blank" case both quick searches offer the same mid, so its lyric is requested after the
  // first one only and the second leads straight to the desktop search.
  const Case cases[] = {
      {"first quick search", {{"Song Artist", quick_list({quick_item(good.c_str(), "Song")})}}, kNotJson, 200,
       {kQuickPath, kLyricPath}},
      {"second quick search with the clean title",
       {{"Song Artist", "{}"}, {"Song", quick_list({quick_item(good.c_str(), "Song")})}}, kNotJson, 200,
       {kQuickPath, kQuickPath, kLyricPath}},
      {"desktop search after rejected and non-JSON quick answers",
       {{"Song Artist", quick_list({quick_item("x", "Song (Cover)"), quick_item("y", "Song", "群星")})}},
       desktop_list({desktop_item(good.c_str(), "Song", 190)}), 200, {kQuickPath, kQuickPath, kDesktopPath, kLyricPath}},
      {"quick candidates without lyrics move on, each asked once",
       {{"Song Artist", quick_list({quick_item("blank", "Song")})}, {"Song", quick_list({quick_item("blank", "Song")})}},
       desktop_list({desktop_item(good.c_str(), "Song", 200)}), 200,
       {kQuickPath, kLyricPath, kQuickPath, kDesktopPath, kLyricPath}},
      {"no duration: no duration rule",
       {}, desktop_list({desktop_item(good.c_str(), "Song", 500)}), nullptr,
       {kQuickPath, kQuickPath, kDesktopPath, kLyricPath}},
  };
  lyric_answers = {{good, lyric("[00:01.00]Found")}, {"blank", lyric("  ")}};
  int track = 0;
  for (const Case& c : cases) {
    quick_answers = c.quick;
    desktop_answer = c.desktop;
    const std::size_t before = service.requests().size();
    // A new track id for each case keeps the lyric cached by the case before from answering this
    // one, which would show up as missing requests.
    Answer answer = fetch("Song", "Artist", c.duration, std::to_string(++track).c_str());
    EXPECT_TRUE(answer.ok) << c.name << ": " << answer.error();
    EXPECT_EQ(answer.value, "[00:01.00]Found") << c.name;
    auto all = paths();
    // The service's list covers all the cases so far, so only the part added since `before`
    // belongs to this one.
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.paths) << c.name;
  }
}

TEST_F(LyricsCommand, PassesOverCandidatesWithoutUsableLyricsAndTrimsThenDecodes) {
  // Each candidate fails in its own way: "missing" has no lyric field, "html" has no entry and
  // gets the page that is not JSON, "number" has a lyric that is no string, and "blank" has only
  // white space.
  quick_answers["Song Artist"] = quick_list({quick_item("missing", "Song"), quick_item("html", "Song"),
                                             quick_item("number", "Song"), quick_item("blank", "Song"),
                                             quick_item("good", "Song"), quick_item("later", "Song")});
  lyric_answers = {{"missing", R"({"code":0})"}, {"number", R"({"lyric":5})"}, {"blank", lyric(" \n\t ")},
                   {"good", lyric("\n[00:01.00]It&apos;s A&amp;#46;&#32;B  \n")}, {"later", lyric("never")}};
  Answer answer = fetch();
  // Decoding &amp; turns "&amp;#46;" into "&#46;", which then becomes ".", so numeric references
  // are decoded after &amp;. The outer white space is gone, while the space written as &#32;
  // stays.
  EXPECT_EQ(answer.value, "[00:01.00]It's A. B");
  EXPECT_EQ(paths().size(), 6u);  // one search, five lyric requests, none for the last candidate
}

TEST_F(LyricsCommand, TheLastAttemptsFailuresAnswerTheirTexts) {
  // Both quick searches answer with no JSON here, so each text comes from the desktop search. An
  // object in place of the list counts as a missing list, a candidate with a title alone does not
  // qualify, and an interval of 260 is too far from 200 while 210 is not. "none" has no lyric
  // entry, so its lyric answer is not JSON.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "QQ 音乐响应缺少曲目列表"},
      {R"({"req":{"data":{"body":{"song":{"list":{}}}}}})", "QQ 音乐响应缺少曲目列表"},
      {desktop_list({}), "未在 QQ 音乐中匹配到对应歌曲"},
      {desktop_list({nlohmann::json{{"title", "Song"}}}), "未匹配到符合原版条件的合格候选曲目"},
      {desktop_list({desktop_item("a", "Other", 200), desktop_item("b", "Song", 260)}), "未匹配到符合原版条件的合格候选曲目"},
      {desktop_list({desktop_item("blank", "Song", 200), desktop_item("none", "Song", 210)}), "所选候选曲目暂无可用同步歌词"},
  };
  lyric_answers["blank"] = lyric("");
  for (const auto& [body, error] : cases) {
    desktop_answer = body;
    // Every case uses track id 1, so a failed lookup must leave nothing in the cache that could
    // answer the next one.
    Answer answer = fetch();
    EXPECT_FALSE(answer.ok) << body;
    EXPECT_EQ(answer.error(), error) << body;
  }

  desktop_answer = kNotJson;
  // Only the start is fixed; the parser's own detail follows it.
  EXPECT_EQ(fetch().error().rfind("解析 QQ 音乐搜索响应失败: ", 0), 0u) << fetch().error();

  FakeHttpServer closed;
  closed.start();
  // The origin is taken while the server runs, and stopping it then leaves an address where
  // nothing listens.
  const std::string dead = closed.origin();
  closed.stop();
  app.settings.lyrics_api_base = dead;
  const std::string sent = fetch().error();
  EXPECT_EQ(sent.rfind("QQ 音乐搜索请求失败: ", 0), 0u) << sent;
  EXPECT_FALSE(fs::exists(cache_folder() / "1.lrc"));
}

TEST_F(LyricsCommand, ChecksArgumentsBeforeAnyWork) {
  // The first case has a blank trackId and an empty title, and the text about the id must win. The
  // third shows that "track_id" is not accepted in place of "trackId".
  const std::pair<Json, std::string> cases[] = {
      {{{"trackId", "  "}, {"title", ""}, {"artist", "A"}}, "曲目唯一标识不能为空"},
      {{{"trackId", "1"}, {"title", " \n"}, {"artist", "A"}}, "歌曲名不能为空"},
      {{{"track_id", "1"}, {"title", "Song"}, {"artist", "A"}},
       "invalid args `trackId` for command `fetch_qq_lyrics`: command fetch_qq_lyrics missing required key trackId"},
      {{{"trackId", "1"}, {"title", "Song"}},
       "invalid args `artist` for command `fetch_qq_lyrics`: command fetch_qq_lyrics missing required key artist"},
      {{{"trackId", 1}, {"title", "Song"}, {"artist", "A"}},
       "invalid args `trackId` for command `fetch_qq_lyrics`: invalid type: integer `1`, expected a string"},
      {{{"trackId", "1"}, {"title", "Song"}, {"artist", "A"}, {"duration", "200"}},
       "invalid args `duration` for command `fetch_qq_lyrics`: invalid type: string \"200\", expected a number"},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(fetch(args).error(), error) << args.dump();
  // The service is running by now, so an empty list means that no argument error got as far as a
  // search. The cache folder must not have been created either.
  EXPECT_TRUE(service.requests().empty());
  EXPECT_FALSE(fs::exists(cache_folder()));
}

TEST_F(LyricsCommand, CacheAnswersRepeatsIdenticallyWithoutTheNetwork) {
  quick_answers["Song Artist"] = quick_list({quick_item("m", "Song")});
  // Decoding leaves "&quot;" (made by step 3) and a trailing line feed.
  lyric_answers["m"] = lyric("[00:01.00]&amp;quot;x&#10;");
  Answer first = fetch("Song", "Artist", 200, " a/b:c? ");
  ASSERT_TRUE(first.ok) << first.error();
  EXPECT_EQ(first.value, "[00:01.00]&quot;x\n");
  // The id is trimmed and then percent-encoded: "/" becomes %2F, ":" %3A and "?" %3F. The decoded
  // lyric is what gets stored.
  EXPECT_EQ(read_file(cache_folder() / "a%2Fb%3Ac%3F.lrc"), "[00:01.00]&quot;x\n");
  EXPECT_EQ(fs::directory_iterator(cache_folder())->path().filename(), "a%2Fb%3Ac%3F.lrc");  // no temporary left

  service.stop();
  Answer second = fetch("Song", "Artist", 200, " a/b:c? ");
  EXPECT_TRUE(second.ok) << second.error();
  // A cached lyric must not be decoded again, as that would turn the remaining &quot; into a quote
  // mark and the two answers would differ.
  EXPECT_EQ(second.value, first.value);
  // One search and one lyric request, both from the first call.
  EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(LyricsCommand, BlankOrUnreadableCacheFilesAreReplacedByTheServicesLyric) {
  quick_answers["Song Artist"] = quick_list({quick_item("m", "Song")});
  lyric_answers["m"] = lyric("[00:01.00]Fresh");
  // White space only, bytes that are not UTF-8, and an empty file: each counts as no cached lyric
  // and is overwritten.
  for (const std::string stored : {"  \n\n\t", "\xff\xfe bad", ""}) {
    write_file(cache_folder() / "7.lrc", stored);
    Answer answer = fetch("Song", "Artist", 200, "7");
    EXPECT_EQ(answer.value, "[00:01.00]Fresh");
    EXPECT_EQ(read_file(cache_folder() / "7.lrc"), "[00:01.00]Fresh");
  }
  fs::create_directories(cache_folder() / "8.lrc");  // a folder in the file's place cannot be read or replaced
  EXPECT_EQ(fetch("Song", "Artist", 200, "8").value, "[00:01.00]Fresh");
}

TEST_F(LyricsCommand, OnlyRegularFilesOfTheSongAreServedFromTheCache) {
  quick_answers["Song Artist"] = quick_list({quick_item("m", "Song")});
  lyric_answers["m"] = lyric("[00:01.00]Fresh");
  const std::string outside = (data_home / "outside.txt").string();
  write_file(outside, "root:x:0:0:not a lyric");
  struct Case {
    const char* what;
    std::string track_id;
    std::function<void(const fs::path& file)> make;  // at the song's file name
    bool from_cache;
  };
  // The "big" file holds 10 bytes of time tag and 1,048,576 letters, so it is just over 1 MiB. The
  // last two cases take only the folder from `file` and choose the name themselves.
  const Case cases[] = {
      {"a FIFO", "fifo", [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); }, false},
      {"a link", "link", [&](const fs::path& file) { fs::create_symlink(outside, file); }, false},
      {"larger than a lyric answer", "big",
       [](const fs::path& file) { write_file(file, "[00:01.00]" + std::string(1u << 20, 'a')); }, false},
      {"a file under the earlier name", "i.AbC",
       [](const fs::path& file) { write_file(file.parent_path() / "i.AbC.lrc", "[00:01.00]Kept"); }, true},
      {"an earlier name another id may have written", "a/b",
       [](const fs::path& file) { write_file(file.parent_path() / "a_b.lrc", "[00:01.00]Other"); }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Links and FIFOs need the folder to exist already; repeating the call for later cases does
    // nothing.
    fs::create_directories(cache_folder());
    test.make(cache_folder() / lyrics::cache_file_name(test.track_id));
    const std::size_t requests_before = service.requests().size();
    // With the FIFO in place, an ordinary blocking open for reading would wait here for a writer
    // that never comes.
    Answer answer = fetch("Song", "Artist", 200, test.track_id.c_str());
    ASSERT_TRUE(answer.ok) << answer.error();
    EXPECT_EQ(answer.value, test.from_cache ? "[00:01.00]Kept" : "[00:01.00]Fresh");
    // Compares two truth values: the request count stays the same exactly when the cache was meant
    // to answer.
    EXPECT_EQ(service.requests().size() == requests_before, test.from_cache);
  }
  EXPECT_EQ(read_file(outside), "root:x:0:0:not a lyric");  // the link was replaced, not written through
  EXPECT_FALSE(fs::is_symlink(cache_folder() / lyrics::cache_file_name("link")));

  const std::string long_id(400, '7');  // longer than a file name may be: cached all the same
  EXPECT_EQ(fetch("Song", "Artist", 200, long_id.c_str()).value, "[00:01.00]Fresh");
  const std::size_t requests = service.requests().size();
  EXPECT_EQ(fetch("Song", "Artist", 200, long_id.c_str()).value, "[00:01.00]Fresh");
  // An unchanged count shows that the second answer came from the cache.
  EXPECT_EQ(service.requests().size(), requests);
}

TEST_F(LyricsCommand, AnUnwritableCacheStillAnswers) {
  // With a regular file at this path, the lyrics folder below it cannot be created, so every
  // attempt to store fails.
  write_file(data_home / "com.quelmint.fenwa", "a file where the data folder should be");
  quick_answers["Song Artist"] = quick_list({quick_item("m", "Song")});
  lyric_answers["m"] = lyric("[00:01.00]Uncached");
  EXPECT_EQ(fetch().value, "[00:01.00]Uncached");
  EXPECT_EQ(fetch().value, "[00:01.00]Uncached");
  EXPECT_EQ(paths().size(), 4u);  // both answers came from the service
}

}  // namespace
}  // namespace fenwa
