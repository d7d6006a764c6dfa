// fetch_qq_lyrics against a hostile lyrics service: endless answers, a lyric
// far larger than any song's, and searches with thousands of candidates. Each
// case must end with an answer, a bounded number of requests and bounded
// memory; the peak resident size is printed for each (informational).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "host/commands/lyrics/command.h"
#include "host/app_state.h"
#include "host/shell/headless_shell.h"
#include "host/tests/fake_http_server.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;
using testing::FakeHttpServer;

// Runs one fetch_qq_lyrics lookup per table entry and checks the exact error text, an upper bound
// on the requests and that no lyric file was written. Every case gets its own data home, server,
// app state and command table, so nothing cached or counted carries over to the next. The order
// inside a case matters: routes are added before the server starts, and its origin goes into the
// settings before the call. The time and memory figures are printed, not asserted.
constexpr char kQuickPath[] = "/splcloud/fcgi-bin/smartbox_new.fcg";
constexpr char kDesktopPath[] = "/cgi-bin/musicu.fcg";
constexpr char kLyricPath[] = "/lyric/fcgi-bin/fcg_query_lyric_new.fcg";
// 256 MiB, far above the 2 MB at which the client is expected to stop, so it is reached only when
// the client keeps reading.
constexpr std::size_t kServerGivesUpAfter = 256u << 20;  // bounds the fake's own loop

// An answer that keeps coming until the client hangs up.
void endless(httplib::Response& response) {
  // The server calls this again and again, with `offset` as the number of bytes sent so far.
  response.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
    if (offset > kServerGivesUpAfter) {
      sink.done();
      return true;
    }
    std::string chunk(64 * 1024, ' ');
    // One opening bracket followed by blanks is a valid start of a JSON array, so the content
    // gives no reason to stop early and the size has to.
    if (offset == 0) chunk[0] = '[';
    // A failed write means that the client has gone; returning false then ends the answer.
    return sink.write(chunk.data(), chunk.size());
  });
}

// A search answer of `count` candidates that all pass the matching for "Song" by "Artist".
std::string many_candidates(bool desktop, int count, const char* prefix) {
  std::string items;
  for (int i = 0; i < count; ++i) {
    // The prefix sets the ids: "m" gives m0, m1 and so on. Searches given the same prefix offer
    // the same candidates, different prefixes offer new ones.
    const std::string mid = prefix + std::to_string(i);
    items += (i ? "," : "") + (desktop ? R"({"mid":")" + mid + R"(","title":"Song","interval":200,"singer":[{"name":"Artist"}]})"
                                       : R"({"mid":")" + mid + R"(","name":"Song","singer":"Artist"})");
  }
  return desktop ? R"({"req":{"data":{"body":{"song":{"list":[)" + items + "]}}}}}"
                 : R"({"data":{"song":{"itemlist":[)" + items + "]}}}";
}

long peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB. It is the peak of the whole process, the fake server included,
  // and never falls, so a later case prints at least the figure of the one before.
  return usage.ru_maxrss / 1024;
}

struct HostileCase {
  const char* what;
  std::function<void(httplib::Server&)> routes;
  std::string error;           // the answer's error text
  // An upper bound, so a lookup that gives up sooner passes too. Three searches, two quick and one
  // desktop, are the base in every case.
  std::size_t most_requests;   // searches and lyric requests together
};

TEST(LyricsHostileService, EveryLookupEndsBoundedWithAClearFailure) {
  const HostileCase cases[] = {
      {"endless search answers",
       [](httplib::Server& server) {
         server.Get(kQuickPath, [](const httplib::Request&, httplib::Response& response) { endless(response); });
         server.Post(kDesktopPath, [](const httplib::Request&, httplib::Response& response) { endless(response); });
       },
       "QQ 音乐搜索请求失败: the answer is larger than 2 MB", 3},
      {"an endless lyric answer",
       [](httplib::Server& server) {
         server.Get(kQuickPath, [](const httplib::Request&, httplib::Response& response) {
           response.set_content(many_candidates(false, 1, "m"), "application/json");
         });
         server.Post(kDesktopPath, [](const httplib::Request&, httplib::Response& response) {
           response.set_content(many_candidates(true, 1, "m"), "application/json");
         });
         server.Get(kLyricPath, [](const httplib::Request&, httplib::Response& response) { endless(response); });
       },
       "所选候选曲目暂无可用同步歌词", 4},  // the one candidate is asked once
      {"a 20 MB lyric",
       [](httplib::Server& server) {
         server.Get(kQuickPath, [](const httplib::Request&, httplib::Response& response) {
           response.set_content(many_candidates(false, 1, "m"), "application/json");
         });
         server.Post(kDesktopPath, [](const httplib::Request&, httplib::Response& response) {
           response.set_content(many_candidates(true, 1, "m"), "application/json");
         });
         server.Get(kLyricPath, [](const httplib::Request&, httplib::Response& response) {
           // 20,971,520 letters inside complete, valid JSON, so the size is what makes it unusable
           // and not its form.
           response.set_content(R"({"lyric":"[00:01.00])" + std::string(20u << 20, 'a') + "\"}", "application/json");
         });
       },
       "所选候选曲目暂无可用同步歌词", 4},
      {"3,000 candidates in every search",
       [](httplib::Server& server) {
         server.Get(kQuickPath, [](const httplib::Request& request, httplib::Response& response) {
           // "Song Artist" is longer than four characters and gets prefix "a", while "Song" gets
           // "b". With "d" for the desktop search no candidate repeats, so the bound of 33 means
           // three searches with at most ten lyric requests each.
           response.set_content(many_candidates(false, 3000, request.get_param_value("key").size() > 4 ? "a" : "b"),
                                "application/json");
         });
         server.Post(kDesktopPath, [](const httplib::Request&, httplib::Response& response) {
           response.set_content(many_candidates(true, 3000, "d"), "application/json");
         });
         server.Get(kLyricPath, [](const httplib::Request&, httplib::Response& response) {
           response.set_content(R"({"lyric":"  "})", "application/json");
         });
       },
       "所选候选曲目暂无可用同步歌词", 3 + 3 * 10},
      {"search answers of 170,000 keys",
       [](httplib::Server& server) {
         std::string keys = "{";
         // Comes to 1,928,891 bytes, which stays below the 2 MB limit, so the member cap is what
         // refuses it.
         for (int i = 0; i < 170'000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
         keys += "}";
         // Captured by value because `keys` is gone by the time the server answers.
         server.Get(kQuickPath, [keys](const httplib::Request&, httplib::Response& response) {
           response.set_content(keys, "application/json");
         });
         server.Post(kDesktopPath, [keys](const httplib::Request&, httplib::Response& response) {
           response.set_content(keys, "application/json");
         });
       },
       "解析 QQ 音乐搜索响应失败: an object has more than 100000 members", 3},
      {"redirects to another port",
       [](httplib::Server& server) {
         // Used for quick and desktop searches alike. Each redirect fails its own search, so three
         // requests are made and none is followed.
         const auto away = [](const httplib::Request&, httplib::Response& response) {
           response.status = 302;
           response.set_header("Location", "http://127.0.0.1:9/elsewhere");
         };
         server.Get(kQuickPath, away);
         server.Post(kDesktopPath, away);
       },
       "QQ 音乐搜索请求失败: a redirect to another scheme, host or port was refused", 3},
  };
  for (const HostileCase& test : cases) {
    SCOPED_TRACE(test.what);
    char pattern[] = "/tmp/fenwa-hostile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set for each case, so the check for a cached file looks only at this case's folder.
    setenv("XDG_DATA_HOME", pattern, 1);
    FakeHttpServer service;
    test.routes(service.routes());
    service.start();
    HeadlessShell shell;
    Runtime runtime{1, 1};
    AppState app{Settings{}, &shell, &runtime};
    // Read after start(), then used for both base addresses so that every request reaches the
    // fake.
    app.settings.lyrics_base = service.origin();
    app.settings.lyrics_api_base = service.origin();
    CommandTable table;
    add_lyrics_commands(table);

    // A steady clock, so that a change of the system time cannot distort the printed duration.
    const auto started = std::chrono::steady_clock::now();
    const Answer answer = table.call(
        "fetch_qq_lyrics", Json{{"trackId", "1"}, {"title", "Song"}, {"artist", "Artist"}, {"duration", 200}},
        CallContext{app, ""});
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(answer.error(), test.error);
    EXPECT_LE(service.requests().size(), test.most_requests);
    EXPECT_FALSE(fs::exists(fs::path(pattern) / "com.quelmint.fenwa" / "lyrics" / "1.lrc"));  // nothing cached
    std::printf("[ hostile  ] %s: %zu requests, %.1f s, peak RSS %ld MB\n", test.what, service.requests().size(),
                seconds, peak_rss_mb());
    // The server is stopped before the data home is removed, and the variable is cleared so that
    // it does not point later tests in this process at a deleted folder.
    service.stop();
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(pattern);
  }
}

}  // namespace
}  // namespace fenwa
